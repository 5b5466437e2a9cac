#pragma once
// Mouse cursor shapes, set by the window and asked for by controls.
#include <cstdint>

namespace qv {

enum class CursorShape : uint8_t { Arrow, PointingHand, IBeam, Move, Busy, Count };

}  // namespace qv
