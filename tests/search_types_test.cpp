// Every row of the search-type table, through the screens and files that read it: the
// menu, the word file and the generator, the records file of its family.
#include "state/search_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/keys.h"
#include "console/text.h"
#include "puzzle/caso.h"
#include "puzzle/leginiz.h"
#include "screens/ricer.h"
#include "screens/selez.h"
#include "screens/tramalet.h"
#include "test_world/screen_assert.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

// Arrows and Enter on the menu: from the first type down to this one, then back up from
// the last; a double click on the label from the neighbouring type. Each way ends on the
// row and writes its number.
TEST(SearchTypes, EveryTypeIsChosenOnItsMenuRow) {
    for (const SearchType& t : kSearchTypes) {
        SCOPED_TRACE(t.label);
        struct Way {
            int from;
            std::string keys;
        };
        std::string down, up;
        for (int k = 1; k < t.TIPO2; ++k) down += key::down;
        for (int k = kTypeCount; k > t.TIPO2; --k) up += key::up;
        const int neighbour = t.TIPO2 == 1 ? 2 : t.TIPO2 - 1;
        const Way ways[] = {{1, down + key::enter},
                            {kTypeCount, up + key::enter},
                            {neighbour, click(t.row, 41) + click(t.row, 41, false, true)}};
        for (const Way& way : ways) {
            TestWorld w;
            w.put_file("ricer.tip", "\"" + num_text(way.from) + "\"\r\n");
            w.keys(way.keys);
            Stato s;
            RICER(s, w.con);
            EXPECT_EQ(s.TIPO2, t.TIPO2);
            EXPECT_EQ(w.file("ricer.tip"), "\"" + num_text(t.TIPO2) + "\"\r\n");
            EXPECT_TRUE(ScreenHas(w.con.screen(), t.row, 33, t.label, 1, 2));
        }
    }
}

// The delivered word file reads with the type's reader and passes the list check; a
// puzzle of the type holds words of that file, or numbers, and fillers of its alphabet.
TEST(SearchTypes, EveryTypeMakesPuzzlesFromItsFileAndAlphabet) {
    for (const SearchType& t : kSearchTypes) {
        SCOPED_TRACE(t.label);
        const bool words = t.alphabet == Alphabet::letters;
        TestWorld w;
        if (words) w.put_data_file(t.file);
        Stato s;
        s.TIPO2 = static_cast<int16_t>(t.TIPO2);
        LEGINIZ(s);
        CASO(s, w.con);
        std::set<std::string> list(s.PAR + 1, s.PAR + 1 + list_size(t));
        for (int u = 1; u <= 18; ++u) {
            const std::string& entry = s.PAR2[u];
            EXPECT_EQ(len(entry), (u + 1) / 2 + 3) << entry;
            if (words) {
                EXPECT_TRUE(list.contains(entry)) << entry << " is not in " << t.file;
            } else {
                EXPECT_EQ(entry.find_first_not_of("0123456789"), std::string::npos) << entry;
            }
        }
        const std::string fillers = words ? "BCDEFGHILMNOPQRSTUVZ" : "123456789";
        std::set<char> seen;
        for (int r = 1; r <= 19; ++r) {
            for (int c = 1; c <= 17; ++c) seen.insert(s.RI[r][c][0]);
        }
        // Every filler shows up in 323 cells; a character of the other alphabet never does.
        for (char ch : fillers) EXPECT_TRUE(seen.contains(ch)) << "no filler " << ch;
        for (char ch : words ? std::string("123456789") : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
            EXPECT_FALSE(seen.contains(ch)) << "stray " << ch;
    }
}

// The records file of the family is delivered with ten entries, is the one the game
// chooses for the type, and the table heads itself with the family.
TEST(SearchTypes, EveryTypeKeepsItsRecordsInItsFamilysFile) {
    std::set<std::string> files;
    for (const RecordsFamily& f : kFamilies) files.insert(f.records);
    EXPECT_EQ(files.size(), std::size(kFamilies)) << "two families share a records file";
    for (const SearchType& t : kSearchTypes) {
        SCOPED_TRACE(t.label);
        const bool words = t.alphabet == Alphabet::letters;
        EXPECT_STREQ(records_file(t.TIPO2), words ? "tempo.max" : "tempo2.max");
        TestWorld w;
        w.put_data_file(records_file(t.TIPO2));
        w.keys(key::enter);
        Stato s;
        s.TIPO2 = static_cast<int16_t>(t.TIPO2);
        s.NOMSELEZ = records_file(t.TIPO2);
        SELEZ(s, w.con, 0, 1);
        EXPECT_EQ(w.text(24, 29, 25),
                  words ? "- Tramaparole di Parole -" : "- Tramaparole di Numeri -");
        EXPECT_TRUE(ScreenHas(w.con.screen(), 14, 17, " 10", 10));  // ten entries read
    }
    EXPECT_STREQ(records_file(0), "tempo.max");  // no type chosen yet counts as words
}

// The title-letter blocks after a game of the type: brown and red after Italian words,
// blue and green after any other type and before the first.
TEST(SearchTypes, EveryTypeColoursTheTitleLetterBlocks) {
    for (int tipo = 0; tipo <= kTypeCount; ++tipo) {
        SCOPED_TRACE(tipo);
        const bool italian = tipo == 1;
        TestWorld w;
        TRAMALET(w.con, tipo, 0, 0);
        EXPECT_EQ(w.con.screen().at(16, 16).fg, italian ? 6 : 1);
        EXPECT_EQ(w.con.screen().at(16, 57).fg, italian ? 4 : 2);
    }
}

}  // namespace
}  // namespace tp
