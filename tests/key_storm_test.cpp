// Random keys drive the whole game through all its screens under the fake clock.
// TP_STORM_KEYS sets the number of keys (a short storm by default), TP_STORM_SEED
// another sequence of keys.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/exit.h"
#include "console/items.h"
#include "console/keys.h"
#include "game/main_loop.h"
#include "screens/selez.h"
#include "state/search_types.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

// Plays the game with pseudo-random keys until their number runs out, checking screens and written
// files on the way. The backend owns the clock, which moves only when the game waits or sounds a
// note, so hours of play pass at once and a seed repeats its storm. StormOver, thrown from inside
// a backend call, unwinds the game back to the test and is the planned end as well as the stop
// after a bad screen. Each test keeps one backend and one folder over many runs, so a run starts
// from the files the earlier ones left.
struct StormOver {};

// Gives a random key whenever the game looks for one; checks every screen it shows.
class StormBackend : public Backend {
public:
    // The game folder's files are those of `files`.
    StormBackend(uint64_t seed, long keys, Files& files)
        : seed_(seed), keys_left_(keys), files_(files) {}

    Micros now() override { return clock_; }
    // The day starts at ten in the morning and wraps to 0 at midnight, 50400 s of clock_ later.
    Micros wall_clock() override { return (36000_s + clock_) % 86400_s; }

    void collect_keys(std::deque<char>& queue) override {
        if (clock_ == last_poll_clock_) {
            // The clock stands still between polls, so a game that polls without ever waiting
            // would hang the test; a million such polls in a row end it.
            if (++still_polls_ > 1000000) throw BusyLoop();
        } else {
            still_polls_ = 0;
            last_poll_clock_ = clock_;
        }
        // A negative next_at_ means no key is planned. The gap is counted from the first poll or
        // wait after the last key, not from that key.
        if (next_at_ < Micros()) schedule();
        if (clock_ >= next_at_) deliver(queue);
    }

    void wait(Micros until, std::deque<char>& queue) override {
        if (next_at_ < Micros()) schedule();
        if (until >= next_at_) {
            // The wait ends early at the key's time, as a real key would end it. The max keeps the
            // clock from going back when a sound has already carried it past next_at_.
            clock_ = std::max(clock_, next_at_);
            deliver(queue);
        } else {
            clock_ = std::max(clock_, until);
        }
    }

    // Checking every frame of a long idle animation costs more than it finds; every
    // 32nd frame and every frame that meets a key are checked.
    void present(const Screen& screen) override {
        // A pointer, not a copy: deliver() checks the screen as it stands when the key comes.
        last_screen_ = &screen;
        if (++frames_ % 32 == 0) check_screen(screen);
    }

    static void check_screen(const Screen& screen) {
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 1; c <= kCols; ++c) {
                const Cell& cell = screen.at(r, c);
                if (cell.fg > 31 || cell.bg > 7) {
                    ADD_FAILURE() << "bad cell at " << r << "," << c;
                    // ADD_FAILURE does not stop the test, so the throw does, with one report
                    // instead of one for every cell.
                    throw StormOver{};
                }
            }
        }
        // Column kCols + 1 is allowed: the cursor may stand just past the last column.
        if (screen.row() < 1 || screen.row() > kRows || screen.col() < 1 ||
            screen.col() > kCols + 1) {
            ADD_FAILURE() << "cursor off the screen";
            throw StormOver{};
        }
    }

    void sound(int /*freq*/, Micros length) override {
        // A key that falls due during the sound is handed over at the next poll or wait.
        if (length > Micros()) clock_ += length;
    }
    Files& files() override { return files_; }

    long keys_sent = 0;
    std::map<std::string, long> screens;  // screen name -> keys that met it

private:
    // A xorshift generator. The state must not be zero, or every later number would be zero too.
    uint64_t next() {
        seed_ ^= seed_ << 13;
        seed_ ^= seed_ >> 7;
        seed_ ^= seed_ << 17;
        return seed_;
    }

    void schedule() {
        // Mostly quick typing, now and then a long think that lets the clock run.
        uint64_t r = next() % 1000;
        // Of 1000 draws, 900 give 20 to 510 ms, 95 give 5 s and 5 give 400 s. For r = 123 the gap
        // is 20 + 23 * 10 = 250 ms.
        Micros gap =
            r < 900 ? 20_ms + static_cast<std::int64_t>(r % 50) * 10_ms : (r < 995 ? 5_s : 400_s);
        next_at_ = clock_ + gap;
    }

    void note_screen(const Screen& screen) {
        static const std::pair<const char*, const char*> marks[] = {
            {"intro", "P  R  E  S  E  N  T  A"},      {"title", "I S T R U Z I O N I:"},
            {"search type", "- Scelta Ricerca -"},    {"settings", "Salva Impostazioni:"},
            {"play", "T R A M A P A R O L E"},        {"top ten", "Primi dieci posti:"},
            {"name entry", "Inserisci il tuo nome:"}, {"farewell", "Grazie per aver giocato a "}};
        for (const auto& [name, text] : marks) {
            for (int r = 1; r <= kRows; ++r) {
                if (screen.row_text(r).find(text) != std::string::npos) {
                    ++screens[name];
                    // One count for a mark per key, however many rows hold its text.
                    break;
                }
            }
        }
    }

    void deliver(std::deque<char>& queue) {
        // With N keys left N are delivered; the request after them ends the storm.
        if (keys_left_-- <= 0) throw StormOver{};
        if (last_screen_) {
            check_screen(*last_screen_);
            note_screen(*last_screen_);
        }
        // clang-format off
        static const std::vector<std::string> table = {
            key::enter, key::esc,   key::backspace, key::space,     key::ctrl_s,
            key::up,    key::down,  key::left,      key::right,     key::ctrl_left,
            key::ctrl_right, key::ctrl_up, key::ctrl_down, key::f1, key::del,
            "s", "n", "S", "N", "i", "I", "p", "P", "r", "h", "k", "m", "t", ";",
            "0", "7", "z", "\x01", "\x7f", "\t", "\x03", std::string(1, '\0') + "x"};
        // clang-format on
        uint64_t r = next();
        std::string k;
        if (r % 4 == 0) {
            // The choice uses the bits above the low eight, as r % 4 has already fixed the lowest
            // two. 32 + 0..94 covers blank to tilde.
            k = std::string(1, static_cast<char>(32 + (r >> 8) % 95));  // any printable
        } else {
            k = table[(r >> 8) % table.size()];
        }
        // A key of several bytes goes in whole, so the game never finds half of one, and counts as
        // one in keys_sent.
        for (char c : k) queue.push_back(c);
        ++keys_sent;
        next_at_ = Micros(-1);
    }

    const Screen* last_screen_ = nullptr;
    long frames_ = 0;
    Micros clock_;
    uint64_t seed_;
    long keys_left_;
    Files& files_;
    Micros next_at_ = Micros(-1);
    long still_polls_ = 0;
    Micros last_poll_clock_ = Micros(-1);
};

// Every file the game wrote must read back with the item rules as the game reads it.
void check_files(TestWorld& w) {
    // A missing file passes, since the game need not have written it. Only the first n items are
    // read; what follows them is not checked.
    auto ints = [&](const char* name, int n) {
        if (!w.has_file(name)) return;
        ItemReader r(w.file(name));
        int16_t v = 0;
        for (int i = 0; i < n; ++i) EXPECT_TRUE(r.read_int(v)) << name;
    };
    ints("colori.col", 5);
    ints("impo.dxl", 1);
    ints("contr.dt", 1);
    for (const RecordsFamily& f : kFamilies) {
        const char* name = f.records;
        if (!w.has_file(name)) continue;
        ItemReader r(w.file(name));
        std::string t;
        // Ten records of a name and a time; at_end() then refuses a file that has grown.
        for (int i = 0; i < 20; ++i) EXPECT_TRUE(r.read_text(t)) << name;
        EXPECT_TRUE(r.at_end()) << name;
    }
    if (w.has_file("salva.dt")) {
        ItemReader r(w.file("salva.dt"));
        std::string t;
        int lines = 0;
        while (r.read_text(t)) ++lines;
        // Counts items, not lines: at least 36 + 969 + 4 = 1009.
        EXPECT_GE(lines, 18 * 2 + 323 * 3 + 4) << "salva.dt";
    }
}

TEST(KeyStorm, WholeGameSurvivesRandomKeys) {
    long keys = 20000;
    uint64_t seed = 0x5eed1234abcdULL;
    if (const char* env = std::getenv("TP_STORM_KEYS")) keys = std::strtol(env, nullptr, 10);
    if (const char* env = std::getenv("TP_STORM_SEED")) seed += std::strtoull(env, nullptr, 10);
    TestWorld w;
    for (const char* name : delivered_files()) w.put_data_file(name);
    StormBackend storm(seed, keys, w.backend.files());
    long runs = 0, exits = 0;
    try {
        for (;;) {
            Console con(storm, w.folder());
            Stato s;
            ++runs;
            try {
                main_loop(s, con);
            } catch (const ProgramExit& e) {
                ++exits;
                // The game may leave with a failure only over salva.dt; any other error message
                // fails the test.
                ASSERT_TRUE(e.status == 0 || e.message.find("salva.dt") != std::string::npos)
                    << e.message;
            }
            // Reached after a normal return and after an exit alike; the next turn starts the
            // program afresh on the same files.
            check_files(w);
        }
    } catch (const StormOver&) {
    }
    // The storm mostly ends in the middle of a run, which skips the check in the loop.
    check_files(w);
    EXPECT_GT(runs, 1);
    std::printf("storm: %ld keys, %ld runs, %ld exits\n", storm.keys_sent, runs, exits);
    for (const auto& [name, n] : storm.screens) std::printf("  %-12s %ld keys\n", name.c_str(), n);
    for (const char* name : {"title", "search type", "settings", "play"}) {
        // operator[] gives 0 for a screen never met, so its absence fails here by name.
        EXPECT_GT(storm.screens[name], 0) << name << " never reached";
    }
}

}  // namespace
}  // namespace tp

namespace tp {
namespace {

// Random play never completes a list, so the name entry gets a storm of its own.
TEST(KeyStorm, NameEntrySurvivesRandomKeys) {
    TestWorld w;
    w.put_data_file("tempo.max");
    StormBackend storm(0xfeedULL, 5000, w.backend.files());
    int16_t tem = 100;
    try {
        for (;;) {
            Console con(storm, w.folder());
            Stato s;
            s.NOMSELEZ = "tempo.max";
            SELEZ(s, con, tem, 0);
            // A new time for each pass, 100, 137, 174 and so on, varies what SELEZ is given.
            tem = static_cast<int16_t>(tem + 37);
            check_files(w);
        }
    } catch (const StormOver&) {
    }
    EXPECT_GT(storm.screens["name entry"], 0);
    check_files(w);
}

}  // namespace
}  // namespace tp
