#include "puzzle/codice.h"

#include <gtest/gtest.h>

#include <string>

#include "console/micros.h"
#include "puzzle/caso.h"
#include "puzzle/leginiz.h"
#include "screens/ricer.h"
#include "state/search_types.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

PuzzleId puzzle(int type, int32_t seed, int list) {
    PuzzleId p;
    p.TIPO2 = static_cast<int16_t>(type);
    p.seed = seed;
    p.list = static_cast<int16_t>(list);
    return p;
}

bool same(const PuzzleId& a, const PuzzleId& b) {
    return a.TIPO2 == b.TIPO2 && a.seed == b.seed && a.list == b.list;
}

// A code as the game writes it: eight characters of the alphabet, a hyphen in the middle.
void expect_written_well(const std::string& code) {
    ASSERT_EQ(code.size(), 9u) << code;
    EXPECT_EQ(code[4], '-') << code;
    for (size_t i = 0; i < code.size(); ++i) {
        if (i != 4) {
            EXPECT_NE(kCodeAlphabet.find(code[i]), std::string_view::npos) << code;
        }
    }
}

TEST(Codice, AlphabetHasNoLookAlikes) {
    EXPECT_EQ(kCodeAlphabet.size(), 32u);
    for (char c : std::string_view("01OI"))
        EXPECT_EQ(kCodeAlphabet.find(c), std::string_view::npos);
}

TEST(Codice, RoundTripsEveryTypeAndTheEndsOfEveryField) {
    const int32_t seeds[] = {0, 1, kClockTicks - 1, kDayBase, kDayBase + 20820, kSeeds - 1};
    for (const SearchType& t : kSearchTypes) {
        const bool numbers = t.alphabet == Alphabet::digits;
        for (int32_t seed : seeds) {
            for (int list : {0, 1, 511, kListChecks - 1}) {
                if (numbers && list != 0) continue;
                PuzzleId p = puzzle(t.TIPO2, seed, list);
                std::string code = code_text(p);
                expect_written_well(code);
                std::string why;
                std::optional<PuzzleId> back = read_code(code, &why);
                ASSERT_TRUE(back) << code << ": " << why;
                EXPECT_TRUE(same(*back, p)) << code;
            }
        }
    }
}

TEST(Codice, ReadsAsPlayersTypeIt) {
    const std::string code = code_text(puzzle(2, 123456, 700));
    std::string lower, bare, spaced;
    for (char c : code) {
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (c != '-') bare += c;
        spaced += c == '-' ? ' ' : c;
    }
    for (const std::string& typed : {lower, bare, spaced, " " + code + " "}) {
        std::optional<PuzzleId> p = read_code(typed);
        ASSERT_TRUE(p) << typed;
        EXPECT_TRUE(same(*p, puzzle(2, 123456, 700))) << typed;
    }
}

// Every mistyped character and every swap of two different neighbours is refused.
TEST(Codice, RefusesEveryMistypeAndSwap) {
    for (const PuzzleId& p : {puzzle(1, 0, 0), puzzle(3, 999999, 333), puzzle(6, kSeeds - 1, 0)}) {
        std::string bare = code_text(p);
        bare.erase(4, 1);
        for (size_t i = 0; i < bare.size(); ++i) {
            for (char c : kCodeAlphabet) {
                if (c == bare[i]) continue;
                std::string typo = bare;
                typo[i] = c;
                EXPECT_FALSE(read_code(typo)) << bare << " -> " << typo;
            }
            if (i + 1 < bare.size() && bare[i] != bare[i + 1]) {
                std::string swapped = bare;
                std::swap(swapped[i], swapped[i + 1]);
                EXPECT_FALSE(read_code(swapped)) << bare << " -> " << swapped;
            }
        }
    }
}

// A code with a good check that names no puzzle: a type past the last, a seed between
// the clock's and the days', numbers with a list check.
TEST(Codice, RefusesHostileCodes) {
    const std::string good = code_text(puzzle(1, 5000, 12));
    std::string with_zero = good, too_long = good + "A", blank_run = good;
    with_zero[0] = '0';
    blank_run.insert(4, 12, ' ');
    const std::string hostile[] = {"",
                                   "ABCD",
                                   good.substr(0, 8),
                                   too_long,
                                   with_zero,
                                   "OOOO-OOOO",
                                   "IIII-1111",
                                   blank_run,
                                   std::string("ABCD\0EFGH", 9),
                                   "\xC3\xA8\xC3\xA8-ABCD",
                                   std::string(100000, 'A'),
                                   code_text(puzzle(7, 0, 0)),
                                   code_text(puzzle(8, kSeeds - 1, 0)),
                                   code_text(puzzle(1, kClockTicks, 0)),
                                   code_text(puzzle(2, kDayBase - 1, 0)),
                                   code_text(puzzle(6, 100, 1))};
    for (const std::string& code : hostile) {
        std::string why;
        EXPECT_FALSE(read_code(code, &why)) << code;
        EXPECT_FALSE(why.empty()) << code;
    }
}

TEST(Codice, ClockSeedsGiveTheSeedTheClockGave) {
    TestWorld w;
    for (int i = 0; i < 2000; ++i) {
        w.backend.advance(seconds(43.21));
        const double timer = w.con.timer();
        const PuzzleId p = puzzle(1, clock_seed(timer), 0);
        ASSERT_EQ(generator_seed(p), timer) << timer;  // bit for bit: old games replay
        ASSERT_LT(p.seed, kClockTicks);
    }
}

TEST(Codice, DatesAndDays) {
    EXPECT_EQ(day_number(1970, 1, 1), 0);
    EXPECT_EQ(day_number(2027, 1, 2), 20820);
    EXPECT_EQ(date_text(20820), "2027-01-02");
    EXPECT_EQ(italian_date(20820), "2 gennaio 2027");
    EXPECT_EQ(italian_date(day_number(2028, 2, 29)), "29 febbraio 2028");
    for (int32_t d = 0; d < 80000; d += 7) ASSERT_EQ(read_date(date_text(d)), d);
    for (const char* bad : {"2027-02-29", "2027-04-31", "2027-13-01", "1969-12-31", "2027-1-02",
                            "2027/01/02", "2027-01-0x", ""}) {
        EXPECT_FALSE(read_date(bad)) << bad;
    }
    const PuzzleId day = day_puzzle(3, 20820);
    EXPECT_EQ(day_of(day), 20820);
    EXPECT_EQ(day_of(puzzle(3, 1000, 0)), -1);
    // One seed for every day and type, none of them a clock's.
    EXPECT_NE(generator_seed(day), generator_seed(day_puzzle(4, 20820)));
    EXPECT_NE(generator_seed(day), generator_seed(day_puzzle(3, 20821)));
    EXPECT_GT(generator_seed(day_puzzle(1, 0)), 86400.0);
}

void make(Stato& s, Console& con, int type) {
    s.TIPO2 = static_cast<int16_t>(type);
    LEGINIZ(s);
    CASO(s, con);
}

bool same_puzzle(const Stato& a, const Stato& b) {
    for (int u = 1; u <= 18; ++u) {
        if (a.PAR2[u] != b.PAR2[u]) return false;
    }
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            if (a.RI[r][c] != b.RI[r][c]) return false;
        }
    }
    return true;
}

// A game's code, played at another time of day, makes the same puzzle; the next game
// draws from the clock again.
TEST(Codice, ACodeReplaysItsPuzzleOnce) {
    for (const SearchType& t : kSearchTypes) {
        TestWorld w;
        if (*t.file) w.put_data_file(t.file);
        Stato first, again;
        make(first, w.con, t.TIPO2);
        ASSERT_EQ(first.puzzle.TIPO2, t.TIPO2);
        const std::string code = code_text(first.puzzle);
        w.backend.advance(3 * 3600_s);
        ASSERT_EQ(ask_code(again, w.con, code), "") << code;
        make(again, w.con, t.TIPO2);
        EXPECT_TRUE(same_puzzle(first, again)) << t.label << " " << code;
        EXPECT_EQ(code_text(again.puzzle), code);
        make(again, w.con, t.TIPO2);
        EXPECT_FALSE(same_puzzle(first, again)) << t.label;
        EXPECT_NE(code_text(again.puzzle), code);
    }
}

// A code of one type leaves a game of another type to the clock.
TEST(Codice, ACodeWaitsForItsType) {
    TestWorld w;
    w.put_data_file("parole.dt");
    Stato s;
    ASSERT_EQ(ask_code(s, w.con, code_text(puzzle(6, 4242, 0))), "");
    make(s, w.con, 1);
    EXPECT_EQ(s.puzzle.seed, clock_seed(w.con.timer()));
    EXPECT_EQ(s.next_puzzle.TIPO2, 0);
}

// The result to share names the day or the code, the type and the time, nothing more.
TEST(Codice, TheResultToShare) {
    const PuzzleId day{5, kDayBase + 20820, 7};
    EXPECT_EQ(result_line(day, 312),
              "TRAMAPAROLE 4.1 \xFA partita del 2 gennaio 2027 \xFA Parole francesi \xFA 18 "
              "parole in 3:12");
    const PuzzleId clock{6, 1000, 0};
    EXPECT_EQ(result_line(clock, 260), "TRAMAPAROLE 4.1 \xFA partita " + code_text(clock) +
                                           " \xFA Numeri \xFA 18 numeri in 3:00");
}

// The day's puzzle of a type is the same at any time of that day, and its code names it.
TEST(Codice, TheDaysPuzzle) {
    TestWorld w;
    w.put_data_file("parole2.dt");
    Stato morning, evening, coded;
    ask_day(morning, 20820);
    make(morning, w.con, 2);
    w.backend.advance(9 * 3600_s);
    ask_day(evening, 20820);
    make(evening, w.con, 2);
    EXPECT_TRUE(same_puzzle(morning, evening));
    EXPECT_EQ(day_of(morning.puzzle), 20820);
    EXPECT_EQ(puzzle_line(morning.puzzle),
              "Parole Inglesi, partita del 2 gennaio 2027, codice " + code_text(morning.puzzle));
    ASSERT_EQ(ask_code(coded, w.con, code_text(morning.puzzle)), "");
    make(coded, w.con, 2);
    EXPECT_TRUE(same_puzzle(morning, coded));
    Stato next_day;
    ask_day(next_day, 20821);
    make(next_day, w.con, 2);
    EXPECT_FALSE(same_puzzle(morning, next_day));
}

// A word list changed by one word (or one letter) is told, not played as another grid.
TEST(Codice, AChangedListIsTold) {
    for (const char* file : {"parole.dt", "parole4.dt"}) {
        const SearchType* t = nullptr;
        for (const SearchType& type : kSearchTypes) {
            if (std::string_view(type.file) == file) t = &type;
        }
        ASSERT_TRUE(t);
        TestWorld w;
        w.put_data_file(file);
        Stato s;
        make(s, w.con, t->TIPO2);
        const std::string code = code_text(s.puzzle);
        std::string list = w.file(file);
        const size_t at = list.find('"') + 1;  // the first letter of the first word
        for (char other : {'Z', 'Q'}) {
            std::string changed = list;
            if (changed[at] == other) continue;
            changed[at] = other;
            w.put_file(file, changed);
            Stato later;
            const std::string told = ask_code(later, w.con, code);
            EXPECT_NE(told.find(file), std::string::npos) << told;
            EXPECT_NE(told.find("un'altra lista"), std::string::npos) << told;
            EXPECT_EQ(later.next_puzzle.TIPO2, 0);
        }
        w.put_file(file, list);
        Stato back;
        EXPECT_EQ(ask_code(back, w.con, code), "");
    }
}

// The search-type screen comes up on the code's type, as after choosing it.
TEST(Codice, SearchTypeScreenStartsOnTheCodesType) {
    TestWorld w;
    w.put_file("ricer.tip", "\" 1\"\r\n");
    w.keys("\r");
    Stato s;
    RICER(s, w.con, 4);
    EXPECT_EQ(s.TIPO2, 4);
    EXPECT_EQ(w.text(11, 33, 17), "Parole Spagnole..");
    EXPECT_EQ(w.con.screen().at(11, 33).bg, 2);
    EXPECT_EQ(w.con.screen().at(5, 33).bg, 0);
    EXPECT_EQ(w.file("ricer.tip"), "\" 4\"\r\n");
}

}  // namespace
}  // namespace tp
