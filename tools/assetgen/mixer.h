#pragma once
// Renders a score to a mastered stereo signal: buses, sends, the style's extra layers and a limiter.
#include "tools/assetgen/dsp.h"
#include "tools/assetgen/score.h"
#include "tools/assetgen/song_style.h"

namespace qv::assetgen {

[[nodiscard]] StereoBuffer render_score(const Score& score, const SongStyle& style, int index);

// Brings a signal to a moderate loudness with its peaks held below `ceiling` (linear).
void master_signal(StereoBuffer& buf, double target_rms, double ceiling);

}  // namespace qv::assetgen
