#pragma once
// Charts and melody curves from a composed score: every note sits on an onset of the music.
#include <vector>

#include "platform/core/variant.h"
#include "tools/assetgen/score.h"
#include "tools/assetgen/song_style.h"

namespace qv::assetgen {

constexpr double MELODY_STEP = 0.05;

// The lead melody sampled every MELODY_STEP seconds: MIDI pitch, 0 in rests.
[[nodiscard]] std::vector<int> melody_samples(const Score& score);

// The lane the game derives from a melody curve at time t, or NaN where the curve gives none.
[[nodiscard]] double melody_lane(const std::vector<int>& samples, double t);

[[nodiscard]] Variant build_melody(const std::vector<int>& samples);

// `onsets` are the attacks heard in the rendered mix: only score events that land on one become notes.
[[nodiscard]] Variant build_chart(const SongStyle& style, int index, const Score& score,
                                  const std::vector<int>& melody, const std::vector<double>& onsets,
                                  double audio_seconds);

}  // namespace qv::assetgen
