#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"
#include "play/partita.h"
#include "test_world/play_fixture.h"
#include "test_world/screen_assert.h"

namespace tp {
namespace {

using testing_play::kCamminoCopy;
using testing_play::kOrsoCopy;
using testing_play::Place;
using testing_play::PlayWorld;
using testing_play::word_place;

// Selects n cells of p from wherever the cursor is, one pass per key.
std::vector<std::string> keys_for(PlayWorld& p, Place place, int n, bool confirm = true) {
    int r = p.g.NB, c = p.g.NA;
    std::string all = testing_play::select_keys(r, c, place, n, confirm);
    std::vector<std::string> out;
    for (size_t i = 0; i < all.size(); ++i) {
        size_t n2 = all[i] == '\0' ? 2 : 1;
        out.push_back(all.substr(i, n2));
        i += n2 - 1;
    }
    return out;
}

bool find(PlayWorld& p, int k) {
    return p.passes(keys_for(p, word_place(k), len(testing_play::kWords[k])));
}

TEST(WordCheck, AcceptedWord) {
    PlayWorld p;
    p.ready();
    ASSERT_TRUE(find(p, 2));  // ORSO, right to left
    EXPECT_EQ(p.s.PANU, 1);
    EXPECT_EQ(p.s.NNN, 1);
    EXPECT_EQ(p.s.PARMEM[1], "ORSO");
    EXPECT_EQ(p.s.UNC[2], 1);
    for (int c = 2; c <= 5; ++c) EXPECT_EQ(p.s.CUL[3][c], 2);
    const Screen& sc = p.w.con.screen();
    EXPECT_TRUE(ScreenHas(sc, 12, 44, "ORSO", 8, 1));
    EXPECT_TRUE(ScreenHas(sc, 5, 5, "O S R O", 7, 1));
    EXPECT_EQ(p.tones(2000), 4);
    for (int f = 100; f <= 4900; f += 400) EXPECT_EQ(p.tones(f), 1) << f;
    EXPECT_TRUE(p.played("P1P30"));
    EXPECT_EQ(p.g.SOM, "");
    EXPECT_EQ(p.g.TY, 0);
}

// However play started, a word found never writes past the 18 found texts: with
// the list already full the word is still credited, the list stays as it is.
TEST(WordCheck, FullListOfFoundTextsIsNotOverrun) {
    PlayWorld p;
    p.ready();
    p.s.NNN = 18;
    for (int k = 1; k <= 18; ++k) p.s.PARMEM[k] = "Q";
    ASSERT_TRUE(find(p, 2));
    EXPECT_EQ(p.s.NNN, 18);
    EXPECT_EQ(p.s.PANU, 1);
    EXPECT_EQ(p.s.UNC[2], 1);
    EXPECT_EQ(p.s.PARMEM[18], "Q");
}

TEST(WordCheck, FlashAndNumbersTune) {
    PlayWorld p(6);
    p.ready();
    ASSERT_TRUE(find(p, 1));
    int tuned = 0;
    for (const SoundEvent& e : p.w.con.sounds()) {
        if (!e.is_tune && e.freq >= 900 && e.freq <= 1699 && e.length == ticks(0.8)) ++tuned;
    }
    EXPECT_EQ(tuned, 12);
    VISPARFLASH(p.s, p.w.con, p.s.FO, 1);
    EXPECT_TRUE(ScreenHas(p.w.con.screen(), 11, 44, "CASA", 31, 1));
    EXPECT_TRUE(ScreenHas(p.w.con.screen(), 12, 44, "ORSO", 10, 1));
}

TEST(WordCheck, RefusedSelections) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;  // from (2, 1), sound on
        std::vector<int> tones;         // tones sounded by the confirmation
    };
    std::vector<Case> cases = {
        {"empty", {key::space}, {300, 40}},
        {"short word out of order", {}, {300, 40}},
        {"bent",
         {key::right, key::enter, key::enter, key::down, key::left, key::left, key::enter,
          key::space},
         {300, 40}},
        {"long word too short", {}, {40}},
    };
    // CASA from its end: A S A C.
    {
        PlayWorld q;
        q.g.NB = 2;
        q.g.NA = 1;
        cases[1].keys = keys_for(q, Place{2, 5, 2}, 4);
        cases[3].keys = keys_for(q, word_place(9), 7);  // TRAMONT
    }
    for (const Case& c : cases) {
        PlayWorld p;
        p.ready();
        p.g.NB = 2;
        p.g.NA = 1;
        std::vector<std::string> keys = c.keys;
        keys.pop_back();
        ASSERT_TRUE(p.passes(keys)) << c.what;
        p.w.con.clear_sounds();
        ASSERT_TRUE(play_pass(p.g, key::space)) << c.what;
        std::vector<int> heard;
        for (const SoundEvent& e : p.w.con.sounds()) {
            if (!e.is_tune) heard.push_back(e.freq);
        }
        EXPECT_EQ(heard, c.tones) << c.what;
        EXPECT_EQ(p.s.PANU, 0) << c.what;
        EXPECT_EQ(p.g.SOM, "") << c.what;
        EXPECT_EQ(p.g.COSOM, "CASA") << c.what;  // the kept text becomes the first word
        for (int r = 1; r <= 19; ++r) {
            for (int col = 1; col <= 17; ++col) ASSERT_EQ(p.s.CUL[r][col], 0) << c.what;
        }
        EXPECT_TRUE(ScreenHas(p.w.con.screen(), 4, 5, "C", 1, 7)) << c.what;
    }
}

TEST(WordCheck, EnterOutOfLineOnMarkedCellsAndPastTwelve) {
    PlayWorld p;
    p.ready();
    p.g.NB = 2;
    p.g.NA = 2;
    ASSERT_TRUE(p.passes({key::enter}));  // C, first cell (2, 2)
    p.w.con.clear_sounds();
    p.g.NB = 4;
    p.g.NA = 3;  // two rows down, one column right: out of line
    ASSERT_TRUE(p.passes({key::enter}));
    EXPECT_EQ(p.tones(100), 1);
    EXPECT_EQ(p.g.TY, 1);
    p.g.NB = 2;
    p.g.NA = 2;  // the selected cell again
    ASSERT_TRUE(p.passes({key::enter}));
    EXPECT_EQ(p.g.TY, 1);
    EXPECT_EQ(p.w.con.sounds().size(), 1u);
    // Twelve letters along row 18, then a thirteenth Enter on row 18's last cell.
    PlayWorld q;
    q.ready();
    q.g.NB = 18;
    q.g.NA = 1;
    std::vector<std::string> keys = {key::right};
    for (int i = 0; i < 12; ++i) keys.push_back(key::enter);
    ASSERT_TRUE(q.passes(keys));
    EXPECT_EQ(q.g.SOM, "ASSICURATORE");
    q.w.con.clear_sounds();
    q.g.NB = 17;
    q.g.NA = 3;  // on the diagonal of the first cell, but the selection is full
    ASSERT_TRUE(q.passes({key::enter}));
    EXPECT_EQ(q.g.TY, 12);
    EXPECT_EQ(q.s.CUL[17][3], 0);
    EXPECT_TRUE(q.w.con.sounds().empty());
    ASSERT_TRUE(q.passes({key::space}));
    EXPECT_EQ(q.s.PANU, 1);
}

TEST(WordCheck, FoundWordAgainElsewhereInOrder) {
    PlayWorld p;
    p.ready();
    ASSERT_TRUE(find(p, 2));
    p.s.SOU = 1;
    std::vector<std::string> keys = keys_for(p, kOrsoCopy, 4);
    keys.pop_back();
    ASSERT_TRUE(p.passes(keys));
    EXPECT_EQ(p.g.SOM, "ORSO");
    p.w.con.clear_sounds();
    ASSERT_TRUE(play_pass(p.g, key::space));
    EXPECT_EQ(p.tones(60), 1);  // with the sound off too
    EXPECT_EQ(p.w.con.sounds().size(), 1u);
    EXPECT_EQ(p.s.PANU, 1);
    EXPECT_EQ(p.s.NNN, 1);
}

TEST(WordCheck, CopyOfAWordAndLongWordsInAnyOrder) {
    PlayWorld p;
    p.ready();
    // The copy of CAMMINO down column 16 counts like the hidden one.
    ASSERT_TRUE(p.passes(keys_for(p, kCamminoCopy, 7)));
    EXPECT_EQ(p.s.PANU, 1);
    EXPECT_EQ(p.s.UNC[7], 1);
    for (int r = 2; r <= 8; ++r) EXPECT_EQ(p.s.CUL[r][16], 2);
    // TRAMONTO from its last letter back to its first.
    ASSERT_TRUE(p.passes(keys_for(p, Place{10, 9, 2}, 8)));
    EXPECT_EQ(p.s.PANU, 2);
    EXPECT_EQ(p.s.PARMEM[2], "TRAMONTO");
    // An up-right diagonal: the copy of ORSO.
    ASSERT_TRUE(p.passes(keys_for(p, kOrsoCopy, 4)));
    EXPECT_EQ(p.s.PANU, 3);
    EXPECT_EQ(p.s.UNC[2], 1);
}

TEST(WordCheck, CreditsTheWordSpelledNotTheFirstOfItsLength) {
    PlayWorld p;
    p.ready();
    ASSERT_TRUE(find(p, 8));  // MANCINO: all its letters occur in CAMMINO
    EXPECT_EQ(p.s.UNC[8], 1);
    EXPECT_EQ(p.s.UNC[7], 0);
    EXPECT_EQ(p.s.PARMEM[1], "MANCINO");
    EXPECT_TRUE(ScreenHas(p.w.con.screen(), 12, 55, "MANCINO", 8, 1));
    EXPECT_TRUE(ScreenHas(p.w.con.screen(), 11, 55, "CAMMINO", 11, 1));
    ASSERT_TRUE(find(p, 7));
    EXPECT_EQ(p.s.PANU, 2);
    EXPECT_EQ(p.s.PARMEM[2], "CAMMINO");
}

TEST(WordCheck, FoundWordOutOfOrderIsNotCountedTwice) {
    PlayWorld p;
    p.ready();
    ASSERT_TRUE(find(p, 7));
    // The copy in column 16, selected from its last letter upwards: ONIMMAC.
    std::vector<std::string> keys = keys_for(p, Place{8, 16, 3}, 7);
    keys.pop_back();
    ASSERT_TRUE(p.passes(keys));
    EXPECT_EQ(p.g.SOM, "ONIMMAC");
    p.w.con.clear_sounds();
    ASSERT_TRUE(play_pass(p.g, key::space));
    EXPECT_EQ(p.tones(40), 1);
    EXPECT_EQ(p.s.PANU, 1);
    EXPECT_EQ(p.s.NNN, 1);
    EXPECT_EQ(p.s.CUL[5][16], 0);
}

TEST(WordCheck, AWordListedTwiceCountsForBothEntries) {
    PlayWorld p;
    p.s.PAR2[2] = "CASA";
    p.ready();
    ASSERT_TRUE(find(p, 1));
    EXPECT_EQ(p.s.UNC[1], 1);
    EXPECT_EQ(p.s.UNC[2], 1);
    EXPECT_EQ(p.s.PANU, 2);
}

TEST(WordCheck, SecondRepeatTestStillRefusesWhatSpellsNoNewWord) {
    PlayWorld p;
    p.ready();
    p.s.NNN = 1;
    p.s.PARMEM[1] = "ZZZZ";
    p.g.SOM = "ZZCZ";
    p.g.LUNG = 4;
    CONFRONTA(p.g);
    EXPECT_EQ(p.g.SOM, "ZZCZxxxxxx");
    EXPECT_EQ(p.tones(1000), 1);
    EXPECT_EQ(p.tones(60), 1);
    EXPECT_EQ(p.g.CONTA, 0);
}

TEST(WordCheck, GridReadings) {
    Stato s;
    testing_play::make_puzzle(s);
    // Three cells of an up-right diagonal, marked.
    s.CUL[18][14] = s.CUL[17][15] = s.CUL[16][16] = 1;
    std::string r[5];
    grid_readings(s, r);
    EXPECT_EQ(r[0], "SRO");  // rows downwards
    EXPECT_EQ(r[1], "SRO");
    EXPECT_EQ(r[2], "ORS");  // columns, each downwards
    EXPECT_EQ(r[3], "ORS");
    EXPECT_EQ(r[4], "SRO");
}

}  // namespace
}  // namespace tp
