#include "console/console.h"

#include <dirent.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/exit.h"
#include "console/keys.h"
#include "test_world/screen_assert.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

TEST(Keyboard, PollAndWaitForOneKey) {
    TestWorld w;
    EXPECT_EQ(w.con.inkey(), "");  // nothing waiting: at once
    w.keys(key::up, 0_s).keys("a", 0_s);
    w.backend.advance(10_ms);
    EXPECT_EQ(w.con.inkey(), key::up);  // two characters
    EXPECT_EQ(w.con.inkey(), "a");
    w.keys(key::f1);
    EXPECT_EQ(w.con.wait_whole_key(), key::f1);  // the scan code with it
    EXPECT_EQ(w.con.now(), 60_ms);
    EXPECT_THROW(w.con.wait_whole_key(), ScriptEnded);
}

TEST(Keyboard, WaitForAnAnswerPassesOverOtherKeysWhole) {
    TestWorld w;
    // A scan code that reads as a letter answers nothing, nor does the mouse.
    w.keys(key::extended('s') + click(3, 4) + "x" + "N" + "s");
    EXPECT_EQ(w.con.wait_whole_key("sn"), "n");
    EXPECT_EQ(w.con.mouse().row, 3);  // the click was read on the way
    EXPECT_EQ(w.con.inkey(), "s");    // the keys after the answer stay queued
    w.keys(click(5, 6));
    EXPECT_EQ(w.con.wait_whole_key(), key::mouse);
    EXPECT_EQ(w.con.mouse().col, 6);
}

TEST(Keyboard, WaitUntilSleepsOnTheFakeClockAndWakesOnAKey) {
    TestWorld w;
    EXPECT_FALSE(w.con.wait_until(500_ms));
    EXPECT_EQ(w.con.now(), 500_ms);
    w.keys("x", 200_ms);
    EXPECT_TRUE(w.con.wait_until(10_s));
    EXPECT_EQ(w.con.now(), 700_ms);
}

TEST(Keyboard, PollingWithoutWaitingIsCaught) {
    TestWorld w;
    EXPECT_THROW(
        {
            for (;;) w.con.inkey();
        },
        BusyLoop);
}

TEST(Keyboard, KeysWhileReadingAreAllKeptKeysWhileSoundingStopAtFifteen) {
    // `before` keys arrive while the game reads, `during` more while a sound holds it.
    struct Case {
        const char* what;
        int before, during;
        bool tune;
        size_t want;
    } cases[] = {
        {"a burst while reading", 40, 0, false, 40},    {"a burst during a tone", 0, 20, false, 15},
        {"a burst during a rest", 0, 20, true, 15},     {"the queue part full", 10, 10, false, 15},
        {"the queue already past 15", 18, 3, true, 18},
    };
    for (const Case& c : cases) {
        TestWorld w;
        if (c.before > 0) w.keys(std::string(static_cast<size_t>(c.before), 'a'), 10_ms);
        w.backend.advance(20_ms);
        EXPECT_EQ(w.con.key_waiting(), c.before > 0) << c.what;
        w.keys(std::string(static_cast<size_t>(c.during), 'b'), 100_ms);
        if (c.tune) {
            w.con.play("P2");
        } else {
            w.con.tone(440, 1_s);
        }
        size_t n = 0;
        while (!w.con.inkey().empty()) ++n;
        EXPECT_EQ(n, c.want) << c.what;
        EXPECT_EQ(w.con.keys_lost(), c.before + c.during - static_cast<long>(c.want)) << c.what;
    }
}

TEST(Sound, TonesAndTunesTakeTheirTimeAndAreRecorded) {
    TestWorld w;
    w.con.tone(1000, ticks(18.2));
    EXPECT_EQ(w.con.now(), 1_s);
    w.con.play("P1P30");
    EXPECT_EQ(w.con.now(), 3_s + Micros(66667));  // a 30th of 2 s, to the microsecond
    ASSERT_EQ(w.con.sounds().size(), 2u);
    EXPECT_EQ(w.con.sounds()[0].freq, 1000);
    EXPECT_EQ(w.con.sounds()[1].tune, "P1P30");
    w.con.play("l30");  // the default length carries over
    w.con.play("o5a");
    EXPECT_EQ(w.con.music().length, 30);
    EXPECT_EQ(w.backend.steps().back().freq, 0);
    EXPECT_EQ(w.backend.steps()[w.backend.steps().size() - 2].freq, 3520);
}

TEST(Clock, TimerAndTimeOfDay) {
    FakeBackend b((13 * 3600 + 5 * 60 + 9) * 1_s + 500_ms);
    Console con(b);
    EXPECT_EQ(con.time_of_day(), "13:05:09");
    double t = con.timer();
    EXPECT_LE(t, 13 * 3600 + 5 * 60 + 9.5);
    EXPECT_GT(t, 13 * 3600 + 5 * 60 + 9.5 - 1 / 18.2);
    b.advance(51_s);
    EXPECT_EQ(con.time_of_day(), "13:06:00");
}

TEST(Random, SeededRunsRepeatAndStayInRange) {
    FakeBackend b;
    Console con(b);
    con.randomize(12345.5);
    double first[5];
    for (double& v : first) v = con.rnd();
    con.randomize(12345.5);
    for (double v : first) EXPECT_EQ(con.rnd(), v);
    for (int i = 0; i < 10000; ++i) {
        double r = con.rnd();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

TEST(Files, WriteAndReadBack) {
    TestWorld w;
    w.con.open_output("colori.col");
    w.con.write_record({1, 10, 3, 3, 12});
    EXPECT_FALSE(w.has_file("colori.col"));  // replaced only at close
    w.con.close_file();
    EXPECT_EQ(w.file("colori.col"), "1,10,3,3,12\r\n");
    w.con.open_input("colori.col");
    EXPECT_EQ(w.con.input_int(), 1);
    EXPECT_EQ(w.con.input_int(), 10);
    w.con.close_file();
    w.con.open_output("colori.col");
    w.con.write_record({"a"});
    w.con.close_file();
    EXPECT_EQ(w.file("colori.col"), "\"a\"\r\n");
}

TEST(Files, ErrorsStopWithTheMessageAndAKey) {
    struct Case {
        const char* name = nullptr;
        const char* content = nullptr;  // nullptr: no file
        const char* message = nullptr;
        int read_error = 0;  // the disk's, when it reads the file
    } cases[] = {
        {"salva.dt", nullptr, "File not found: salva.dt"},
        {"contr.dt", "", "Input past end of file: contr.dt"},
        {"../x", nullptr, "Bad file name: ../x"},
        {"salva.dt", "1", "Path/File access error: salva.dt", EIO},
    };
    for (const Case& c : cases) {
        TestWorld w;
        if (c.content) w.put_file(c.name, c.content);
        if (c.read_error) w.memory().fail(c.name, FileStep::read, c.read_error);
        w.keys(key::f1);
        try {
            w.con.open_input(c.name);
            w.con.input_int();
            FAIL() << c.name;
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.status, 1);
            EXPECT_EQ(e.message, c.message);
            EXPECT_TRUE(ScreenHas(w.con.screen(), 1, 1, c.message));
            EXPECT_TRUE(ScreenHas(w.con.screen(), 2, 1, "Hit any key to return to system"));
            if (&c == &cases[0]) ExpectScreen(w.con.screen(), "file_error");
            EXPECT_EQ(w.con.inkey(), "");  // the whole extended key was taken
        }
    }
}

// Mode bits of a path, and whether it is a symbolic link.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool is_link(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Names in a folder other than . and .. .
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = ::opendir(dir.c_str());
    while (const dirent* e = d ? ::readdir(d) : nullptr) {
        std::string n = e->d_name;
        if (n != "." && n != "..") out.push_back(n);
    }
    if (d) ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

void write_file(Console& con, const std::string& name, const std::string& text) {
    con.open_output(name);
    con.write_record({text});
    con.close_file();
}

// A rewritten file keeps its mode; a new one gets what the umask allows.
TEST(Files, RewriteKeepsTheModeAndANewFileFollowsTheUmask) {
    struct Case {
        mode_t umask;
        int old_mode;  // -1: no file yet
        mode_t want;
    } cases[] = {{022, -1, 0644},   {077, -1, 0600},   {002, -1, 0664},
                 {022, 0600, 0600}, {077, 0664, 0664}, {022, 0640, 0640}};
    for (const Case& c : cases) {
        TestWorld w(on_disk);
        const mode_t saved = ::umask(c.umask);
        if (c.old_mode >= 0) {
            w.put_file("tempo.max", "old");
            ::chmod((w.dir() + "/tempo.max").c_str(), static_cast<mode_t>(c.old_mode));
        }
        write_file(w.con, "tempo.max", "new");
        ::umask(saved);
        EXPECT_EQ(mode_of(w.dir() + "/tempo.max"), c.want)
            << std::oct << c.umask << " " << c.old_mode;
        EXPECT_EQ(w.file("tempo.max"), "\"new\"\r\n");
        EXPECT_EQ(entries(w.dir()), std::vector<std::string>{"tempo.max"});
    }
}

// A link in place of a game file is replaced by the new file as a whole: what it led to
// is never written, whatever it is (a file the player may write, one of another user,
// a link, nothing yet), and no twin goes beside it.
TEST(Files, WriteReplacesALinkNeverItsTarget) {
    struct Case {
        const char* what;
        const char* link;  // the link's text, relative to the game folder's parent
    } cases[] = {
        {"absolute", nullptr},
        {"relative", "elsewhere/mine.max"},
        {"to a link", "elsewhere/second"},
        {"dangling", "elsewhere/new.max"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w(on_disk);
        const std::string game = w.dir() + "/game", elsewhere = w.dir() + "/elsewhere";
        ASSERT_EQ(::mkdir(game.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
        w.put_file("elsewhere/mine.max", "old");
        ::chmod((elsewhere + "/mine.max").c_str(), 0600);
        ASSERT_EQ(::symlink("mine.max", (elsewhere + "/second").c_str()), 0);
        const std::string link = c.link ? std::string("../") + c.link : elsewhere + "/mine.max";
        ASSERT_EQ(::symlink(link.c_str(), (game + "/tempo.max").c_str()), 0);

        FakeBackend b;
        b.use_disk();
        Console con(b, game);
        write_file(con, "tempo.max", "new");
        EXPECT_FALSE(is_link(game + "/tempo.max"));
        EXPECT_EQ(w.file("game/tempo.max"), "\"new\"\r\n");
        EXPECT_EQ(w.file("elsewhere/mine.max"), "old");
        EXPECT_EQ(mode_of(elsewhere + "/mine.max"), 0600U);
        EXPECT_EQ(entries(game), std::vector<std::string>{"tempo.max"});  // no twin left
        EXPECT_EQ(entries(elsewhere), (std::vector<std::string>{"mine.max", "second"}));
    }
}

// A folder others may write (a shared one, sticky or not): a link planted there as
// salva.dt never carries the save into its target; the save replaces the link, or,
// where the folder lets nobody but the link's owner remove it, stops with the access
// error naming the file.
TEST(Files, APlantedLinkInASharedFolderNeverCarriesTheWrite) {
    for (const mode_t folder : {02777, 03777}) {
        SCOPED_TRACE(std::to_string(folder));
        TestWorld w(on_disk);
        const std::string shared = w.dir() + "/shared", victim = w.dir() + "/victim";
        ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(shared.c_str(), folder), 0);
        w.put_file("victim", "precious");
        ::chmod(victim.c_str(), 0600);
        ASSERT_EQ(::symlink(victim.c_str(), (shared + "/salva.dt").c_str()), 0);
        // Root plants it as another user, as an attacker would.
        const bool as_other = ::geteuid() == 0;
        if (as_other) {
            ASSERT_EQ(::lchown((shared + "/salva.dt").c_str(), 65534, 65534), 0);
        }
        FakeBackend b;
        b.use_disk();
        b.add_keys(0_s, "x");
        Console con(b, shared);
        try {
            write_file(con, "salva.dt", "game");
            EXPECT_EQ(w.file("shared/salva.dt"), "\"game\"\r\n");
            EXPECT_FALSE(is_link(shared + "/salva.dt"));
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.message, "Path/File access error: salva.dt");
            EXPECT_TRUE(is_link(shared + "/salva.dt"));
        }
        EXPECT_EQ(w.file("victim"), "precious");
        EXPECT_EQ(mode_of(victim), 0600U);
        EXPECT_EQ(entries(shared), std::vector<std::string>{"salva.dt"});
    }
}

// Only a regular file is read or replaced: a FIFO (which would block the open), a
// directory, a device or a loop of links stops with the access error at once and
// stays as it was; a write replaces a link (to a device, in a loop) with the file.
TEST(Files, AnythingButARegularFileStops) {
    const char* kinds[] = {"fifo", "directory", "device", "link loop"};
    for (const char* kind : kinds) {
        for (const char* op : {"exists", "read", "write"}) {
            SCOPED_TRACE(std::string(kind) + " " + op);
            TestWorld w(on_disk);
            const std::string path = w.dir() + "/colori.col";
            const std::string k = kind;
            const int made = k == "fifo"        ? ::mkfifo(path.c_str(), 0644)
                             : k == "directory" ? ::mkdir(path.c_str(), 0755)
                             : k == "device"    ? ::symlink("/dev/zero", path.c_str())
                                                : ::symlink("colori.col", path.c_str());
            ASSERT_EQ(made, 0);
            struct stat before {};
            ASSERT_EQ(::lstat(path.c_str(), &before), 0);
            w.keys("x");
            if (std::string(op) == "write" && (k == "device" || k == "link loop")) {
                write_file(w.con, "colori.col", "new");
                EXPECT_FALSE(is_link(path));
                EXPECT_EQ(w.file("colori.col"), "\"new\"\r\n");
                continue;
            }
            try {
                const std::string o = op;
                if (o == "exists") w.con.file_exists("colori.col");
                if (o == "read") w.con.open_input("colori.col");
                if (o == "write") write_file(w.con, "colori.col", "new");
                FAIL() << "no stop";
            } catch (const ProgramExit& e) {
                EXPECT_EQ(e.message, "Path/File access error: colori.col");
            }
            struct stat after {};
            ASSERT_EQ(::lstat(path.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(entries(w.dir()), std::vector<std::string>{"colori.col"});
        }
    }
}

// Every file the game reads, a FIFO in its place: the message comes at once.
TEST(Files, FifoInPlaceOfEveryGameFileStopsAtOnce) {
    for (const char* name :
         {"parole.dt", "parole2.dt", "parole3.dt", "parole4.dt", "parole5.dt", "tempo.max",
          "tempo2.max", "salva.dt", "contr.dt", "colori.col", "impo.dxl", "ricer.tip"}) {
        TestWorld w(on_disk);
        ASSERT_EQ(::mkfifo((w.dir() + "/" + name).c_str(), 0644), 0);
        w.keys("x");
        try {
            w.con.open_input(name);
            ADD_FAILURE() << name;
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.message, std::string("Path/File access error: ") + name);
        }
    }
}

TEST(Files, ExistsOnlyForAFile) {
    TestWorld w(on_disk);
    EXPECT_FALSE(w.con.file_exists("colori.col"));
    EXPECT_FALSE(w.con.file_exists("../colori.col"));
    w.put_file("colori.col", "1");
    EXPECT_TRUE(w.con.file_exists("colori.col"));
    ASSERT_EQ(::symlink("colori.col", (w.dir() + "/impo.dxl").c_str()), 0);
    EXPECT_TRUE(w.con.file_exists("impo.dxl"));
}

}  // namespace
}  // namespace tp

namespace tp {
namespace {

// A write that fails at any step, the disk full or failing, stops with the message
// and a key; the old file stays whole and no temporary twin is left beside it.
TEST(Files, WriteFailingAtAnyStepKeepsTheOldFile) {
    struct Case {
        FileStep step;
        int error;
        const char* message;
    } cases[] = {
        {FileStep::create, ENOSPC, "Disk full: tempo.max"},
        {FileStep::create, EACCES, "Path/File access error: tempo.max"},
        {FileStep::write, ENOSPC, "Disk full: tempo.max"},
        {FileStep::write, EDQUOT, "Disk full: tempo.max"},
        {FileStep::write, EIO, "Path/File access error: tempo.max"},
        {FileStep::sync, ENOSPC, "Disk full: tempo.max"},
        {FileStep::sync, EIO, "Path/File access error: tempo.max"},
        {FileStep::close, EIO, "Path/File access error: tempo.max"},
        {FileStep::rename, ENOSPC, "Disk full: tempo.max"},
        {FileStep::rename, EIO, "Path/File access error: tempo.max"},
    };
    const std::string old = "\"OLD\",\"0100\"\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + std::string(" at step ") +
                     std::to_string(static_cast<int>(c.step)));
        TestWorld w;
        w.put_file("tempo.max", old);
        w.memory().fail("tempo.max", c.step, c.error);
        w.keys("x");
        w.con.open_output("tempo.max");
        for (int i = 0; i < 10; ++i) w.con.write_record({"NEW NAME", "0200"});
        try {
            w.con.close_file();
            ADD_FAILURE() << "no error";
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.status, 1);
            EXPECT_EQ(e.message, c.message);
            EXPECT_TRUE(ScreenHas(w.con.screen(), 1, 1, c.message));
            EXPECT_TRUE(ScreenHas(w.con.screen(), 2, 1, "Hit any key to return to system"));
        }
        EXPECT_EQ(w.file("tempo.max"), old);
        EXPECT_EQ(w.names(), std::vector<std::string>{"tempo.max"});
        write_file(w.con, "tempo.max", "again");  // the failure was the disk's, once
        EXPECT_EQ(w.file("tempo.max"), "\"again\"\r\n");
    }
}

// Two games in one folder on the disk: while one holds the lock of a table, the other
// is kept off, also once the holder has put a new table in the old one's place; the
// lock leaves nothing in the folder.
TEST(Files, OnTheDiskALockKeepsAnotherGameOffAcrossTheRename) {
    TestWorld w(on_disk);
    write_file(w.con, "tempo.max", "old");
    FakeBackend other;
    other.use_disk();
    const std::string path = w.con.path("tempo.max");
    int handle = -1;
    w.con.lock_file("tempo.max");
    EXPECT_EQ(other.files().lock(path, handle), EWOULDBLOCK);
    write_file(w.con, "tempo.max", "new");
    EXPECT_EQ(other.files().lock(path, handle), EWOULDBLOCK);
    EXPECT_EQ(other.files().lock(w.con.path("tempo2.max"), handle), EWOULDBLOCK);
    w.con.unlock_file();
    ASSERT_EQ(other.files().lock(path, handle), 0);
    other.files().unlock(handle);
    EXPECT_EQ(entries(w.dir()), std::vector<std::string>{"tempo.max"});
}

// On the disk the new file takes the old one's place in one step: a reader that has
// the old file open still reads it whole, the name gives the new bytes, and no twin
// is left.
TEST(Files, OnTheDiskTheNewFileTakesTheOldOnesPlaceInOneStep) {
    TestWorld w(on_disk);
    const std::string path = w.dir() + "/tempo.max";
    write_file(w.con, "tempo.max", "old");
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::ifstream held(path, std::ios::binary);
    write_file(w.con, "tempo.max", "new");
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(held), {}), "\"old\"\r\n");
    EXPECT_EQ(w.file("tempo.max"), "\"new\"\r\n");
    EXPECT_EQ(entries(w.dir()), std::vector<std::string>{"tempo.max"});
}

}  // namespace
}  // namespace tp

namespace tp {
namespace {

// A full filesystem of the real disk: "Disk full", and the old file stays whole.
TEST(Files, DiskFullOnARealDiskKeepsTheOldFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
    char tmpl[] = "/tmp/tramaparole-full-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    if (std::system(("mount -t tmpfs -o size=64k tmpfs " + dir + " 2>/dev/null").c_str()) != 0) {
        ::rmdir(tmpl);
        GTEST_SKIP() << "cannot mount tmpfs here";
    }
    FakeBackend b;
    b.use_disk();
    Console con(b, dir);
    con.open_output("tempo.max");
    con.write_record({"OLD", "0100"});
    con.close_file();
    b.add_keys(0_s, "x");
    con.open_output("tempo.max");
    for (int i = 0; i < 20000; ++i) con.write_record({"NEW NAME", "0200"});
    try {
        con.close_file();
        ADD_FAILURE() << "no error";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.message, "Disk full: tempo.max");
    }
    con.open_input("tempo.max");
    EXPECT_EQ(con.input_text(), "OLD");
    con.close_file();
    EXPECT_EQ(std::system(("umount " + dir).c_str()), 0) << "the tmpfs stays mounted";
    ::rmdir(tmpl);
}

}  // namespace
}  // namespace tp

namespace tp {
namespace {

// A file is read a part at a time as far as its items are read, whatever its length: an
// item across the parts' border reads whole, and one item over a megabyte is refused,
// naming the file, on the disk and in memory.
TEST(Files, LongFilesAreReadAsFarAsTheItemsGo) {
    constexpr size_t kPart = 64 << 10, kLimit = 1 << 20;
    const std::string tail = "\",\"CASA\"\r\n";
    struct Case {
        size_t first;  // length of the first item, quotes and comma included
        size_t after;  // bytes after CASA
        const char* message;
    } cases[] = {
        {kPart - 3, 0, nullptr},           // CASA across the border
        {kPart + 1, 3 * kLimit, nullptr},  // the second part, three more unread
        {kLimit, kLimit, nullptr},         // at the limit
        {kLimit + 1, 0, "File too long: parole.dt"},
        {3 * kLimit, 0, "File too long: parole.dt"},
    };
    for (const Case& c : cases) {
        for (bool disk : {false, true}) {
            SCOPED_TRACE(std::to_string(c.first) + (disk ? " on the disk" : " in memory"));
            std::unique_ptr<TestWorld> w =
                disk ? std::make_unique<TestWorld>(on_disk) : std::make_unique<TestWorld>();
            const std::string text(c.first - 3, 'A');
            w->put_file("parole.dt", "\"" + text + tail + std::string(c.after, 'B'));
            w->keys("x");
            try {
                w->con.open_input("parole.dt");
                EXPECT_TRUE(w->con.input_text() == text);  // a megabyte: not printed
                EXPECT_EQ(w->con.input_text(), "CASA");
                w->con.close_file();
                EXPECT_EQ(c.message, nullptr);
            } catch (const ProgramExit& e) {
                ASSERT_NE(c.message, nullptr) << e.message;
                EXPECT_EQ(e.message, c.message);
                EXPECT_TRUE(ScreenHas(w->con.screen(), 1, 1, c.message));
            }
        }
    }
}

// Only the parts an item needs are read: a failure of a later part does not touch the
// items before it, and stops the game at the item that needs it.
TEST(Files, LaterPartReadOnlyWhenNeeded) {
    for (bool needed : {false, true}) {
        TestWorld w;
        const std::string first(100, 'A');
        w.put_file("parole.dt", first + "\r\n" + std::string(200 << 10, 'B') + "\r\nCASA\r\n");
        w.keys("x");
        w.con.open_input("parole.dt");
        w.memory().fail("parole.dt", FileStep::read, EIO);
        EXPECT_EQ(w.con.input_text(), first);
        if (!needed) {
            w.con.close_file();
            continue;
        }
        try {
            w.con.input_text();
            ADD_FAILURE() << "no error";
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.message, "Path/File access error: parole.dt");
        }
    }
}

// What a write of tempo.max in `game` did, run by the user `uid` (a child process that
// takes that user's identity when it is not this one's): 0 written, 1 stopped with the
// access error, 2 stopped otherwise, 3 could not become the user.
int write_as(uid_t uid, gid_t gid, const std::string& game) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (uid != ::geteuid() &&
            (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
            ::_exit(3);
        }
        FakeBackend b;
        b.use_disk();
        Console con(b, game);
        b.add_keys(0_s, "x");
        int status = 0;
        try {
            write_file(con, "tempo.max", "new");
        } catch (const ProgramExit& e) {
            status = e.message == "Path/File access error: tempo.max" ? 1 : 2;
        }
        ::_exit(status);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct Owner {
    uid_t uid;
    gid_t gid;
};
constexpr Owner kNobody{65534, 65534};

// The file's owner and group, and its bytes.
Owner owner_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {st.st_uid, st.st_gid};
}

std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A game folder and, beside it, a folder for the targets of links: both the writer's.
struct Folders {
    TestWorld w{on_disk};
    std::string game = w.dir() + "/game", elsewhere = w.dir() + "/elsewhere";
    explicit Folders(Owner writer) {
        ::mkdir(game.c_str(), 0755);
        ::mkdir(elsewhere.c_str(), 0755);
        for (const std::string& d : {w.dir(), game, elsewhere}) {
            EXPECT_EQ(::chown(d.c_str(), writer.uid, writer.gid), 0);
        }
    }
    // tempo.max itself, or the file a link in its place leads to.
    std::string put(bool through_link, const std::string& bytes, mode_t mode, Owner owner) {
        std::string target = (through_link ? elsewhere : game) + "/" + "tempo.max";
        { std::ofstream(target, std::ios::binary) << bytes; }
        EXPECT_EQ(::chown(target.c_str(), owner.uid, owner.gid), 0);
        EXPECT_EQ(::chmod(target.c_str(), mode), 0);
        if (through_link) {
            EXPECT_EQ(::symlink("../elsewhere/tempo.max", (game + "/tempo.max").c_str()), 0);
        }
        return target;
    }
};

// A write-protected file is kept: the write by `writer` stops with the access error as
// a failing write does; a file with a write bit is replaced. Through a link the link is
// replaced, and the file it led to is kept whatever its mode.
void expect_protection_kept(Owner writer) {
    struct Case {
        mode_t mode;
        bool through_link;
        int want;  // of write_as
    } cases[] = {
        {0444, false, 1}, {0400, false, 1}, {0444, true, 0},  {0440, true, 0},
        {0644, false, 0}, {0644, true, 0},  {0600, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("user " + std::to_string(writer.uid) + " mode " + std::to_string(c.mode) +
                     (c.through_link ? " through a link" : ""));
        Folders f(writer);
        const std::string target = f.put(c.through_link, "old", c.mode, writer);
        EXPECT_EQ(write_as(writer.uid, writer.gid, f.game), c.want);
        EXPECT_EQ(bytes_of(target), c.want == 0 && !c.through_link ? "\"new\"\r\n" : "old");
        EXPECT_EQ(mode_of(target), c.mode);
        EXPECT_EQ(bytes_of(f.game + "/tempo.max"), c.want == 0 ? "\"new\"\r\n" : "old");
        EXPECT_EQ(entries(f.game), std::vector<std::string>{"tempo.max"});
        EXPECT_EQ(entries(f.elsewhere).size(), c.through_link ? 1U : 0U);
    }
}

// The player: the system would let the folder's owner replace the file.
TEST(Files, WriteProtectedFileIsKept) {
    expect_protection_kept(::geteuid() == 0 ? kNobody : Owner{::geteuid(), ::getegid()});
}

// Root, whom the system lets write any file, keeps the protection too.
TEST(Files, WriteProtectedFileIsKeptAlsoByRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    expect_protection_kept({0, 0});
}

// A write keeps the replaced file's group and mode, and its owner where the writer may
// give it (root writing another user's file leaves it theirs); anyone else becomes the
// owner of the new copy, and is refused a group that is not theirs: the file is kept.
TEST(Files, WriteKeepsTheOwnerAndGroupOrStops) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as others";
    const Owner root{0, 0};
    struct Case {
        Owner writer, file;
        int want;  // of write_as
        Owner after;
    } cases[] = {
        {root, kNobody, 0, kNobody},          {root, {65534, 0}, 0, {65534, 0}},
        {kNobody, {0, 65534}, 0, kNobody},    {kNobody, root, 1, root},
        {kNobody, {65534, 0}, 1, {65534, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("user " + std::to_string(c.writer.uid) + " file " +
                     std::to_string(c.file.uid) + ":" + std::to_string(c.file.gid));
        Folders f(c.writer);
        const std::string target = f.put(false, "old", 0666, c.file);
        EXPECT_EQ(write_as(c.writer.uid, c.writer.gid, f.game), c.want);
        EXPECT_EQ(bytes_of(target), c.want == 0 ? "\"new\"\r\n" : "old");
        const Owner now = owner_of(target);
        EXPECT_EQ(now.uid, c.after.uid);
        EXPECT_EQ(now.gid, c.after.gid);
        EXPECT_EQ(mode_of(target), 0666U);
        EXPECT_EQ(entries(f.game), std::vector<std::string>{"tempo.max"});
    }
}

}  // namespace
}  // namespace tp
