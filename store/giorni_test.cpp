#include "store/giorni.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/calendar.h"
#include "state/game_files.h"
#include "test_world/test_world.h"
#include "web/upload.h"

namespace tp {
namespace {

const int32_t kJan8 = day_number(2027, 1, 8);

DayPlayed game(int32_t day, int found = 18, int seconds = 73, int type = 1) {
    return {day, type, found, seconds};
}

// Each game of a day's puzzle adds its line; the run of days is told after it.
TEST(Giorni, WrittenAndReadBack) {
    TestWorld w;
    EXPECT_EQ(note_day(w.con, game(kJan8 - 2)),
              "Giorni di fila: 1 \xFA giorni giocati: 1 \xFA migliore serie: 1");
    EXPECT_EQ(note_day(w.con, game(kJan8 - 1, 12, 300, 6)),
              "Giorni di fila: 2 \xFA giorni giocati: 2 \xFA migliore serie: 2");
    // The same day again keeps its better game; a day after a gap starts a new run.
    EXPECT_EQ(note_day(w.con, game(kJan8 - 1, 18, 400, 2)),
              "Giorni di fila: 2 \xFA giorni giocati: 2 \xFA migliore serie: 2");
    EXPECT_EQ(note_day(w.con, game(kJan8 + 3)),
              "Giorni di fila: 1 \xFA giorni giocati: 3 \xFA migliore serie: 2");
    EXPECT_EQ(w.file(kDaysFile.name),
              "\"2027-01-06\",1,18,73\r\n\"2027-01-07\",2,18,400\r\n\"2027-01-11\",1,18,73\r\n");
    EXPECT_FALSE(w.memory().locked(kDaysFile.name));
    // A past day played later counts to its own day, and joins the run after it.
    EXPECT_EQ(note_day(w.con, game(kJan8 + 2)),
              "Giorni di fila: 1 \xFA giorni giocati: 4 \xFA migliore serie: 2");
    DaysRead back = read_days(w.file(kDaysFile.name));
    EXPECT_EQ(back.trouble, "");
    EXPECT_EQ(back.days.size(), 4u);
    EXPECT_EQ(streak_of(back.days, kJan8 + 3).current, 2);
}

// The file keeps the last 400 days; the oldest go.
TEST(Giorni, FullKeepsTheLastDays) {
    TestWorld w;
    std::vector<DayPlayed> days;
    days.reserve(kDaysKept);
    for (int i = 0; i < kDaysKept; ++i) days.push_back(game(kJan8 - kDaysKept + i));
    w.put_file(kDaysFile.name, days_text(days));
    EXPECT_EQ(note_day(w.con, game(kJan8)),
              "Giorni di fila: 400 \xFA giorni giocati: 400 \xFA migliore serie: 400");
    const DaysRead kept = read_days(w.file(kDaysFile.name));
    ASSERT_EQ(kept.days.size(), static_cast<size_t>(kDaysKept));
    EXPECT_EQ(kept.days.front().day, kJan8 - kDaysKept + 1);
    EXPECT_EQ(kept.days.back().day, kJan8);
}

// A damaged file is told, left as it is, and the game goes on; the page refuses it as
// an upload with the same words.
TEST(Giorni, DamagedIsToldAndLeftAlone) {
    const std::string good = "\"2027-01-07\",1,18,73\r\n";
    const struct {
        std::string bytes;
        const char* said;
    } cases[] = {
        {good + "\"2027-01-08\",1,18,73", "la riga 2 non finisce"},
        {good + "2027-01-08,1,18,73\r\n", "la riga 2 non \x8A come"},
        {"\"2027-02-30\",1,18,73\r\n", "la riga 1 non \x8A come"},
        {"\"2027-01-08\",9,18,73\r\n", "la riga 1"},
        {"\"2027-01-08\",1,19,73\r\n", "la riga 1"},
        {"\"2027-01-08\",1,18,-3\r\n", "la riga 1"},
        {"\"2027-01-08\",1,18\r\n", "la riga 1"},
        {good + "\r\n", "la riga 2"},
        {"\xEF\xBB\xBF" + good, "la riga 1"},
    };
    for (const auto& c : cases) {
        TestWorld w;
        w.put_file(kDaysFile.name, c.bytes);
        const std::string said = note_day(w.con, game(kJan8));
        EXPECT_NE(said.find(std::string("il file giorni.dt non si legge: ") + c.said),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("non vi \x8A segnata"), std::string::npos) << said;
        EXPECT_EQ(w.file(kDaysFile.name), c.bytes);
        EXPECT_FALSE(w.memory().locked(kDaysFile.name));
        EXPECT_EQ(check_upload(kDaysFile.name, c.bytes), read_days(c.bytes).trouble);
    }
    // A thing in the file's place that is not a file is told the same way.
    TestWorld w;
    w.memory().fail(kDaysFile.name, FileStep::read, EIO);
    w.put_file(kDaysFile.name, good);
    EXPECT_NE(note_day(w.con, game(kJan8)).find("il file giorni.dt non si legge"),
              std::string::npos);
    EXPECT_EQ(check_upload(kDaysFile.name, good), "");
    EXPECT_EQ(check_upload(kDaysFile.name, ""), "");
}

// A lock another game never lets go (a stopped game, a reader that holds it) costs the
// day's line after a few seconds, told, and the file stays as it was.
TEST(Giorni, ALockHeldTooLongCostsTheLineNotTheGame) {
    TestWorld w;
    const std::string good = "\"2027-01-07\",1,18,73\r\n";
    w.put_file(kDaysFile.name, good);
    w.memory().hold_lock(kDaysFile.name, 1000000);
    const std::string said = note_day(w.con, game(kJan8));
    EXPECT_EQ(said,
              "il file giorni.dt \x8A tenuto da un'altra partita: la partita di oggi non "
              "vi \x8A segnata");
    EXPECT_EQ(w.file(kDaysFile.name), good);
    EXPECT_FALSE(w.memory().locked(kDaysFile.name));
    // Held briefly, the line is written once the other game lets go.
    TestWorld brief;
    brief.put_file(kDaysFile.name, good);
    brief.memory().hold_lock(kDaysFile.name, 3);
    EXPECT_EQ(note_day(brief.con, game(kJan8)).rfind("Giorni di fila: 2", 0), 0U);
}

}  // namespace
}  // namespace tp
