#pragma once
// What the play HUD's drawn elements (medallion, key rail, tilt gauge) read from outside: the kit's
// fonts, texts by key and the input mode. The defaults ask UiKit and Locale and take the desktop;
// FieldWiring points the mode at the data service; tests replace them.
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
    [[nodiscard]] static Env& env();
    static void reset_env();
    [[nodiscard]] static std::string text(std::string_view key) { return env().text(key, {}); }
};

}  // namespace qv
