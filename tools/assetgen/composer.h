#pragma once
// Composes a song's score from its style: sections, harmony, drums, bass, chords, arpeggio and lead.
#include "tools/assetgen/score.h"
#include "tools/assetgen/song_style.h"

namespace qv::assetgen {

[[nodiscard]] Score compose_song(const SongStyle& style, int index);

// Scale intervals of a mode, seven semitone offsets from the tonic.
[[nodiscard]] const int* mode_intervals(Mode mode);

}  // namespace qv::assetgen
