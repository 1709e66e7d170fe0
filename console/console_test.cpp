#include "console/console.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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
#include "console/screen_assert.h"
#include "console/test_world.h"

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

// Through a link the write replaces the link's target, atomically beside it, and
// the link stays a link.
TEST(Files, WriteGoesThroughALinkToItsTarget) {
    struct Case {
        const char* what;
        const char* link;    // the link's text, relative to the game folder's parent
        const char* target;  // the file written, below "elsewhere"
    } cases[] = {
        {"absolute", nullptr, "mine.max"},
        {"relative", "elsewhere/mine.max", "mine.max"},
        {"to a link", "elsewhere/second", "mine.max"},
        {"dangling", "elsewhere/new.max", "new.max"},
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
        EXPECT_TRUE(is_link(game + "/tempo.max"));
        EXPECT_EQ(w.file(std::string("elsewhere/") + c.target), "\"new\"\r\n");
        if (std::string(c.target) == "mine.max") {
            EXPECT_EQ(mode_of(elsewhere + "/mine.max"), 0600u);
        }
        EXPECT_EQ(entries(game), std::vector<std::string>{"tempo.max"});  // no twin left
        for (const std::string& e : entries(elsewhere)) {
            EXPECT_EQ(e.find(".tramaparole-"), std::string::npos) << e;
        }
        con.open_input("tempo.max");
        EXPECT_EQ(con.input_text(), "new");
        con.close_file();
    }
}

// Only a regular file is read or replaced: a FIFO (which would block the open), a
// directory, a device or a loop of links stops with the access error at once and
// stays as it was.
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
