/*
 * Tests the path a word list takes from file bytes to PAR, then through the check that accepts it
 * or stops the game. The helpers build a list with no faults, write it out as file bytes, and turn
 * a program stop into a string that can be compared. Tests usually damage or replace a few entries
 * of that list, so a difference in the result comes from those entries alone. Word vectors count
 * from 0 while PAR and the entry numbers in messages count from 1, hence the shifts by one. The
 * last test applies the same rules to the delivered files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "console/exit.h"
#include "puzzle/caso.h"
#include "state/search_types.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

using Words = std::vector<std::string>;

// A valid list: block b holds `block` different words of b + 3 letters, a letter of its
// own (A, B, ...) and then the letter of the block (Q in block 1 up to Y in block 9), so
// no word stands inside another.
Words valid_list(int size, int block) {
    // With k from 0, the word has k / block + 4 letters. For size 72 and block 8, k = 3 gives DQQQ
    // and k = 71 gives H followed by eleven Y, the 12-letter maximum. First letters go no further
    // than P with blocks of 16, so they never meet the filler letters Q to Y.
    Words w;
    for (int k = 0; k < size; ++k) {
        w.push_back(
            static_cast<char>('A' + k % block) +
            std::string(static_cast<size_t>(k / block + 3), static_cast<char>('Q' + k / block)));
    }
    return w;
}

// Quoted items, `per_line` a line, CR LF.
std::string file_of(const Words& words, int per_line) {
    std::string out;
    for (size_t k = 0; k < words.size(); ++k) {
        out += '"' + words[k] + '"';
        // The last item closes its line even when the line is not full, so 143 words at 8 a line
        // still end in CR LF. An empty list gives an empty file.
        out += (k + 1) % per_line == 0 || k + 1 == words.size() ? "\r\n" : ",";
    }
    return out;
}

// The message the program stops with (a key is there for the wait), or "" when it ran on.
std::string stop_message(TestWorld& w, const std::function<void()>& run) {
    // The key must be queued before the run, because a stop waits for one.
    w.keys("x");
    try {
        run();
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 1);
        return e.message;
    }
    return "";
}

// Reads into a fresh state and returns only the entries the reader fills: PAR[1] to PAR[144] or
// PAR[72], the end pointer being one past the last. Element 0 of the result is therefore PAR[1]. A
// stop is not caught here, so it fails the calling test.
Words read_with(bool big, const std::string& bytes) {
    TestWorld w;
    w.put_file("l.dt", bytes);
    Stato s;
    if (big) {
        LEGPAR(s, w.con, "l.dt");
    } else {
        LEGPARTEDSPA(s, w.con, "l.dt");
    }
    return Words(s.PAR + 1, s.PAR + (big ? 145 : 73));
}

// Words such as W1 break the list rules on purpose without harm: the readers take items as they
// come, and only check_word_list judges them.
TEST(WordReaders, AnyLayoutOfTheItemsReadsTheSame) {
    for (bool big : {true, false}) {
        SCOPED_TRACE(big ? "144 words" : "72 words");
        Words words;
        for (int k = 1; k <= (big ? 144 : 72); ++k) words.push_back("W" + std::to_string(k));
        // One plain item a line with LF ends; ragged lines, blanks, mixed quoting, CR ends
        // and items after the last word.
        std::string one_a_line, ragged;
        for (const std::string& word : words) one_a_line += word + "\n";
        // The inner loop advances k. The variable line is both the number of items on the line, 1
        // to 9 and then 1 again, and the choice of line end: odd counts get CR LF, even ones a
        // lone CR.
        for (size_t k = 0, line = 1; k < words.size();) {
            for (size_t i = 0; i < line && k < words.size(); ++i, ++k) {
                if (i) ragged += ",";
                // Blanks stand outside the quotes or around a bare item, and neither kind may
                // reach the word.
                ragged += k % 3 == 0 ? "  \"" + words[k] + "\"  " : " " + words[k] + "   ";
            }
            ragged += line % 2 ? "\r\n" : "\r";
            line = line % 9 + 1;
        }
        // The reader stops after its fixed count, so these two items must leave no trace.
        ragged += "\"EXTRA\",MORE\r\n";
        EXPECT_EQ(read_with(big, file_of(words, big ? 8 : 4)), words);
        EXPECT_EQ(read_with(big, file_of(words, big ? 4 : 8)), words);
        EXPECT_EQ(read_with(big, one_a_line), words);
        EXPECT_EQ(read_with(big, ragged), words);
    }
}

TEST(WordReaders, SeventyTwoWordFilesConvertAccentedCapitals) {
    struct Case {
        int entry;
        std::string in, out;
    } cases[] = {
        {1, "K\xC4SE",
         "K\x8E"
         "SE"},
        {2, "L\xD6WE", "L\x99WE"},
        {3, "\xC1\xD3\xD1\xC9", "\xA0\xA2\xA5\x90"},
        {9, "JARD\xCDN", "JARD\xA1N"},  // small i: no capital in code page 437
        {10, "\xC0\xC7", "\x85\x80"},
        {40, "\xC9L\xC9PH\xC9", "\x90L\x90PH\x90"},    // every occurrence
        {41, "\xDC\xDA\xC8\xCA", "\xDC\xDA\xC8\xCA"},  // not in the table
        {42, "", ""},
        {72, "GAR\xC7ON", "GAR\x80ON"},
    };
    Words words = valid_list(72, 8);
    // Entries count from 1 as in PAR, the vector from 0.
    for (const Case& c : cases) words[c.entry - 1] = c.in;
    TestWorld w;
    w.put_file("l.dt", file_of(words, 4));
    Stato s;
    // Marks on both sides of the range 1 to 72 show that the reader writes nothing outside it.
    s.PAR[0] = "ZERO";
    for (int k = 73; k <= 144; ++k) s.PAR[k] = "OLD" + std::to_string(k);
    LEGPARTEDSPA(s, w.con, "l.dt");
    for (const Case& c : cases) EXPECT_EQ(s.PAR[c.entry], c.out) << "entry " << c.entry;
    // Entry 4 is k = 3 in valid_list: D and three Q.
    EXPECT_EQ(s.PAR[4], "DQQQ");  // untouched by the table
    EXPECT_EQ(s.PAR[0], "ZERO");
    for (int k = 73; k <= 144; ++k) EXPECT_EQ(s.PAR[k], "OLD" + std::to_string(k));

    // The 144-word reader takes its bytes as they are.
    words = valid_list(144, 16);
    words[0] = "K\xC4SE";
    EXPECT_EQ(read_with(true, file_of(words, 8))[0], "K\xC4SE");
}

// The reader converts a word in one pass; it must give what the nine SOSTITs in the
// order of the table give, for every byte a word can hold.
TEST(WordReaders, OnePassConversionEqualsTheNineReplacementsInOrder) {
    // The pairs are written out again here instead of being taken from the reader's table, so a
    // wrong entry there shows up. No replacement byte is also a byte to be replaced, so each byte
    // changes at most once.
    const char* const from_to[9][2] = {{"\xD6", "\x99"}, {"\xC4", "\x8E"}, {"\xD3", "\xA2"},
                                       {"\xC1", "\xA0"}, {"\xD1", "\xA5"}, {"\xC9", "\x90"},
                                       {"\xCD", "\xA1"}, {"\xC0", "\x85"}, {"\xC7", "\x80"}};
    Words words = valid_list(72, 8);
    std::string bytes;
    // Control bytes and the blank are left out, as are the quote and the comma, which have a
    // meaning in the file itself. That leaves 221 bytes.
    for (int b = 33; b < 256; ++b) {
        if (b != '"' && b != ',') bytes += static_cast<char>(b);
    }
    // Four bytes a word behind a plain A: 221 bytes fill 56 words, the last with a single byte.
    // The other 16 keep their valid_list text.
    for (size_t k = 0; k * 4 < bytes.size(); ++k) words[k] = "A" + bytes.substr(k * 4, 4);
    TestWorld w;
    w.put_file("l.dt", file_of(words, 4));
    Stato s;
    LEGPARTEDSPA(s, w.con, "l.dt");
    for (int k = 1; k <= 72; ++k) {
        std::string want = words[k - 1];
        for (const auto& pair : from_to) SOSTIT(want, pair[0], pair[1]);
        EXPECT_EQ(s.PAR[k], want) << "entry " << k;
    }
}

TEST(WordReaders, Sostit) {
    struct Case {
        std::string paro, ch1, ch2, out;
    } cases[] = {
        {"BANANA", "A", "O", "BONONO"},
        {"BANANA", "Z", "O", "BANANA"},
        {"", "A", "O", ""},
        {"A", "A", "\x8E", "\x8E"},
    };
    for (const Case& c : cases) {
        // SOSTIT rewrites its argument in place, so it works on a copy and the case keeps its
        // input for the failure text.
        std::string paro = c.paro;
        SOSTIT(paro, c.ch1, c.ch2);
        EXPECT_EQ(paro, c.out) << c.paro;
    }
}

TEST(WordReaders, MissingOrShortFilesStopTheProgram) {
    struct Case {
        bool big;
        int items;  // -1: no file
        std::string message;
        bool long_line = false;  // a first line of a megabyte, past the reader's limit
    } cases[] = {
        {true, 143, "Input past end of file: l.dt"},
        {false, 71, "Input past end of file: l.dt"},
        {true, 0, "Input past end of file: l.dt"},
        {false, -1, "File not found: l.dt"},
        // A whole list behind the long line: the file is refused, not read in part.
        {true, 144, "File too long: l.dt", true},
        {false, 72, "File too long: l.dt", true},
    };
    for (const Case& c : cases) {
        TestWorld w;
        // No file and an empty file are different cases: -1 writes nothing and expects "File not
        // found", while 0 writes an empty file and expects the end-of-file message.
        if (c.items >= 0) {
            Words words = valid_list(c.items, c.big ? 16 : 8);
            const std::string head = c.long_line ? std::string(1 << 20, 'A') + "\r\n" : "";
            w.put_file("l.dt", head + file_of(words, 8));
        }
        Stato s;
        EXPECT_EQ(stop_message(w,
                               [&] {
                                   if (c.big) {
                                       LEGPAR(s, w.con, "l.dt");
                                   } else {
                                       LEGPARTEDSPA(s, w.con, "l.dt");
                                   }
                               }),
                  c.message);
    }
}

TEST(WordListCheck, DamagedListsStopTheGameNamingFileEntryAndFault) {
    // Each word breaks one rule, or meets the one checked first: the 13 letters of entry 144 are
    // reported as longer than 12, not as a wrong length for the block. Entry 9 with blocks of 8
    // lies in the second block, so it needs (9 - 1) / 8 + 4 = 5 letters. Literals such as "\xDC"
    // "BER" are split because B and E would otherwise be read as more hex digits.
    struct Case {
        int tipo, entry;
        std::string word, message;
    } cases[] = {
        {3, 10, "", "Bad word list parole3.dt: word 10 is empty"},
        {3, 9, "ABCD",
         "Bad word list parole3.dt: word 9 \"ABCD\" has 4 letters, words 9 to 16 need 5"},
        {1, 144, "ABCDEFGHIJKLM",
         "Bad word list parole.dt: word 144 \"ABCDEFGHIJKL...\" is longer than 12 letters"},
        {2, 3, "CaSA",
         "Bad word list parole2.dt: word 3 \"CaSA\" holds a character (code 97) that is not a "
         "capital letter"},
        {4, 5,
         "\xDC"
         "BER",
         "Bad word list parole4.dt: word 5 \"\xDC"
         "BER\" holds a character (code 220) that is not "
         "a capital letter"},
        {1, 20,
         "A\x01"
         "CDE",
         "Bad word list parole.dt: word 20 \"A?CDE\" holds a character (code 1) that is not a "
         "capital letter"},
        {2, 17, "AB DE",
         "Bad word list parole2.dt: word 17 \"AB DE\" holds a character (code 32) that is not a "
         "capital letter"},
        {5, 8, "BQQQ", "Bad word list parole5.dt: word 8 \"BQQQ\" repeats word 2 of its block"},
        {1, 32, "ARRRR", "Bad word list parole.dt: word 32 \"ARRRR\" repeats word 17 of its block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const SearchType& t = *search_type(c.tipo);
        // Types without conversion use the 144-word layout of 8 items a line, the others 4 a line.
        bool big = t.conversion == Conversion::none;
        Words words = valid_list(list_size(t), block_size(t));
        words[c.entry - 1] = c.word;
        TestWorld w;
        w.put_file(t.file, file_of(words, big ? 8 : 4));
        Stato s;
        // TIPO2 has to be set before CASO, which picks the word file by it.
        s.TIPO2 = static_cast<int16_t>(c.tipo);
        EXPECT_EQ(stop_message(w, [&] { CASO(s, w.con); }), c.message);
    }
}

TEST(WordListCheck, AcceptsConvertedCapitalsAndLooksOnlyAtTheListRead) {
    Words words = valid_list(72, 8);
    words[0] = "\xC4\xD6\xD3\xC1";
    words[8] = "\xD1\xC9\xCD\xC0\xC7";
    words[9] = "\x8E\x99\xA2\xA0\xA5";  // code page 437 letters written as they are
    TestWorld w;
    w.put_file("parole4.dt", file_of(words, 4));
    Stato s;
    // Left over from a longer list, these entries are lower case and too short for their place; a
    // check running past entry 72 would stop on them.
    for (int k = 73; k <= 144; ++k) s.PAR[k] = "stale";
    s.TIPO2 = 4;
    EXPECT_EQ(stop_message(w, [&] { CASO(s, w.con); }), "");
    // Entry 9 is words[8], converted byte by byte: D1 to A5, C9 to 90, CD to A1, C0 to 85, C7 to
    // 80.
    EXPECT_EQ(s.PAR[9], "\xA5\x90\xA1\x85\x80");
}

TEST(WordListCheck, FindsWordsThatStandInsideOthersForwardsOrBackwards) {
    using Pairs = std::vector<std::pair<int, int>>;
    // Pairs give the inner word first, then the one that holds it, in rising order of the inner
    // word. The clean list yields no pairs, so those expected come from the changed entries. ROMA
    // and AMOR have equal length and each is the other reversed, so both orders appear.
    struct Case {
        std::vector<std::pair<int, std::string>> put;  // entries changed in the clean list
        Pairs pairs;
    } cases[] = {
        {{}, {}},
        {{{72, "BUCHHANDLUNG"}}, {}},
        {{{4, "BUCH"}, {72, "BUCHHANDLUNG"}}, {{4, 72}}},
        {{{4, "HCUB"}, {72, "BUCHHANDLUNG"}}, {{4, 72}}},  // backwards
        {{{1, "LUNG"}, {9, "HANDL"}, {72, "BUCHHANDLUNG"}}, {{1, 72}, {9, 72}}},
        {{{1, "ROMA"}, {2, "AMOR"}}, {{1, 2}, {2, 1}}},  // one the other read backwards
    };
    for (const Case& c : cases) {
        Stato s;
        Words words = valid_list(72, 8);
        for (const auto& [k, word] : c.put) words[k - 1] = word;
        for (int k = 1; k <= 72; ++k) s.PAR[k] = words[k - 1];
        EXPECT_EQ(nested_words(s, 72), c.pairs) << testing::PrintToString(c.put);
    }
}

TEST(DeliveredWordFiles, ReadCleanAndMeetTheListRules) {
    for (const SearchType& t : kSearchTypes) {
        // Word files exist only for the types that search for letters.
        if (t.alphabet != Alphabet::letters) continue;
        std::string name = t.file;
        SCOPED_TRACE(name);
        bool big = t.conversion == Conversion::none;
        TestWorld w;
        w.put_data_file(name);

        // Plain lines of quoted items ending CR LF, 8 or 4 to a line.
        std::string bytes = w.file(name);
        int lines = 0;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find("\r\n", start);
            // A fatal assertion, because the steps below use end as a position and cannot go on
            // without one.
            ASSERT_NE(end, std::string::npos) << "line without CR LF";
            std::string line = bytes.substr(start, end - start);
            // The split is at CR LF pairs, so a CR or LF still in the line stood alone in the
            // file.
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
            // Seven commas separate eight items and three separate four. With the 18 lines
            // required below, that makes 144 or 72 words.
            EXPECT_EQ(std::count(line.begin(), line.end(), ','), big ? 7 : 3) << line;
            for (char c : line) {
                // Plain char may be signed, which would make the accented bytes negative and spoil
                // both the range test and the printed code.
                auto ch = static_cast<unsigned char>(c);
                bool ok = (ch >= 'A' && ch <= 'Z') || ch == '"' || ch == ',';
                if (!big) {
                    // Only the nine capitals that the reader converts are allowed, in the form
                    // they have before conversion.
                    ok = ok || std::string("\xD6\xC4\xD3\xC1\xD1\xC9\xCD\xC0\xC7").find(c) !=
                                   std::string::npos;
                }
                EXPECT_TRUE(ok) << "byte " << static_cast<int>(ch) << " in " << line;
            }
            ++lines;
            start = end + 2;
        }
        EXPECT_EQ(lines, 18);

        Stato s;
        s.TIPO2 = static_cast<int16_t>(t.TIPO2);
        // This run also fills s, which the direct check and the search for nested words below then
        // use.
        EXPECT_EQ(stop_message(w, [&] { CASO(s, w.con); }), "");
        EXPECT_EQ(
            stop_message(w, [&] { check_word_list(s, w.con, name, list_size(t), block_size(t)); }),
            "");
        // No word stands inside another, forwards or backwards: each pair would read twice.
        for (auto [i, j] : nested_words(s, list_size(t))) {
            // A non-fatal failure, so one run lists every nested pair, not just the first.
            ADD_FAILURE() << "word " << i << " \"" << s.PAR[i] << "\" stands in word " << j << " \""
                          << s.PAR[j] << "\"";
        }
    }
}

}  // namespace
}  // namespace tp
