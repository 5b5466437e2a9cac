#pragma once
// What the text service needs from the settings record, the device and the operating system. The main
// scene fills it from GameData and the platform; tests fill it with fakes. Every member may be left
// empty: the language then reads as "zh", nothing is stored, and touch mode is off.
#include <functional>
#include <string>
#include <string_view>

#include "game/data/settings.h"
#include "platform/core/variant.h"

namespace qv {

struct LocaleSettings {
    std::function<std::string()> language;                                  // stored "language"
    std::function<bool()> language_chosen;                                  // stored "language_chosen"
    std::function<void(SettingKey key, const Variant& value)> set_setting;  // stores and emits
    std::function<bool()> is_touch_mode;                                    // handheld or touch layout
    std::function<std::string()> system_locale;                             // e.g. "pt_BR", "fr-CA"
};

}  // namespace qv
