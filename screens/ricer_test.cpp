/*
 * Runs the search-type screen against scripted keys, clicks and a fake ricer.tip, then checks the
 * type chosen, the file, the tones and the labels on screen. Each test puts its file and input
 * into a TestWorld first, because RICER reads the file once at the start and then takes input
 * until Enter, a double click or Esc. Runs that do not return are caught as exceptions:
 * ProgramExit for a stop, ScriptEnded when the input runs out.
 */
#include "screens/ricer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/exit.h"
#include "console/keys.h"
#include "state/search_types.h"
#include "test_world/screen_assert.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

// The form RICER writes: a quoted number with a leading blank, so "3" gives a quote, blank, 3,
// quote and line end.
std::string tip(const std::string& digit) { return "\" " + digit + "\"\r\n"; }

// Every label at its row: the chosen one 1 on 2, the others 15 on 0.
void expect_list(const Screen& sc, int chosen) {
    for (const SearchType& t : kSearchTypes) {
        bool on = t.TIPO2 == chosen;
        EXPECT_TRUE(ScreenHas(sc, t.row, 33, t.label, on ? 1 : 15, on ? 2 : 0))
            << "type " << t.TIPO2;
    }
}

// The preset type 1 and the stored 3 differ on purpose: the frames must follow the first, the
// highlight and the file the second.
TEST(Ricer, DrawsTheScreenAndRewritesTheStoredTypeOnEnter) {
    TestWorld w;
    w.put_file("ricer.tip", tip("3"));
    w.keys(key::enter);
    Stato s;
    s.TIPO2 = 1;  // the previous new game was in Italian
    RICER(s, w.con);

    const Screen& sc = w.con.screen();
    EXPECT_EQ(s.TIPO2, 3);
    EXPECT_EQ(w.file("ricer.tip"), tip("3"));
    EXPECT_TRUE(w.con.sounds().empty());
    expect_list(sc, 3);

    // The side frames keep the previous game's colours: brown and red.
    ExpectScreen(sc, "search_type");
}

// One run of the screen; the closing Enter is added by the test loop and is not listed in the
// keys.
struct MoveCase {
    std::string stored;  // bytes of ricer.tip
    std::vector<std::string> keys;
    int tipo2;  // type chosen
    int tones;  // 2000 Hz tones sounded
};

// The end of the list comes from kTypeCount, so the limit cases still hold when types are added.
TEST(Ricer, UpAndDownMoveTheChoiceAndClampWithoutTones) {
    const int last = kTypeCount;
    const std::string last_tip = std::to_string(last), before_last = std::to_string(last - 1);
    // A key sounds only if the choice moves: from 3, two Downs and an Up pass 4, 5 and 4 with
    // three tones. A stored -2 is first raised to 1, so one Down gives 2 and one tone.
    const MoveCase cases[] = {
        {tip(last_tip), {key::down}, last, 0},
        {tip("1"), {key::up}, 1, 0},
        {tip("3"), {key::down, key::down, key::up}, 4, 3},
        {tip(before_last), {key::down, key::down, key::down}, last, 1},
        {tip("2"), {"P"}, 3, 1},
        {tip("2"), {"H"}, 1, 1},
        {tip("2"), {"p", "h", "x", key::left, key::f1}, 2, 0},
        // Hand-edited files: a plain number, and values outside the types.
        {"4\r\n", {}, 4, 0},
        {tip("9"), {}, last, 0},
        {"\"-2\"\r\n", {key::down}, 2, 1},
        {"\"abc\"\r\n", {key::up}, 1, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.stored);
        TestWorld w;
        w.put_file("ricer.tip", c.stored);
        for (const std::string& k : c.keys) {
            w.keys(k);
        }
        w.keys(key::enter);
        Stato s;
        RICER(s, w.con);
        EXPECT_EQ(s.TIPO2, c.tipo2);
        EXPECT_EQ(w.file("ricer.tip"), tip(std::to_string(c.tipo2)));
        // The count is asserted before the loop, since with no tones the loop would check nothing.
        ASSERT_EQ(static_cast<int>(w.con.sounds().size()), c.tones);
        for (const SoundEvent& e : w.con.sounds()) {
            EXPECT_FALSE(e.is_tune);
            EXPECT_EQ(e.freq, 2000);
            EXPECT_EQ(e.length, ticks(0.7));
        }
        expect_list(w.con.screen(), c.tipo2);
    }
}

// RICER sounds its tones without looking at SOU.
TEST(Ricer, TonesSoundWithTheSoundOff) {
    TestWorld w;
    w.put_file("ricer.tip", tip("1"));
    w.keys(key::down).keys(key::enter);
    Stato s;
    s.SOU = 1;
    RICER(s, w.con);
    EXPECT_EQ(w.con.sounds().size(), 1u);
}

// Down moves the choice to 3 first, so a file still holding 2 shows that the move was dropped.
TEST(Ricer, EscEndsTheProgramOnAClearedScreenWithoutWritingTheFile) {
    TestWorld w;
    w.put_file("ricer.tip", tip("2"));
    w.keys(key::down).keys(key::esc);
    Stato s;
    try {
        RICER(s, w.con);
        FAIL() << "RICER returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 0);
    }
    const Screen& sc = w.con.screen();
    for (int r = 1; r <= kRows; ++r) {
        EXPECT_TRUE(ScreenHas(sc, r, 1, std::string(kCols, ' '), -1, 0)) << "row " << r;
    }
    // The colours are set before the screen is cleared, and the exit leaves them in force.
    EXPECT_EQ(sc.fg(), 7);
    EXPECT_EQ(sc.bg(), 0);
    EXPECT_EQ(w.file("ricer.tip"), tip("2"));
}

// The file is opened before the key loop, so the queued Enter is never reached and no new file is
// made.
TEST(Ricer, MissingFileStopsTheProgram) {
    TestWorld w;
    w.keys(key::enter);
    Stato s;
    try {
        RICER(s, w.con);
        FAIL() << "RICER returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(e.message, "File not found: ricer.tip");
    }
    EXPECT_FALSE(w.has_file("ricer.tip"));
}

// The first click moves from 1 to 3 and sounds; the second finds 3 already chosen, so it confirms
// without a second tone.
TEST(Ricer, ClickMovesTheChoiceWithItsToneAndDoubleClickChooses) {
    TestWorld w;
    w.put_file("ricer.tip", tip("1"));
    w.keys(click(9, 40));               // "Parole Tedesche.."
    w.keys(click(9, 40, false, true));  // the same again, soon: chosen
    Stato s;
    RICER(s, w.con);
    EXPECT_EQ(s.TIPO2, 3);
    EXPECT_EQ(w.file("ricer.tip"), tip("3"));
    ASSERT_EQ(w.con.sounds().size(), 1u);
    EXPECT_EQ(w.con.sounds()[0].freq, 2000);
    EXPECT_EQ(w.con.sounds()[0].length, ticks(0.7));
    expect_list(w.con.screen(), 3);
}

TEST(Ricer, ClicksBesideTheLabelsChooseNothing) {
    TestWorld w;
    // None of these clicks ends the screen, so the limit on idle time has to end the run.
    w.backend.idle_limit = 5_s;
    w.put_file("ricer.tip", tip("2"));
    // The current label, a row between labels, a label's row outside the box, the
    // right button, and a double click beside the list.
    w.keys(click(7, 33)).keys(click(8, 40)).keys(click(11, 60)).keys(click(13, 40, true));
    w.keys(click(20, 40)).keys(click(20, 40, false, true));
    Stato s;
    EXPECT_THROW(RICER(s, w.con), ScriptEnded);
    EXPECT_EQ(s.TIPO2, 2);
    EXPECT_TRUE(w.con.sounds().empty());
    expect_list(w.con.screen(), 2);
}

}  // namespace
}  // namespace tp
