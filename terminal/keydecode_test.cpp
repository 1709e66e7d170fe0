/*
 * Feeds byte strings to KeyDecoder at made-up times and compares the key codes that come out, so
 * no terminal or real waiting is involved. The table tests go through decode_all, which uses a new
 * decoder for each entry; the tests of timing, split reads and double clicks keep a decoder across
 * calls because the state between feeds is what they check. Mouse results are cut into QueuedKey
 * entries by split_keys before they are compared. The last test leaves the decoder out and checks
 * how KeyQueue counts, limits and splits key codes.
 */
#include "terminal/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyqueue.h"
#include "console/keys.h"

namespace tp {
namespace {

// Feeds everything at time 0 and lets the Esc delay pass.
std::string decode_all(const std::string& bytes) {
    // A new decoder each time keeps a pending sequence, a held button or an earlier click of one
    // case from changing the next.
    KeyDecoder d;
    std::string out;
    d.feed(bytes, 0_s, out);
    // 100 seconds is far past the default delay of 250 ms, so a lone Esc or a lone first byte of a
    // letter is settled before the result is compared.
    d.tick(100_s, out);
    return out;
}

// Takes an int so that the tables can write codes above 127, such as 148, as plain numbers; the
// cast brings them to the byte that key::extended is given.
std::string ext(int scan) { return key::extended(static_cast<unsigned char>(scan)); }

struct Case {
    // Printed when the case fails, since the raw bytes would be unreadable or would act on the
    // terminal.
    const char* what;
    // A std::string and not a C string because input may hold a NUL: Ctrl+Space is written
    // std::string(1, '\0'), where a plain "\0" literal would convert to an empty string.
    std::string bytes;
    std::string key;
};

void expect_cases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        // EXPECT rather than ASSERT, so one wrong key does not hide the results of the cases after
        // it.
        EXPECT_EQ(decode_all(c.bytes), c.key) << c.what;
    }
}

TEST(KeyDecoder, KeysOfTheFirstGame) {
    // In the xterm forms the second parameter is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl. So
    // "1;5D" is Ctrl+Left, and "1;6D" is Ctrl+Shift+Left, which must give the same key because
    // Shift is dropped on arrows. The rows with two Esc bytes, or Esc and a letter, check that an
    // Esc that starts no sequence comes out as a key, before what follows it.
    expect_cases({
        {"Enter (CR)", "\r", key::enter},
        {"Enter (LF)", "\n", key::enter},
        {"Backspace (DEL)", "\x7f", key::backspace},
        {"Backspace (BS)", "\x08", key::backspace},
        {"Space", " ", key::space},
        {"Ctrl+S", "\x13", key::ctrl_s},
        {"letters and digits as typed", "aZ09s", "aZ09s"},
        {"punctuation", "#,.?", "#,.?"},
        {"Up", "\x1b[A", key::up},
        {"Down", "\x1b[B", key::down},
        {"Right", "\x1b[C", key::right},
        {"Left", "\x1b[D", key::left},
        {"Up (application mode)", "\x1bOA", key::up},
        {"Down (application mode)", "\x1bOB", key::down},
        {"Right (application mode)", "\x1bOC", key::right},
        {"Left (application mode)", "\x1bOD", key::left},
        {"Ctrl+Up (xterm)", "\x1b[1;5A", key::ctrl_up},
        {"Ctrl+Down (xterm)", "\x1b[1;5B", key::ctrl_down},
        {"Ctrl+Right (xterm)", "\x1b[1;5C", key::ctrl_right},
        {"Ctrl+Left (xterm)", "\x1b[1;5D", key::ctrl_left},
        {"Ctrl+Shift+Left (xterm)", "\x1b[1;6D", key::ctrl_left},
        {"Ctrl+Right (old xterm)", "\x1b[5C", key::ctrl_right},
        {"Ctrl+Up (rxvt)", "\x1bOa", key::ctrl_up},
        {"Ctrl+Down (rxvt)", "\x1bOb", key::ctrl_down},
        {"Ctrl+Right (rxvt)", "\x1bOc", key::ctrl_right},
        {"Ctrl+Left (rxvt)", "\x1bOd", key::ctrl_left},
        {"Shift+Up is a plain arrow (xterm)", "\x1b[1;2A", key::up},
        {"Shift+Up is a plain arrow (rxvt)", "\x1b[a", key::up},
        {"F1 (xterm)", "\x1bOP", key::f1},
        {"F1 (rxvt, vt220)", "\x1b[11~", key::f1},
        {"F1 (linux console)", "\x1b[[A", key::f1},
        {"Del", "\x1b[3~", key::del},
        {"Esc alone", "\x1b", key::esc},
        {"two Esc presses", "\x1b\x1b", key::esc + key::esc},
        {"Esc then a letter typed at once", "\x1bs", key::esc + "s"},
    });
}

// Every other key of a PC keyboard, from the bytes xterm, rxvt, the Linux console
// and tmux or screen send for it, as the PC's keyboard gives it.
TEST(KeyDecoder, EveryOtherKeyOfAPcKeyboard) {
    // The same key arrives in several spellings. With modifyOtherKeys the order is 27, modifier,
    // character: "27;5;9~" is Ctrl (5) with Tab (9). CSI u puts the character first: "97;5u" is
    // Ctrl with 'a' and gives byte 1, as a typed Ctrl+A does. In rxvt the last byte carries the
    // modifier, '^' for Ctrl and '$' for Shift. Shift is dropped on End but kept on function keys,
    // which have codes of their own for it.
    expect_cases({
        {"Tab", "\t", "\t"},
        {"Shift+Tab (xterm, tmux)", "\x1b[Z", ext(15)},
        {"Ctrl+Tab (xterm modifyOtherKeys)", "\x1b[27;5;9~", ext(148)},
        {"Ctrl+A", "\x01", "\x01"},
        {"Ctrl+Q", "\x11", "\x11"},
        {"Ctrl+X", "\x18", "\x18"},
        {"Ctrl+\\ (quit key switched off)", "\x1c", "\x1c"},
        {"Ctrl+Space", std::string(1, '\0'), ext(3)},
        {"Ctrl+A (CSI u)", "\x1b[97;5u", "\x01"},
        {"Ctrl+Space (xterm modifyOtherKeys)", "\x1b[27;5;32~", ext(3)},
        {"Home (xterm)", "\x1b[H", key::home},
        {"Home (xterm application mode)", "\x1bOH", key::home},
        {"Home (linux console, tmux, screen)", "\x1b[1~", key::home},
        {"Home (rxvt)", "\x1b[7~", key::home},
        {"End (xterm)", "\x1b[F", key::end},
        {"End (xterm application mode)", "\x1bOF", key::end},
        {"End (linux console, tmux, screen)", "\x1b[4~", key::end},
        {"End (rxvt)", "\x1b[8~", key::end},
        {"PgUp", "\x1b[5~", key::page_up},
        {"PgDn", "\x1b[6~", key::page_down},
        {"Ins", "\x1b[2~", key::ins},
        {"keypad 5 (xterm)", "\x1b[E", ext(76)},
        {"keypad 5 (linux console)", "\x1b[G", ext(76)},
        {"keypad Enter (application mode)", "\x1bOM", key::enter},
        {"keypad 7 (application mode)", "\x1bOw", "7"},
        {"keypad + (application mode)", "\x1bOk", "+"},
        {"Ctrl+Home (xterm)", "\x1b[1;5H", ext(119)},
        {"Ctrl+End (xterm)", "\x1b[1;5F", ext(117)},
        {"Ctrl+PgUp (xterm)", "\x1b[5;5~", ext(132)},
        {"Ctrl+PgDn (rxvt)", "\x1b[6^", ext(118)},
        {"Ctrl+Ins", "\x1b[2;5~", ext(146)},
        {"Ctrl+Del", "\x1b[3;5~", ext(147)},
        {"Ctrl+Home (rxvt)", "\x1b[7^", ext(119)},
        {"Shift+End (rxvt) is End", "\x1b[8$", key::end},
        {"Alt+Up (xterm)", "\x1b[1;3A", ext(152)},
        {"Alt+Down (xterm)", "\x1b[1;3B", ext(160)},
        {"Alt+Left (xterm)", "\x1b[1;3D", ext(155)},
        {"Alt+Right (rxvt: Esc before the arrow)", "\x1b\x1b[C", ext(157)},
        {"Alt+Home (xterm)", "\x1b[1;3H", ext(151)},
        {"Alt+End (xterm)", "\x1b[1;3F", ext(159)},
        {"Alt+PgUp", "\x1b[5;3~", ext(153)},
        {"Alt+PgDn", "\x1b[6;3~", ext(161)},
        {"Alt+Ins", "\x1b[2;3~", ext(162)},
        {"Alt+Del", "\x1b[3;3~", ext(163)},
        {"Alt+A (xterm modifyOtherKeys)", "\x1b[27;3;97~", ext(30)},
        {"F2 (xterm)", "\x1bOQ", key::fn(2)},
        {"F3 (xterm)", "\x1bOR", key::fn(3)},
        {"F4 (xterm)", "\x1bOS", key::fn(4)},
        {"F2 (rxvt)", "\x1b[12~", key::fn(2)},
        {"F4 (rxvt)", "\x1b[14~", key::fn(4)},
        {"F5 (rxvt)", "\x1b[15~", key::fn(5)},
        {"F2 (linux console)", "\x1b[[B", key::fn(2)},
        {"F5 (linux console)", "\x1b[[E", key::fn(5)},
        {"F5 (xterm, tmux)", "\x1b[15~", key::fn(5)},
        {"F6", "\x1b[17~", key::fn(6)},
        {"F7", "\x1b[18~", key::fn(7)},
        {"F8", "\x1b[19~", key::fn(8)},
        {"F9", "\x1b[20~", key::fn(9)},
        {"F10", "\x1b[21~", key::fn(10)},
        {"F11", "\x1b[23~", ext(133)},
        {"F12", "\x1b[24~", ext(134)},
        {"Shift+F1 (xterm)", "\x1b[1;2P", ext(84)},
        {"Shift+F3 (xterm)", "\x1b[1;2R", ext(86)},
        {"Shift+F5 (xterm)", "\x1b[15;2~", ext(88)},
        {"Shift+F3 (rxvt, linux console)", "\x1b[25~", ext(86)},
        {"Shift+F10 (rxvt, linux console)", "\x1b[34~", ext(93)},
        {"Shift+F11 (rxvt)", "\x1b[23$", ext(135)},
        {"Shift+F12 (xterm)", "\x1b[24;2~", ext(136)},
        {"Ctrl+F1 (xterm)", "\x1b[1;5P", ext(94)},
        {"Ctrl+F1 (rxvt)", "\x1b[11^", ext(94)},
        {"Ctrl+F10", "\x1b[21;5~", ext(103)},
        {"Ctrl+F12", "\x1b[24;5~", ext(138)},
        {"Alt+F1 (xterm)", "\x1b[1;3P", ext(104)},
        {"Alt+F4", "\x1b[1;3S", ext(107)},
        {"Alt+F11", "\x1b[23;3~", ext(139)},
        {"Alt+F12", "\x1b[24;3~", ext(140)},
    });
}

// Both encodings must meet in one code: UTF-8 C3 A0 holds 3 * 64 + 32 = E0 hex, the same number
// ISO 8859-1 sends as a single byte, and both give 85 hex. In "a\xe8z" the E8 could open a
// three-byte character, but 'z' cannot continue one, so E8 is taken alone and the 'z' is kept.
TEST(KeyDecoder, LettersBeyondAsciiAsCodePage437) {
    // The mixed stream is written in pieces because a hex escape takes in every hex digit after
    // it: "\xa8b" in one literal would be read as a single escape, not as a byte and the letter b.
    expect_cases({
        {"à in UTF-8", "\xc3\xa0", "\x85"},
        {"è in UTF-8", "\xc3\xa8", "\x8a"},
        {"ù in UTF-8", "\xc3\xb9", "\x97"},
        {"é in UTF-8", "\xc3\xa9", "\x82"},
        {"ç in UTF-8", "\xc3\xa7", "\x87"},
        {"ß in UTF-8", "\xc3\x9f", "\xe1"},
        {"ñ in UTF-8", "\xc3\xb1", "\xa4"},
        {"à in ISO 8859-1", "\xe0", "\x85"},
        {"è in ISO 8859-1 between letters", "a\xe8z", "a\x8az"},
        {"€ has no code page 437 code", "\xe2\x82\xac", std::string(1, '\xfe')},
        {"an emoji neither", "\xf0\x9f\x98\x80", std::string(1, '\xfe')},
        {"ő neither", "\xc5\x91", std::string(1, '\xfe')},
        {"a mixed stream",
         "a\xc3\xa8"
         "b\xe2\x82\xac"
         "c\xf0\x9f\x98\x80"
         "d",
         "a\x8a"
         "b\xfe"
         "c\xfe"
         "d"},
    });
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
    // Some of these differ from known keys in their numbers alone: "1;2R" is Shift+F3, while
    // "12;40R" has the shape of a cursor position report and must give nothing.
    const std::vector<std::string> unknown = {
        "\x1b[?1;2c", "\x1b[200~", "\x1b[>0;1c", "\x1b[12;40R", "\x1b[I",
        "\x1b[O",     "\x1b[99~",  "\x1b[[F",    "\x1b[1;5;7A", "\x1bOZ",
        "\x1b[2P",    "\x1b[16~",  "\x1b[3;5z",
    };
    for (const auto& seq : unknown) {
        // The 'x' shows where the decoder thinks the sequence ended: stopping too early would leak
        // bytes before it, and stopping too late would swallow it. The message leaves out the ESC
        // so that printing it does not send a live sequence to the terminal.
        EXPECT_EQ(decode_all(seq + "x"), "x") << "sequence " << seq.substr(1);
    }
    // Control bytes inside a sequence break it; nothing of it leaks.
    EXPECT_EQ(decode_all(std::string("\x1b[1\x05q", 5)), "q");
    // An endless parameter run is cut off and still swallowed to its final byte.
    EXPECT_EQ(decode_all("\x1b[" + std::string(100, '1') + "Az"), "z");
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
    // Every split point of a mixed stream gives the same keys when the parts come close.
    const std::string stream =
        "x\x1b[1;5Cy\x1bOPz\x1b[3~\x1b[[A\x1bOd\r\xc3\xa0\x1b[15~\x1b[<0;5;3M\x1b[<0;5;3m";
    MouseEvent click;
    // SGR reports give the column before the row, so "<0;5;3" is row 3, column 5.
    click.row = 3;
    click.col = 5;
    const std::string want = "x" + key::ctrl_right + "y" + key::f1 + "z" + key::del + key::f1 +
                             key::ctrl_left + key::enter + "\x85" + key::fn(5) + mouse_code(click);
    // Both ends are included, so the first and the last round feed an empty part, which must
    // change nothing.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        KeyDecoder d;
        std::string out;
        d.feed(stream.substr(0, cut), 100_ms, out);
        // This tick falls 10 ms after the first part, well inside the delay, and must not settle a
        // sequence that was cut in the middle.
        d.tick(110_ms, out);
        d.feed(stream.substr(cut), 115_ms, out);
        d.tick(100000_ms, out);
        EXPECT_EQ(out, want) << "cut at " << cut;
    }
    // Byte by byte, a millisecond apart.
    KeyDecoder d;
    std::string out;
    // Each byte is its own read, so every prefix of every sequence, and the half of the UTF-8
    // letter, has to survive from one call to the next.
    for (size_t i = 0; i < stream.size(); ++i)
        d.feed(stream.substr(i, 1), static_cast<std::int64_t>(i) * 1_ms, out);
    d.tick(100000_ms, out);
    EXPECT_EQ(out, want);
}

TEST(KeyDecoder, EscTiming) {
    const Micros delay = KeyDecoder::kDefaultEscDelay;
    // One decoder serves all the steps below. Times must keep rising, and each step has to leave
    // nothing pending, or it would spill into the next.
    KeyDecoder d;
    std::string out;
    EXPECT_EQ(d.deadline(), Micros::never());  // nothing pending: no timer needed
    d.feed("\x1b", 1000_ms, out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(d.deadline(), 1000_ms + delay);
    // The limit is inclusive: one microsecond before the deadline the Esc still waits, and exactly
    // at it the key comes out. A caller that sleeps until deadline() and then ticks therefore
    // never has to wait a second time.
    d.tick(1000_ms + delay - 1_us, out);
    EXPECT_EQ(out, "");  // still possibly the start of an arrow
    d.tick(1000_ms + delay, out);
    EXPECT_EQ(out, key::esc);
    EXPECT_EQ(d.deadline(), Micros::never());

    // An arrow whose Esc came 200 ms before the rest (a slow link) stays whole.
    out.clear();
    d.feed("\x1b", 2000_ms, out);
    // No tick comes between the two feeds, so feed() alone has to compare the times: 200 ms is
    // under 250 and the parts are joined.
    d.feed("[A", 2200_ms, out);
    EXPECT_EQ(out, key::up);

    // Esc, a pause longer than the delay, then "[A" typed: Esc and the two characters.
    out.clear();
    d.feed("\x1b", 3000_ms, out);
    // Here the gap is 255 ms, again without a tick. feed() must settle the old Esc before it looks
    // at the new bytes, or "[A" would complete an arrow.
    d.feed("[A", 3000_ms + delay + 5_ms, out);
    EXPECT_EQ(out, key::esc + "[A");

    // An unfinished sequence left hanging is dropped, and later typing comes through.
    out.clear();
    d.feed("\x1b[1;", 5000_ms, out);
    d.tick(5000_ms + delay, out);
    // Had the hanging "\x1b[1;" been kept, this 'A' would be taken as its final byte and the typed
    // letter would be lost.
    d.feed("A", 5400_ms, out);
    EXPECT_EQ(out, "A");

    // A lone first byte of a UTF-8 letter is taken as ISO 8859-1 once the delay is over.
    out.clear();
    // E0 hex can also open a three-byte UTF-8 character, so nothing may come out until the delay
    // has ruled that out.
    d.feed("\xe0", 6000_ms, out);
    EXPECT_EQ(out, "");
    d.tick(6000_ms + delay, out);
    EXPECT_EQ(out, "\x85");
}

TEST(KeyDecoder, EscDelayFromTheEnvironment) {
    // Numbers are held between 1 ms and 10000 ms: "0" becomes 1 ms and "99999" becomes 10000 ms.
    // Text that is not a plain number, a negative one included, gives the default, so "25ms" is
    // not read as 25.
    struct {
        const char* value = nullptr;
        Micros delay;
    } cases[] = {
        {nullptr, KeyDecoder::kDefaultEscDelay},
        {"", KeyDecoder::kDefaultEscDelay},
        {"100", 100_ms},
        {"1000", 1000_ms},
        {"0", 1_ms},
        {"99999", 10000_ms},
        {"-5", KeyDecoder::kDefaultEscDelay},
        {"25ms", KeyDecoder::kDefaultEscDelay},
    };
    for (const auto& c : cases) {
        // A null pointer must not be streamed as a string, hence the word in its place.
        EXPECT_EQ(esc_delay_from(c.value), c.delay) << (c.value ? c.value : "unset");
    }
    KeyDecoder quick(10_ms);
    std::string out;
    quick.feed("\x1b", 0_ms, out);
    quick.tick(10_ms, out);
    EXPECT_EQ(out, key::esc);
}

// Takes the row first, the opposite of the reports: "<0;7;3" is click_at(3, 7).
MouseEvent click_at(int row, int col, bool right = false, bool twice = false) {
    MouseEvent e;
    e.row = row;
    e.col = col;
    e.right = right;
    e.twice = twice;
    return e;
}

std::vector<QueuedKey> keys_of(const std::string& codes) { return split_keys(codes); }

TEST(KeyDecoder, MouseGesturesFromTerminalReports) {
    // SGR reports (xterm, tmux, screen 5) and the old form (screen 4), in columns
    // and rows from 1.
    MouseEvent drag = click_at(4, 3);
    // The path holds the cells after the press, as row and column. The press at column 3 is the
    // event's own cell, the moves add columns 4 and 5, and the release adds column 6 although no
    // move reported it. A cell named twice running, by moves or by a move and the release, is
    // added once.
    drag.path = {{4, 4}, {4, 5}, {4, 6}};
    // In SGR reports 'M' is a press or a move, 'm' a release, and 32 added to the button marks a
    // move. The old form sends button, column and row as single bytes with 32 added: "\x27" is 39
    // - 32 = column 7 and '#' is 35 - 32 = row 3. As a button '#' is 3, a release that does not
    // say which button. When a release is lost, the next press closes the first gesture as a click
    // at its own cell.
    struct {
        const char* what;
        std::string bytes;
        std::vector<MouseEvent> events;
    } cases[] = {
        {"left click (SGR)", "\x1b[<0;7;3M\x1b[<0;7;3m", {click_at(3, 7)}},
        {"right click (SGR)", "\x1b[<2;7;3M\x1b[<2;7;3m", {click_at(3, 7, true)}},
        {"left click (old form)", "\x1b[M \x27#\x1b[M#\x27#", {click_at(3, 7)}},
        {"drag with the left button", "\x1b[<0;3;4M\x1b[<32;4;4M\x1b[<32;5;4M\x1b[<0;6;4m", {drag}},
        {"drag reports repeating a cell count once",
         "\x1b[<0;3;4M\x1b[<32;4;4M\x1b[<32;4;4M\x1b[<32;5;4M\x1b[<32;6;4M\x1b[<0;6;4m",
         {drag}},
        {"the wheel and the middle button are no gestures",
         "\x1b[<64;7;3M\x1b[<65;7;3M\x1b[<1;7;3M\x1b[<1;7;3m",
         {}},
        {"a release without a press", "\x1b[<0;7;3m", {}},
        {"a press whose release was lost, then a click",
         "\x1b[<0;7;3M\x1b[<0;9;3M\x1b[<0;9;3m",
         {click_at(3, 7), click_at(3, 9)}},
    };
    for (const auto& c : cases) {
        std::vector<QueuedKey> got = keys_of(decode_all(c.bytes));
        // An ASSERT, because the loop below indexes the expected events by the position in `got`.
        ASSERT_EQ(got.size(), c.events.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(got[i].is_mouse) << c.what;
            EXPECT_EQ(got[i].code, key::mouse) << c.what;
            EXPECT_EQ(got[i].mouse, c.events[i]) << c.what << " event " << i;
        }
    }
}

TEST(KeyDecoder, DoubleClickIsASecondClickSoonOnTheSameCell) {
    struct {
        // The first click is released at 80 ms, so the second comes 220 ms later at 300 ms and
        // counts as double, but 420 ms later at 500 ms and does not. The third case is soon enough
        // but two columns away.
        Micros second_at;
        int col = 0;
        bool twice = false;
    } cases[] = {{300_ms, 7, true}, {500_ms, 7, false}, {300_ms, 9, false}};
    for (const auto& c : cases) {
        KeyDecoder d;
        std::string out;
        d.feed("\x1b[<0;7;3M", 0_ms, out);
        d.feed("\x1b[<0;7;3m", 80_ms, out);
        std::string col = std::to_string(c.col);
        d.feed("\x1b[<0;" + col + ";3M\x1b[<0;" + col + ";3m", c.second_at, out);
        std::vector<QueuedKey> got = keys_of(out);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_FALSE(got[0].mouse.twice);
        EXPECT_EQ(got[1].mouse.twice, c.twice) << c.second_at.count() << " us, column " << c.col;
    }
}

TEST(KeyQueue, MouseCellsBeyondColumn255StayWhole) {
    // A window wider than 255 columns: the report's cell reaches the backend as it came,
    // where the centring is taken off.
    for (int col : {1, 255, 256, 300, 1000, 9999}) {
        // 255 and 256 lie on either side of what one byte can hold, so a cell squeezed into a byte
        // anywhere between the report and split_keys would show up here.
        KeyDecoder d;
        std::string out;
        const std::string at = std::to_string(col) + ";13";
        d.feed("\x1b[<0;" + at + "M\x1b[<32;" + std::to_string(col + 1) + ";14M\x1b[<0;" +
                   std::to_string(col + 1) + ";14m",
               0_ms, out);
        std::vector<QueuedKey> got = split_keys(out);
        ASSERT_EQ(got.size(), 1u) << col;
        EXPECT_EQ(got[0].mouse.col, col);
        EXPECT_EQ(got[0].mouse.row, 13) << col;
        // The move and the release name the same cell, so the path has one entry.
        const std::vector<std::pair<int, int>> path = {{14, col + 1}};
        EXPECT_EQ(got[0].mouse.path, path) << col;
    }
}

TEST(KeyQueue, KeysWhileReadingAllStayKeysWhileBusyStopAtFifteen) {
    KeyQueue q;
    std::string typed;
    for (int i = 0; i < 20; ++i) typed += key::up;
    EXPECT_TRUE(q.add(typed));
    // All 20 fit because add() is not held to the 15 places that bind add_while_busy().
    EXPECT_EQ(q.size(), 20u);
    EXPECT_EQ(q.lost(), 0);
    // While busy a key finds no room when 15 wait, whatever brought them.
    EXPECT_FALSE(q.add_while_busy("x"));
    EXPECT_EQ(q.lost(), 1);
    q.clear();
    EXPECT_FALSE(q.add_while_busy(typed));
    EXPECT_EQ(q.size(), KeyQueue::kCapacity);
    // Of the 20 keys 15 stay and 5 are lost. With the one refused earlier that makes 6: clear()
    // empties the queue but does not reset the count of lost keys.
    EXPECT_EQ(q.lost(), 6);
    // A flood that never stops has a far bound of its own.
    q.clear();
    EXPECT_FALSE(q.add(std::string(KeyQueue::kMostWaiting + 3, 'a')));
    EXPECT_EQ(q.size(), KeyQueue::kMostWaiting);
    // Extended keys and mouse events stay whole: one place each.
    q.clear();
    EXPECT_TRUE(q.add("a" + key::f1 + mouse_code(click_at(3, 7)) + "b"));
    // The places are 'a', F1, the mouse event and 'b', although F1 and the mouse event each take
    // several bytes.
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q.pop().code, "a");
    // pop_char() takes one byte where pop() takes a whole entry: F1 gives its leading NUL first,
    // and the rest of it, ";", stays at the front for the next call.
    EXPECT_EQ(q.pop_char(), '\0');
    EXPECT_EQ(q.pop().code, ";");  // the scan code stayed queued
    QueuedKey m = q.pop();
    EXPECT_TRUE(m.is_mouse);
    EXPECT_EQ(m.mouse, click_at(3, 7));
    EXPECT_EQ(q.pop().code, "b");
    // A mouse event cut short is a click nowhere, and takes nothing after it.
    std::vector<QueuedKey> cut = split_keys(mouse_code(click_at(3, 7)).substr(0, 4));
    // Four bytes are too few for the whole event. It must still make exactly one entry, and the
    // ASSERT guards the use of cut[0].
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_TRUE(cut[0].is_mouse);
    // Row 0 is off the screen, as rows count from 1; to_screen in the backend uses the same value
    // for cells outside the game.
    EXPECT_EQ(cut[0].mouse.row, 0);
}

}  // namespace
}  // namespace tp
