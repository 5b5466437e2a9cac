#pragma once
// Points the play-field views at the data service: the effects scale and the input mode they read.
// The field never reaches the service itself; the game and the scenes that build play views install
// this once the service is up. (The note look is the play screen's, lent to its views; so are the
// HUD's fonts and texts, built here.)
#include "game/field/field_ui.h"
#include "game/field/fx_layer.h"
#include "game/services/game_data_parts.h"

namespace qv {

class GameData;

class FieldWiring {
  public:
    // Points the views' effects scale and mode at `game_data`'s settings and device, as long as it lives.
    static void install(GameData& game_data);
    // What the HUD views read, from the kit's fonts, the texts and `data`'s device mode.
    [[nodiscard]] static FieldUi field_ui(GameDataParts data);
    // What the hit effects read: the texture streamer and `data`'s effects scale.
    [[nodiscard]] static FxLayer::Env fx_env(GameDataParts data);
};

}  // namespace qv
