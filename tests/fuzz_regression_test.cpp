// Inputs that fuzzing found to break a reader, kept as tests.
#include <gtest/gtest.h>

#include <string>

#include "console/items.h"
#include "screens/selez.h"
#include "state/stato.h"
#include "test_world/screen_assert.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

std::string records(const std::string& first_line, const std::string& tenth_line) {
    std::string out = first_line + "\r\n";
    for (int n = 2; n <= 9; ++n) out += "\"--------------\",\"9999\"\r\n";
    return out + tenth_line + "\r\n";
}

// Reading a file and writing its items again gives the same bytes.
bool reads_back(const std::string& bytes) {
    ItemReader reader(bytes);
    std::string again, name, time;
    while (reader.read_text(name)) {
        if (!reader.read_text(time)) return false;
        again += record_line({name, time});
    }
    return again == bytes;
}

TEST(FuzzRegression, QuoteInARecordsNameIsNotWrittenBack) {
    TestWorld w;
    // An unquoted name may hold a double quote; quoted again it would end the text early.
    w.put_file("tempo.max", records(R"(AB"C,"0100")", R"("--------------","9999")"));
    Stato s;
    s.NOMSELEZ = "tempo.max";
    s.TIPO2 = 1;
    w.type("Ab9\r").keys(" ");
    SELEZ(s, w.con, 230, 0);
    const std::string written = w.file("tempo.max");
    EXPECT_TRUE(reads_back(written)) << written;
    EXPECT_EQ(written.substr(0, 16), "\"AB'C\",\"0100\"\r\n\"");
    EXPECT_TRUE(ScreenHas(w.con.screen(), 5, 17, " 1\xF8 AB'C."));
}

TEST(FuzzRegression, LongRecordTimeStaysInsideTheTable) {
    TestWorld w;
    w.put_file("tempo.max", records(R"("ANNA","123456789")", R"("BRUNO","98765")"));
    Stato s;
    s.NOMSELEZ = "tempo.max";
    w.keys(" ");
    SELEZ(s, w.con, 0, 1);
    const Screen& screen = w.con.screen();
    for (int r = 3; r <= 14; ++r) {
        EXPECT_TRUE(ScreenHas(screen, r, 15, "\xBA"));
        EXPECT_TRUE(ScreenHas(screen, r, 66, "\xBA"));
    }
    EXPECT_TRUE(ScreenHas(screen, 5, 52, "1,89  Minuti"));
    EXPECT_TRUE(ScreenHas(screen, 14, 52, "9,65  Minuti"));
    EXPECT_TRUE(ScreenHas(screen, 15, 26, std::string(30, '\xCD')));
}

}  // namespace
}  // namespace tp
