// What the composer writes for the top of the catalogue: leads that play against the beat, and a
// beat a chart can climb on even in the slow song.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>

#include "tools/assetgen/composer.h"
#include "tools/assetgen/song_style.h"

namespace qv::assetgen {
namespace {

// A note struck off the beat and held over the next one: the plainest syncopation.
bool tied_over_the_beat(const LeadNote& n) {
    const double frac = n.beat - std::floor(n.beat + 1e-9);
    return frac > 1e-6 && n.beat + n.beats > std::ceil(n.beat) + 1e-6;
}

TEST(ComposerTest, TopTierLeadsAreSyncopatedAndTheOthersAreNot) {
    for (int i = 0; i < static_cast<int>(song_styles().size()); ++i) {
        const Score score = compose_song(song_styles()[i], i);
        size_t tied = 0;
        for (const LeadNote& n : score.lead) tied += tied_over_the_beat(n) ? 1 : 0;
        const double share =
            static_cast<double>(tied) / static_cast<double>(std::max<size_t>(score.lead.size(), 1));
        if (song_tier(i) == 3)
            EXPECT_GE(share, 0.04) << song_styles()[i].id << ": " << tied << " of " << score.lead.size();
        else
            EXPECT_EQ(tied, 0u) << song_styles()[i].id;
    }
}

// The slow song of the top tier has a cymbal on every sixteenth of its loud sections.
TEST(ComposerTest, TheSlowTopTierSongKeepsSixteenthsGoing) {
    for (int i = 0; i < static_cast<int>(song_styles().size()); ++i) {
        if (song_tier(i) != 3 || song_styles()[i].bpm >= 120) continue;
        const Score score = compose_song(song_styles()[i], i);
        for (const Section& s : score.sections) {
            if (s.intensity < 0.5f || s.kind == SectionKind::Outro) continue;
            std::set<long> steps;
            for (const DrumEvent& d : score.drums)
                if ((d.role == DrumRole::Hat || d.role == DrumRole::Perc) && d.t >= s.t0 && d.t < s.t1)
                    steps.insert(std::lround(d.beat * 4.0));
            const long want = static_cast<long>(s.bars) * score.beats_per_bar * 4;
            EXPECT_EQ(static_cast<long>(steps.size()), want) << song_styles()[i].id << " bar " << s.bar0;
        }
    }
}

// Sixteenths alone cannot carry a slow song to the top tier's pace: its choruses and its climax
// roll their hats on sixteenth-note triplets, evenly spaced in time whatever the swing does to the
// written grid.
TEST(ComposerTest, TheSlowTopTierSongRollsTripletsInItsLoudSections) {
    int climaxes = 0;
    for (int i = 0; i < static_cast<int>(song_styles().size()); ++i) {
        if (song_tier(i) != 3 || song_styles()[i].bpm >= 120) continue;
        const Score score = compose_song(song_styles()[i], i);
        for (const Section& s : score.sections) {
            if (s.kind != SectionKind::Climax && s.kind != SectionKind::Chorus) continue;
            climaxes += s.kind == SectionKind::Climax ? 1 : 0;
            std::set<long> at;  // hat strokes, to the tenth of a millisecond
            for (const DrumEvent& d : score.drums)
                if ((d.role == DrumRole::Hat || d.role == DrumRole::Perc) && d.t >= s.t0 - 1e-6 &&
                    d.t < s.t1 - 1e-6)
                    at.insert(std::lround(d.t * 10000.0));
            const double step = score.beat_sec / 6.0;
            EXPECT_EQ(static_cast<long>(at.size()), static_cast<long>(s.bars) * score.beats_per_bar * 6)
                << song_styles()[i].id << " bar " << s.bar0;
            for (auto a = at.begin(), b = std::next(a); b != at.end(); ++a, ++b)
                EXPECT_NEAR((*b - *a) / 10000.0, step, 0.001)
                    << song_styles()[i].id << " at " << *a / 10000.0;
        }
    }
    EXPECT_GT(climaxes, 0);
}

}  // namespace
}  // namespace qv::assetgen
