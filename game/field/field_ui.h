#pragma once
// What the play HUD's drawn elements (medallion, key rail, tilt gauge) read from outside: the kit's
// fonts, texts by key and the input mode. Whoever builds those views owns one and lends it to them
// (the play screen fills it from the kit, the texts and the device; tests fill their own). An unset
// hook gives no font, the key itself as text, and the desktop.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/variant.h"

namespace qv {

class Font;

class FieldUi {
  public:
    struct Env {
        std::function<std::shared_ptr<Font>()> font_ui;
        std::function<std::shared_ptr<Font>()> font_display;
        std::function<std::string(std::string_view key, std::span<const Variant> args)> text;
        std::function<bool()> desktop;
    };

    FieldUi() = default;
    explicit FieldUi(Env env) : env(std::move(env)) {}

    [[nodiscard]] std::shared_ptr<Font> font_ui() const { return env.font_ui ? env.font_ui() : nullptr; }
    [[nodiscard]] std::shared_ptr<Font> font_display() const {
        return env.font_display ? env.font_display() : nullptr;
    }
    [[nodiscard]] std::string text(std::string_view key, std::span<const Variant> args = {}) const {
        return env.text ? env.text(key, args) : std::string(key);
    }
    [[nodiscard]] bool desktop() const { return env.desktop ? env.desktop() : true; }

    Env env;
};

}  // namespace qv
