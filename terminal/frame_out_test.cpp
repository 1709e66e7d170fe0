#include "terminal/frame_out.h"

#include <gtest/gtest.h>

#include <string>

namespace tp {
namespace {

// An ANSI terminal as terminfo describes one, 16 colours, erasing in the background.
TermCaps ansi(int colors = 16) {
    TermCaps c;
    c.cup = [](int r, int col) {
        return "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(col + 1) + "H";
    };
    c.setaf = [](int n) { return "\x1b[" + std::to_string(n < 8 ? 30 + n : 82 + n) + "m"; };
    c.setab = [](int n) { return "\x1b[" + std::to_string(40 + n) + "m"; };
    c.sgr0 = "\x1b[m\x0f";
    c.op = "\x1b[39;49m";
    c.bold = "\x1b[1m";
    c.dim = "\x1b[2m";
    c.blink = "\x1b[5m";
    c.rev = "\x1b[7m";
    c.smul = "\x1b[4m";
    c.smacs = "\x0e";
    c.rmacs = "\x0f";
    c.civis = "\x1b[?25l";
    c.cnorm = "\x1b[?25h";
    c.clear = "\x1b[H\x1b[2J";
    c.el = "\x1b[K";
    c.bce = true;
    c.colors = colors;
    return c;
}

CellGrid blank() { return CellGrid{}; }

TEST(FrameOut, SendsOnlyChangesAndKeepsAttributesAcrossFrames) {
    FrameOut out(ansi(), utf8_glyphs());
    CellGrid a = blank();
    out.full(a, {});
    CellGrid b = a;
    b[2][10] = {'A', 14, 1};  // yellow on blue
    EXPECT_EQ(out.diff(a, b, {}), "\x1b[3;11H\x1b[93m\x1b[44mA");
    // The next frame in the same colours sends no colours, and no frame ends with a reset.
    CellGrid c = b;
    c[2][11] = {'B', 14, 1};
    EXPECT_EQ(out.diff(b, c, {}), "B");
    CellGrid d = c;
    d[2][15] = {'C', 14, 1};  // three unchanged cells in the same colours: rewritten
    d[2][14] = d[2][13] = d[2][12] = {' ', 14, 1};
    c[2][14] = c[2][13] = c[2][12] = {' ', 14, 1};
    EXPECT_EQ(out.diff(c, d, {}), "   C");
    CellGrid e = d;
    e[2][30] = {'D', 14, 1};  // far: a jump
    EXPECT_EQ(out.diff(d, e, {}), "\x1b[3;31HD");
    // Back to grey on black, then bright: the terminal's own colours, then bold is not
    // needed on 16 colours.
    CellGrid f = e;
    f[4][0] = {'x', 7, 0};
    EXPECT_EQ(out.diff(e, f, {}), "\x1b[5;1H\x1b[39;49mx");
    // Nothing changed: nothing sent.
    EXPECT_EQ(out.diff(f, f, {}), "");
}

TEST(FrameOut, AttributesOnlyGoOffThroughAReset) {
    FrameOut out(ansi(8), utf8_glyphs());
    CellGrid a = blank();
    out.full(a, {});
    CellGrid b = a;
    b[0][0] = {'A', 16 + 12, 0};  // blinking light red: red, bold, blink on 8 colours
    b[0][1] = {'B', 4, 0};        // red: bold and blink off
    // After the clear the cursor is home already.
    EXPECT_EQ(out.diff(a, b, {}), "\x1b[31m\x1b[40m\x1b[1m\x1b[5mA\x1b[m\x0f\x1b[31m\x1b[40mB");
}

TEST(FrameOut, ErasesBlankRowEndsAndKeepsOffTheScrollingCell) {
    FrameOut out(ansi(), utf8_glyphs());
    CellGrid a = blank();
    for (auto& c : a[5]) c = {'x', 7, 1};
    out.full(a, {});
    CellGrid b = a;
    for (int c = 40; c < kCols; ++c) b[5][c] = {' ', 7, 1};
    EXPECT_EQ(out.diff(a, b, {}), "\x1b[6;41H\x1b[K");  // still grey on blue
    // A terminal that scrolls on its last cell never gets it.
    TermCaps caps = ansi();
    caps.last_cell_scrolls = true;
    FrameOut scrolls(caps, utf8_glyphs());
    scrolls.full(a, {});
    CellGrid c = a;
    c[24][79] = {'Z', 7, 0};
    c[24][78] = {'Y', 7, 0};
    EXPECT_EQ(scrolls.diff(a, c, {}), "\x1b[25;79H\x1b[39;49mY");
}

TEST(FrameOut, CursorAndLineDrawing) {
    GlyphTable g = utf8_glyphs();
    g[0xCD] = {"q", true};
    FrameOut out(ansi(), g);
    CellGrid a = blank();
    EXPECT_EQ(out.full(a, {false, 1, 1}), "\x1b[m\x0f\x1b[H\x1b[2J\x1b[?25l");
    CellGrid b = a;
    b[0][0] = {0xCD, 7, 0};
    b[0][1] = {0xCD, 7, 0};
    b[0][2] = {'a', 7, 0};
    EXPECT_EQ(out.diff(a, b, {true, 3, 5}),
              "\x0eqq\x0f"
              "a\x1b[3;5H\x1b[?25h");
    EXPECT_EQ(out.diff(b, b, {true, 3, 6}), " ");  // over a blank: shorter than a jump
    EXPECT_EQ(out.diff(b, b, {true, 9, 6}), "\x1b[9;6H");
    EXPECT_EQ(out.diff(b, b, {false, 3, 6}), "\x1b[?25l");
}

TEST(FrameOut, LastScreenAsLines) {
    FrameOut out(ansi(), utf8_glyphs());
    CellGrid cells{};
    cells[0][0] = {0xC9, 15, 1};  // bright white on blue
    cells[0][1] = {0xCD, 15, 1};
    cells[0][2] = {'a', 16 + 4, 9};  // blinking red, background 9 shown as blue
    cells[1][79] = {0xDB, 6, 0};     // brown block in the last column
    std::string want = "\x1b[m\x0f\x1b[97m\x1b[44m\u2554\u2550\x1b[31m\x1b[5ma\x1b[m\x0f\r\n" +
                       std::string(79, ' ') +
                       "\x1b[33m\x1b[40m\u2588\x1b[39;49m\r\n"
                       "\r\n";
    EXPECT_EQ(out.as_lines(cells, 3), want);
}

TEST(FrameOut, FewerThanEightColoursShowMarksAsAttributes) {
    // Plain and found grid cells swap their colours; a found list entry is grey.
    struct Case {
        int fg{}, bg{};
        bool has_dim{};
        Look want;
    } cases[] = {
        {1, 7, true, {-1, -1, false, false, false, true, false}},   // plain cell: reverse
        {7, 1, true, {-1, -1, false, false, false, false, false}},  // found cell: normal
        {15, 7, true, {-1, -1, true, false, false, false, false}},  // selected: bold
        {14, 1, true, {-1, -1, true, false, false, false, false}},  // list entry: bold
        {8, 1, true, {-1, -1, false, true, false, false, false}},   // crossed off: dim
        {8, 1, false, {-1, -1, false, false, false, false, true}},  // or underlined
        {16 + 7, 0, true, {-1, -1, false, false, true, false, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(look_of(c.fg, c.bg, 2, c.has_dim), c.want) << c.fg << " on " << c.bg;
    }
    EXPECT_EQ(look_of(7, 0, 16, true), Look{});  // the terminal's own colours
    EXPECT_EQ(look_of(14, 1, 8, true).bold, true);
}

}  // namespace
}  // namespace tp
