#pragma once
// Points the play-field views at the services: the hooks of the field context the main scene lends to
// every play, the HUD's fonts and texts, and the hit effects' textures. The field itself never reaches
// a service; the screens that build play views ask these of this class. (The note look is the play
// screen's, lent to its views.)
#include "game/field/field_context.h"
#include "game/field/field_ui.h"
#include "game/field/fx_layer.h"
#include "game/services/game_data_parts.h"

namespace qv {

class FieldWiring {
  public:
    // What the note views read: `data`'s effects scale and device mode and the kit's font for the key
    // tags, as long as they live; the packaged resources, the pictures the texture streamer decoded
    // ahead, and the process clock.
    [[nodiscard]] static FieldContext::Env field_env(GameDataParts data);
    // Has the texture streamer decode what `field` loads at its prebake for `style`, unless it has
    // prebaked: asked as a play is chosen, the pictures are ready by the time its build needs them,
    // which waits a little for those still on their way.
    static void request_prebake(FieldContext& field, NoteStyle style);
    // What the HUD views read, from the kit's fonts, the texts and `data`'s device mode.
    [[nodiscard]] static FieldUi field_ui(GameDataParts data);
    // What the hit effects read: the texture streamer and `data`'s effects scale; a missing file is
    // reported through `field`, which outlives the effects.
    [[nodiscard]] static FxLayer::Env fx_env(GameDataParts data, FieldContext& field);
};

}  // namespace qv
