// The trace of the speaker: the three-tone chirp as one line, everything else as tones.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/machine/speaker_trace.h"

namespace ravelton::platform {
namespace {

constexpr double kTickMicros = 54925.0;
constexpr int kChirp = SpeakerTrace::kChirpHz;

// A speaker change at a time in ticks; hz -1 stands for another trace line settling the tones.
struct Change {
    int hz;
    double atTick;
};

struct Case {
    const char* name;
    std::vector<Change> changes;
    std::vector<std::string> lines;
};

// The three tones as the program plays them: on until the next tick, off for two ticks.
std::vector<Change> ChirpFrom(double tick) {
    std::vector<Change> changes;
    for (int i = 0; i < 3; ++i) {
        changes.push_back({kChirp, tick + 3 * i + 0.3});
        changes.push_back({0, tick + 3 * i + 1});
    }
    return changes;
}

std::vector<Change> Join(std::vector<Change> a, const std::vector<Change>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string kTone = "tone " + std::to_string(kChirp);

const Case kCases[] = {
    {"OneChirp", ChirpFrom(0), {"chirp"}},
    {"TwoChirps", Join(ChirpFrom(0), ChirpFrom(9)), {"chirp", "chirp"}},
    {"OtherPitch", {{440, 0}, {0, 5}}, {"tone 440"}},
    {"LoneToneSettledLater", {{kChirp, 0}, {0, 1}, {-1, 2}}, {kTone}},
    {"LongTonesAreNoChirp", {{kChirp, 0}, {0, 10}, {kChirp, 12}, {0, 22}, {kChirp, 24}, {0, 34}}, {kTone, kTone, kTone}},
    {"WideGapsAreNoChirp", {{kChirp, 0}, {0, 1}, {kChirp, 20}, {0, 21}, {kChirp, 40}, {0, 41}, {-1, 42}}, {kTone, kTone, kTone}},
    {"OtherLineBetweenTones", Join({{kChirp, 0}, {0, 1}, {-1, 2}}, ChirpFrom(3)), {kTone, "chirp"}},
    {"OtherPitchBetweenTones", Join({{kChirp, 0}, {0, 1}, {440, 2}, {0, 3}}, ChirpFrom(4)), {kTone, "tone 440", "chirp"}},
    {"PitchChangeWhileSounding", {{440, 0}, {kChirp, 1}, {0, 2}, {-1, 3}}, {"tone 440", kTone}},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SpeakerTraceTest : public ::testing::TestWithParam<Case> {};

TEST_P(SpeakerTraceTest, Lines) {
    std::ostringstream out;
    Trace trace(&out);
    SpeakerTrace speaker(trace);
    for (const Change& change : GetParam().changes) {
        if (change.hz < 0) speaker.Settle();
        else speaker.Tone(change.hz, static_cast<MicroTime>(change.atTick * kTickMicros));
    }
    speaker.Settle();
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Sounds, SpeakerTraceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelton::platform
