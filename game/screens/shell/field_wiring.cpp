#include "game/screens/shell/field_wiring.h"

#include "game/field/field_ui.h"
#include "game/field/fx_layer.h"
#include "game/field/note_node.h"
#include "game/services/game_data.h"

namespace qv {

void FieldWiring::install(GameData& /*game_data*/) {
    // The live service at each call: a view may outlive the service in tests.
    auto fx_scale = [] {
        const GameData* gd = GameData::get();
        return gd ? gd->fx_scale() : 1.0;
    };
    auto desktop = [] {
        const GameData* gd = GameData::get();
        return gd ? gd->is_desktop_mode() : true;
    };
    NoteNode::env().fx_scale = fx_scale;
    NoteNode::env().desktop = desktop;
    FxLayer::env().fx_scale = fx_scale;
    FieldUi::env().desktop = desktop;
}

}  // namespace qv
