#pragma once
// Renders a score to a mastered stereo signal: buses, sends, the style's extra layers and a limiter.
#include "tools/assetgen/dsp.h"
#include "tools/assetgen/score.h"
#include "tools/assetgen/song_style.h"

namespace qv::assetgen {

// How clearly each event's attack stands out of the mix around it: the event's own level in its
// first 10 ms over the level of everything else in the 30 ms before it, in dB, per score event.
struct AttackMap {
    std::vector<float> tone_db;  // one per score tone
    std::vector<float> drum_db;  // one per score drum hit
};

[[nodiscard]] StereoBuffer render_score(const Score& score, const SongStyle& style, int index,
                                        AttackMap* attacks = nullptr);

// Brings a signal to an integrated loudness of `target_lufs` with its peaks held below `ceiling` (linear).
void master_signal(StereoBuffer& buf, double target_lufs, double ceiling);

}  // namespace qv::assetgen
