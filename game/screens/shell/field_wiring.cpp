#include "game/screens/shell/field_wiring.h"

#include "game/field/field_ui.h"
#include "game/field/fx_layer.h"
#include "game/services/game_data_parts.h"
#include "game/services/locale.h"
#include "game/services/tex_stream.h"
#include "game/ui_kit/ui_kit.h"

namespace qv {

FieldContext::Env FieldWiring::field_env(GameDataParts data) {
    // Through the service's weak handle: a view may outlive the service in tests.
    FieldContext::Env e = FieldContext::resource_env();
    e.fx_scale = [data] {
        const SettingsStore* settings = data.settings();
        return settings ? settings->fx_scale() : 1.0;
    };
    e.desktop = [data] {
        const DeviceMode* device = data.device();
        return device ? device->is_desktop_mode() : true;
    };
    e.key_font = []() -> std::shared_ptr<Font> {
        const UiKit* kit = UiKit::get();
        return kit ? kit->font_ui() : nullptr;
    };
    // The line and halo pictures the main scene has the streamer load ahead.
    e.take_decoded = [](std::string_view p) { return TexStream::take_image(p); };
    return e;
}

FxLayer::Env FieldWiring::fx_env(GameDataParts data, FieldContext& field) {
    FxLayer::Env e = FxLayer::resource_env();
    e.texture = [](std::string_view p) { return TexStream::get_tex(p); };
    e.request = [](std::span<const std::string> paths) { TexStream::request_all(paths); };
    e.fx_scale = [data = std::move(data)] {
        const SettingsStore* settings = data.settings();
        return settings ? settings->fx_scale() : 1.0;
    };
    e.missing = [&field](std::string_view path) { field.report_missing(path); };
    return e;
}

FieldUi FieldWiring::field_ui(GameDataParts data) {
    FieldUi::Env e;
    e.font_ui = []() -> std::shared_ptr<Font> {
        const UiKit* kit = UiKit::get();
        return kit ? kit->font_ui() : nullptr;
    };
    e.font_display = []() -> std::shared_ptr<Font> {
        const UiKit* kit = UiKit::get();
        return kit ? kit->font_display() : nullptr;
    };
    e.text = [](std::string_view key, std::span<const Variant> args) {
        const Locale* l = Locale::get();
        if (!l) return std::string(key);
        return args.empty() ? l->t(key) : l->tf(key, args);
    };
    e.desktop = [data = std::move(data)] {
        const DeviceMode* device = data.device();
        return device ? device->is_desktop_mode() : true;
    };
    return FieldUi(std::move(e));
}

}  // namespace qv
