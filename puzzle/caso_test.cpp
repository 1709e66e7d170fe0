/*
 * Runs the puzzle generator over many seeds and checks the results against rules worked out here
 * independently. A typical test fills a Stato with a word list, calls LEGINIZ, seeds the console
 * with randomize and calls make_puzzle, which leaves the 18 entries in PAR2, the grid in RI and,
 * when asked, the positions in a WordPlace array. check_puzzle walks those positions and hands
 * back the cells they cover, while places_of ignores them and searches the grid afresh. Other
 * tests give lists or grids that cannot work and expect a ProgramExit with its message, or compare
 * puzzles made at equal and different times.
 */
#include "puzzle/caso.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "console/exit.h"
#include "puzzle/leginiz.h"
#include "state/search_types.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

struct Step {
    int dr, dc;
};
// Directions come in pairs on one line: 1 and 2 across, 3 and 4 down, 5 and 6 down to the right, 7
// and 8 down to the left. Both of a pair get the same step; which way the word reads is settled by
// the parity of d in check_puzzle. A number outside 1..8 would get a step too, so the range has to
// be tested before the call.
Step step_of(int d) {
    if (d <= 2) return {0, 1};
    if (d <= 4) return {1, 0};
    if (d <= 6) return {1, 1};
    return {1, -1};
}

// The places where `word` reads in the grid, in any of the eight directions, each as the
// pair of its end cells (row * 100 + column, smaller first): a straight line is known by
// its ends, and a palindrome read both ways is one place.
std::set<std::pair<int, int>> places_of(const Stato& s, const std::string& word) {
    std::set<std::pair<int, int>> out;
    int n = static_cast<int>(word.size());
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            for (int dr = -1; dr <= 1; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    if (dr == 0 && dc == 0) continue;
                    int k = 0;
                    for (; k < n; ++k) {
                        int rr = r + k * dr, cc = c + k * dc;
                        if (rr < 1 || rr > 19 || cc < 1 || cc > 17) break;
                        const std::string& cell = s.RI[rr][cc];
                        // An empty cell, or one with more than one character, matches nothing.
                        // Leaving the loop here or at the edge keeps k below n, which is how a
                        // failed match is told from a full one.
                        if (cell.size() != 1 || cell[0] != word[static_cast<size_t>(k)]) break;
                    }
                    if (k < n) continue;
                    // A four-letter palindrome from row 2, column 3 going right gives 203 and 206;
                    // from its other end it gives the same ordered pair, which the set keeps once.
                    // Columns stay below 100, so no two cells share a number.
                    int from = r * 100 + c, to = (r + (n - 1) * dr) * 100 + c + (n - 1) * dc;
                    out.insert({std::min(from, to), std::max(from, to)});
                }
            }
        }
    }
    return out;
}

// Every entry reads in exactly one place: a player who takes a copy could lock the list.
void expect_one_place_each(const Stato& s) {
    for (int u = 1; u <= 18; ++u) {
        EXPECT_EQ(places_of(s, s.PAR2[u]).size(), 1u) << "entry " << u << " " << s.PAR2[u];
    }
}

// Checks one finished puzzle against where its words were laid; returns the cells of
// hidden letters, so callers can look at the rest.
std::set<std::pair<int, int>> check_puzzle(const Stato& s, const WordPlace* where) {
    std::set<std::pair<int, int>> used;
    size_t total = 0;
    std::set<std::string> texts;
    for (int u = 1; u <= 18; ++u) {
        const std::string& word = s.PAR2[u];
        int n = static_cast<int>(word.size());
        // Entries go in pairs by length: 1 and 2 have 4 characters, 3 and 4 have 5, and so on up
        // to 12 for 17 and 18.
        EXPECT_EQ(n, (u + 1) / 2 + 3) << "entry " << u;
        texts.insert(word);
        const WordPlace& p = where[u];
        EXPECT_TRUE(p.d >= 1 && p.d <= 8) << "direction " << p.d;
        // EXPECT records a failure but does not leave the function, so a bad direction has to
        // return here, as a bad cell does below before it can index RI. The caller then gets only
        // the cells gathered so far.
        if (p.d < 1 || p.d > 8) return used;
        Step st = step_of(p.d);
        // Read along the line in the order of the steps.
        std::string along;
        for (int k = 1; k <= n; ++k) {
            // r0 and c0 name the cell before the first one, since k starts at 1: with r0 = 5, c0 =
            // 2, direction 1 and four letters, the word covers columns 3 to 6 of row 5.
            int r = p.r0 + k * st.dr, c = p.c0 + k * st.dc;
            EXPECT_TRUE(r >= 1 && r <= 19 && c >= 1 && c <= 17) << r << "," << c;
            if (r < 1 || r > 19 || c < 1 || c > 17) return used;
            along += s.RI[r][c];
            used.insert({r, c});
            // The barred edge depends on the direction. Words across keep out of column 1 and all
            // others out of row 1; the diagonals also keep out of the side column they would start
            // from, 1 for directions 5 and 6, 17 for 7 and 8.
            if (p.d <= 2) {
                EXPECT_NE(c, 1) << "horizontal word in column 1";
            }
            if (p.d >= 3) {
                EXPECT_NE(r, 1) << "word of direction " << p.d << " in row 1";
            }
            if (p.d == 5 || p.d == 6) {
                EXPECT_NE(c, 1) << "diagonal word in column 1";
            }
            if (p.d >= 7) {
                EXPECT_NE(c, 17) << "anti-diagonal word in column 17";
            }
        }
        std::string backwards(along.rbegin(), along.rend());
        // An even direction lays the word end first: CASA in direction 2 stands as ASAC from left
        // to right.
        EXPECT_EQ(p.d % 2 ? along : backwards, word) << "direction " << p.d;
        total += word.size();
    }
    // The set holds a shared cell once, so its size falls below the summed lengths as soon as two
    // words cross. Two words of each length from 4 to 12 make 144.
    EXPECT_EQ(used.size(), total) << "words share cells";
    EXPECT_EQ(texts.size(), 18u) << "an item stands twice";
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) EXPECT_EQ(s.RI[r][c].size(), 1u) << r << "," << c;
    }
    return used;
}

TEST(Generator, PuzzlesOfEverySearchTypeKeepTheirRules) {
    for (const SearchType& t : kSearchTypes) {
        SCOPED_TRACE("search type " + std::to_string(t.TIPO2));
        TestWorld w;
        Stato s;
        s.TIPO2 = static_cast<int16_t>(t.TIPO2);
        const bool digits = t.alphabet == Alphabet::digits;
        const int block = block_size(t);
        if (!digits) {
            w.put_data_file(t.file);
            if (t.conversion == Conversion::none) {
                LEGPAR(s, w.con, t.file);
            } else {
                LEGPARTEDSPA(s, w.con, t.file);
            }
        }
        std::map<char, long> fillers;
        long filler_cells = 0;
        const int runs = 400;
        // HasFailure ends the sweep at the first bad seed, so the log shows one broken puzzle
        // instead of hundreds.
        for (int seed = 0; seed < runs && !HasFailure(); ++seed) {
            LEGINIZ(s);
            w.con.randomize(seed * 0.0549 + 36000);
            WordPlace where[19];
            make_puzzle(s, w.con, where);
            auto used = check_puzzle(s, where);
            expect_one_place_each(s);
            for (int u = 1; u <= 18; ++u) {
                const std::string& word = s.PAR2[u];
                // b is the block of the list that holds this entry's length. With blocks of 16,
                // entries 3 and 4 have b = 2 and must come from PAR 17 to 32.
                int b = (u + 1) / 2;
                if (digits) {
                    EXPECT_EQ(word.find_first_not_of("0123456789"), std::string::npos) << word;
                    EXPECT_NE(word[0], '0') << word;
                } else {
                    bool in_block = false;
                    for (int k = 1 + (b - 1) * block; k <= b * block; ++k) {
                        in_block = in_block || s.PAR[k] == word;
                    }
                    EXPECT_TRUE(in_block) << word << " is not in block " << b;
                }
            }
            for (int r = 1; r <= 19; ++r) {
                for (int c = 1; c <= 17; ++c) {
                    if (used.contains({r, c})) continue;
                    ++fillers[s.RI[r][c][0]];
                    ++filler_cells;
                }
            }
        }
        // Fillers: B..Z with W X Y folded onto O P Q and J K onto E F; digits 1..9.
        std::map<char, double> want;
        if (digits) {
            for (char c = '1'; c <= '9'; ++c) want[c] = 1.0 / 9;
        } else {
            for (char c : std::string("BCDGHILMNRSTUVZ")) want[c] = 1.0 / 25;
            for (char c : std::string("EFOPQ")) want[c] = 2.0 / 25;
        }
        for (const auto& [ch, count] : fillers) {
            EXPECT_TRUE(want.count(ch)) << "filler '" << ch << "'";
        }
        // Each puzzle leaves 19 x 17 - 144 = 179 filler cells, so 400 runs give 71600. A letter of
        // weight 1/25 is expected 2864 times and may miss by 286: room for chance, but too little
        // to hide a missing fold, which would halve or double a count. A letter that never came is
        // read as 0 through fillers[ch] and fails.
        for (const auto& [ch, p] : want) {
            EXPECT_NEAR(fillers[ch], p * filler_cells, 0.1 * p * filler_cells) << "'" << ch << "'";
        }
    }
}

// Words of letters that are never fillers show every cell a word left behind. They are
// drawn at random, none inside another, so the generator rarely has to draw again.
Stato non_filler_list() {
    Stato s;
    const std::string letters = "AJKWXY";
    unsigned seed = 12345;
    for (int k = 1; k <= 144; ++k) {
        // Sixteen words to a length: k = 1 to 16 gives 4 letters, 17 to 32 gives 5, and 129 to 144
        // gives 12.
        int n = (k - 1) / 16 + 4;
        do {
            s.PAR[k].clear();
            for (int i = 0; i < n; ++i) {
                // The fixed start makes the list the same on every run. The letter is taken from
                // bit 16 up because the lowest bits of such a sequence repeat after a few steps.
                seed = seed * 1103515245u + 12345u;
                s.PAR[k] += letters[(seed >> 16) % 6];
            }
        } while (!nested_words(s, k).empty());
    }
    s.TIPO2 = 1;
    return s;
}

TEST(Generator, FailedAttemptsLeaveNoLettersAndBlockedCellsAreLeftAlone) {
    TestWorld w;
    Stato s = non_filler_list();
    for (int seed = 0; seed < 300 && !HasFailure(); ++seed) {
        // With row 10 blocked, nine rows remain above it and nine below, so words of 10 to 12
        // letters fit neither down nor diagonally. The blocks are set again in every round, after
        // LEGINIZ and before make_puzzle has to respect them.
        LEGINIZ(s);
        // Row 10 and a few cells kept: long words must lie across, many attempts fail.
        for (int c = 1; c <= 17; ++c) s.LL[10][c] = 1;
        s.LL[4][6] = s.LL[4][12] = s.LL[15][3] = s.LL[16][15] = 1;
        w.con.randomize(seed + 0.5);
        WordPlace where[19];
        make_puzzle(s, w.con, where);
        auto used = check_puzzle(s, where);
        int hidden = 0;
        for (int r = 1; r <= 19; ++r) {
            for (int c = 1; c <= 17; ++c) {
                hidden += std::string("AJKWXY").find(s.RI[r][c]) != std::string::npos;
                if (s.LL[r][c]) {
                    EXPECT_FALSE(used.count({r, c})) << "word on a kept cell";
                }
            }
        }
        // 144 is the sum of all word lengths. A letter left by an abandoned attempt would add to
        // the count, since no filler is one of these six letters.
        EXPECT_EQ(hidden, 144);
    }
}

TEST(Generator, EqualTextsInABlockAreDrawnAgain) {
    TestWorld w;
    Stato s = non_filler_list();
    for (int k = 1; k <= 15; ++k) s.PAR[k] = "AAAA";
    s.PAR[16] = "JJJJ";
    for (int seed = 0; seed < 100; ++seed) {
        LEGINIZ(s);
        w.con.randomize(seed);
        make_puzzle(s, w.con);
        // The two four-letter entries can differ only as AAAA and JJJJ, so drawing two different
        // slots is not enough: the texts themselves must be compared. Sets are used because either
        // may come first.
        EXPECT_EQ(std::set<std::string>({s.PAR2[1], s.PAR2[2]}),
                  std::set<std::string>({"AAAA", "JJJJ"}));
    }
}

// Taking BUCH from inside BUCHHANDLUNG would lock the list: no puzzle holds both, and
// each still comes into puzzles with other words.
TEST(Generator, AWordInsideAnotherOfItsListNeverMakesAPuzzleThatLocks) {
    TestWorld w;
    w.put_data_file("parole3.dt");
    Stato s;
    s.TIPO2 = 3;
    LEGPARTEDSPA(s, w.con, "parole3.dt");
    // Slot 4 lies among the four-letter words and slot 72 among the twelve-letter ones, hence
    // entries 1 and 2 for BUCH and 17 and 18 for BUCHHANDLUNG below.
    s.PAR[4] = "BUCH";
    s.PAR[72] = "BUCHHANDLUNG";
    int buch = 0, handlung = 0;
    for (int seed = 0; seed < 600 && !HasFailure(); ++seed) {
        LEGINIZ(s);
        w.con.randomize(seed);
        WordPlace where[19];
        make_puzzle(s, w.con, where);
        check_puzzle(s, where);
        expect_one_place_each(s);
        bool has_buch = s.PAR2[1] == "BUCH" || s.PAR2[2] == "BUCH";
        bool has_handlung = s.PAR2[17] == "BUCHHANDLUNG" || s.PAR2[18] == "BUCHHANDLUNG";
        EXPECT_FALSE(has_buch && has_handlung) << "seed " << seed;
        buch += has_buch;
        handlung += has_handlung;
    }
    // Without these counts, a generator that simply never used one of the two words would pass.
    EXPECT_GT(buch, 50);
    EXPECT_GT(handlung, 50);
}

// Chance copies across words and filler: numbers meet them in about half of all first
// draws. What is drawn again still follows the seed.
TEST(Generator, NumbersReadInOnePlaceAndTheSameSeedGivesTheSamePuzzle) {
    TestWorld w;
    Stato s, again;
    s.TIPO2 = again.TIPO2 = 6;
    for (int seed = 0; seed < 300 && !HasFailure(); ++seed) {
        LEGINIZ(s);
        w.con.randomize(seed);
        make_puzzle(s, w.con);
        expect_one_place_each(s);
        // The second state gets its own LEGINIZ and the same seed again, so any difference in the
        // grid would come from something other than the seed.
        LEGINIZ(again);
        w.con.randomize(seed);
        make_puzzle(again, w.con);
        for (int r = 1; r <= 19; ++r) {
            for (int c = 1; c <= 17; ++c) ASSERT_EQ(s.RI[r][c], again.RI[r][c]) << "seed " << seed;
        }
    }
}

TEST(Generator, AListWhoseWordsAlwaysNestStopsInsteadOfHanging) {
    for (std::string list : {"", "parole.dt"}) {
        TestWorld w;
        Stato s = non_filler_list();
        // Entries 1 and 2 can only be AAAA and JJJJ, entries 3 and 4 only AAAAA and JJJJJ, so
        // every choice has a word inside another and drawing again never helps. The list name
        // passed in decides which message is expected.
        for (int k = 1; k <= 16; ++k) s.PAR[k] = k == 16 ? "JJJJ" : "AAAA";
        for (int k = 17; k <= 32; ++k) s.PAR[k] = k == 32 ? "JJJJJ" : "AAAAA";
        LEGINIZ(s);
        w.keys("x");
        try {
            make_puzzle(s, w.con, nullptr, list);
            FAIL() << "no stop";
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.message,
                      list.empty() ? "Cannot make a puzzle where every word reads in one place only"
                                   : "Bad word list parole.dt: too many words stand in others");
        }
    }
}

// A pair of 4-digit numbers comes out equal about once in 9000 draws: a sweep of this
// size meets several, and each must have been drawn again.
TEST(Generator, TheTwoNumbersOfAPairDiffer) {
    TestWorld w;
    Stato s;
    s.TIPO2 = 6;
    for (int seed = 0; seed < 40000 && !HasFailure(); ++seed) {
        w.con.randomize(seed);
        // Only the choice of words is tested, so no grid is made. Four digits without a leading
        // zero give 9000 values, and 40000 seeds should meet an equal first pair about four times.
        choose_words(s, w.con);
        for (int u = 2; u <= 18; u += 2) EXPECT_NE(s.PAR2[u - 1], s.PAR2[u]) << seed;
    }
}

TEST(Generator, AGridWithNoRoomStopsInsteadOfHanging) {
    TestWorld w;
    Stato s;
    s.TIPO2 = 6;
    LEGINIZ(s);
    for (auto& row : s.LL) {
        for (auto& cell : row) cell = 1;
    }
    w.keys("x");
    try {
        make_puzzle(s, w.con);
        FAIL() << "no stop";
    } catch (const ProgramExit& e) {
        // With every cell blocked the first word tried already fails, and the message shows that
        // this is entry 18, one of the longest. PAR2 is read after the exit, so the words must
        // have been chosen before placing began.
        EXPECT_EQ(e.message, "Cannot place word 18 \"" + s.PAR2[18] + "\" in the grid");
    }
}

TEST(Generator, AnUnknownSearchTypeStops) {
    TestWorld w;
    Stato s;
    s.TIPO2 = 0;
    w.keys("x");
    try {
        // CASO is called here rather than make_puzzle, since it is the step that looks up the
        // search type.
        CASO(s, w.con);
        FAIL() << "no stop";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.message, "Tipo di ricerca sconosciuto 0");
    }
}

TEST(Generator, CasoSeedsFromTheClockAndReadsTheFileOfTheSearchType) {
    for (const SearchType& t : kSearchTypes) {
        SCOPED_TRACE("search type " + std::to_string(t.TIPO2));
        const bool words = t.alphabet == Alphabet::letters;
        TestWorld w;
        if (words) w.put_data_file(t.file);
        Stato a, b, c;
        a.TIPO2 = b.TIPO2 = c.TIPO2 = static_cast<int16_t>(t.TIPO2);
        for (Stato* s : {&a, &b, &c}) LEGINIZ(*s);
        CASO(a, w.con);
        // A tick lasts about 55 ms, so 10 ms can stay within one while the full second below
        // always moves on by some 18 ticks.
        w.backend.advance(10_ms);  // the same tick of the clock
        CASO(b, w.con);
        w.backend.advance(1_s);
        CASO(c, w.con);
        bool same_ab = true, same_ac = true;
        for (int u = 1; u <= 18; ++u) {
            same_ab = same_ab && a.PAR2[u] == b.PAR2[u];
            same_ac = same_ac && a.PAR2[u] == c.PAR2[u];
        }
        for (int r = 1; r <= 19; ++r) {
            for (int col = 1; col <= 17; ++col) {
                same_ab = same_ab && a.RI[r][col] == b.RI[r][col];
                same_ac = same_ac && a.RI[r][col] == c.RI[r][col];
            }
        }
        EXPECT_TRUE(same_ab);
        EXPECT_FALSE(same_ac);
        if (words) {
            std::string found;
            for (int k = 1; k <= 144; ++k) found += a.PAR[k] == a.PAR2[17] ? "y" : "";
            // One "y" means the word stands in the list exactly once: a word from elsewhere would
            // give an empty string, a repeated one "yy".
            EXPECT_EQ(found, "y") << a.PAR2[17] << " not from " << t.file;
        }
    }
}

}  // namespace
}  // namespace tp
