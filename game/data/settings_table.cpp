#include "game/data/settings_table.h"

#include <algorithm>

#include "game/data/value_rules.h"

namespace qv {

namespace {

using Rule = SettingDef::Rule;

std::vector<SettingDef> build_defs() {
    auto words = [](std::initializer_list<const char*> list) {
        std::vector<Variant> out;
        for (const char* w : list) out.emplace_back(w);
        return out;
    };
    std::vector<SettingDef> s;
    s.push_back({"assist", "标准", Rule::ExactWord, 0, 0, words({"宽松", "标准", "严格"})});
    s.push_back({"gyro_sens", 10, Rule::IntChoice, 0, 0, {Variant(8), Variant(10), Variant(14)}});
    s.push_back({"offset_ms", 0, Rule::Integer, -150, 150, {}});
    s.push_back({"music_volume", 0.82, Rule::Real, 0.0, 1.0, {}});
    s.push_back({"sfx_volume", 0.9, Rule::Real, 0.0, 1.0, {}});
    s.push_back({"hit_sound", true, Rule::Truth, 0, 0, {}});
    s.push_back({"fps", 0, Rule::IntChoice, 0, 0, {Variant(0), Variant(60), Variant(120), Variant(144)}});
    s.push_back({"note_speed", 1.1, Rule::Real, 0.5, 2.0, {}});
    s.push_back({"note_speed_scale", 2, Rule::AsRead, 0, 0, {}});
    s.push_back({"tutorial_seen", false, Rule::Truth, 0, 0, {}});
    s.push_back({"guardian_state", "", Rule::AsRead, 0, 0, {}});
    s.push_back({"onboard_asked", false, Rule::Truth, 0, 0, {}});
    s.push_back({"song_id", "quorvale_drift", Rule::AsRead, 0, 0, {}});
    s.push_back({"difficulty", "EZ", Rule::AsRead, 0, 0, {}});
    s.push_back({"bloom", true, Rule::Truth, 0, 0, {}});
    s.push_back({"glass", true, Rule::Truth, 0, 0, {}});
    s.push_back({"vsync", true, Rule::Truth, 0, 0, {}});
    s.push_back({"fx_level", "中", Rule::Word, 0, 0, words({"低", "中", "高"})});
    s.push_back({"theme_color", "跟随曲目", Rule::Word, 0, 0,
                 words({"跟随曲目", "极光青", "霓虹紫", "洋红", "琥珀", "深海蓝"})});
    s.push_back({"ui_font", "Rajdhani", Rule::Word, 0, 0, words({"Rajdhani", "Chakra Petch", "Exo 2"})});
    s.push_back({"note_style", "标准", Rule::Word, 0, 0, words({"极简", "标准", "华丽"})});
    s.push_back({"note_shape", "圆形", Rule::Word, 0, 0, words({"圆形", "方形", "星形"})});
    s.push_back({"bg_brightness", 1.0, Rule::Real, 0.35, 1.3, {}});
    s.push_back({"language", "zh", Rule::Word, 0, 0,
                 words({"zh", "en", "mixed", "ja", "ko", "es", "fr", "de", "ru", "id", "th", "vi"})});
    s.push_back({"language_chosen", false, Rule::Truth, 0, 0, {}});
    s.push_back({"haptic", "标准", Rule::Word, 0, 0, words({"关", "轻", "标准", "强"})});
    s.push_back({"onboard_setup_done", false, Rule::Truth, 0, 0, {}});
    s.push_back({"touch_lead_ms", 10, Rule::Integer, 0, 40, {}});
    return s;
}

const std::vector<SettingDef>& table() {
    static const std::vector<SettingDef> defs = build_defs();
    return defs;
}

}  // namespace

std::span<const SettingDef> SettingsTable::defs() {
    return table();
}

const SettingDef* SettingsTable::find(std::string_view key) {
    for (const SettingDef& s : table())
        if (s.key == key) return &s;
    return nullptr;
}

VariantDict SettingsTable::defaults() {
    VariantDict d;
    for (const SettingDef& s : table()) d.set(s.key, s.fallback);
    return d;
}

Variant SettingsTable::sanitise_value(const SettingDef& def, const Variant& value) {
    auto in_choices = [&](const Variant& v) {
        return std::find(def.choices.begin(), def.choices.end(), v) != def.choices.end();
    };
    switch (def.rule) {
        case Rule::Real:
            return clamped_number(value, def.fallback.as_real(), def.lo, def.hi);
        case Rule::Integer:
            return clamped_truncated(value, def.fallback.as_int(), static_cast<int64_t>(def.lo),
                                     static_cast<int64_t>(def.hi));
        case Rule::IntChoice: {
            const Variant v(truncated_or(value, def.fallback.as_int()));
            return in_choices(v) ? v : def.fallback;
        }
        case Rule::Truth:
            return to_truth(value, def.fallback.as_bool());
        case Rule::Word: {
            const Variant v(to_text(value));
            return in_choices(v) ? v : def.fallback;
        }
        case Rule::ExactWord:
            return in_choices(value) ? value : def.fallback;
        case Rule::AsRead:
            return value;
    }
    return value;
}

void SettingsTable::sanitise(VariantDict& record, const VariantDict& file_keys, bool handheld) {
    if (handheld) {
        if (!file_keys.has("bloom")) record.set("bloom", false);
        if (!file_keys.has("glass")) record.set("glass", false);
        if (!file_keys.has("fx_level")) record.set("fx_level", "低");
    }
    for (const SettingDef& s : table()) {
        const Variant* v = record.find(s.key);
        record.set(s.key, v ? sanitise_value(s, *v) : s.fallback);
    }
    // The language follows the system at every start until the player picks one.
    if (!record.get("language_chosen", false).as_bool()) record.set("language", "zh");
}

}  // namespace qv
