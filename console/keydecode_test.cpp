#include "console/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"

namespace tp {
namespace {

// Feeds everything at time 0 and lets the Esc delay pass.
std::string decode_all(const std::string& bytes) {
    KeyDecoder d;
    std::string out;
    d.feed(bytes, 0, out);
    d.tick(1000, out);
    return out;
}

TEST(KeyDecoder, EveryKeyFromRealTerminalSequences) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string key;
    };
    const std::vector<Case> cases = {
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
        {"Shift+Up is a plain arrow", "\x1b[1;2A", key::up},
        {"Alt+Down is a plain arrow", "\x1b[1;3B", key::down},
        {"F1 (xterm)", "\x1bOP", key::f1},
        {"F1 (rxvt, vt220)", "\x1b[11~", key::f1},
        {"F1 (linux console)", "\x1b[[A", key::f1},
        {"Ctrl+F1 (xterm)", "\x1b[1;5P", key::f1},
        {"Del", "\x1b[3~", key::del},
        {"Ctrl+Del", "\x1b[3;5~", key::del},
        {"Esc alone", "\x1b", key::esc},
        {"two Esc presses", "\x1b\x1b", key::esc + key::esc},
        {"Esc then a letter typed at once", "\x1bs", key::esc + "s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_all(c.bytes), c.key) << c.what;
    }
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
    const std::vector<std::string> unknown = {
        "\x1b[H",      "\x1b[F",   "\x1b[2~",    "\x1b[5~",   "\x1b[6~", "\x1b[15~",
        "\x1bOQ",      "\x1b[[B",  "\x1b[?1;2c", "\x1b[200~", "\x1b[E",  "\x1b[1;5H",
        "\x1b[>0;1c",  "\x1bO5x",  "\x1b[1;2R",
    };
    for (const auto& seq : unknown) {
        EXPECT_EQ(decode_all(seq + "x"), "x") << "sequence " << seq.substr(1);
    }
    // Control bytes that are no keys, and a sequence broken by one, leak nothing.
    EXPECT_EQ(decode_all(std::string("\x01\x02\t\x1b[1\x05q", 8)), "q");
    // An endless parameter run is cut off and still swallowed to its final byte.
    EXPECT_EQ(decode_all("\x1b[" + std::string(100, '1') + "Az"), "z");
}

TEST(KeyDecoder, AccentedLettersInUtf8AreDropped) {
    EXPECT_EQ(decode_all("a\xc3\xa8" "b\xe2\x82\xac" "c\xf0\x9f\x98\x80" "d"), "abcd");
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
    // Every split point of a mixed stream gives the same keys when the parts come close.
    const std::string stream = "x\x1b[1;5Cy\x1bOPz\x1b[3~\x1b[[A\x1bOd\r";
    const std::string want = "x" + key::ctrl_right + "y" + key::f1 + "z" + key::del + key::f1 +
                             key::ctrl_left + key::enter;
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        KeyDecoder d;
        std::string out;
        d.feed(stream.substr(0, cut), 100, out);
        d.tick(110, out);
        d.feed(stream.substr(cut), 115, out);
        d.tick(1000, out);
        EXPECT_EQ(out, want) << "cut at " << cut;
    }
    // Byte by byte, a millisecond apart.
    KeyDecoder d;
    std::string out;
    for (size_t i = 0; i < stream.size(); ++i) d.feed(stream.substr(i, 1), 1.0 * i, out);
    d.tick(1000, out);
    EXPECT_EQ(out, want);
}

TEST(KeyDecoder, EscTiming) {
    KeyDecoder d;
    std::string out;
    EXPECT_LT(d.deadline(), 0);  // nothing pending: no timer needed
    d.feed("\x1b", 1000, out);
    EXPECT_EQ(out, "");
    EXPECT_DOUBLE_EQ(d.deadline(), 1000 + KeyDecoder::kEscDelayMs);
    d.tick(1000 + KeyDecoder::kEscDelayMs - 1, out);
    EXPECT_EQ(out, "");  // still possibly the start of an arrow
    d.tick(1000 + KeyDecoder::kEscDelayMs, out);
    EXPECT_EQ(out, key::esc);  // well under a tenth of a second, not a second
    EXPECT_LT(d.deadline(), 0);

    // Esc, a pause longer than the delay, then "[A" typed: Esc and the two characters.
    out.clear();
    d.feed("\x1b", 2000, out);
    d.feed("[A", 2000 + KeyDecoder::kEscDelayMs + 5, out);
    EXPECT_EQ(out, key::esc + "[A");

    // An unfinished sequence left hanging is dropped, and later typing comes through.
    out.clear();
    d.feed("\x1b[1;", 3000, out);
    d.tick(3100, out);
    d.feed("A", 3200, out);
    EXPECT_EQ(out, "A");
}

}  // namespace
}  // namespace tp
