// Whole runs of the game in the test world: from the intro to the farewell, with the
// keys a player would press, and the files they leave checked byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "console/exit.h"
#include "console/keys.h"
#include "game/main_loop.h"
#include "puzzle/codice.h"
#include "test_world/screen_assert.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

const std::string kPlaceholder = "\"--------------\",\"9999\"\r\n";

// Keys that find words on a known grid, tracking the cursor as the play loop moves it:
// a move key steps and sets the direction, Enter takes the letter and steps on in
// that direction, and the cursor is kept on the grid after every key.
class Finder {
public:
    explicit Finder(const Stato& s) : s_(s) {}

    // Selects word u of the list cell by cell and confirms it.
    void find(int u) {
        const std::string& word = s_.PAR2[u];
        int n = static_cast<int>(word.size());
        for (int r = 1; r <= 19; ++r) {
            for (int c = 1; c <= 17; ++c) {
                for (int dr = -1; dr <= 1; ++dr) {
                    for (int dc = -1; dc <= 1; ++dc) {
                        if ((dr || dc) && lies_at(word, r, c, dr, dc)) {
                            for (int k = 0; k < n; ++k) {
                                go_to(r + k * dr, c + k * dc);
                                press(key::enter);
                                used_[r + k * dr][c + k * dc] = true;
                                step(pj_dr_, pj_dc_);
                            }
                            press(key::space);
                            return;
                        }
                    }
                }
            }
        }
        ADD_FAILURE() << "word " << word << " not in the grid";
    }

    // A game starts again on cell (1, 1) with no direction.
    void new_game() {
        r_ = c_ = 1;
        pj_dr_ = pj_dc_ = 0;
    }

    std::vector<std::string> keys;

private:
    bool lies_at(const std::string& word, int r, int c, int dr, int dc) const {
        for (int k = 0; k < static_cast<int>(word.size()); ++k) {
            int rr = r + k * dr, cc = c + k * dc;
            if (rr < 1 || rr > 19 || cc < 1 || cc > 17 || used_[rr][cc] ||
                s_.RI[rr][cc] != word.substr(k, 1)) {
                return false;
            }
        }
        return true;
    }
    void go_to(int r, int c) {
        while (r_ != r) move(r < r_ ? key::up : key::down, r < r_ ? -1 : 1, 0);
        while (c_ != c) move(c < c_ ? key::left : key::right, 0, c < c_ ? -1 : 1);
    }
    void move(const std::string& k, int dr, int dc) {
        press(k);
        pj_dr_ = dr;
        pj_dc_ = dc;
        step(dr, dc);
    }
    void step(int dr, int dc) {
        r_ = std::clamp(r_ + dr, 1, 19);
        c_ = std::clamp(c_ + dc, 1, 17);
    }
    void press(const std::string& k) { keys.push_back(k); }

    const Stato& s_;
    bool used_[20][18] = {};
    int r_ = 1, c_ = 1;          // the play loop starts every game on cell (1, 1)
    int pj_dr_ = 0, pj_dc_ = 0;  // no direction yet
};

// The saved-game file as the game must write it for state s.
std::string saved_game(const Stato& s) {
    std::string out;
    for (int u = 1; u <= 18; ++u) {
        out += "\"" + s.PAR2[u] + "\"," + std::to_string(s.UNC[u]) + "\r\n";
    }
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            out += "\"" + s.RI[r][c] + "\"," + std::to_string(s.LL[r][c]) + "," +
                   std::to_string(s.CUL[r][c]) + "\r\n";
        }
    }
    out += std::to_string(s.PANU) + "," + std::to_string(s.MIN) + "," + std::to_string(s.NNN) +
           "," + std::to_string(s.SOU) + "\r\n";
    for (int k = 1; k <= s.NNN; ++k) {
        out += "\"" + s.PARMEM[k] + "\"\r\n";
    }
    return out;
}

std::string four_digits(int tem) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", tem);
    return buf;
}

// One run of the program on a game folder, keys scripted in order.
struct Program {
    Program() { deliver(); }
    explicit Program(OnDisk disk) : w(disk) { deliver(); }
    void deliver() {
        for (const char* name : delivered_files()) {
            w.put_data_file(name);
        }
    }
    // Like a player, the script waits for the tune after a word is confirmed: the
    // keyboard queue holds only 15 keys.
    void keys(const std::vector<std::string>& ks, Micros delay = 50_ms) {
        for (const std::string& k : ks) {
            w.keys(k, std::max(delay, next_pause));
            next_pause = k == key::space ? 3_s : 0_s;
        }
    }
    // The next key comes this long after the last: the player waits for a screen.
    void pause(Micros span) { next_pause = span; }
    Micros next_pause;
    // Runs until the program ends (its exit status) or the script runs out (-1).
    int run() {
        try {
            main_loop(s, w.con);
        } catch (const ProgramExit& e) {
            return e.status;
        } catch (const ScriptEnded&) {
            return -1;
        }
    }
    TestWorld w;
    Stato s;
};

// The keys from the start of the program to the first pass of play: a key for the
// intro, "i" on the title screen, Enter on the search type, Space on the settings.
const std::vector<std::string> kToPlay = {"x", "i", key::enter, key::space};

// The grid that a run with the keys kToPlay gets: every run is the same to the tick.
Stato first_grid() {
    Program probe;
    probe.w.backend.idle_limit = 5_s;
    probe.keys(kToPlay, 1_s);
    EXPECT_EQ(probe.run(), -1);
    return probe.s;
}

TEST(WholeGame, NewGamePlayedToTheEndEntersTheTopTenAndSaysFarewell) {
    Stato grid = first_grid();
    ASSERT_EQ(grid.TIPO2, 1);
    Finder f(grid);
    for (int u = 18; u >= 1; --u) {
        f.find(u);
    }

    Program run;
    run.keys(kToPlay, 1_s);
    run.pause(8_s);  // the start sequence
    run.keys(f.keys);
    run.keys({"n"}, 5_s);  // play again? no
    run.w.type("GIOCATORE", 1_s);
    run.keys({key::enter, "x"});  // the name, and a key to close the table
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.w.con.keys_lost(), 0);

    const Stato& s = run.s;
    EXPECT_EQ(s.PANU, 18);
    EXPECT_EQ(s.PERSO, 0);
    EXPECT_EQ(s.NOMSELEZ, "tempo.max");
    EXPECT_EQ(run.w.file("ricer.tip"), "\" 1\"\r\n");
    // About a minute and a half of play: keys 0.05 s apart and a wait for the tune of
    // every word found; the clock's first minute is one of its own, so TEM shows 0
    // minutes and some seconds.
    EXPECT_GT(s.TEM, 10);
    EXPECT_LT(s.TEM, 60);
    std::string records = R"("GIOCATORE",")" + four_digits(s.TEM) + "\"\r\n";
    for (int k = 0; k < 9; ++k) {
        records += kPlaceholder;
    }
    EXPECT_EQ(run.w.file("tempo.max"), records);
    EXPECT_FALSE(run.w.has_file("salva.dt"));
    const std::vector<SoundEvent>& sounds = run.w.con.sounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front().tune, "l30O4f#fd#c<a#gf#fd#cp20");  // the intro
    EXPECT_EQ(sounds.back().tune, "l50o3ga#ga#ga#ga#");          // the farewell
    EXPECT_TRUE(ScreenHas(run.w.con.screen(), 2, 1, "Grazie per aver giocato a ", 7, 0));
    EXPECT_TRUE(ScreenHas(run.w.con.screen(), 2, 27, "T R A M A P A R O L E !!!!", 30, 0));
}

// A puzzle's code, given at another time of day with another type stored: the
// search-type screen comes up on the code's type, Enter gives the same grid, and the
// game enters the records like any other.
TEST(WholeGame, ACodedGameIsTheSameGridAndEntersTheTopTen) {
    Stato grid = first_grid();
    const std::string code = code_text(grid.puzzle);
    Finder f(grid);
    for (int u = 18; u >= 1; --u) {
        f.find(u);
    }

    Program run;
    run.w.put_file("ricer.tip", "\" 5\"\r\n");
    run.w.backend.advance(5 * 3600_s);
    ASSERT_EQ(ask_code(run.s, run.w.con, code), "");
    run.keys(kToPlay, 1_s);
    run.pause(8_s);
    run.keys(f.keys);
    run.keys({"n"}, 5_s);
    run.w.type("CODICE", 1_s);
    run.keys({key::enter, "x"});
    EXPECT_EQ(run.run(), 0);

    EXPECT_EQ(run.s.PANU, 18);
    EXPECT_EQ(run.s.completed, 1);
    EXPECT_EQ(code_text(run.s.puzzle), code);
    EXPECT_EQ(run.w.file("ricer.tip"), "\" 1\"\r\n");
    const std::string first_record = R"("CODICE",")" + four_digits(run.s.TEM) + "\"\r\n";
    EXPECT_EQ(run.w.file("tempo.max").substr(0, first_record.size()), first_record);
}

TEST(WholeGame, SavedGameResumedInALaterRunIsPlayedToTheEnd) {
    Stato grid = first_grid();
    Finder f(grid);
    for (int u = 18; u >= 13; --u) {
        f.find(u);
    }
    std::vector<std::string> first_part = f.keys;
    f.keys.clear();

    // First run: six words, save, back to the title screen, leave.
    Program first;
    first.keys(kToPlay, 1_s);
    first.pause(8_s);
    first.keys(first_part);
    first.keys({"S"}, 3_s);
    first.keys({key::esc, "s"}, 3_s);  // to the title screen
    first.keys({key::esc, "s"}, 1_s);  // leave the program
    EXPECT_EQ(first.run(), 0);
    EXPECT_EQ(first.w.file("contr.dt"), "1\r\n");
    const std::string saved = first.w.file("salva.dt");
    Stato at_save = first.s;
    at_save.PANU = at_save.NNN = 6;  // the cycle after the menu key counted afresh
    EXPECT_EQ(saved, saved_game(at_save));
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 342 + 6);

    // Second run on the same folder: resume, find the other twelve.
    Program second;
    for (const char* name : {"colori.col", "impo.dxl", "ricer.tip", "contr.dt", "salva.dt"}) {
        second.w.put_file(name, first.w.file(name));
    }
    f.new_game();
    for (int u = 12; u >= 1; --u) {
        f.find(u);
    }
    second.keys({"x", "p", key::space}, 1_s);
    second.pause(8_s);
    second.keys(f.keys);
    second.keys({"n"}, 5_s);
    second.w.type("RIPRESA", 1_s);
    second.keys({key::enter, "x"});
    EXPECT_EQ(second.run(), 0);

    EXPECT_EQ(second.s.PANU, 18);
    EXPECT_EQ(second.s.TIPO2, 0);  // resumed first: the words family
    // Its seed is not saved: no code is known for it, none is shown.
    EXPECT_EQ(first.s.puzzle.TIPO2, 1);
    EXPECT_EQ(second.s.puzzle.TIPO2, 0);
    EXPECT_EQ(second.s.completed, 1);
    EXPECT_EQ(second.w.file("salva.dt"), saved);
    EXPECT_EQ(second.w.file("contr.dt"), "1\r\n");
    std::string records = R"("RIPRESA",")" + four_digits(second.s.TEM) + "\"\r\n";
    for (int k = 0; k < 9; ++k) {
        records += kPlaceholder;
    }
    EXPECT_EQ(second.w.file("tempo.max"), records);
}

bool shown(const Screen& screen, const std::string& text) {
    for (int r = 1; r <= kRows; ++r) {
        if (screen.row_text(r).find(text) != std::string::npos) return true;
    }
    return false;
}

// S in play on a full or failing disk: the saved game's write fails, or the flag's
// after it. The message and the key prompt, a key, status 1; the file whose write
// failed is the old one and no temporary twin is left.
TEST(WholeGame, SaveOnAFailingDiskStopsAndKeepsTheOldFile) {
    struct Case {
        const char* failing;
        FileStep step;
        int error;
        const char* message;
    } cases[] = {
        {"salva.dt", FileStep::write, ENOSPC, "Disk full: salva.dt"},
        {"contr.dt", FileStep::write, ENOSPC, "Disk full: contr.dt"},
        {"salva.dt", FileStep::sync, EIO, "Path/File access error: salva.dt"},
        {"contr.dt", FileStep::rename, EIO, "Path/File access error: contr.dt"},
    };
    const std::string old_game = "\"an older saved game\"\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Program run;
        run.w.put_file("salva.dt", old_game);
        const std::string old_flag = run.w.file("contr.dt");
        run.w.memory().fail(c.failing, c.step, c.error);
        run.keys(kToPlay, 1_s);
        run.pause(8_s);
        run.keys({"S", "x"}, 3_s);
        EXPECT_EQ(run.run(), 1);
        EXPECT_TRUE(shown(run.w.con.screen(), c.message));
        EXPECT_TRUE(shown(run.w.con.screen(), "Hit any key to return to system"));
        EXPECT_EQ(run.w.con.inkey(), "");  // the key was the prompt's
        if (std::string(c.failing) == "salva.dt") {
            EXPECT_EQ(run.w.file("salva.dt"), old_game);
        } else {
            EXPECT_EQ(run.w.file("salva.dt"), saved_game(run.s));
        }
        EXPECT_EQ(run.w.file("contr.dt"), old_flag);
        for (const std::string& name : run.w.names()) {
            EXPECT_EQ(name.find(".tramaparole-"), std::string::npos) << name;
        }
    }
}

// A FIFO, a directory or a device in place of a file the game reads stops the game
// when it comes to the file, at once, naming it; the thing in its place stays.
TEST(WholeGame, AnythingButAFileInPlaceOfOneStopsNamingIt) {
    const std::vector<std::string> resume = {"x", "p", "x"};
    std::vector<std::string> play = kToPlay;
    play.emplace_back("x");  // ends the message
    struct Case {
        const char* name;
        char kind;  // 'p' FIFO, 'd' directory, 'c' a link to a character device
        const std::vector<std::string>& keys;
    } cases[] = {
        {"colori.col", 'p', play}, {"impo.dxl", 'p', play},  {"ricer.tip", 'p', play},
        {"contr.dt", 'p', play},   {"tempo.max", 'p', play}, {"parole.dt", 'p', play},
        {"salva.dt", 'p', resume}, {"contr.dt", 'd', play},  {"tempo.max", 'd', play},
        {"colori.col", 'c', play}, {"parole.dt", 'c', play}, {"salva.dt", 'c', resume},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.kind);
        Program run(on_disk);
        run.w.put_file("contr.dt", "1\r\n");
        const std::string path = run.w.dir() + "/" + c.name;
        std::remove(path.c_str());
        const int made = c.kind == 'p'   ? ::mkfifo(path.c_str(), 0644)
                         : c.kind == 'd' ? ::mkdir(path.c_str(), 0755)
                                         : ::symlink("/dev/null", path.c_str());
        ASSERT_EQ(made, 0);
        run.keys(c.keys, 1_s);
        EXPECT_EQ(run.run(), 1);
        EXPECT_TRUE(shown(run.w.con.screen(), std::string("Path/File access error: ") + c.name));
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_EQ(c.kind == 'p'   ? S_ISFIFO(st.st_mode)
                  : c.kind == 'd' ? S_ISDIR(st.st_mode)
                                  : S_ISLNK(st.st_mode),
                  true);
    }
}

}  // namespace
}  // namespace tp
