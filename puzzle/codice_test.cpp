#include "puzzle/codice.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/micros.h"
#include "puzzle/caso.h"
#include "puzzle/leginiz.h"
#include "screens/ricer.h"
#include "state/search_types.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

PuzzleId puzzle(int type, int32_t seed, int32_t list) {
    PuzzleId p;
    p.TIPO2 = static_cast<int16_t>(type);
    p.seed = seed;
    p.list = list;
    return p;
}

bool same(const PuzzleId& a, const PuzzleId& b) {
    return a.TIPO2 == b.TIPO2 && a.seed == b.seed && a.list == b.list;
}

// A code as the game writes it: twelve characters of the alphabet, a hyphen in the middle.
void expect_written_well(const std::string& code) {
    ASSERT_EQ(code.size(), 13u) << code;
    EXPECT_EQ(code[6], '-') << code;
    for (size_t i = 0; i < code.size(); ++i) {
        if (i != 6) {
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
            for (int32_t list : {0, 1, 511, kListChecks / 2 + 7, kListChecks - 1}) {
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
    std::string lower, bare, spaced, en_dash, em_dash, fullwidth;
    for (char c : code) {
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (c != '-') bare += c;
        spaced += c == '-' ? ' ' : c;
        en_dash += c == '-' ? "\u2013" : std::string(1, c);
        em_dash += c == '-' ? "\u2014" : std::string(1, c);
        // U+FF01.. are ASCII's ! to ~ in full width: three bytes each in UTF-8.
        const int wide = 0xFF01 + (c - '!');
        fullwidth += static_cast<char>(0xE0 | wide >> 12);
        fullwidth += static_cast<char>(0x80 | (wide >> 6 & 0x3F));
        fullwidth += static_cast<char>(0x80 | (wide & 0x3F));
    }
    for (const std::string& typed :
         {lower, bare, spaced, " " + code + " ", en_dash, em_dash, fullwidth}) {
        std::optional<PuzzleId> p = read_code(typed);
        ASSERT_TRUE(p) << typed;
        EXPECT_TRUE(same(*p, puzzle(2, 123456, 700))) << typed;
    }
    // Lengths are of characters: fullwidth text one too long says so in characters.
    std::string why;
    EXPECT_FALSE(read_code(fullwidth + "\uFF21\uFF21\uFF21\uFF21", &why));
    EXPECT_EQ(why, "un codice ha 12 caratteri, come ABCDEF-GHJKLM, e questo ne ha 16");
    EXPECT_FALSE(read_code(fullwidth + fullwidth, &why));
    EXPECT_EQ(why, "il codice \x8A troppo lungo: ha 26 caratteri, e un codice ne ha 12");
}

// Every mistyped character and every swap of two different neighbours is refused.
TEST(Codice, RefusesEveryMistypeAndSwap) {
    int tried = 0;
    for (const PuzzleId& p : {puzzle(1, 0, 0), puzzle(3, 999999, 333), puzzle(6, kSeeds - 1, 0),
                              puzzle(kTypeCount - 1, kDayBase + 20820, kListChecks - 1)}) {
        std::string bare = code_text(p);
        bare.erase(6, 1);
        for (size_t i = 0; i < bare.size(); ++i) {
            for (char c : kCodeAlphabet) {
                if (c == bare[i]) continue;
                std::string typo = bare;
                typo[i] = c;
                EXPECT_FALSE(read_code(typo)) << bare << " -> " << typo;
                ++tried;
            }
            if (i + 1 < bare.size() && bare[i] != bare[i + 1]) {
                std::string swapped = bare;
                std::swap(swapped[i], swapped[i + 1]);
                EXPECT_FALSE(read_code(swapped)) << bare << " -> " << swapped;
            }
        }
    }
    EXPECT_EQ(tried, 4 * kCodeLength * (static_cast<int>(kCodeAlphabet.size()) - 1));
}

// A code with a good check that names no puzzle: a type past the last, a seed between
// the clock's and the days', numbers with a list check.
TEST(Codice, RefusesHostileCodes) {
    const std::string good = code_text(puzzle(1, 5000, 12));
    std::string with_zero = good, too_long = good + "A", blank_run = good;
    with_zero[0] = '0';
    blank_run.insert(6, 12, ' ');
    std::vector<std::string> hostile = {"",
                                        "ABCD",
                                        good.substr(0, 12),
                                        too_long,
                                        with_zero,
                                        "OOOO-OOOO",
                                        "IIII-1111",
                                        blank_run,
                                        std::string("ABCD\0EFGH", 9),
                                        std::string("\xC3\xA8\xC3\xA8\xC3\xA8-") + "ABCDEFGH",
                                        std::string("\xFF\xFE") + "ABCDEF-GHJKLM",
                                        std::string(100000, 'A'),
                                        code_text(puzzle(1, kClockTicks, 0)),
                                        code_text(puzzle(2, kDayBase - 1, 0))};
    // Past the last type, as far as the code's three bits go.
    for (int type = kTypeCount + 1; type <= 8; ++type) {
        hostile.push_back(code_text(puzzle(type, 0, 0)));
        hostile.push_back(code_text(puzzle(type, kSeeds - 1, 0)));
    }
    for (const SearchType& t : kSearchTypes) {
        if (t.alphabet == Alphabet::digits) hostile.push_back(code_text(puzzle(t.TIPO2, 100, 1)));
    }
    for (const std::string& code : hostile) {
        std::string why;
        EXPECT_FALSE(read_code(code, &why)) << code;
        EXPECT_FALSE(why.empty()) << code;
    }
}

// A code of another version of the generator says so, whatever version it names.
TEST(Codice, RefusesOtherVersionsByName) {
    for (int version = 0; version < kGeneratorVersions; ++version) {
        const std::string code = code_text(puzzle(2, 4242, 99), version);
        std::string why;
        const bool read = read_code(code, &why).has_value();
        EXPECT_EQ(read, version == kGeneratorVersion) << code;
        if (version != kGeneratorVersion) {
            EXPECT_NE(why.find("un'altra versione del gioco"), std::string::npos) << why;
        }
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
    // "del 1°", "dell'8", "dell'11": as Italian writes them, over every month.
    const char* const months[] = {"gennaio",   "febbraio", "marzo",    "aprile",
                                  "maggio",    "giugno",   "luglio",   "agosto",
                                  "settembre", "ottobre",  "novembre", "dicembre"};
    const struct {
        int day;
        const char* said;
    } days[] = {{1, "del 1\xF8 "}, {8, "dell'8 "}, {11, "dell'11 "}, {31, "del 31 "}};
    for (int m = 1; m <= 12; ++m) {
        for (const auto& d : days) {
            int y = 0, mm = 0, dd = 0;
            date_of(day_number(2027, m, d.day), y, mm, dd);
            if (mm != m) continue;  // no 31st in this month
            EXPECT_EQ(of_day(day_number(2027, m, d.day)),
                      std::string(d.said) + months[m - 1] + " 2027");
        }
    }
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
    EXPECT_EQ(result_line(day, 312), "TRAMAPAROLE 4.1 \xFA partita del 2 gennaio 2027, codice " +
                                         code_text(day) +
                                         " \xFA Parole francesi \xFA 18 parole in 3:12");
    const PuzzleId clock{6, 1000, 0};
    EXPECT_EQ(result_line(clock, 260), "TRAMAPAROLE 4.1 \xFA partita " + code_text(clock) +
                                           " \xFA Numeri \xFA 18 numeri in 3:00");
}

// The day's puzzle of a type is the same at any time of that day, and its code names it.
TEST(Codice, TheDaysPuzzle) {
    TestWorld w;
    w.put_data_file("parole2.dt");
    Stato morning, evening, coded;
    ASSERT_EQ(ask_day(morning, 20820), "");
    make(morning, w.con, 2);
    w.backend.advance(9 * 3600_s);
    ASSERT_EQ(ask_date(evening, "2027-01-02", 20820), "");
    make(evening, w.con, 2);
    EXPECT_TRUE(same_puzzle(morning, evening));
    EXPECT_EQ(day_of(morning.puzzle), 20820);
    EXPECT_EQ(puzzle_line(morning.puzzle),
              "Parole Inglesi, partita del 2 gennaio 2027, codice " + code_text(morning.puzzle));
    ASSERT_EQ(ask_code(coded, w.con, code_text(morning.puzzle)), "");
    make(coded, w.con, 2);
    EXPECT_TRUE(same_puzzle(morning, coded));
    Stato next_day;
    ASSERT_EQ(ask_day(next_day, 20821), "");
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

// Thousands of lists one word away from each delivered list (a word replaced by letters
// drawn at random, of the same length, as a player edits one): the check of every one
// differs, so no code of the delivered list opens a grid of an edited one.
TEST(Codice, EveryOneWordEditIsRefused) {
    std::mt19937 draw(37);  // NOLINT(cert-msc51-cpp): the same edits on every run
    int tried = 0;
    for (const SearchType& t : kSearchTypes) {
        if (t.alphabet == Alphabet::digits) continue;
        TestWorld w;
        w.put_data_file(t.file);
        Stato s;
        read_word_list(s, w.con, t);
        const int size = list_size(t);
        const int32_t check = list_check(s, size);
        for (int i = 0; i < 1000; ++i) {
            const int k = 1 + static_cast<int>(draw() % static_cast<unsigned>(size));
            const std::string was = s.PAR[k];
            for (char& c : s.PAR[k]) c = static_cast<char>('A' + draw() % 26);
            if (s.PAR[k] != was) {
                ASSERT_NE(list_check(s, size), check)
                    << t.file << ": " << was << " -> " << s.PAR[k];
                ++tried;
            }
            s.PAR[k] = was;
        }
    }
    EXPECT_GT(tried, 4000);
}

// A day asked for, alike from the command line and the page's address.
TEST(Codice, DaysAskedFor) {
    const int32_t today = day_number(2027, 1, 8);
    const struct {
        const char* date;
        int32_t day;  // -1: refused
        const char* said;
    } cases[] = {
        {"2027-01-08", today, ""},
        {"2027-01-07", today - 1, ""},
        {"2000-01-01", kFirstDay, ""},
        {"2027-01-09", -1, "il giorno 9 gennaio 2027 non \x8A ancora arrivato"},
        {"2031-03-01", -1, "il giorno 1\xF8 marzo 2031 non \x8A ancora arrivato"},
        {"1999-12-31", -1,
         "il giorno 31 dicembre 1999 \x8A troppo lontano: le partite del giorno vanno dal 1\xF8 "
         "gennaio 2000 a oggi"},
        {"2027-02-30", -1,
         "\"2027-02-30\" non \x8A una data: si scrive AAAA-MM-GG, come 2027-01-08"},
        {"8 gennaio", -1, "\"8 gennaio\" non \x8A una data: si scrive AAAA-MM-GG, come 2027-01-08"},
        {"\x1B[2J", -1, "\"?[2J\" non \x8A una data: si scrive AAAA-MM-GG, come 2027-01-08"},
    };
    for (const auto& c : cases) {
        Stato s;
        EXPECT_EQ(ask_date(s, c.date, today), c.said) << c.date;
        EXPECT_EQ(s.next_day, c.day) << c.date;
    }
    // A clock before 2000 (or before 1970) plays no day's puzzle and says why.
    for (int32_t clock : {kFirstDay - 1, int32_t{-3}}) {
        Stato s;
        EXPECT_NE(ask_day(s, clock).find("prima del 1\xF8 gennaio 2000"), std::string::npos);
        EXPECT_EQ(s.next_day, -1);
        EXPECT_NE(ask_date(s, "2001-05-05", clock).find("non \x8A ancora arrivato"),
                  std::string::npos);
    }
}

// The page's address: what it may ask, in either case; anything else is told, and set
// nothing.
TEST(Codice, ThePagesAddress) {
    TestWorld w;
    w.put_data_file("parole.dt");
    Stato made;
    make(made, w.con, 1);
    const std::string code = code_text(made.puzzle);
    const int32_t today = day_number(2027, 1, 8);
    const struct {
        std::string address;
        int16_t type;  // of the puzzle set
        int32_t day;
        const char* said;  // "" when set; else a part of the message
    } cases[] = {
        {"", 0, -1, ""},
        {"oggi", 0, today, ""},
        {"OGGI", 0, today, ""},
        {"giorno=2027-01-01", 0, today - 7, ""},
        {"Giorno=2027-01-09", 0, -1, "non \x8A ancora arrivato"},
        {"partita=" + code, 1, -1, ""},
        {"PARTITA=" + code, 1, -1, ""},
        {"partita", 0, -1, "si scrive #partita=CODICE, #oggi o #giorno=AAAA-MM-GG"},
        {"oggi=1", 0, -1, "\"#oggi=1\", che non \x8A una partita"},
        {"oggi&partita=" + code, 0, -1, "che non \x8A una partita"},
        {"partita=ABC", 0, -1, "codice di partita non valido"},
        {"x\x01y", 0, -1, "\"#x?y\""},
    };
    for (const auto& c : cases) {
        Stato s;
        const std::string said = ask_address(s, w.con, c.address, today);
        if (*c.said == 0) {
            EXPECT_EQ(said, "") << c.address;
        } else {
            EXPECT_NE(said.find(c.said), std::string::npos) << c.address << ": " << said;
        }
        EXPECT_EQ(s.next_puzzle.TIPO2, c.type) << c.address;
        EXPECT_EQ(s.next_day, c.day) << c.address;
    }
    // A code of another list names the page, not a folder.
    std::string list = w.file("parole.dt");
    list[list.find('"') + 1] = list[list.find('"') + 1] == 'Z' ? 'Q' : 'Z';
    w.put_file("parole.dt", list);
    Stato s;
    const std::string said = ask_address(s, w.con, "partita=" + code, today);
    EXPECT_NE(said.find("il file parole.dt di questa pagina"), std::string::npos) << said;
    EXPECT_EQ(said.find("cartella"), std::string::npos) << said;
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
