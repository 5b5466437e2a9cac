// The loudness meter the generator holds its songs to, on signals whose readings are known.
#include "tools/assetgen/loudness_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv::assetgen {
namespace {

constexpr int RATE = 44100;

std::vector<float> sine(double hz, double amplitude, double seconds, double phase = 0.0) {
    std::vector<float> s(static_cast<size_t>(seconds * RATE));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] =
            static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / RATE + phase));
    return s;
}

std::vector<float> joined(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(LoudnessMeterTest, ReadsKnownSignals) {
    const std::vector<float> tone = sine(997.0, 0.1, 10.0), silence(10 * RATE, 0.0f);
    const std::vector<float> quiet = sine(997.0, 0.01, 10.0);
    struct Case {
        const char* what;
        std::vector<float> left, right;
        double lufs;
    };
    const Case cases[] = {
        {"a -20 dBFS tone in both channels", tone, tone, -20.0},
        {"the same tone in one channel", tone, silence, -23.0},
        {"silence does not pull the reading down", joined(tone, silence), joined(tone, silence), -20.0},
        {"a passage 20 LU quieter is gated out", joined(tone, quiet), joined(tone, quiet), -20.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LoudnessMeter::integrated_lufs(c.left, c.right, RATE), c.lufs, 0.2) << c.what;
    EXPECT_LE(LoudnessMeter::integrated_lufs(silence, silence, RATE), -70.0);
}

TEST(LoudnessMeterTest, FindsThePeakBetweenTheSamples) {
    // A quarter of the sample rate, shifted by 45 degrees: every sample lies 3 dB below the crest.
    const std::vector<float> tone = sine(RATE / 4.0, 0.5, 1.0, M_PI / 4.0), silence(RATE, 0.0f);
    EXPECT_NEAR(LoudnessMeter::true_peak_db(tone, silence), 20.0 * std::log10(0.5), 0.3);
    EXPECT_NEAR(LoudnessMeter::true_peak_db(silence, tone), 20.0 * std::log10(0.5), 0.3);
    // A low tone's samples already hold its crest.
    const std::vector<float> low = sine(100.0, 0.25, 1.0);
    EXPECT_NEAR(LoudnessMeter::true_peak_db(low, low), 20.0 * std::log10(0.25), 0.05);
}

}  // namespace
}  // namespace qv::assetgen
