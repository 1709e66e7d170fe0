#include "screens/selez.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "console/exit.h"
#include "console/keys.h"
#include "console/prompt.h"
#include "console/text.h"
#include "state/search_types.h"
#include "test_world/screen_assert.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

const std::string kDash = "--------------";
const std::string kH = "\xCD";

// The time is quoted like the name, so a stored " 530" keeps its leading blank and the comparison
// with the file is exact to the byte.
std::string records(const Entries& e) {
    std::string out;
    for (const auto& [name, time] : e) out += "\"" + name + "\",\"" + time + "\"\r\n";
    return out;
}

// Fills the table up to ten entries, because SELEZ stops the program on a file with only nine.
// Four entries get six placeholders; ten or more come back unchanged.
Entries placeholders_from(Entries e) {
    while (e.size() < 10) e.emplace_back(kDash, "9999");
    return e;
}

struct RecordsWorld {
    // The type only picks the file: 6 gives tempo2.max, 1 gives tempo.max. The same name goes into
    // the state and onto the disk, so SELEZ finds what was written here.
    explicit RecordsWorld(const Entries& e, int16_t tipo = 1) {
        s.TIPO2 = tipo;
        s.NOMSELEZ = records_file(tipo);
        w.put_file(s.NOMSELEZ, records(e));
    }
    // True when SELEZ returned; false when the script ran out first.
    bool run(int TEM, int BLUC) {
        // Only the end of the script is caught. A ProgramExit passes through, so a fatal stop
        // cannot be mistaken for a prompt still waiting.
        try {
            SELEZ(s, w.con, TEM, BLUC);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }
    const Screen& scr() const { return w.con.screen(); }
    std::string file() const { return w.file(s.NOMSELEZ); }
    TestWorld w;
    Stato s;
};

// The text of a table row from column 17 on.
std::string row(const std::string& rank, const std::string& name, int dots,
                const std::string& time) {
    // Name and dots together fill 31 columns, which puts the time at column 52: 17 + 2 for the
    // rank + 2 + 31. Rank " 10" is one character wider, so its row has one dot less: 14 dashes and
    // 16 dots make 30.
    return rank + "\xF8 " + name + repeat(".", dots) + time + " Minuti";
}

TEST(Selez, ViewShowsTheTableAndTakesTheClosingKeyWhole) {
    const std::string long_name(40, 'x');
    RecordsWorld t(placeholders_from({{"ANNA", "0130"},
                                      {"bob", "245"},
                                      {"Carla Maria Rossi 123", "1005"},
                                      {kDash, "0042"},
                                      {long_name, "1200"}}));
    // The cursor is switched on first, so finding it hidden afterwards shows that SELEZ did it.
    t.w.con.show_cursor(true);
    t.w.keys(key::f1);
    EXPECT_TRUE(t.run(0, 1));
    EXPECT_EQ(t.w.con.inkey(), "");  // F1 leaves no ";" behind
    const Screen& scr = t.scr();
    EXPECT_FALSE(scr.cursor_visible());

    // Colour goes with the rank and not with the entry: 15 for the first, 14 down to the fifth, 10
    // below. The dashes at rank 4 are therefore in 14 and those at rank 6 in 10.
    EXPECT_TRUE(ScreenHas(scr, 5, 17, row(" 1", "ANNA", 27, "01,30"), 15, 0));
    EXPECT_TRUE(ScreenHas(scr, 6, 17, row(" 2", "bob", 28, " 2,45"), 14, 0));
    EXPECT_TRUE(ScreenHas(scr, 7, 17, row(" 3", "Carla Maria Rossi 123", 10, "10,05"), 14, 0));
    // The name of dashes decides that no time is shown; the stored 0042 would otherwise read as a
    // real record.
    EXPECT_TRUE(ScreenHas(scr, 8, 17, row(" 4", kDash, 17, "--,--"), 14, 0));
    // The 40 characters are cut to 31 on the screen only; the file check below still expects all
    // 40.
    EXPECT_TRUE(ScreenHas(scr, 9, 17, row(" 5", std::string(31, 'x'), 0, "12,00"), 14, 0));
    EXPECT_TRUE(ScreenHas(scr, 10, 17, row(" 6", kDash, 17, "--,--"), 10, 0));
    EXPECT_TRUE(ScreenHas(scr, 14, 17, row(" 10", kDash, 16, "--,--"), 10, 0));

    ExpectScreen(scr, "top_ten_view");
    // The view changes nothing.
    EXPECT_EQ(t.file(), records(placeholders_from({{"ANNA", "0130"},
                                                   {"bob", "245"},
                                                   {"Carla Maria Rossi 123", "1005"},
                                                   {kDash, "0042"},
                                                   {long_name, "1200"}})));
}

TEST(Selez, NumbersHeadingAndNamePrompt) {
    RecordsWorld t(placeholders_from({}), 6);
    // No key is queued, so SELEZ stops at its first wait and the screen is the untouched prompt.
    EXPECT_FALSE(t.run(530, 0));
    const Screen& scr = t.scr();
    // The name prompt, the cursor shown at the start of the field.
    ExpectScreen(scr, "top_ten_entry");
}

TEST(Selez, NameFieldHoldsTwentyOneCharacters) {
    const std::string typed = "abcdefghijklmnopqrstu";  // 21
    {
        RecordsWorld t(placeholders_from({}));
        t.w.type(typed + "VW");
        EXPECT_FALSE(t.run(530, 0));
        // The 22nd place shows the last key but keeps nothing.
        EXPECT_TRUE(ScreenHas(t.scr(), 20, 30, typed + "W", 15, 0));
        // The field starts at column 30, so 21 kept characters leave the cursor at 30 + 21 = 51,
        // on the 22nd place.
        EXPECT_EQ(t.scr().col(), 51);
    }
    RecordsWorld t(placeholders_from({}));
    t.w.type(typed + "VW");
    t.w.keys(key::backspace);
    EXPECT_FALSE(t.run(530, 0));
    // Backspace removes the "u", the last kept character, and not the "W" on display. Twenty
    // letters stay, both free places turn to dots and the cursor goes back to column 50.
    EXPECT_TRUE(ScreenHas(t.scr(), 20, 30, typed.substr(0, 20) + "..", 15, 0));
    EXPECT_EQ(t.scr().col(), 50);
    RecordsWorld u(placeholders_from({}));
    u.w.type(typed + "VW");
    // Enter accepts the name and the final "x" closes the table; without it run() would return
    // false.
    u.w.keys(key::backspace).keys(key::enter).keys("x");
    EXPECT_TRUE(u.run(530, 0));
    EXPECT_EQ(u.file(), records(placeholders_from({{typed.substr(0, 20), "0530"}})));
    EXPECT_TRUE(ScreenHas(u.scr(), 20, 30, repeat(".", 22), 15, 0));
    EXPECT_TRUE(ScreenHas(u.scr(), 5, 17, row(" 1", typed.substr(0, 20), 11, "05,30"), 15, 0));
    EXPECT_FALSE(u.scr().cursor_visible());
}

TEST(Selez, KeysThatTypeNothing) {
    RecordsWorld t(placeholders_from({}));
    // Enter and Backspace on an empty field, extended keys, signs outside the range.
    t.w.keys(key::enter).keys(key::backspace).keys(key::up).keys(key::f1).type("!,~-");
    // False shows that Enter on an empty field does not accept it: SELEZ was still asking for a
    // name when the keys ended.
    EXPECT_FALSE(t.run(530, 0));
    EXPECT_TRUE(ScreenHas(t.scr(), 20, 30, repeat(".", 22)));
    EXPECT_TRUE(ScreenHas(t.scr(), 2, 2, spaces(9)));  // panels untouched
    // The same world is used again, since the first run stopped before saving anything. A blank
    // inside the name and a digit are kept, while Delete adds and removes nothing.
    t.w.type("a b").keys(key::del).type("9").keys(key::enter).keys(key::f1);
    EXPECT_TRUE(t.run(530, 0));
    EXPECT_EQ(t.w.con.inkey(), "");
    EXPECT_EQ(t.file(), records(placeholders_from({{"a b9", "0530"}})));
}

TEST(Selez, PanelsEchoTheNameInTurningColours) {
    RecordsWorld t(placeholders_from({}));
    t.w.type("x");
    EXPECT_FALSE(t.run(530, 0));
    for (int c = 2; c <= 10; ++c) {
        // Five colours in turn, 11 to 15: column 2 gives 11, column 6 gives 15 and column 7 starts
        // again at 11. The right panel repeats the left one 69 columns on.
        int colour = 11 + (c - 2) % 5;
        EXPECT_TRUE(ScreenHas(t.scr(), 2, c, "X", colour));
        EXPECT_TRUE(ScreenHas(t.scr(), 2, c + 69, "X", colour));
    }
    // The second refresh goes on where the first stopped.
    RecordsWorld u(placeholders_from({}));
    u.w.type("xy");
    EXPECT_FALSE(u.run(530, 0));
    // The last typed letter leads, so Y stands in the even columns. The colours do not restart at
    // 11, and 15 comes twice running, so they cannot be worked out from the column as above.
    const int want[] = {14, 15, 15, 11};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(ScreenHas(u.scr(), 2, 2 + i, i % 2 ? "X" : "Y", want[i]));
        EXPECT_TRUE(ScreenHas(u.scr(), 2, 71 + i, i % 2 ? "X" : "Y", want[i]));
    }
    EXPECT_TRUE(ScreenHas(u.scr(), 20, 30, "xy.", 15));
    // Emptying the field blanks the panels.
    RecordsWorld v(placeholders_from({}));
    v.w.type("xy").keys(key::backspace).keys(key::backspace);
    EXPECT_FALSE(v.run(530, 0));
    for (int r = 2; r <= 22; ++r) {
        EXPECT_TRUE(ScreenHas(v.scr(), r, 2, spaces(9)));
        EXPECT_TRUE(ScreenHas(v.scr(), r, 71, spaces(9)));
    }
    EXPECT_TRUE(ScreenHas(v.scr(), 20, 30, repeat(".", 22)));
}

TEST(Selez, EqualTimeRanksBelowTheStoredOne) {
    RecordsWorld t(placeholders_from({{"A", "0100"}, {"B", "0200"}, {"C", "0500"}, {"D", "0600"}}));
    // 500 equals the time of C and goes in after it, at rank 4. D moves down to 5 and one
    // placeholder falls off the end to keep ten entries.
    t.w.type("new").keys(key::enter).keys("x");
    EXPECT_TRUE(t.run(500, 0));
    EXPECT_EQ(t.file(),
              records(placeholders_from(
                  {{"A", "0100"}, {"B", "0200"}, {"C", "0500"}, {"new", "0500"}, {"D", "0600"}})));
    EXPECT_TRUE(ScreenHas(t.scr(), 7, 17, row(" 3", "C", 30, "05,00"), 14));
    EXPECT_TRUE(ScreenHas(t.scr(), 8, 17, row(" 4", "new", 28, "05,00"), 14));
    EXPECT_TRUE(ScreenHas(t.scr(), 9, 17, row(" 5", "D", 30, "06,00"), 14));
    EXPECT_TRUE(ScreenHas(t.scr(), 10, 17, row(" 6", kDash, 17, "--,--"), 10));
}

TEST(Selez, SlowTimeIsDroppedAndTimesAreNormalised) {
    // These two are out of order and not four digits wide; saving has to sort them by value and
    // pad them with zeros. The 60 is a valid time, as seconds run from 1 to 60.
    Entries e = {{"B", " 530"}, {"A", "60"}};
    Entries want = {{"A", "0060"}, {"B", "0530"}};
    // Eight more times, 0600 to 1300 under the names C to J, fill the table with real records, so
    // 1400 has no placeholder to push out.
    for (int i = 0; i < 8; ++i) {
        std::string t = std::to_string(600 + 100 * i);
        if (t.size() < 4) t = "0" + t;
        e.emplace_back(std::string(1, static_cast<char>('C' + i)), t);
        want.emplace_back(std::string(1, static_cast<char>('C' + i)), t);
    }
    RecordsWorld t(e);
    t.w.type("slow").keys(key::enter).keys("x");
    EXPECT_TRUE(t.run(1400, 0));
    EXPECT_EQ(t.file(), records(want));
    EXPECT_TRUE(ScreenHas(t.scr(), 5, 17, row(" 1", "A", 30, "00,60"), 15));
    EXPECT_TRUE(ScreenHas(t.scr(), 6, 17, row(" 2", "B", 30, "05,30"), 14));
    EXPECT_TRUE(ScreenHas(t.scr(), 14, 17, row(" 10", "J", 29, "13,00"), 10));
}

TEST(Selez, DeliveredRecordsFiles) {
    for (const RecordsFamily& f : kFamilies) {
        SCOPED_TRACE(f.records);
        TestWorld w;
        Stato s;
        s.TIPO2 = static_cast<int16_t>(first_type_of(f.family));
        s.NOMSELEZ = f.records;
        w.put_data_file(s.NOMSELEZ);
        w.type("Zoe").keys(key::enter).keys(key::enter);
        // Called directly, not through run(), so a script that ends too early fails the test with
        // an uncaught exception.
        SELEZ(s, w.con, 1260, 0);
        // Nine placeholders after the new name mean that the delivered file holds no real record.
        EXPECT_EQ(w.file(s.NOMSELEZ), records(placeholders_from({{"Zoe", "1260"}})));
        EXPECT_TRUE(ScreenHas(w.con.screen(), 5, 17, row(" 1", "Zoe", 28, "12,60"), 15));
        for (int r = 6; r <= 14; ++r) {
            EXPECT_TRUE(ScreenHas(w.con.screen(), r, 52, "--,--"));
        }
    }
}

// Two games in one folder: this one's table was read when its game ended; another game
// stores its record while this player types the name. The new time goes into the table
// as stored when it is written, by the same rule: both records kept, a place below an
// equal time, dropped behind ten faster ones.
TEST(Selez, RecordStoredByAnotherGameMeanwhileIsKept) {
    Entries ten_faster;
    for (int i = 0; i < 10; ++i) ten_faster.emplace_back("F" + std::to_string(i), "0100");
    const struct {
        const char* what;
        Entries stored;  // what the other game stores
        Entries want;    // the table written after Enter
    } cases[] = {
        {"faster", placeholders_from({{"A", "0100"}, {"Bruno", "0400"}}),
         placeholders_from({{"A", "0100"}, {"Bruno", "0400"}, {"Anna", "0530"}})},
        {"slower", placeholders_from({{"A", "0100"}, {"Bruno", "0600"}}),
         placeholders_from({{"A", "0100"}, {"Anna", "0530"}, {"Bruno", "0600"}})},
        {"equal", placeholders_from({{"A", "0100"}, {"Bruno", "0530"}}),
         placeholders_from({{"A", "0100"}, {"Bruno", "0530"}, {"Anna", "0530"}})},
        {"ten faster", ten_faster, ten_faster},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordsWorld t(placeholders_from({{"A", "0100"}}));
        // The other game writes while the name entry waits for the second letter.
        bool written = false;
        t.w.backend.on_present = [&](const Screen& scr, Micros /*at*/) {
            if (!written && ScreenHas(scr, 20, 30, "A.", 15)) {
                t.w.put_file(t.s.NOMSELEZ, records(c.stored));
                written = true;
            }
        };
        t.w.type("Anna").keys(key::enter).keys("x");
        ASSERT_TRUE(t.run(530, 0));
        ASSERT_TRUE(written);
        EXPECT_EQ(t.file(), records(c.want));
        // The screen shows the table as written.
        for (int N = 1; N <= 10; ++N) {
            const auto& [name, time] = c.want[static_cast<size_t>(N) - 1];
            EXPECT_TRUE(ScreenHas(t.scr(), N + 4, 21 + (N == 10), name)) << N;
        }
        EXPECT_FALSE(t.w.memory().locked(t.s.NOMSELEZ));
    }
}

// Another game holds the table's lock (it is writing its record): this one waits on
// the clock, drops the keys typed meanwhile, and reads the table once the other lets
// go. A short wait says nothing, and an Esc before it says anything gives nothing up.
TEST(Selez, WaitsWhileAnotherGameHoldsTheTable) {
    RecordsWorld t(placeholders_from({{"A", "0100"}}));
    t.w.memory().hold_lock(t.s.NOMSELEZ, 6, [&] {
        t.w.put_file(t.s.NOMSELEZ, records(placeholders_from({{"A", "0100"}, {"Bruno", "0400"}})));
    });
    t.w.type("Anna").keys(key::enter).keys("x", 5_ms).keys(key::esc, 5_ms).keys("y", 1_s);
    const Micros enter = 250_ms;
    std::vector<std::string> rows25;
    t.w.backend.on_present = [&](const Screen&, Micros) { rows25.push_back(t.w.text(25, 1)); };
    ASSERT_TRUE(t.run(530, 0));
    EXPECT_EQ(t.file(),
              records(placeholders_from({{"A", "0100"}, {"Bruno", "0400"}, {"Anna", "0530"}})));
    // The "x" and the Esc typed during the wait were dropped: the "y" closed the table.
    EXPECT_GE(t.w.backend.now() - enter, 1_s);
    EXPECT_TRUE(ScreenHas(t.scr(), 6, 21, "Bruno"));
    for (const std::string& r : rows25) EXPECT_EQ(r, std::string(80, ' '));
    EXPECT_FALSE(t.w.memory().locked(t.s.NOMSELEZ));
}

// A wait past a second says so where the name was entered; it goes on while the other
// game writes, and the record is stored once it lets go. Keys typed meanwhile never
// reach the table.
TEST(Selez, ALongWaitSaysSoAndGoesOn) {
    RecordsWorld t(placeholders_from({{"A", "0100"}}));
    t.w.memory().hold_lock(t.s.NOMSELEZ, 300);  // three seconds
    t.w.type("Anna").keys(key::enter).keys("x", 2_s).keys("y", 2_s);
    const std::string notice =
        "Un'altra partita sta scrivendo i record: attendo... (Esc: rinuncio)";
    Micros said = Micros::never();
    t.w.backend.on_present = [&](const Screen& scr, Micros at) {
        if (said == Micros::never() && ScreenHas(scr, 25, 7, notice)) said = at;
    };
    ASSERT_TRUE(t.run(530, 0));
    EXPECT_GE(said, 250_ms + 1_s);
    EXPECT_LT(said, 250_ms + 1_s + 50_ms);
    EXPECT_EQ(t.w.text(25, 1), std::string(80, ' '));
    EXPECT_EQ(t.file(), records(placeholders_from({{"A", "0100"}, {"Anna", "0530"}})));
    EXPECT_GE(t.w.backend.now(), 250_ms + 4_s);  // the "x" in the wait closed nothing
}

// Esc during a wait gives it up: the record is not stored, the screen says so, the
// table stays as it was, and the next key closes it.
TEST(Selez, EscGivesTheWaitUp) {
    const Entries stored = placeholders_from({{"A", "0100"}});
    RecordsWorld t(stored);
    t.w.memory().hold_lock(t.s.NOMSELEZ, 100000);  // a game stopped while it holds it
    t.w.type("Anna").keys(key::enter).keys("q", 1500_ms).keys(key::esc, 500_ms).keys("x", 1_s);
    ASSERT_TRUE(t.run(530, 0));
    EXPECT_EQ(t.file(), records(stored));
    EXPECT_TRUE(ScreenHas(t.scr(), 25, 31, "Record non salvato."));
    EXPECT_EQ(t.w.text(25, 1, 30), std::string(30, ' '));
    EXPECT_TRUE(ScreenHas(t.scr(), 6, 21, kDash));  // no Anna
    EXPECT_FALSE(t.scr().cursor_visible());
    EXPECT_FALSE(t.w.memory().locked(t.s.NOMSELEZ));
    EXPECT_EQ(t.w.con.inkey(), "");  // the "q" of the wait is gone
    // Said, and the touch keys follow: Esc during the wait, any key after it.
    const std::vector<std::string>& said = t.w.backend.said;
    const auto notice =
        std::find(said.begin(), said.end(),
                  "Un'altra partita sta scrivendo i record: attendo... (Esc: rinuncio)");
    ASSERT_NE(notice, said.end());
    EXPECT_NE(std::find(notice, said.end(), "Record non salvato."), said.end());
    const std::vector<Prompt>& asked = t.w.backend.prompts;
    ASSERT_GE(asked.size(), 2U);
    EXPECT_EQ(asked[asked.size() - 2].keys, std::vector<PromptKey>{esc_key()});
    EXPECT_EQ(asked.back(), any_key_prompt());
}

// Where the machine gives no lock, the record is written as a lone game writes it.
TEST(Selez, WithoutALockTheRecordIsWrittenAsByALoneGame) {
    RecordsWorld t(placeholders_from({{"A", "0100"}}));
    t.w.memory().fail(t.s.NOMSELEZ, FileStep::lock, ENOLCK);
    t.w.type("An").keys(key::enter).keys("x");
    ASSERT_TRUE(t.run(530, 0));
    EXPECT_EQ(t.file(), records(placeholders_from({{"A", "0100"}, {"An", "0530"}})));
    EXPECT_FALSE(t.w.memory().locked(t.s.NOMSELEZ));
}

// A file error under the lock lets it go before the message waits for its key: the
// other games are not held by a stopped one.
TEST(Selez, FileErrorUnderTheLockLetsItGo) {
    RecordsWorld t(placeholders_from({}));
    t.w.memory().fail(t.s.NOMSELEZ, FileStep::rename, ENOSPC);
    bool stop_seen = false;
    bool locked_at_stop = true;
    t.w.backend.on_present = [&](const Screen& scr, Micros /*at*/) {
        if (!stop_seen && scr.dump().find("Hit any key") != std::string::npos) {
            stop_seen = true;
            locked_at_stop = t.w.memory().locked(t.s.NOMSELEZ);
        }
    };
    t.w.type("Anna").keys(key::enter).keys("x");
    int status = 0;
    try {
        t.run(530, 0);
    } catch (const ProgramExit& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(stop_seen);
    EXPECT_FALSE(locked_at_stop);
}

// A write that fails (a full disk) leaves the table on screen as it is stored, with the
// error under it: the record that was not stored is nowhere, and a record another game
// stored meanwhile is there.
TEST(Selez, AfterAFailedWriteTheScreenShowsTheStoredTable) {
    for (const FileStep step : {FileStep::create, FileStep::write, FileStep::rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        RecordsWorld t(placeholders_from({{"A", "0100"}}));
        const std::string stored = records(placeholders_from({{"A", "0100"}, {"Bruno", "0400"}}));
        t.w.memory().hold_lock(t.s.NOMSELEZ, 2, [&] { t.w.put_file(t.s.NOMSELEZ, stored); });
        t.w.memory().fail(t.s.NOMSELEZ, step, ENOSPC);
        t.w.type("Anna").keys(key::enter).keys("x");
        std::string message;
        try {
            t.run(530, 0);
        } catch (const ProgramExit& e) {
            message = e.message;
        }
        EXPECT_EQ(message, "Disk full: tempo.max");
        EXPECT_EQ(t.file(), stored);
        EXPECT_TRUE(ScreenHas(t.scr(), 5, 17, row(" 1", "A", 30, "01,00")));
        EXPECT_TRUE(ScreenHas(t.scr(), 6, 17, row(" 2", "Bruno", 26, "04,00")));
        EXPECT_TRUE(ScreenHas(t.scr(), 7, 17, row(" 3", kDash, 17, "--,--")));
        EXPECT_EQ(t.scr().dump().find("Anna"), std::string::npos);
        EXPECT_TRUE(ScreenHas(t.scr(), 15, 1, "Disk full: tempo.max"));
    }
}

// A table removed since the screen was drawn is written from the one read then, with
// the new record.
TEST(Selez, ATableRemovedMeanwhileIsWrittenFromTheOneInMemory) {
    RecordsWorld t(placeholders_from({{"A", "0100"}}));
    t.w.memory().hold_lock(t.s.NOMSELEZ, 2,
                           [&] { t.w.memory().remove(t.w.con.path(t.s.NOMSELEZ)); });
    t.w.type("Anna").keys(key::enter).keys("x");
    ASSERT_TRUE(t.run(530, 0));
    EXPECT_EQ(t.file(), records(placeholders_from({{"A", "0100"}, {"Anna", "0530"}})));
    EXPECT_TRUE(ScreenHas(t.scr(), 6, 17, row(" 2", "Anna", 27, "05,30")));
}

TEST(Selez, ShortOrMissingRecordsFileStops) {
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing);
        Entries nine(9, {"A", "0100"});
        RecordsWorld t(nine);
        // Only tempo.max was written, so this name points to a file that does not exist.
        if (missing) t.s.NOMSELEZ = "tempo2.max";
        t.w.keys("x").keys("x");
        // Stays 0 if SELEZ returns or the script ends first, so either outcome fails the check for
        // status 1.
        int status = 0;
        std::string message;
        try {
            SELEZ(t.s, t.w.con, 500, 1);
        } catch (const ProgramExit& e) {
            status = e.status;
            message = e.message;
        } catch (const ScriptEnded&) {
        }
        EXPECT_EQ(status, 1);
        EXPECT_NE(message.find(missing ? "File not found" : "Input past end of file"),
                  std::string::npos)
            << message;
    }
}

}  // namespace
}  // namespace tp
