// The speaker on a sound output: opened by the first sound, closed again once it has been quiet,
// so that a silent speaker keeps no sound thread awake; bells rung together heard one by one.
// SDL's file output stands in for a sound card.
#include "platform/frontend/sdl/sdl_speaker.h"
#include "platform/frontend/sdl/speaker_wave.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace ravelton::platform {
namespace {

using namespace std::chrono_literals;

// The stretches of sound in a run of samples: where each starts and how long it lasts. A square
// wave never passes through 0, so every 0 is silence.
struct Sound {
    std::size_t start, length;
};
std::vector<Sound> Sounds(const std::vector<std::int16_t>& samples) {
    std::vector<Sound> sounds;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) continue;
        if (sounds.empty() || sounds.back().start + sounds.back().length != i) sounds.push_back({i, 0});
        ++sounds.back().length;
    }
    return sounds;
}

// Fills as the sound thread does, a buffer at a time.
void Play(SpeakerWave& wave, std::vector<std::int16_t>& out, std::size_t samples) {
    while (samples > 0) {
        std::int16_t buffer[512];
        const std::size_t n = std::min(samples, std::size(buffer));
        wave.Fill({buffer, n});
        out.insert(out.end(), buffer, buffer + n);
        samples -= n;
    }
}

TEST(SpeakerWave, BellsRungTogetherSoundOneByOneEachWithItsGap) {
    constexpr int kRate = 44100;
    SpeakerWave probe(kRate);
    const auto bell = static_cast<std::size_t>(probe.BellSamples()), gap = static_cast<std::size_t>(probe.GapSamples());
    ASSERT_EQ(gap, kRate / 64u);
    const struct {
        const char* name;
        int rings;
        std::size_t apart;  // samples played between two rings
        std::size_t tones;
    } cases[] = {
        {"one", 1, 0, 1},
        {"two at once (a refused character)", 2, 0, 2},
        {"three 100 ms apart", 3, kRate / 10, 3},
        {"two, the second after the first has ended", 2, bell + gap + 1000, 2},
        {"more at once than wait their turn", SpeakerWave::kMostBells + 3, 0, SpeakerWave::kMostBells},
    };
    for (const auto& c : cases) {
        SpeakerWave wave(kRate);
        std::vector<std::int16_t> out;
        for (int ring = 0; ring < c.rings; ++ring) {
            if (ring > 0) Play(wave, out, c.apart);
            wave.Ring();
        }
        EXPECT_TRUE(wave.Sounding()) << c.name;
        Play(wave, out, c.tones * (bell + gap) + kRate);
        EXPECT_FALSE(wave.Sounding()) << c.name;
        const std::vector<Sound> sounds = Sounds(out);
        ASSERT_EQ(sounds.size(), c.tones) << c.name;
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            EXPECT_EQ(sounds[i].length, bell) << c.name << ", tone " << i;
            if (i == 0) continue;
            EXPECT_GE(sounds[i].start - (sounds[i - 1].start + bell), gap) << c.name << ", tone " << i;
            if (c.apart == 0) {
                EXPECT_EQ(sounds[i].start, i * (bell + gap)) << c.name << ", tone " << i;
            }
        }
    }
}

TEST(SpeakerWave, AHeldKeyRingingAtEveryRepeatFallsSilentSoonAfterItsRelease) {
    constexpr int kRate = 44100;
    SpeakerWave wave(kRate);
    const std::size_t period = static_cast<std::size_t>(wave.BellSamples() + wave.GapSamples());
    std::vector<std::int16_t> out;
    for (int repeat = 0; repeat < 75; ++repeat) {  // three seconds of repeats 25 a second
        wave.Ring();
        Play(wave, out, kRate / 25);
    }
    const std::size_t released = out.size();
    Play(wave, out, 5 * static_cast<std::size_t>(kRate));
    const std::vector<Sound> sounds = Sounds(out);
    ASSERT_FALSE(sounds.empty());
    EXPECT_LE(sounds.back().start + sounds.back().length, released + SpeakerWave::kMostBells * period)
        << "beeps go on after the key is let go";
    // While held it beeps without pause: one bell after another, each with its gap.
    for (std::size_t i = 1; i < sounds.size(); ++i) EXPECT_EQ(sounds[i].start - sounds[i - 1].start, period) << i;
}

TEST(SpeakerWave, TheTimerToneSoundsUnderTheBellAndInItsGap) {
    SpeakerWave wave(44100);
    wave.SetTone(440);
    wave.Ring();
    std::vector<std::int16_t> out;
    Play(wave, out, static_cast<std::size_t>(wave.BellSamples() + wave.GapSamples()) * 2);
    EXPECT_EQ(Sounds(out).size(), 1u) << "the tone goes on through the gap";
    wave.SetTone(0);
    EXPECT_FALSE(wave.Sounding());
}

// Asks the speaker to settle as a waiting front-end would, until it has closed its output.
std::chrono::steady_clock::duration TimeToClose(SdlSpeaker& speaker) {
    const auto start = std::chrono::steady_clock::now();
    while (auto again = speaker.Settle()) {
        if (std::chrono::steady_clock::now() - start > 5s) break;
        std::this_thread::sleep_for(*again);
    }
    return std::chrono::steady_clock::now() - start;
}

TEST(SdlSpeaker, OpensItsOutputForASoundAndClosesItOnceQuiet) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    SdlSpeaker speaker;
    EXPECT_FALSE(speaker.OutputOpen());
    EXPECT_FALSE(speaker.Settle());
    speaker.Tone(0);
    EXPECT_FALSE(speaker.OutputOpen()) << "silence opens nothing";

    speaker.Tone(1000);
    ASSERT_TRUE(speaker.OutputOpen()) << SDL_GetError();
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(speaker.Settle()) << "a tone still sounding keeps it open";
    speaker.Tone(0);
    const auto quiet = TimeToClose(speaker);
    EXPECT_FALSE(speaker.OutputOpen());
    EXPECT_GE(quiet, 900ms) << "a chirp's next tone would find it closed";
    EXPECT_LT(quiet, 2s);

    // The bell opens it again and keeps it open while it rings.
    speaker.Bell();
    EXPECT_TRUE(speaker.OutputOpen());
    EXPECT_GE(TimeToClose(speaker), 1s);
    EXPECT_FALSE(speaker.OutputOpen());
}

// Two bells on SDL's file output: two tones in the file, the BIOS's gap between them.
TEST(SdlSpeaker, TwoBellsGiveTwoTonesOnTheSoundOutput) {
    const std::string file = (std::filesystem::temp_directory_path() / ("ravelton-bells-" + std::to_string(getpid()))).string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        SdlSpeaker speaker;
        speaker.Bell();
        speaker.Bell();
        ASSERT_TRUE(speaker.OutputOpen()) << SDL_GetError();
        TimeToClose(speaker);
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(file);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    const std::vector<Sound> sounds = Sounds(samples);
    SpeakerWave wave(44100);  // the rate asked for, which the file output gives
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].length, static_cast<std::size_t>(wave.BellSamples()));
    EXPECT_EQ(sounds[1].length, sounds[0].length);
    EXPECT_EQ(sounds[1].start - sounds[0].start - sounds[0].length, static_cast<std::size_t>(wave.GapSamples()));
}

}  // namespace
}  // namespace ravelton::platform
