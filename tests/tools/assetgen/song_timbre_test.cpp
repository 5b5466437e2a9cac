// How the generated songs sound beside each other: each song's tone colour (mean mel cepstrum) against
// every other's, and how much of its power sits in the bass, read from the decoded audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "timbre_profile.h"
#include "tools/assetgen/ogg_vorbis.h"
#include "tools/assetgen/song_style.h"

namespace qv::assetgen {
namespace {

const std::string RES = QV_TEST_RESOURCE_DIR;

struct Pair {
    double sim = 0.0;
    int a = 0, b = 0;
};

class SongTimbre : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!std::filesystem::exists(RES + "/assets/audio/quorvale_drift.ogg")) return;
        for (const SongStyle& s : song_styles()) {
            const DecodedAudio audio = decode_vorbis_file(RES + "/assets/audio/" + s.id + ".ogg");
            profiles().push_back(TimbreProfile::of(audio.mono, audio.rate));
        }
        const size_t n = profiles().size();
        for (size_t a = 0; a < n; ++a)
            for (size_t b = a + 1; b < n; ++b)
                pairs().push_back({TimbreProfile::similarity(profiles()[a], profiles()[b]),
                                   static_cast<int>(a), static_cast<int>(b)});
        std::sort(pairs().begin(), pairs().end(), [](const Pair& x, const Pair& y) { return x.sim > y.sim; });
        std::printf(
            "| song | below 150 Hz | above 2 kHz | most alike | similarity |\n|---|---|---|---|---|\n");
        for (size_t a = 0; a < n; ++a) {
            const Pair* best = nullptr;
            for (const Pair& p : pairs())
                if (p.a == static_cast<int>(a) || p.b == static_cast<int>(a)) {
                    best = &p;
                    break;
                }
            const int other = best ? (best->a == static_cast<int>(a) ? best->b : best->a) : 0;
            std::printf("| %s | %.0f %% | %.0f %% | %s | %.3f |\n", song_styles()[a].id,
                        100.0 * profiles()[a].low_share, 100.0 * profiles()[a].high_share,
                        song_styles()[other].id, best ? best->sim : 0.0);
        }
        std::printf("timbre similarity: median %.3f over %zu pairs; most alike:\n", median(), pairs().size());
        for (size_t k = 0; k < 8 && k < pairs().size(); ++k)
            std::printf("  %.3f %s - %s\n", pairs()[k].sim, song_styles()[pairs()[k].a].id,
                        song_styles()[pairs()[k].b].id);
        std::printf("most alike across families:\n");
        int shown = 0;
        for (const Pair& p : pairs())
            if (!same_family(p) && shown++ < 5)
                std::printf("  %.3f %s - %s\n", p.sim, song_styles()[p.a].id, song_styles()[p.b].id);
    }
    static bool same_family(const Pair& p) { return song_family(p.a) == song_family(p.b); }
    static std::vector<TimbreProfile>& profiles() {
        static std::vector<TimbreProfile> all;
        return all;
    }
    static std::vector<Pair>& pairs() {
        static std::vector<Pair> all;
        return all;
    }
    static double median() {
        std::vector<double> v;
        for (const Pair& p : pairs()) v.push_back(p.sim);
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }
    void SetUp() override {
        if (profiles().empty()) GTEST_SKIP() << "resources not generated";
    }
};

// The catalogue keeps more than one palette: a typical pair of songs is clearly less alike than two
// songs of one style (which stand at 0.99 and above). Reading the 25 decoded songs takes some
// seconds; the bass shares printed beside are checked with the loudness in SongBands.
TEST_F(SongTimbre, SongsDoNotShareOnePalette) {
    EXPECT_LE(median(), 0.9);
}

// Each family has instruments of its own: no song sounds like one of another family as much as
// two songs of one style do.
TEST_F(SongTimbre, FamiliesKeepVoicesOfTheirOwn) {
    for (const Pair& p : pairs())
        if (!same_family(p)) {
            EXPECT_LT(p.sim, 0.99) << song_styles()[p.a].id << " - " << song_styles()[p.b].id;
        }
}

}  // namespace
}  // namespace qv::assetgen
