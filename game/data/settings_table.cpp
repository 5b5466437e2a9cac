/*
 * Holds the row for each setting and passes stored values through it in three ways. On load,
 * sanitise() repairs a record in place, clamping values or falling back to defaults, and read()
 * then turns the repaired record into the typed Settings. For a write, checked() is the stricter
 * gate: a wrong type or an unknown choice is refused instead of replaced. They share one constant
 * table, built on first use, whose row order must equal the SettingKey order, because row() uses
 * the key's number as the index.
 */
#include "game/data/settings_table.h"

#include <algorithm>

#include "game/data/difficulty_chart.h"
#include "game/data/song_order.h"
#include "game/data/value_rules.h"

namespace qv {

namespace {

using Rule = SettingDef::Rule;

// Builds the rows in SettingKey order. A new setting needs its enumerator and its row at the same
// position, otherwise row() returns a neighbour for every key after it.
std::vector<SettingDef> build_defs() {
    auto words = [](std::initializer_list<const char*> list) {
        std::vector<Variant> out;
        for (const char* w : list) out.emplace_back(w);
        return out;
    };
    using K = SettingKey;
    std::vector<SettingDef> s;
    auto num = [&](K id, std::string_view key, Variant fallback, Rule rule, double lo, double hi,
                   double step) {
        // Filled by position, so the three helpers depend on the field order of SettingDef. The
        // key is only a view; the string literals passed below outlive the table.
        s.push_back({id, key, std::move(fallback), rule, lo, hi, {}, step, false});
    };
    auto pick = [&](K id, std::string_view key, Variant fallback, Rule rule, std::vector<Variant> choices,
                    bool indexed = false) {
        s.push_back({id, key, std::move(fallback), rule, 0, 0, std::move(choices), 0.0, indexed});
    };
    auto plain = [&](K id, std::string_view key, Variant fallback, Rule rule) {
        s.push_back({id, key, std::move(fallback), rule, 0, 0, {}, 0.0, false});
    };
    // For an indexed row the position of a word is its enum value: "宽松" is 0 and so Assist::Loose.
    // Reordering the words would change what existing save files mean.
    pick(K::Assist, "assist", "标准", Rule::ExactWord, words({"宽松", "标准", "严格"}), true);
    pick(K::GyroSens, "gyro_sens", 10, Rule::IntChoice, {Variant(8), Variant(10), Variant(14)});
    num(K::OffsetMs, "offset_ms", 0, Rule::Integer, -150, 150, 5);
    num(K::MusicVolume, "music_volume", 0.82, Rule::Real, 0.0, 1.0, 0.01);
    num(K::SfxVolume, "sfx_volume", 0.9, Rule::Real, 0.0, 1.0, 0.01);
    plain(K::HitSound, "hit_sound", true, Rule::Truth);
    pick(K::Fps, "fps", 0, Rule::IntChoice, {Variant(0), Variant(60), Variant(120), Variant(144)});
    num(K::NoteSpeed, "note_speed", 1.1, Rule::Real, 0.5, 2.0, 0.05);
    // read() makes no typed field from this row; its value lives only in the record.
    plain(K::NoteSpeedScale, "note_speed_scale", 2, Rule::AsRead);
    plain(K::TutorialSeen, "tutorial_seen", false, Rule::Truth);
    plain(K::GuardianState, "guardian_state", "", Rule::AsRead);
    plain(K::OnboardAsked, "onboard_asked", false, Rule::Truth);
    // The default is built as a string because checked() looks at the default's type to decide
    // whether an AsRead row takes texts or numbers.
    plain(K::SongId, "song_id", std::string(FIRST_SONG_ID), Rule::AsRead);
    plain(K::Difficulty, "difficulty", std::string(DEFAULT_DIFFICULTY), Rule::AsRead);
    plain(K::Bloom, "bloom", true, Rule::Truth);
    plain(K::Glass, "glass", true, Rule::Truth);
    plain(K::Vsync, "vsync", true, Rule::Truth);
    pick(K::FxLevel, "fx_level", "中", Rule::Word, words({"低", "中", "高"}), true);
    // The first word has a special role: follows_song_theme() compares the stored name with
    // whatever stands first here.
    pick(K::ThemeColor, "theme_color", "跟随曲目", Rule::Word,
         words({"跟随曲目", "极光青", "霓虹紫", "洋红", "琥珀", "深海蓝"}));
    pick(K::UiFont, "ui_font", "Rajdhani", Rule::Word, words({"Rajdhani", "Chakra Petch", "Exo 2"}));
    pick(K::NoteStyle, "note_style", "标准", Rule::Word, words({"极简", "标准", "华丽"}), true);
    pick(K::NoteShape, "note_shape", "圆形", Rule::Word, words({"圆形", "方形", "星形"}), true);
    num(K::BgBrightness, "bg_brightness", 1.0, Rule::Real, 0.35, 1.3, 0.01);
    pick(K::Language, "language", "zh", Rule::Word,
         words({"zh", "en", "mixed", "ja", "ko", "es", "fr", "de", "ru", "id", "th", "vi"}));
    plain(K::LanguageChosen, "language_chosen", false, Rule::Truth);
    pick(K::Haptic, "haptic", "标准", Rule::Word, words({"关", "轻", "标准", "强"}), true);
    plain(K::OnboardSetupDone, "onboard_setup_done", false, Rule::Truth);
    num(K::TouchLeadMs, "touch_lead_ms", 10, Rule::Integer, 0, 40, 1);
    return s;
}

// The static is initialised once, on the first call, and never changed afterwards, so the
// references and pointers handed out by row(), find() and defs() stay valid while the program
// runs.
const std::vector<SettingDef>& table() {
    static const std::vector<SettingDef> defs = build_defs();
    return defs;
}

// The choice index of a stored word (the default's when it is none of them).
int choice_index(const SettingDef& def, const Variant& stored) {
    for (size_t i = 0; i < def.choices.size(); ++i)
        if (def.choices[i] == stored) return static_cast<int>(i);
    // Reached when the stored word is unknown. For haptic the default "标准" is found at position 2,
    // which read() casts to HapticLevel::Standard.
    for (size_t i = 0; i < def.choices.size(); ++i)
        if (def.choices[i] == def.fallback) return static_cast<int>(i);
    // Only a row without choices, or one whose default is not among them, gets this far.
    return 0;
}

}  // namespace

bool Settings::follows_song_theme() const {
    const SettingDef& def = SettingsTable::row(SettingKey::ThemeColor);
    return def.choices.empty() || theme_color == def.choices.front().as_string();
}

namespace {}  // namespace

std::span<const SettingDef> SettingsTable::defs() {
    return table();
}

// Compares the exact stored name, row by row; an unknown name gives null, which callers have to
// test for.
const SettingDef* SettingsTable::find(std::string_view key) {
    for (const SettingDef& s : table())
        if (s.key == key) return &s;
    return nullptr;
}

// There is no bounds check or search: OffsetMs has the number 2 and so gets the third row.
const SettingDef& SettingsTable::row(SettingKey id) {
    return table()[static_cast<size_t>(id)];
}

VariantDict SettingsTable::defaults() {
    VariantDict d;
    for (const SettingDef& s : table()) d.set(s.key, s.fallback);
    return d;
}

// Always yields a value to store, so a bad entry costs the player that one setting and not the
// whole record. Slider steps are not applied: an offset_ms of 7 stays 7 despite the step of 5,
// while 200 becomes 150.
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
            // Truncation comes before the lookup, so a gyro_sens of 10.7 counts as 10, but 9 is no
            // choice and falls back to the default.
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
            // Compares the value as it came, whereas Word turns it into text first.
            return in_choices(value) ? value : def.fallback;
        case Rule::AsRead:
            return value;
    }
    return value;
}

void SettingsTable::sanitise(VariantDict& record, const VariantDict& file_keys, bool handheld) {
    if (handheld) {
        // The record already holds the ordinary defaults here, so only file_keys can tell a value
        // the player saved from one filled in. These are set before the loop so that they pass the
        // same rules as the rest.
        if (!file_keys.has("bloom")) record.set("bloom", false);
        if (!file_keys.has("glass")) record.set("glass", false);
        if (!file_keys.has("fx_level")) record.set("fx_level", "低");
    }
    for (const SettingDef& s : table()) {
        const Variant* v = record.find(s.key);
        // Each row's key exists after this loop, with its default if it was absent. Keys without a
        // row are left as they are.
        record.set(s.key, v ? sanitise_value(s, *v) : s.fallback);
    }
    // The language follows the system at every start until the player picks one.
    if (!record.get("language_chosen", false).as_bool()) record.set("language", "zh");
}

// Converts types but applies no ranges, so the record has to go through sanitise() first. A
// missing key reads as its row's default.
Settings SettingsTable::read(const VariantDict& record) {
    auto at = [&](SettingKey k) -> Variant {
        const SettingDef& def = row(k);
        const Variant* v = record.find(def.key);
        return v ? *v : def.fallback;
    };
    auto real = [&](SettingKey k) { return number_or(at(k), row(k).fallback.as_real()); };
    auto integer = [&](SettingKey k) {
        return static_cast<int>(truncated_or(at(k), row(k).fallback.as_int()));
    };
    auto truth = [&](SettingKey k) { return to_truth(at(k), row(k).fallback.as_bool()); };
    auto text = [&](SettingKey k) { return to_text(at(k)); };
    // The casts to enums below rely on this position matching the enumerator, so it may be used
    // only for rows whose choices mirror an enum.
    auto index = [&](SettingKey k) { return choice_index(row(k), at(k)); };
    using K = SettingKey;
    Settings s;
    s.assist = static_cast<Assist>(index(K::Assist));
    s.gyro_sens = integer(K::GyroSens);
    s.offset_ms = integer(K::OffsetMs);
    s.music_volume = real(K::MusicVolume);
    s.sfx_volume = real(K::SfxVolume);
    s.hit_sound = truth(K::HitSound);
    s.fps = integer(K::Fps);
    s.note_speed = real(K::NoteSpeed);
    s.tutorial_seen = truth(K::TutorialSeen);
    s.guardian_state = text(K::GuardianState);
    s.onboard_asked = truth(K::OnboardAsked);
    s.song_id = text(K::SongId);
    s.difficulty = text(K::Difficulty);
    s.bloom = truth(K::Bloom);
    s.glass = truth(K::Glass);
    s.vsync = truth(K::Vsync);
    s.fx_level = static_cast<EffectLevel>(index(K::FxLevel));
    s.theme_color = text(K::ThemeColor);
    s.ui_font = text(K::UiFont);
    s.note_style = static_cast<NoteStyle>(index(K::NoteStyle));
    s.note_shape = static_cast<NoteShape>(index(K::NoteShape));
    s.bg_brightness = real(K::BgBrightness);
    s.language = text(K::Language);
    s.language_chosen = truth(K::LanguageChosen);
    s.haptic = static_cast<HapticLevel>(index(K::Haptic));
    s.onboard_setup_done = truth(K::OnboardSetupDone);
    s.touch_lead_ms = integer(K::TouchLeadMs);
    return s;
}

std::optional<Variant> SettingsTable::checked(const SettingDef& def, const Variant& value) {
    const bool is_text = value.type() == Variant::Type::String;
    const bool is_truth = value.type() == Variant::Type::Bool;
    // Tested before the rule, since an indexed row takes a number although it stores a word. For
    // assist, 2 returns "严格", while the word itself or a 3 is refused.
    if (def.indexed) {
        if (value.type() != Variant::Type::Int) return std::nullopt;
        const int64_t i = value.as_int();
        // Both ends are checked before the cast to size_t, which would turn a negative index into
        // a huge one.
        if (i < 0 || i >= static_cast<int64_t>(def.choices.size())) return std::nullopt;
        return def.choices[static_cast<size_t>(i)];
    }
    switch (def.rule) {
        case Rule::Real:
        case Rule::Integer:
            if (!is_number(value)) return std::nullopt;
            // A number outside the range is accepted and clamped: 55 for touch_lead_ms is stored
            // as 40.
            return sanitise_value(def, value);
        case Rule::IntChoice: {
            if (!is_number(value)) return std::nullopt;
            const Variant v(truncated_or(value, def.fallback.as_int()));
            // Unlike the load pass, a number that is no choice is refused: a gyro_sens of 9 leaves
            // the caller with nothing to store, not with the default 10.
            if (std::find(def.choices.begin(), def.choices.end(), v) == def.choices.end())
                return std::nullopt;
            return v;
        }
        case Rule::Truth:
            if (!is_truth) return std::nullopt;
            return value;
        case Rule::Word:
        case Rule::ExactWord:
            // Indexed rows have returned above, so this serves theme_color, ui_font and language,
            // which are written as the word itself.
            if (!is_text || std::find(def.choices.begin(), def.choices.end(), value) == def.choices.end())
                return std::nullopt;
            return value;
        case Rule::AsRead:
            // Texts stay texts and numbers numbers, as the row's default is.
            if (def.fallback.type() == Variant::Type::String) {
                if (!is_text) return std::nullopt;
            } else if (!is_number(value)) {
                return std::nullopt;
            }
            return value;
    }
    return std::nullopt;
}

}  // namespace qv
