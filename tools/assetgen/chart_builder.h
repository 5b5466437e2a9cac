#pragma once
// Charts and melody curves from a composed score: every note sits on an attack of the music, and
// the hands' movement over the nine keys is authored, not left to the pitch of the melody.
#include <vector>

#include "platform/core/variant.h"
#include "tools/assetgen/mixer.h"
#include "tools/assetgen/score.h"
#include "tools/assetgen/song_style.h"

namespace qv::assetgen {

constexpr double MELODY_STEP = 0.05;

// The lead melody sampled every MELODY_STEP seconds: MIDI pitch, 0 in rests.
[[nodiscard]] std::vector<int> melody_samples(const Score& score);

// The lane the game derives from a melody curve at time t, or NaN where the curve gives none.
[[nodiscard]] double melody_lane(const std::vector<int>& samples, double t);

[[nodiscard]] Variant build_melody(const std::vector<int>& samples);

struct ChartFiles {
    Variant chart;
    // The curve the game reads beside the chart: a pitch at each note, rising with the note's
    // lane, so the lanes the game takes from it are the lanes the chart was written with.
    std::vector<int> melody;
};

// `onsets` are the attacks the generator hears in the rendered mix and `attacks` how far each
// score event stands out of it: only events that are both heard and clear become notes.
[[nodiscard]] ChartFiles build_chart(const SongStyle& style, int index, const Score& score,
                                     const AttackMap& attacks, const std::vector<double>& onsets,
                                     double audio_seconds);

}  // namespace qv::assetgen
