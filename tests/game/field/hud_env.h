#pragma once
// Fonts from the source tree and texts by key for the HUD elements, so their drawing can be checked
// without the kit or the text service.
#include <string>

#include "game/field/field_ui.h"
#include "platform/text/font_file.h"

namespace qv::test {

struct HudEnv {
    bool desktop = true;
    std::shared_ptr<Font> font = FontFile::load(
        std::make_shared<FontLibrary>(), std::string(QV_SOURCE_DIR) + "/assets/fonts/Rajdhani-Regular.ttf");
    bool fonts = true;

    FieldUi ui;  // lent to the views the test builds

    HudEnv() {
        FieldUi::Env& e = ui.env;
        e.font_ui = [this] { return fonts ? font : nullptr; };
        e.font_display = [this] { return fonts ? font : nullptr; };
        e.desktop = [this] { return desktop; };
        // Keys come back as they are; arguments are appended with "|".
        e.text = [](std::string_view key, std::span<const Variant> args) {
            std::string s(key);
            for (const Variant& a : args)
                s += "|" + (a.is_number() ? std::to_string(a.as_int()) : a.as_string());
            return s;
        };
    }
    HudEnv(const HudEnv&) = delete;
    HudEnv& operator=(const HudEnv&) = delete;
};

}  // namespace qv::test
