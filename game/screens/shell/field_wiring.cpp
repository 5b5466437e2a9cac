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
    // The line, halo and note pictures the main scene has the streamer load ahead. The hit effects
    // draw the trail from the streamer's own texture: that one is copied, or its first draw in the
    // play would decode it again.
    e.take_decoded = [](std::string_view p) {
        return p == FxLayer::TRAIL_TEXTURE ? TexStream::copy_image(p) : TexStream::take_image(p);
    };
    return e;
}

void FieldWiring::request_prebake(FieldContext& field, NoteStyle style) {
    if (field.prebaked(style)) return;
    for (std::string_view p : FieldContext::prebake_paths(style)) TexStream::request(p);
    // Only a context whose pictures were asked for waits for them: no other has them coming.
    field.env.decoding_ahead = [](std::string_view p) { return TexStream::is_pending(p); };
    field.env.forgo_decoded = [](std::string_view p) { TexStream::forgo_image(p); };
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
