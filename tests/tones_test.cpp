// Every tone and tune the game sounds, per event: its frequency and length (in ticks of
// the PC's clock, 1/18.2 s) or its tune, and whether the sound switch silences it. Each
// row is heard in a whole run of the game in the test world, with the sound on and with
// it off, in the order the game sounds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "console/keys.h"
#include "test_world/test_world.h"
#include "tests/whole_run.h"

namespace tp {
namespace {

struct Sound {
    int freq = 0;      // a tone; 0 for a tune
    Micros length;     // the tone's
    std::string tune;  // a tune
    bool operator==(const Sound&) const = default;
};
Sound tone(int freq, Micros length) { return {freq, length, ""}; }
Sound tune(const std::string& t) { return {0, Micros(), t}; }

std::string shown(const Sound& s) {
    if (s.freq == 0) return "tune \"" + s.tune + "\"";
    return "tone " + std::to_string(s.freq) + " Hz " + std::to_string(s.length.count()) + " us";
}

// One event's sounds with the sound on, and with it off (what the switch leaves).
struct Event {
    const char* what = "";
    std::vector<Sound> on, off;
};

std::vector<Sound> repeat(std::vector<Sound> one, int times) {
    std::vector<Sound> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), one.begin(), one.end());
    return all;
}

std::vector<Sound> sweep(int from, int to, int by, Micros length) {
    std::vector<Sound> all;
    for (int f = from; by > 0 ? f <= to : f >= to; f += by) all.push_back(tone(f, length));
    return all;
}

// The sounds of a whole run on the delivered files and `files`, keys as given.
std::vector<Sound> run(const std::map<std::string, std::string>& files,
                       const std::vector<std::pair<std::string, Micros>>& keys) {
    TestWorld w;
    run_whole_program(w, files, keys);
    std::vector<Sound> heard;
    for (const SoundEvent& e : w.con.sounds()) {
        heard.push_back(e.is_tune ? tune(e.tune) : tone(e.freq, e.length));
    }
    return heard;
}

// The table: every event that sounds, with the sound on and off. A tone's length is in
// ticks. The list completed plays pairs f, f + r with one random r from 80 to 229 for
// the whole tune: kCompletionR stands for it and is taken from the run.
constexpr int kCompletionR = -1;

std::vector<Sound> completion(bool on, int r) {
    std::vector<Sound> all;
    for (int f = 100; f <= 3000; f += 60) {
        if (on) {
            all.push_back(tone(f, ticks(1.5)));
            all.push_back(tone(f + r, ticks(1)));
        } else {
            all.push_back(tune("P20"));
        }
    }
    return all;
}

std::vector<Sound> plus(std::vector<Sound> a, const std::vector<Sound>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::map<std::string, Event>& events() {
    static const std::map<std::string, Event> table = [] {
        std::map<std::string, Event> t;
        auto add = [&t](const char* what, std::vector<Sound> on, std::vector<Sound> off) {
            t[what] = {what, std::move(on), std::move(off)};
        };
        const std::vector<Sound> always;
        add("intro", {tune("l30O4f#fd#c<a#gf#fd#cp20")}, {tune("l30O4f#fd#c<a#gf#fd#cp20")});
        add("title: R withdraws the saved game", {tone(1000, ticks(1))}, {tone(1000, ticks(1))});
        add("search type: Up or Down moves", {tone(2000, ticks(0.7))}, {tone(2000, ticks(0.7))});
        add("settings: Enter changes a setting", {tone(2200, ticks(0.6))},
            {tone(2200, ticks(0.6))});
        add("play starts",
            plus({tune("l30")}, plus(repeat({tune("O4AP2")}, 3), {tune("o5a"), tune("P1P30")})),
            plus({tune("l30")}, plus(repeat({tune("P2")}, 3), {tune("P1P30")})));
        add("Ctrl+S: sound off", {tone(2400, ticks(0.6)), tune("P1P30")},
            {tone(2400, ticks(0.6)), tune("P1P30")});
        add("Ctrl+S: sound on", {tone(1000, ticks(0.6)), tune("P1P30")},
            {tone(1000, ticks(0.6)), tune("P1P30")});
        add("P: the pause", sweep(120, 60, -12, ticks(0.5)), always);
        add("S: the save", {tone(2000, ticks(0.5)), tune("P1P1")}, {tune("P1P1")});
        add("Enter: a letter taken", {tone(2000, ticks(0.4))}, always);
        add("Enter: a letter out of line", {tone(100, ticks(1))}, always);
        add("Space: too short for any word", {tone(300, ticks(1))}, always);
        add("Space: the word refused", {tone(40, ticks(1))}, always);
        add("Space: a word found", plus(sweep(100, 4900, 400, ticks(0.8)), {tune("P1P30")}),
            {tune("P1P30")});
        add("F1: no record yet", {tone(300, ticks(1))}, always);
        add("the list completed", completion(true, kCompletionR), completion(false, 0));
        add("the time is up", sweep(1000, 100, -100, ticks(4)), repeat({tune("P10")}, 10));
        add("the farewell", {tune("l50o3ga#ga#ga#ga#")}, always);
        return t;
    }();
    return table;
}

// What a run must sound: the events in order, each with the sound on or off as the
// switch then stands; r is the list completed's random step.
std::vector<Sound> expected(const std::vector<std::pair<std::string, bool>>& run, int r) {
    std::vector<Sound> all;
    for (const auto& [what, on] : run) {
        auto it = events().find(what);
        EXPECT_NE(it, events().end()) << what;
        if (it == events().end()) continue;
        std::vector<Sound> s = on ? it->second.on : it->second.off;
        if (what == "the list completed" && on) s = completion(true, r);
        all.insert(all.end(), s.begin(), s.end());
    }
    return all;
}

// The step of the list completed's pairs, as the run heard it; 0 when none.
int completion_step(const std::vector<Sound>& heard) {
    for (size_t i = 0; i + 1 < heard.size(); ++i) {
        if (heard[i] == tone(100, ticks(1.5))) return heard[i + 1].freq - 100;
    }
    return 0;
}

void expect_sounds(const std::vector<Sound>& heard, const std::vector<Sound>& want,
                   const char* run) {
    for (size_t i = 0; i < std::max(heard.size(), want.size()); ++i) {
        const std::string h = i < heard.size() ? shown(heard[i]) : "nothing";
        const std::string w = i < want.size() ? shown(want[i]) : "nothing";
        if (h != w) {
            ADD_FAILURE() << run << ", sound " << i + 1 << ": heard " << h << ", the table says "
                          << w;
            return;
        }
    }
}

using Keys = std::vector<std::pair<std::string, Micros>>;

// A new game: the title, the search type, the settings, refusals in play, F1, the time
// running out, no more games. With the sound switched off at the start of play, or not.
TEST(Tones, ANewGameSoundsItsTableRows) {
    for (bool off : {false, true}) {
        Keys keys = {{"x", 1_s},     {"r", 1_s},        {"i", 3_s},        {key::down, 1_s},
                     {key::up, 1_s}, {key::enter, 1_s}, {key::enter, 1_s}, {key::space, 1_s}};
        if (off) keys.emplace_back(key::ctrl_s, 10_s);
        for (const auto& k : Keys{{key::enter, 10_s},
                                  {key::down, 300_ms},
                                  {key::down, 300_ms},
                                  {key::right, 300_ms},
                                  {key::enter, 300_ms},
                                  {key::space, 300_ms},
                                  {key::f1, 3_s},
                                  {"x", 3_s},
                                  {"n", 700_s}}) {
            keys.push_back(k);
        }
        std::vector<std::pair<std::string, bool>> events = {
            {"intro", true},
            {"title: R withdraws the saved game", true},
            {"search type: Up or Down moves", true},
            {"search type: Up or Down moves", true},
            {"settings: Enter changes a setting", true},
            {"play starts", true}};
        if (off) events.emplace_back("Ctrl+S: sound off", true);
        for (const char* e : {"Enter: a letter taken", "Enter: a letter out of line",
                              "Space: too short for any word", "Space: the word refused",
                              "F1: no record yet", "the time is up", "the farewell"}) {
            events.emplace_back(e, !off);
        }
        const std::vector<Sound> heard = run({}, keys);
        expect_sounds(heard, expected(events, 0), off ? "sound off in play" : "sound on");
    }
}

// The saved game of one word left, resumed with the sound on and with it off: the
// switch both ways, the pause, the save, the last word, the list completed, the
// farewell.
TEST(Tones, AResumedGameSoundsItsTableRows) {
    Keys keys = {{"x", 1_s},         {"p", 1_s},          {key::space, 1_s}, {key::ctrl_s, 10_s},
                 {key::ctrl_s, 3_s}, {"p", 3_s},          {"x", 3_s},        {"S", 2_s},
                 {key::up, 6_s},     {key::right, 200_ms}};
    for (int k = 0; k < 12; ++k) keys.emplace_back(key::enter, 300_ms);
    keys.emplace_back(key::space, 300_ms);
    keys.emplace_back("n", 20_s);
    for (const char* k : {"A", "n", "n", "e"}) keys.emplace_back(k, 1_s);
    keys.emplace_back(key::enter, 1_s);
    keys.emplace_back("x", 3_s);
    for (int SOU : {0, 1}) {
        const bool on = SOU == 0;
        std::vector<std::pair<std::string, bool>> events = {
            {"intro", on},
            {"play starts", on},
            {on ? "Ctrl+S: sound off" : "Ctrl+S: sound on", on},
            {on ? "Ctrl+S: sound on" : "Ctrl+S: sound off", on}};
        for (const char* e : {"P: the pause", "S: the save"}) events.emplace_back(e, on);
        for (int k = 0; k < 12; ++k) events.emplace_back("Enter: a letter taken", on);
        for (const char* e : {"Space: a word found", "the list completed", "the farewell"}) {
            events.emplace_back(e, on);
        }
        const std::vector<Sound> heard =
            run({{"salva.dt", saved_game_one_word_left(SOU)}, {"contr.dt", "1\r\n"}}, keys);
        const int r = completion_step(heard);
        if (on) {
            EXPECT_GE(r, 80);
            EXPECT_LT(r, 230);
        }
        expect_sounds(heard, expected(events, r), on ? "resumed, sound on" : "resumed, sound off");
    }
}

}  // namespace
}  // namespace tp
