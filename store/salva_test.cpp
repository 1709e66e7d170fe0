#include "store/salva.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/exit.h"
#include "state/stato.h"
#include "test_world/screen_assert.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

// A game in progress: three words found, one word half selected, sound off.
Stato game_in_progress() {
    Stato s;
    // Index 0 is filler, as the words run from 1. Word u has 3 + (u + 1) / 2 letters, so the
    // lengths climb in pairs from 4 to 12; the damage cases WordTooLong and WordOutOfPlace rest on
    // that rule.
    const char* words[19] = {"",
                             "CASA",
                             "MARE",
                             "CANTO",
                             "PORTA",
                             "STRADA",
                             "FINORA",
                             "CAMMINO",
                             "TRAMITE",
                             "FINESTRA",
                             "BISCOTTO",
                             "CAMPANILE",
                             "PASTICCIO",
                             "BICICLETTA",
                             "CALENDARIO",
                             "FRANCOBOLLO",
                             "PRIMAVERILE",
                             "SETTENTRIONE",
                             "ELETTRICISTA"};
    for (int u = 1; u <= 18; ++u) s.PAR2[u] = words[u];
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            // A filler letter by position: cell (1, 1) gets 'A' + 18 % 26, an S. This has to run
            // before the found words go in, because they overwrite cells of their rows.
            s.RI[r][c] = std::string(1, static_cast<char>('A' + (r * 17 + c) % 26));
        }
    }
    // The found words stand in rows 2, 6 and 10, their cells marked found.
    const std::pair<int, const char*> found[] = {{2, "CASA"}, {6, "PORTA"}, {10, "FINESTRA"}};
    for (const auto& [row, word] : found) {
        for (int c = 1; word[c - 1] != '\0'; ++c) {
            s.RI[row][c] = std::string(1, word[c - 1]);
            s.CUL[row][c] = 2;
        }
    }
    // The three found words are recorded in places that must agree: the flags at their list
    // positions 1, 4 and 9, the count PANU, the list PARMEM with its length NNN, and the cells
    // marked 2. Change one alone and a load refuses the saved file, as the last damage cases show.
    s.UNC[1] = s.UNC[4] = s.UNC[9] = 1;
    s.PANU = 3;
    s.NNN = 3;
    s.PARMEM[1] = "CASA";
    s.PARMEM[2] = "PORTA";
    s.PARMEM[3] = "FINESTRA";
    s.PARMEM[4] = "STALE";  // above NNN: never written, never read
    s.MIN = 7;
    s.SOU = 1;
    return s;
}

// Every field that the saved game carries, compared one by one.
::testing::AssertionResult SameGame(const Stato& a, const Stato& b) {
    for (int u = 1; u <= 18; ++u) {
        if (a.PAR2[u] != b.PAR2[u] || a.UNC[u] != b.UNC[u]) {
            return ::testing::AssertionFailure()
                   << "word " << u << ": " << a.PAR2[u] << "," << a.UNC[u] << " vs " << b.PAR2[u]
                   << "," << b.UNC[u];
        }
    }
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            if (a.RI[r][c] != b.RI[r][c] || a.LL[r][c] != b.LL[r][c] ||
                a.CUL[r][c] != b.CUL[r][c]) {
                return ::testing::AssertionFailure()
                       << "cell " << r << "," << c << ": " << a.RI[r][c] << "," << a.LL[r][c] << ","
                       << a.CUL[r][c] << " vs " << b.RI[r][c] << "," << b.LL[r][c] << ","
                       << b.CUL[r][c];
            }
        }
    }
    // NNN has to be known equal before the found words are compared, since the loop below takes
    // its length from a alone.
    if (a.PANU != b.PANU || a.MIN != b.MIN || a.NNN != b.NNN || a.SOU != b.SOU) {
        return ::testing::AssertionFailure()
               << "counts " << a.PANU << "," << a.MIN << "," << a.NNN << "," << a.SOU << " vs "
               << b.PANU << "," << b.MIN << "," << b.NNN << "," << b.SOU;
    }
    // Entries above NNN are not in the file and may differ. The bound of 18, one entry per word,
    // holds the index down whatever NNN says.
    for (int k = 1; k <= a.NNN && k <= 18; ++k) {
        if (a.PARMEM[k] != b.PARMEM[k]) {
            return ::testing::AssertionFailure()
                   << "found word " << k << ": " << a.PARMEM[k] << " vs " << b.PARMEM[k];
        }
    }
    return ::testing::AssertionSuccess();
}

// Cuts at each CRLF and drops it. A final CRLF adds no empty line, so "a\r\nb\r\n" gives two
// lines; text after the last CRLF is kept as a line, and empty input gives none.
std::vector<std::string> split_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Ends each line with CRLF, the last one too, so it undoes split_lines for a file that ends in
// CRLF. An element that itself contains a CRLF becomes two lines of the file.
std::string join_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

TEST(SalvaTest, RoundTripRestoresEveryField) {
    TestWorld w;
    Stato saved = game_in_progress();
    LEGREGFILE(saved, w.con, 2, "salva.dt");

    Stato loaded;
    // State that the file does not carry. A load that replaced the whole Stato would lose these
    // values; slot 4 of PARMEM lies above the three stored words, so it must keep OLD and not
    // receive STALE.
    loaded.TIPO2 = 6;
    loaded.TPO = 25;
    loaded.CONTRO = 1;
    loaded.PARMEM[4] = "OLD";
    LEGREGFILE(loaded, w.con, 1, "salva.dt");
    EXPECT_TRUE(SameGame(saved, loaded));
    // What the file does not hold stays as it was.
    EXPECT_EQ(loaded.TIPO2, 6);
    EXPECT_EQ(loaded.TPO, 25);
    EXPECT_EQ(loaded.CONTRO, 1);
    EXPECT_EQ(loaded.PARMEM[4], "OLD");

    // Saving the loaded game again gives the same bytes.
    const std::string first = w.file("salva.dt");
    LEGREGFILE(loaded, w.con, 2, "salva.dt");
    EXPECT_EQ(w.file("salva.dt"), first);
}

TEST(SalvaTest, FreshGameFileHasExactLayout) {
    TestWorld w;
    Stato s;
    // Builds words of the expected lengths from one repeated letter: word 1 is AAAA, word 18 is
    // twelve times R.
    for (int u = 1; u <= 18; ++u)
        s.PAR2[u] = std::string(3 + (u + 1) / 2, static_cast<char>('A' + u - 1));
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) s.RI[r][c] = std::string(1, static_cast<char>('0' + c % 10));
    }
    // Marking the very last cell and, below, the very last word shows up a loop that ends one step
    // early.
    s.CUL[19][17] = 2;
    s.UNC[18] = 1;
    s.MIN = 12;
    LEGREGFILE(s, w.con, 2, "salva.dt");

    std::string want;
    for (int u = 1; u <= 18; ++u) {
        want += "\"" + s.PAR2[u] + "\"," + (u == 18 ? "1" : "0") + "\r\n";
    }
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            want += "\"" + s.RI[r][c] + "\",0," + ((r == 19 && c == 17) ? "2" : "0") + "\r\n";
        }
    }
    // The counts stand in the order PANU, MIN, NNN, SOU. With NNN at 0 no found words follow, so
    // this is the last line.
    want += "0,12,0,0\r\n";
    const std::string got = w.file("salva.dt");
    EXPECT_EQ(got, want);
    // 18 words, 19 * 17 = 323 cells and one line of counts make 342.
    EXPECT_EQ(split_lines(got).size(), 342u);
    EXPECT_EQ(split_lines(got)[0], "\"AAAA\",0");
    EXPECT_EQ(split_lines(got)[18], "\"1\",0,0");
}

TEST(SalvaTest, FoundWordsFollowTheCounts) {
    TestWorld w;
    Stato s = game_in_progress();
    LEGREGFILE(s, w.con, 2, "salva.dt");
    auto lines = split_lines(w.file("salva.dt"));
    // The 342 lines that each saved game has, plus one for each of the three found words.
    ASSERT_EQ(lines.size(), 345u);
    EXPECT_EQ(lines[341], "3,7,3,1");
    EXPECT_EQ(lines[342], "\"CASA\"");
    EXPECT_EQ(lines[344], "\"FINESTRA\"");
}

TEST(SalvaTest, SoundSwitchComesBackWithTheGame) {
    TestWorld w;
    Stato s = game_in_progress();
    s.SOU = 1;
    LEGREGFILE(s, w.con, 2, "salva.dt");
    Stato later;
    // The receiving state starts with the opposite value, so the check can pass only if the load
    // sets SOU. The second half does the same the other way round, from 1 to 0.
    later.SOU = 0;
    LEGREGFILE(later, w.con, 1, "salva.dt");
    EXPECT_EQ(later.SOU, 1);

    s.SOU = 0;
    LEGREGFILE(s, w.con, 2, "salva.dt");
    LEGREGFILE(later, w.con, 1, "salva.dt");
    EXPECT_EQ(later.SOU, 0);
}

TEST(SalvaTest, SelectedCellsSaveAsPlainButStaySelected) {
    TestWorld w;
    Stato s = game_in_progress();
    // Mark 1 is a selection in progress, 2 a found cell, 0 a plain one. A selection is not carried
    // over to the file, and a load refuses mark 1 (see MarkOne).
    s.CUL[4][1] = s.CUL[4][2] = s.CUL[4][3] = 1;
    LEGREGFILE(s, w.con, 2, "salva.dt");

    // The change from 1 to 0 may happen only in the bytes written: play goes on after a save with
    // the selection intact.
    EXPECT_EQ(s.CUL[4][1], 1);
    EXPECT_EQ(s.CUL[4][2], 1);
    EXPECT_EQ(s.CUL[4][3], 1);
    auto lines = split_lines(w.file("salva.dt"));
    // Three full rows come before row 4, so this is 18 + 51 + 1 = 70. The index first + c - 2
    // below turns it into a 0-based one: c = 1 reads lines[69].
    const int first = 18 + 3 * 17 + 1;  // line of cell (4, 1), 1-based
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(lines[first + c - 2], "\"" + s.RI[4][c] + "\",0,0");
    }

    Stato loaded;
    LEGREGFILE(loaded, w.con, 1, "salva.dt");
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(loaded.CUL[4][c], 0);
    // The last letter of CASA: found marks survive the trip while selected ones are dropped.
    EXPECT_EQ(loaded.CUL[2][4], 2);
}

TEST(SalvaTest, OtherModesDoNothing) {
    TestWorld w;
    Stato s = game_in_progress();
    // Values below, above and between nothing valid: neither function may create its file, and the
    // state must still equal a newly built one.
    for (int mode : {0, 3, -1}) {
        LEGREGFILE(s, w.con, mode, "salva.dt");
        CONTROF(s, w.con, mode);
    }
    EXPECT_FALSE(w.has_file("salva.dt"));
    EXPECT_FALSE(w.has_file("contr.dt"));
    EXPECT_TRUE(SameGame(s, game_in_progress()));
}

struct Damage {
    const char* name;
    int line;             // 1-based line to replace, or 0 to cut the file
    const char* text;     // the new line; for a cut, how many lines to keep
    const char* message;  // part of the stop message
    int line2 = 0;        // a second line to replace, with its new text
    const char* text2 = "";
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Damage.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class SalvaDamageTest : public ::testing::TestWithParam<Damage> {};

// Stores a good game, spoils its text and loads it over a different state. The load has to stop
// the program with status 1, name the file and the line, and leave each saved field of the state
// as it was.
TEST_P(SalvaDamageTest, StopsNamingTheFileAndLeavesTheGameAlone) {
    const Damage& d = GetParam();
    TestWorld w;
    Stato good = game_in_progress();
    LEGREGFILE(good, w.con, 2, "salva.dt");
    auto lines = split_lines(w.file("salva.dt"));
    if (d.line == 0) {
        lines.resize(std::stoul(d.text));
    } else {
        lines[d.line - 1] = d.text;
    }
    // Runs after the cut, so line2 must lie within the lines kept: ListedWithNothingFound keeps
    // 343 and then rewrites 342.
    if (d.line2 != 0) lines[d.line2 - 1] = d.text2;
    w.put_file("salva.dt", join_lines(lines));

    Stato s;
    // Values that differ from those in the file, so a load that stores fields before it has
    // checked the whole file is caught by the comparison with before.
    s.PAR2[1] = "KEEP";
    s.RI[1][1] = "Q";
    s.MIN = 42;
    const Stato before = s;
    w.keys(" ");  // the key that ends the stop message
    // The stop arrives as a ProgramExit exception. If the load returns normally, FAIL ends the
    // test at once.
    try {
        LEGREGFILE(s, w.con, 1, "salva.dt");
        FAIL() << "damaged file loaded";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 1);
        EXPECT_NE(e.message.find("salva.dt"), std::string::npos) << e.message;
        EXPECT_NE(e.message.find(d.message), std::string::npos) << e.message;
    }
    EXPECT_TRUE(SameGame(before, s));
    EXPECT_EQ(s.PAR2[1], "KEEP");
}

const Damage kDamages[] = {
    {"Empty", 0, "0", "Input past end of file"},
    {"CutInGrid", 0, "200", "Input past end of file"},
    {"CutBeforeCounts", 0, "341", "Input past end of file"},
    {"FoundWordMissing", 0, "344", "Input past end of file"},
    {"WordTooLong", 2, "\"ABCDEFGHIJKLM\",0", "line 2: word of 13 characters, 4 expected"},
    {"WordOutOfPlace", 17, "\"ABC\",0", "line 17: word of 3 characters, 12 expected"},
    {"FoundFlagTwo", 3, "\"CANTO\",2", "line 3: found flag"},
    {"CellTwoLetters", 19, "\"AB\",0,0", "line 19: cell text is not one printable character"},
    {"CellEmpty", 100, "\"\",0,0", "line 100: cell text is not one printable character"},
    {"CellControl", 20, "\"\x01\",0,0", "line 20: cell text is not one printable character"},
    {"CellValueNotZero", 21, "\"A\",5,0", "line 21: cell value not 0"},
    {"MarkThree", 341, "\"A\",0,3", "line 341: cell mark"},
    {"MarkNegative", 22, "\"A\",0,-1", "line 22: cell mark"},
    {"FoundCountHigh", 342, "19,7,3,1", "line 342: words found"},
    {"FoundCountNegative", 342, "-1,7,3,1", "line 342: words found"},
    {"MinutesNegative", 342, "3,-1,3,1", "line 342: minutes left"},
    {"MinutesPastTheClock", 342, "3,100,3,1", "line 342: minutes left"},
    {"ListCountHigh", 342, "3,7,19,1", "line 342: found words"},
    {"ListCountNegative", 342, "3,7,-2,1", "line 342: found words"},
    {"SoundTwo", 342, "3,7,3,2", "line 342: sound switch"},
    // A quote in an unquoted item: found by fuzzing, it could not be saved again.
    {"QuoteInFoundWord", 343, "1MARE\"", "line 343: found word holds a control character"},
    {"ControlInWord", 4, "\"POR\tA\",0", "line 4: word holds a control character"},
    {"FoundWordTooLong", 344, "\"ABCDEFGHIJKLM\"", "line 344: found word longer than 12"},
    {"MarkOne", 30, "\"A\",0,1", "line 30: cell mark not 0 or 2"},
    // Play relies on these relations: with more found texts than words found, the
    // list of found texts would overflow before the last word.
    {"MoreListedThanFound", 342, "3,7,4,1", "line 342: found words listed not as many", 345,
     "\"FINESTRA\"\r\n\"MARE\""},
    {"FewerListedThanFound", 342, "3,7,2,1", "line 342: found words listed not as many"},
    {"ListedWithNothingFound", 0, "343", "line 342: found words listed not as many", 342,
     "0,7,1,1"},
    {"FlagWithoutFoundWord", 2, "\"MARE\",1", "line 342: found flags not as many"},
    {"FlagOnAnotherWord", 1, "\"CASA\",0", "line 343: found word not flagged", 3, "\"CANTO\",1"},
    {"FoundWordNotFlagged", 344, "\"CANTO\"", "line 344: found word not flagged"},
    {"FoundWordNotInTheList", 343, "\"CASE\"", "line 343: found word not flagged"},
    {"FoundWordTwice", 344, "\"CASA\"", "line 344: found word listed twice"},
    {"SameWordTwice", 2, "\"CASA\",0", "line 2: word same as the word before"},
    {"FoundCellUnmarked", 36, "\"C\",0,0", "line 342: cells marked found do not hold"},
    {"ExtraFoundCell", 30, "\"A\",0,2", "line 342: cells marked found do not hold"},
    {"FoundCellOtherLetter", 37, "\"Z\",0,2", "line 342: cells marked found do not hold"},
};

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique,
// which binds the first field of each damage.
INSTANTIATE_TEST_SUITE_P(Damages, SalvaDamageTest, ::testing::ValuesIn(kDamages),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SalvaTest, MissingSavedGameStops) {
    TestWorld w;
    Stato s;
    w.keys(" ");
    try {
        // No file was put into this world, so the open itself has to end in the same kind of stop
        // as a damaged file.
        LEGREGFILE(s, w.con, 1, "salva.dt");
        FAIL() << "loaded without a file";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 1);
        EXPECT_NE(e.message.find("File not found"), std::string::npos) << e.message;
    }
}

TEST(ControfTest, WritesAndReadsTheFlag) {
    TestWorld w;
    Stato s;
    s.CONTRO = 1;
    CONTROF(s, w.con, 2);
    EXPECT_EQ(w.file("contr.dt"), "1\r\n");
    // Cleared first, so that the 1 expected below can come only from the file.
    s.CONTRO = 0;
    CONTROF(s, w.con, 1);
    EXPECT_EQ(s.CONTRO, 1);

    w.put_file("contr.dt", "0\r\n");
    CONTROF(s, w.con, 1);
    EXPECT_EQ(s.CONTRO, 0);
}

TEST(ControfTest, MissingFlagFileStops) {
    TestWorld w;
    Stato s;
    w.keys(" ");
    EXPECT_THROW(CONTROF(s, w.con, 1), ProgramExit);
}

TEST(BloccaTest, ClearsTheFlagAndGreysTheHint) {
    TestWorld w;
    w.put_file("contr.dt", "1\r\n");
    Stato s = game_in_progress();
    LEGREGFILE(s, w.con, 2, "salva.dt");
    const std::string saved = w.file("salva.dt");
    // Starts from an offered saved game, flag set both in memory and in contr.dt, so that BLOCCA
    // has both to clear.
    s.CONTRO = 1;
    s.SOU = 1;  // the tone sounds all the same
    // Leaves another text colour active: the hint is expected in colour 8, not in the 12 set here.
    w.con.color(12, 1);
    BLOCCA(s, w.con);

    EXPECT_EQ(s.CONTRO, 0);
    EXPECT_EQ(w.file("contr.dt"), "0\r\n");
    // Only the flag changes; the bytes of the saved game itself stay.
    EXPECT_EQ(w.file("salva.dt"), saved);
    ASSERT_EQ(w.con.sounds().size(), 1u);
    EXPECT_FALSE(w.con.sounds()[0].is_tune);
    EXPECT_EQ(w.con.sounds()[0].freq, 1000);
    EXPECT_EQ(w.con.sounds()[0].length, ticks(1));
    EXPECT_TRUE(ScreenHas(w.con.screen(), 15, 48, "<P>=P. Salvata", 8, 1));
}

}  // namespace
}  // namespace tp
