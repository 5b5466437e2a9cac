#pragma once
// The look the note views of one play share: the body style, the head shape and the glow strength.
// Its owner (the play screen, the tutorial) keeps it in step with the settings and outlives the views
// it lends it to; a view reads it every frame, so a change shows at the next one.
#include "game/data/settings.h"

namespace qv {

struct NoteLook {
    NoteStyle style = NoteStyle::Standard;
    NoteShape shape = NoteShape::Circle;
    double glow_strength = 1.0;
};

inline constexpr NoteLook DEFAULT_NOTE_LOOK{};  // a view lent none

}  // namespace qv
