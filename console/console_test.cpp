#include "console/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "console/exit.h"
#include "console/keys.h"
#include "console/screen_assert.h"
#include "console/test_world.h"

namespace tp {
namespace {

TEST(Keyboard, PollAndWaitForOneKey) {
    TestWorld w;
    EXPECT_EQ(w.con.inkey(), "");  // nothing waiting: at once
    w.keys(key::up, 0).keys("a", 0);
    w.backend.advance(0.01);
    EXPECT_EQ(w.con.inkey(), key::up);  // two characters
    EXPECT_EQ(w.con.inkey(), "a");
    w.keys(key::f1);
    EXPECT_EQ(w.con.wait_key(), std::string(1, '\0'));  // the scan code stays queued
    EXPECT_EQ(w.con.inkey(), ";");
    EXPECT_THROW(w.con.wait_key(), ScriptEnded);
}

TEST(Keyboard, WaitUntilSleepsOnTheFakeClockAndWakesOnAKey) {
    TestWorld w;
    EXPECT_FALSE(w.con.wait_until(0.5));
    EXPECT_DOUBLE_EQ(w.con.now(), 0.5);
    w.keys("x", 0.2);
    EXPECT_TRUE(w.con.wait_until(10));
    EXPECT_DOUBLE_EQ(w.con.now(), 0.7);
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
    w.con.tone(1000, 18.2);
    EXPECT_NEAR(w.con.now(), 1.0, 1e-9);
    w.con.play("P1P30");
    EXPECT_NEAR(w.con.now(), 3.0 + 1.0 / 15, 1e-9);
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
    FakeBackend b(13 * 3600 + 5 * 60 + 9.5);
    Console con(b);
    EXPECT_EQ(con.time_of_day(), "13:05:09");
    double t = con.timer();
    EXPECT_LE(t, 13 * 3600 + 5 * 60 + 9.5);
    EXPECT_GT(t, 13 * 3600 + 5 * 60 + 9.5 - 1 / 18.2);
    b.advance(51);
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
        const char* name;
        const char* content;  // nullptr: no file
        const char* message;
    } cases[] = {
        {"salva.dt", nullptr, "File not found: salva.dt"},
        {"contr.dt", "", "Input past end of file: contr.dt"},
        {"../x", nullptr, "Bad file name: ../x"},
    };
    for (const Case& c : cases) {
        TestWorld w;
        if (c.content) w.put_file(c.name, c.content);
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
            EXPECT_EQ(w.con.inkey(), "");  // the whole extended key was taken
        }
    }
}

}  // namespace
}  // namespace tp

namespace tp {
namespace {

// On a full filesystem the write stops with "Disk full" and the old file stays whole.
TEST(Files, DiskFullKeepsTheOldFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
    char tmpl[] = "/tmp/tramaparole-full-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    if (std::system(("mount -t tmpfs -o size=64k tmpfs " + dir + " 2>/dev/null").c_str()) != 0) {
        ::rmdir(tmpl);
        GTEST_SKIP() << "cannot mount tmpfs here";
    }
    FakeBackend b;
    Console con(b, dir);
    con.open_output("tempo.max");
    con.write_record({"OLD", "0100"});
    con.close_file();
    b.add_keys(0, "x");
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
    std::system(("umount " + dir).c_str());
    ::rmdir(tmpl);
}

}  // namespace
}  // namespace tp
