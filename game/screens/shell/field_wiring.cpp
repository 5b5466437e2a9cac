#include "game/screens/shell/field_wiring.h"

#include "game/field/field_ui.h"
#include "game/field/fx_layer.h"
#include "game/field/note_node.h"
#include "game/services/game_data.h"
#include "game/services/game_data_parts.h"

namespace qv {

void FieldWiring::install(GameData& game_data) {
    // Through the service's weak handle: a view may outlive the service in tests.
    const GameDataParts data(&game_data);
    auto fx_scale = [data] {
        const SettingsStore* settings = data.settings();
        return settings ? settings->fx_scale() : 1.0;
    };
    auto desktop = [data] {
        const DeviceMode* device = data.device();
        return device ? device->is_desktop_mode() : true;
    };
    NoteNode::env().fx_scale = fx_scale;
    NoteNode::env().desktop = desktop;
    FxLayer::env().fx_scale = fx_scale;
    FieldUi::env().desktop = desktop;
}

}  // namespace qv
