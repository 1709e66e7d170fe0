#include "game/main_loop.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "puzzle/leginiz.h"
#include "state/game_files.h"
#include "state/search_types.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

TEST(MainLoop, RecordsFileByFamily) {
    EXPECT_STREQ(records_file(0), "tempo.max");  // a resumed first game counts as words
    // The table changes between 5 and 6, so these two lines pin the boundary from both sides.
    EXPECT_STREQ(records_file(5), "tempo.max");
    EXPECT_STREQ(records_file(6), "tempo2.max");
}

TEST(MainLoop, TopTenDecision) {
    // A tie enters (523 against 523) and one more does not (524). With SCO at 0 there is no time
    // to beat, so 2960 enters, but PERSO at 1 refuses even then.
    struct Case {
        int perso, sco, tem;
        bool enters;
    } cases[] = {{0, 523, 523, true},
                 {0, 523, 524, false},
                 {0, 0, 2960, true},
                 {1, 0, 100, false},
                 {0, 9999, 1260, true}};
    for (const Case& c : cases) {
        Stato s;
        s.PERSO = static_cast<int16_t>(c.perso);
        s.SCO = static_cast<int16_t>(c.sco);
        s.TEM = static_cast<int16_t>(c.tem);
        EXPECT_EQ(earns_top_ten(s), c.enters) << c.perso << " " << c.sco << " " << c.tem;
    }
}

TEST(MainLoop, LeginizClearsTheGridOnly) {
    Stato s;
    // The fill starts at index 0, although play uses rows and columns from 1, so that a clearing
    // loop that starts too low shows up below.
    for (int r = 0; r <= 19; ++r) {
        for (int c = 0; c <= 17; ++c) {
            s.RI[r][c] = "X";
            s.CUL[r][c] = 2;
            s.LL[r][c] = 1;
        }
    }
    for (int k = 0; k <= 18; ++k) {
        s.UNC[k] = 1;
        s.PAR2[k] = "W";
        s.PARMEM[k] = "M";
    }
    LEGINIZ(s);
    EXPECT_EQ(s.RI[19][17], "");
    EXPECT_EQ(s.CUL[1][1], 0);
    EXPECT_EQ(s.LL[10][5], 0);
    EXPECT_EQ(s.UNC[18], 0);
    EXPECT_EQ(s.RI[0][5], "X");  // row 0, column 0 and entry 0 untouched
    EXPECT_EQ(s.RI[5][0], "X");
    EXPECT_EQ(s.UNC[0], 1);
    EXPECT_EQ(s.PAR2[3], "W");
    EXPECT_EQ(s.PARMEM[3], "M");
}

TEST(MainLoop, MissingSettingsFilesGetTheDeliveredBytes) {
    TestWorld w;
    w.put_file("impo.dxl", "2\r\n");  // a player's own file is kept
    ensure_delivered_files(w.con);
    EXPECT_EQ(w.file("impo.dxl"), "2\r\n");
    TestWorld delivered;
    for (const char* name : {"colori.col", "ricer.tip", "contr.dt"}) {
        delivered.put_data_file(name);
        EXPECT_EQ(w.file(name), delivered.file(name)) << name;
    }
    // The first world kept its own impo.dxl, so the delivered bytes of that file can only be seen
    // in a folder that lacks it.
    TestWorld fresh;
    ensure_delivered_files(fresh.con);
    delivered.put_data_file("impo.dxl");
    EXPECT_EQ(fresh.file("impo.dxl"), delivered.file("impo.dxl"));
    EXPECT_FALSE(fresh.has_file("tempo.max"));  // records are never made up
}

// The table of the game's files holds: a fresh folder gets exactly the files it says
// the start makes, each with data/'s bytes; data/ delivers exactly the delivered ones;
// the page exchanges exactly the saved game, its flag and the records; every name is
// found by its row.
TEST(MainLoop, TheFileTableIsWhatTheGameDoes) {
    TestWorld fresh;
    ensure_delivered_files(fresh.con);
    std::vector<std::string> made;
    for (const GameFile& f : game_files()) {
        ASSERT_NE(game_file(f.name), nullptr) << f.name;
        EXPECT_EQ(game_file(f.name)->kind, f.kind) << f.name << " twice in the table";
        if (f.made) {
            made.emplace_back(f.name);
            TestWorld delivered;
            delivered.put_data_file(f.name);
            EXPECT_EQ(fresh.file(f.name), delivered.file(f.name)) << f.name;
        }
        EXPECT_EQ(std::filesystem::exists(std::filesystem::path(TP_SOURCE_DIR) / "data" / f.name),
                  f.delivered)
            << f.name;
        // Every file the game keeps moves between copies; the word lists are delivered.
        const bool exchanged = f.kind != FileKind::words;
        EXPECT_EQ(f.exchanged, exchanged) << f.name;
        EXPECT_EQ(f.by.empty(), f.kind == FileKind::words) << f.name;
    }
    std::sort(made.begin(), made.end());
    EXPECT_EQ(fresh.names(), made);
    size_t in_data = 0;
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(TP_SOURCE_DIR) / "data")) {
        const GameFile* f = game_file(e.path().filename().string());
        EXPECT_TRUE(f != nullptr && f->delivered) << e.path();
        ++in_data;
    }
    EXPECT_EQ(in_data, delivered_files().size());
    EXPECT_EQ(game_file("salva.dtx"), nullptr);
    EXPECT_EQ(game_file("tempo2.max")->family, Family::numbers);
}

TEST(MainLoop, StartDiscardsTheTwinsOfWritesCutShortAndNothingElse) {
    TestWorld w;
    const char* ours[] = {".tramaparole-salva.dt-a1B2c3.tmp", ".tramaparole-tempo.max-zzzzzz.tmp",
                          ".tramaparole-colori.col-Q9q9Q9.tmp"};
    // A player's own dot files, some in the shape of older twins, and names near ours.
    const char* theirs[] = {".tempo.max.backup",
                            ".salva.dt.2024-1",
                            ".salva.dt.a1B2c3",
                            ".tramaparole-salva.dt-a1B2c3.tmp.old",
                            ".tramaparole-salva.dt-a1B2.tmp",
                            ".tramaparole-salva.dt-a1B2c!.tmp",
                            ".tramaparole-notes.txt-a1B2c3.tmp",
                            "tramaparole-salva.dt-a1B2c3.tmp"};
    for (const char* name : ours) w.put_file(name, "half");
    // Each of these misses the full pattern somewhere: an added ending, four characters instead of
    // six, a character that is no letter or digit, a file the game does not write, or no leading
    // dot.
    for (const char* name : theirs) w.put_file(name, "mine");
    w.put_file("salva.dt", "whole");
    ensure_delivered_files(w.con);
    for (const char* name : ours) EXPECT_FALSE(w.has_file(name)) << name;
    for (const char* name : theirs) EXPECT_EQ(w.file(name), "mine") << name;
    EXPECT_EQ(w.file("salva.dt"), "whole");
}

// A process of this host that has ended, as a twin's maker names it.
std::string gone_maker(const std::string& mine) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::to_string(child) + mine.substr(mine.find('@'));
}

// Two games, one folder: game A stands inside its write of tempo.max (its twin made,
// the folder's lock held) while game C starts. C leaves every twin while A holds the
// lock, and afterwards removes only those of games no longer running: A's stays for
// its rename, as does one of another host's game.
TEST(MainLoop, StartLeavesTheTwinOfAGameStillWriting) {
    TestWorld a(on_disk);
    FakeBackend cb;
    cb.use_disk();
    Console c(cb, a.folder());
    const std::string me = a.backend.files().maker();
    ASSERT_NE(me.find('@'), std::string::npos);
    const std::string live = ".tramaparole-tempo.max-" + me + "-a1B2c3.tmp";
    const std::string saving = ".tramaparole-salva.dt-" + me + "-a1B2c3.tmp";
    const std::string gone = ".tramaparole-tempo.max-" + gone_maker(me) + "-a1B2c3.tmp";
    const std::string unsigned_twin = ".tramaparole-salva.dt-a1B2c3.tmp";
    const std::string far = ".tramaparole-salva.dt-42@another.host-a1B2c3.tmp";
    a.put_data_file("tempo.max");
    a.con.lock_file("tempo.max");
    for (const std::string& t : {live, saving, gone, unsigned_twin, far}) a.put_file(t, "half");
    ensure_delivered_files(c);
    for (const std::string& t : {live, saving, gone, unsigned_twin, far}) {
        EXPECT_TRUE(a.has_file(t)) << t;
    }
    a.con.unlock_file();
    ensure_delivered_files(c);
    for (const std::string& t : {live, saving, far}) EXPECT_TRUE(a.has_file(t)) << t;
    for (const std::string& t : {gone, unsigned_twin}) EXPECT_FALSE(a.has_file(t)) << t;
    // A's write goes on: its twin is still there to be renamed.
    a.con.open_output("tempo.max");
    a.con.write_record({"A", "0100"});
    a.con.close_file();
    EXPECT_EQ(a.file("tempo.max"), "\"A\",\"0100\"\r\n");
}

// The start clears only the game folder: beside a link's target, nothing is ours.
TEST(MainLoop, StartLeavesWhatIsBesideALinksTarget) {
    TestWorld w(on_disk), elsewhere(on_disk);
    elsewhere.put_file("mine.max", "whole");
    elsewhere.put_file(".tramaparole-mine.max-a1B2c3.tmp", "someone's");
    elsewhere.put_file(".tramaparole-tempo.max-a1B2c3.tmp", "someone else's");
    ASSERT_EQ(::symlink((elsewhere.dir() + "/mine.max").c_str(), (w.dir() + "/tempo.max").c_str()),
              0);
    ensure_delivered_files(w.con);
    EXPECT_TRUE(elsewhere.has_file(".tramaparole-mine.max-a1B2c3.tmp"));
    EXPECT_TRUE(elsewhere.has_file(".tramaparole-tempo.max-a1B2c3.tmp"));
    EXPECT_EQ(w.file("tempo.max"), "whole");
}

// How a game ends reaches the backend once, with the last screen: a file error as the
// game's own end (its message and status, no fault), anything else thrown as a fault.
class EndingBackend : public FakeBackend {
public:
    void end(const Screen& last, int st, const std::string& msg, bool fa) override {
        ++ends;
        last_row = last.row_text(1);
        status = st;
        message = msg;
        fault = fa;
    }
    int ends = 0;
    std::string last_row, message;
    int status = -1;
    bool fault = false;
};

TEST(MainLoop, RunGameTellsTheBackendHowTheGameEnded) {
    {
        EndingBackend b;
        b.memory().fail("colori.col", FileStep::read, EIO);
        b.add_keys(1_s, "x");  // the key the file error waits for
        auto s = std::make_unique<Stato>();
        const int status = run_game(b, *s);
        EXPECT_EQ(b.ends, 1);
        EXPECT_EQ(b.status, status);
        EXPECT_NE(status, 0);
        EXPECT_NE(b.message.find("colori.col"), std::string::npos) << b.message;
        EXPECT_FALSE(b.fault);
    }
    {
        EndingBackend b;  // no key ever comes: the script's end is thrown through the game
        b.idle_limit = 1_s;
        auto s = std::make_unique<Stato>();
        EXPECT_EQ(run_game(b, *s), 1);
        EXPECT_EQ(b.ends, 1);
        EXPECT_EQ(b.message, "key script ended");
        EXPECT_TRUE(b.fault);
    }
    {
        EndingBackend b;  // what the world asked first is refused: the game never starts
        auto s = std::make_unique<Stato>();
        EXPECT_EQ(run_game(b, *s, [](Stato&, Console&) { return std::string("codice errato"); }),
                  2);
        EXPECT_EQ(b.ends, 1);
        EXPECT_EQ(b.message, "tramaparole: codice errato");
        EXPECT_FALSE(b.fault);
        EXPECT_EQ(b.last_row, std::string(80, ' '));
    }
}

}  // namespace
}  // namespace tp
