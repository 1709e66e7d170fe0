/*
 * Drives the settings screen with scripted keys and compares the settings, the drawn text and
 * colours, the sounds and the saved files with what is expected. A SettingsWorld puts the two
 * input files in place, and its run feeds keys to settings_screen until space returns control or
 * the script runs dry. Running dry is how a test looks at a screen that is still up, so a false
 * result is often the expected one. The Stato and the test world outlive a run, which lets a test
 * run the screen again or call save_settings on what is left.
 */
#include "play/settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/exit.h"
#include "console/keys.h"
#include "console/text.h"
#include "test_world/screen_assert.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

const std::string kH = "\xCD";

// Both files go in before any run because settings_screen stops the program when one is missing or
// short. The colori text holds FO, FR, CR, CC and TPO in that order, and impo holds IM.
struct SettingsWorld {
    SettingsWorld(const std::string& colori, const std::string& impo) {
        w.put_file("colori.col", colori);
        w.put_file("impo.dxl", impo);
        s.SOU = 1;  // the screen's tones sound regardless
    }
    // Runs the screen over `keys`; true when it returned (space), false when the
    // script ran out with the screen still up.
    bool run(const std::vector<std::string>& keys) {
        for (const auto& k : keys) w.keys(k);
        // A ProgramExit is not caught here: it passes through to the test, which reads its status.
        try {
            settings_screen(s, w.con);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }
    const Screen& scr() const { return w.con.screen(); }
    TestWorld w;
    Stato s;
};

std::vector<std::string> times(int n, const std::string& k) {
    return std::vector<std::string>(n, k);
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Settings 2 and 3 stand for screen colours 6 and 10; other values are used as they are. The
// mapping is written out again instead of calling grid_letter_colour, so a mistake there cannot
// hide itself.
int letter_colour(int cc) { return cc == 2 ? 6 : cc == 3 ? 10 : cc; }

// The sample puzzles show the settings as they are now.
void expect_samples(const Screen& scr, const Stato& s) {
    int ink = letter_colour(s.CC);
    // A background takes the colour modulo 8: FR 10 gives panel 2, while found letters drawn in FR
    // keep the full 10 as their foreground.
    int panel = s.FR % 8;
    // The two samples share one frame 55 columns apart: letters at columns 59 to 75, digits at
    // columns 4 to 20.
    for (int off : {0, 55}) {
        // Full blocks: only their foreground shows.
        EXPECT_TRUE(ScreenHas(scr, 4, 59 - off, repeat("\xDB", 17), s.FO));
        EXPECT_TRUE(ScreenHas(scr, 18, 59 - off, repeat("\xDB", 17), s.FO));
        EXPECT_TRUE(ScreenHas(scr, 5, 60 - off, "\xDB" + repeat("\xDF", 13) + "\xDB", s.CR, panel));
        EXPECT_TRUE(ScreenHas(scr, 11, 60 - off, "\xDB", s.CR, panel));
        EXPECT_TRUE(ScreenHas(scr, 11, 74 - off, "\xDB", s.CR, panel));
        EXPECT_TRUE(
            ScreenHas(scr, 17, 60 - off, "\xDB" + repeat("\xDC", 13) + "\xDB", s.CR, panel));
    }
    // Plain letters and digits, and the found ones in inverse.
    EXPECT_TRUE(ScreenHas(scr, 7, 62, "B N O R L L", ink, panel));
    EXPECT_TRUE(ScreenHas(scr, 6, 62, "A E R E O", s.FR, ink % 8));
    EXPECT_TRUE(ScreenHas(scr, 6, 72, "I", ink, panel));
    EXPECT_TRUE(ScreenHas(scr, 16, 62, "S ", ink, panel));
    EXPECT_TRUE(ScreenHas(scr, 16, 64, "D A D O", s.FR, ink % 8));
    // The word runs down column 64 from row 9, so r - 9 picks its letter: row 11 shows O.
    for (int r = 9; r <= 13; ++r) {
        EXPECT_TRUE(ScreenHas(scr, r, 64, std::string(1, "AMORE"[r - 9]), s.FR, ink % 8));
    }
    for (int r = 11; r <= 14; ++r) {
        EXPECT_TRUE(ScreenHas(scr, r, 70, std::string(1, "VINO"[r - 11]), s.FR, ink % 8));
    }
    EXPECT_TRUE(ScreenHas(scr, 7, 7, "2 5 ", ink, panel));
    EXPECT_TRUE(ScreenHas(scr, 7, 11, "8 9 3 2", s.FR, ink % 8));
    EXPECT_TRUE(ScreenHas(scr, 16, 7, "1 7 5 2", s.FR, ink % 8));
    EXPECT_TRUE(ScreenHas(scr, 16, 14, " 4 9", ink, panel));
    for (int r = 9; r <= 13; ++r) {
        EXPECT_TRUE(ScreenHas(scr, r, 7, std::string(1, "60521"[r - 9]), s.FR, ink % 8));
    }
    // The diagonal shows its own digits over the rows beneath.
    EXPECT_TRUE(ScreenHas(scr, 9, 11, "1", s.FR, ink % 8));
    EXPECT_TRUE(ScreenHas(scr, 10, 13, "9", s.FR, ink % 8));
    EXPECT_TRUE(ScreenHas(scr, 11, 15, "2", s.FR, ink % 8));
    EXPECT_TRUE(ScreenHas(scr, 12, 17, "8", s.FR, ink % 8));
    // The diagonal goes one row down and two columns right at each step, so in row 10 the plain
    // digits end at column 11, just before the found 9 at column 13.
    EXPECT_TRUE(ScreenHas(scr, 10, 9, "2 1", ink, panel));
}

TEST(SettingsScreen, Layout) {
    SettingsWorld t("1,7,3,2,12\r\n", "1\r\n");
    // Colours left over from before the screen must not leak into it; 4 on 3 would show wherever
    // the screen failed to set its own.
    t.w.con.color(4, 3);
    EXPECT_FALSE(t.run({}));
    const Screen& scr = t.scr();
    EXPECT_EQ(t.s.PERSO, 1);
    EXPECT_FALSE(scr.cursor_visible());
    ExpectScreen(scr, "settings");
    expect_samples(scr, t.s);
}

TEST(SettingsScreen, DeliveredFiles) {
    TestWorld w;
    w.put_data_file("colori.col");
    w.put_data_file("impo.dxl");
    // Space as the only key makes the screen load, draw, save and return, so the files at the end
    // show the loaded values written straight back.
    w.keys(key::space);
    Stato s;
    settings_screen(s, w.con);
    const Screen& scr = w.con.screen();
    EXPECT_TRUE(ScreenHas(scr, 5, 43, "Si", 15, 0));
    EXPECT_TRUE(ScreenHas(scr, 7, 37, "Blu", 3, 0));
    EXPECT_TRUE(ScreenHas(scr, 9, 46, "Bianco", 15, 0));
    EXPECT_TRUE(ScreenHas(scr, 11, 48, "Verde  ", 2, 0));
    EXPECT_TRUE(ScreenHas(scr, 13, 50, "Blu  ", 3, 0));
    EXPECT_TRUE(ScreenHas(scr, 15, 49, " 10 ", 14, 0));
    expect_samples(scr, s);
    EXPECT_EQ(w.file("colori.col"), "1,7,2,1,10\r\n");
    EXPECT_EQ(w.file("impo.dxl"), "1\r\n");
}

TEST(SettingsScreen, EnterStepsEachSetting) {
    // The number of downs picks the row, from 0 for IM on row 5 to 5 for TPO on row 15, and the
    // enters step its value. The member pointer lets one loop read a different field for each
    // case.
    struct Case {
        const char* name;
        const char* colori;
        const char* impo;
        int downs, enters;
        int16_t Stato::*field;
        int16_t want;
        int row, col;
        const char* shown;
        int colour;
    };
    // FO goes 0, 1, 6, 4 and round again, FR goes 1, 10, 11, 7, 0, and TPO returns from 30 to 5.
    // FR and CC skip a value that would put letters on their own colour: with CC 0, FR 7 passes
    // over 0 to 1, and with CC 1, FR 0 passes over 1 to 10. Trailing blanks in the shown texts
    // matter, since they prove that the end of a longer old name was wiped, as when Rosso gives
    // way to Nero.
    const Case cases[] = {
        {"save to no", "1,10,3,3,12", "1", 0, 1, &Stato::IM, 2, 5, 43, "No", 7},
        {"save back to si", "1,10,3,3,12", "2", 0, 1, &Stato::IM, 1, 5, 43, "Si", 15},
        {"fondo 0 to 1", "0,10,3,3,12", "1", 1, 1, &Stato::FO, 1, 7, 37, "Blu  ", 3},
        {"fondo 1 to 6", "0,10,3,3,12", "1", 1, 2, &Stato::FO, 6, 7, 37, "Beige", 6},
        {"fondo 6 to 4", "0,10,3,3,12", "1", 1, 3, &Stato::FO, 4, 7, 37, "Rosso", 12},
        {"fondo 4 to 0", "0,10,3,3,12", "1", 1, 4, &Stato::FO, 0, 7, 37, "Nero ", 7},
        {"riquadro 1 to 10", "1,1,3,3,12", "1", 2, 1, &Stato::FR, 10, 9, 46, "Verde ", 10},
        {"riquadro 10 to 11", "1,1,3,3,12", "1", 2, 2, &Stato::FR, 11, 9, 46, "Celeste", 11},
        {"riquadro 11 to 7", "1,1,3,3,12", "1", 2, 3, &Stato::FR, 7, 9, 46, "Bianco ", 15},
        {"riquadro 7 to 0", "1,1,3,3,12", "1", 2, 4, &Stato::FR, 0, 9, 46, "Nero  ", 7},
        {"riquadro 0 to 1", "1,1,3,3,12", "1", 2, 5, &Stato::FR, 1, 9, 46, "Blu   ", 3},
        {"riquadro skips black under black", "1,7,3,0,12", "1", 2, 1, &Stato::FR, 1, 9, 46,
         "Blu   ", 3},
        {"riquadro skips blue under blue", "1,0,3,1,12", "1", 2, 1, &Stato::FR, 10, 9, 46, "Verde ",
         10},
        {"cornice 1 to 2", "1,10,1,3,12", "1", 3, 1, &Stato::CR, 2, 11, 48, "Verde  ", 2},
        {"cornice 2 to 3", "1,10,1,3,12", "1", 3, 2, &Stato::CR, 3, 11, 48, "Azzurro", 11},
        {"cornice 4 to 1", "1,10,4,3,12", "1", 3, 1, &Stato::CR, 1, 11, 48, "Blu    ", 1},
        {"caratteri 4 to 0", "1,10,3,4,12", "1", 4, 1, &Stato::CC, 0, 13, 50, "nero ", 7},
        {"caratteri 0 to 1", "1,10,3,0,12", "1", 4, 1, &Stato::CC, 1, 13, 50, "Blu  ", 3},
        {"caratteri 1 to 2", "1,10,3,1,12", "1", 4, 1, &Stato::CC, 2, 13, 50, "Beige", 6},
        {"caratteri 2 to 3", "1,10,3,2,12", "1", 4, 1, &Stato::CC, 3, 13, 50, "Verde", 10},
        {"caratteri 3 to 4", "1,10,3,3,12", "1", 4, 1, &Stato::CC, 4, 13, 50, "Rosso", 4},
        {"caratteri skips black on black", "1,0,3,4,12", "1", 4, 1, &Stato::CC, 1, 13, 50, "Blu  ",
         3},
        {"caratteri skips blue on blue", "1,1,3,0,12", "1", 4, 1, &Stato::CC, 2, 13, 50, "Beige",
         6},
        {"tempo up", "1,10,3,3,12", "1", 5, 1, &Stato::TPO, 13, 15, 49, " 13  ", 14},
        {"tempo 30 to 5", "1,10,3,3,30", "1", 5, 1, &Stato::TPO, 5, 15, 49, " 5  ", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsWorld t(std::string(c.colori) + "\r\n", std::string(c.impo) + "\r\n");
        EXPECT_FALSE(t.run(times(c.downs, key::down) + times(c.enters, key::enter)));
        EXPECT_EQ(t.s.*c.field, c.want);
        EXPECT_TRUE(ScreenHas(t.scr(), c.row, c.col, c.shown, c.colour, 0));
        const auto& snd = t.w.con.sounds();
        // The count equals the Enters alone, so the moves down must be silent.
        ASSERT_EQ(snd.size(), size_t(c.enters));
        for (const auto& e : snd) {
            EXPECT_FALSE(e.is_tune);
            EXPECT_EQ(e.freq, c.row == 15 ? 2000 : 2200);
            EXPECT_EQ(e.length, ticks(0.6));
        }
        expect_samples(t.scr(), t.s);
    }
}

TEST(SettingsScreen, ArrowMovesAndWraps) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        int row;
    };
    // Upper-case H and P act like up and down: H, H, P moves the arrow from row 5 to 15, 13 and
    // 15. The lower-case letters leave it where it is.
    const Case cases[] = {
        {"up from the first row", {key::up}, 15},
        {"down five times", times(5, key::down), 15},
        {"down from the last row", times(6, key::down), 5},
        {"up twice", {key::up, key::up}, 13},
        {"upper-case H and P", {"H", "H", "P"}, 15},
        {"lower-case h and p", {"h", "p"}, 5},
        {"other keys", {key::left, "x", key::right}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsWorld t("1,10,3,3,12\r\n", "1\r\n");
        EXPECT_FALSE(t.run(c.keys));
        // All six rows are looked at, so an arrow left behind on an old row fails just as a
        // missing one does.
        for (int r = 5; r <= 15; r += 2) {
            EXPECT_TRUE(ScreenHas(t.scr(), r, 56, r == c.row ? "\x1b" : " "));
        }
        EXPECT_TRUE(t.w.con.sounds().empty());
    }
}

TEST(SettingsScreen, SpaceSavesBothFiles) {
    SettingsWorld t("1,10,3,3,12\r\n", "1\r\n");
    // One down reaches FO, where Enter takes 1 to 6. Four more reach TPO: from 12, 18 Enters give
    // 30, the 19th wraps to 5 and the 20th gives 6.
    EXPECT_TRUE(t.run(times(1, key::down) + times(1, key::enter) + times(4, key::down) +
                      times(20, key::enter) + times(1, key::space)));
    EXPECT_EQ(t.w.file("impo.dxl"), "1\r\n");
    EXPECT_EQ(t.w.file("colori.col"), "6,10,3,3,6\r\n");
    EXPECT_EQ(t.s.TPO, 6);
}

TEST(SettingsScreen, NoKeepsTheFileButTheGameUsesTheChanges) {
    const std::string old = "1,10,3,3,12\r\n";
    SettingsWorld t(old, "1\r\n");
    EXPECT_TRUE(
        t.run({key::enter, key::down, key::enter, key::up, key::up, key::enter, key::space}));
    // The keys set IM to 2, step FO on the next row, then go up twice, which wraps from IM to TPO.
    // The choice in impo.dxl is written even when it is 2, or the next run could not know it.
    EXPECT_EQ(t.s.IM, 2);
    EXPECT_EQ(t.s.FO, 6);
    EXPECT_EQ(t.s.TPO, 13);
    EXPECT_EQ(t.w.file("impo.dxl"), "2\r\n");
    EXPECT_EQ(t.w.file("colori.col"), old);

    // The rebuild point saves again; still nothing goes to colori.col.
    save_settings(t.s, t.w.con);
    EXPECT_EQ(t.w.file("colori.col"), old);

    // The next game reads the old colours and the choice "No".
    EXPECT_TRUE(t.run({key::space}));
    // The second run reads the file over the changed values still held in s, so FO goes from 6
    // back to 1 and TPO from 13 to 12.
    EXPECT_EQ(t.s.FO, 1);
    EXPECT_EQ(t.s.TPO, 12);
    EXPECT_TRUE(ScreenHas(t.scr(), 5, 43, "No", 7, 0));
}

TEST(SettingsScreen, RebuildPointSavesUnchangedSettings) {
    TestWorld w;
    // No screen has run and no file has been put, so save_settings must work from the fields
    // alone. The five values in colori.col all differ, so two fields written in the wrong order
    // would show.
    Stato s;
    s.IM = 1;
    s.FO = 4;
    s.FR = 11;
    s.CR = 2;
    s.CC = 0;
    s.TPO = 30;
    save_settings(s, w.con);
    EXPECT_EQ(w.file("impo.dxl"), "1\r\n");
    EXPECT_EQ(w.file("colori.col"), "4,11,2,0,30\r\n");
}

TEST(SettingsScreen, ValuesOutsideTheirCyclesFallBack) {
    // Each value is outside its cycle: FO has no 3, FR no 5, CR and CC end at 4, and TPO ends at
    // 30. No key is pressed, so the fallback must come before the first wait for a key.
    SettingsWorld t("3,5,9,7,99\r\n", "0\r\n");
    EXPECT_FALSE(t.run({}));
    EXPECT_EQ(t.s.IM, 1);
    EXPECT_EQ(t.s.FO, 0);
    EXPECT_EQ(t.s.FR, 1);
    EXPECT_EQ(t.s.CR, 1);
    EXPECT_EQ(t.s.CC, 0);
    EXPECT_EQ(t.s.TPO, 5);
    const Screen& scr = t.scr();
    EXPECT_TRUE(ScreenHas(scr, 5, 43, "Si", 15));
    EXPECT_TRUE(ScreenHas(scr, 7, 37, "Nero", 7));
    EXPECT_TRUE(ScreenHas(scr, 9, 46, "Blu", 3));
    EXPECT_TRUE(ScreenHas(scr, 11, 48, "Blu    ", 1));
    EXPECT_TRUE(ScreenHas(scr, 13, 50, "nero ", 7));
    EXPECT_TRUE(ScreenHas(scr, 15, 49, " 5 ", 14));
}

TEST(SettingsScreen, EscAsksAndNoGoesOn) {
    SettingsWorld t("1,10,3,3,12\r\n", "1\r\n");
    EXPECT_FALSE(t.run({key::down, key::esc}));
    EXPECT_TRUE(ScreenHas(t.scr(), 20, 32, "Esci al DOS (S/N)?", 14, 0));

    SettingsWorld u("1,10,3,3,12\r\n", "1\r\n");
    EXPECT_FALSE(u.run({key::down, key::esc, key::ctrl_left, "x", "n", key::down}));
    // The 18 blanks cover the exact length of the question. The later down then moves the arrow
    // from row 7 to row 9, which shows that the key loop carried on from the same row.
    EXPECT_TRUE(ScreenHas(u.scr(), 20, 32, spaces(18)));
    EXPECT_TRUE(ScreenHas(u.scr(), 9, 56, "\x1b", 14, 0));
    EXPECT_TRUE(ScreenHas(u.scr(), 7, 56, " "));
}

TEST(SettingsScreen, EscAndYesSaysGoodbye) {
    SettingsWorld t("1,10,3,3,12\r\n", "1\r\n");
    // Sound is off, yet two sounds are expected below: the tone of the Enter and the farewell
    // tune.
    t.s.SOU = 0;
    int status = -1;
    try {
        // The Enter has already turned IM to 2 in memory, so a 1 still in impo.dxl proves that
        // this way out does not pass through save_settings.
        t.run({key::enter, key::esc, "S"});
    } catch (const ProgramExit& e) {
        status = e.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ScreenHas(t.scr(), 2, 1, "Grazie per aver giocato a ", 7, 0));
    EXPECT_EQ(t.w.file("impo.dxl"), "1\r\n");  // leaving saves nothing
    ASSERT_EQ(t.w.con.sounds().size(), 2u);
    EXPECT_EQ(t.w.con.sounds()[1].tune, "l50o3ga#ga#ga#ga#");
}

TEST(SettingsScreen, MissingOrShortFileStops) {
    for (auto [colori, impo] :
         {std::pair<const char*, const char*>{"1,10,3,3\r\n", "1\r\n"}, {"1,10,3,3,12\r\n", ""}}) {
        TestWorld w;
        w.put_file("colori.col", colori);
        // The file is put only when the pair gives text for it, so a pair can leave it missing
        // altogether.
        if (*impo) w.put_file("impo.dxl", impo);
        w.keys("x");  // for the stop's wait for a key
        Stato s;
        // Starts at 0, and a ScriptEnded is swallowed below, so a screen that carried on despite
        // the bad input fails the comparison instead of ending the test early.
        int status = 0;
        try {
            settings_screen(s, w.con);
        } catch (const ProgramExit& e) {
            status = e.status;
        } catch (const ScriptEnded&) {
        }
        EXPECT_EQ(status, 1) << colori;
    }
}

}  // namespace
}  // namespace tp
