#include "terminal/sound_out.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "console/tone_wave.h"

namespace tp {
namespace {

TEST(SoundOut, ToneHasItsPitchAndFadesAtBothEnds) {
    for (int freq : {262, 880, 1760, 4186}) {
        const long n = kSampleRate / 10;  // 0.1 s
        auto s = synth_tone(freq, n);
        ASSERT_EQ(static_cast<long>(s.size()), n);
        int crossings = 0;
        int peak = 0;
        for (long i = 1; i < n; ++i) {
            if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
            peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        }
        EXPECT_NEAR(crossings / 2.0 / 0.1, freq, freq * 0.02 + 10) << freq;
        EXPECT_EQ(peak, std::lround(32767 * kToneLevel));  // console/tone_wave.h
        // No step at the joins: the first and last samples are nearly silent.
        EXPECT_LT(std::abs(static_cast<int>(s.front())), 300) << freq;
        EXPECT_LT(std::abs(static_cast<int>(s.back())), 300) << freq;
    }
}

TEST(SoundOut, SilenceForPausesAndPitchesTooHigh) {
    for (int freq : {0, 24000, 32767}) {
        auto s = synth_tone(freq, 480);
        ASSERT_EQ(s.size(), 480u);
        for (int16_t v : s) ASSERT_EQ(v, 0) << freq;
    }
    EXPECT_TRUE(synth_tone(440, 0).empty());
    EXPECT_EQ(synth_tone(440, 3).size(), 3u);  // shorter than a fade
}

TEST(SoundOut, TonesTakeTheirTimeFromTheClockNotTheDevice) {
    SoundClock clock;
    EXPECT_EQ(clock.book(10_s, 500_ms), 10_s + 500_ms);
    // The next note asked for a little late still starts at the end of the last one,
    // so a tune of many notes loses nothing to the time spent between them.
    Micros end = 10_s + 500_ms;
    for (int i = 0; i < 100; ++i) end = clock.book(end + 2_ms, 62500_us);
    EXPECT_EQ(end, 10_s + 500_ms + 100 * 62500_us);
    // After a pause longer than the join, a tone starts when it is asked for.
    EXPECT_EQ(clock.book(end + 1_s, 250_ms), end + 1_s + 250_ms);
}

// The default device as ALSA's file plugin over the null device, writing to `file`.
std::string file_device(const std::string& file) {
    return "pcm.!default {\n type file\n slave.pcm \"tpnull\"\n file \"" + file +
           "\"\n format \"raw\"\n}\npcm.tpnull {\n type null\n}\n";
}

TEST(SoundOut, ADeviceThatNeverOpensLeavesTheGameSilentNotHeld) {
    // A FIFO nobody reads: the plugin's open of it never returns. The game hears
    // nothing, and opening, writing and closing all come back.
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "tp-sound-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    ASSERT_NE(::mkdtemp(buf.data()), nullptr);
    const fs::path dir = buf.data();
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string plain = (dir / "sound.raw").string();
    struct Case {
        const char* what;
        std::string target;
        bool sounds;
    } cases[] = {{"a plain file", plain, true}, {"a FIFO nobody reads", fifo, false}};
    for (const Case& c : cases) {
        const std::string conf =
            (dir / (std::string(c.sounds ? "plain" : "fifo") + ".conf")).string();
        std::ofstream(conf) << file_device(c.target);
        ::setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
        SoundOut out;
        const bool opened = out.open();
        if (c.sounds && !opened) GTEST_SKIP() << "no sound library here";
        EXPECT_EQ(opened, c.sounds) << c.what;
        EXPECT_EQ(out.is_open(), c.sounds) << c.what;
        // A short tone, and a note of a second: each handed over whole.
        for (long n : {kSampleRate / 20L, static_cast<long>(kSampleRate)}) {
            std::vector<int16_t> tone = synth_tone(440, n);
            const long taken = out.write_some(tone.data(), n);
            EXPECT_EQ(taken, c.sounds ? n : -1) << c.what;
        }
        out.close();
        EXPECT_FALSE(out.is_open()) << c.what;
    }
    ::unsetenv("ALSA_CONFIG_PATH");
    EXPECT_GT(fs::file_size(plain), 0u);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace tp
