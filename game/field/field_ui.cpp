/*
 * Builds hooks that fetch fonts from the kit and texts from the locale at the moment of each call,
 * so neither has to exist when the hooks are made.
 */
#include "game/field/field_ui.h"

#include "game/services/locale.h"
#include "game/ui_kit/ui_kit.h"

namespace qv {

namespace {
FieldUi::Env default_env() {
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
        // Without a locale the key itself is the text; tf is used only when there are arguments.
        if (!l) return std::string(key);
        return args.empty() ? l->t(key) : l->tf(key, args);
    };
    e.desktop = [] { return true; };
    return e;
}
}  // namespace

FieldUi::Env& FieldUi::env() {
    static Env e = default_env();
    return e;
}

void FieldUi::reset_env() {
    env() = default_env();
}

}  // namespace qv
