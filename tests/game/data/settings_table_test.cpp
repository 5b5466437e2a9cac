/*
 * Checks that whatever a settings file holds, each key ends up with a usable value. Most tests
 * start from SettingsTable::defaults(), lay stored values over it and call sanitise, which
 * corrects the record in place and uses the second dict to know what the file itself held. The
 * remaining checks cover the table's order and the step from stored words to enums and back.
 * Adding a key means extending the enum, the table, the order list and the cases together.
 */
#include "game/data/settings_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/variant_printer.h"

namespace qv {
namespace {

// A default-built Variant is nil, and the loop below tests is_nil() to leave the key out, so a nil
// that really was stored cannot be written as a case.
const Variant MISSING;  // a key the file did not hold
// A wrong type even for the lenient on/off keys: hit_sound accepts 0 and the text "false", but a
// list gives back its default, true.
const Variant LIST = Variant(VariantArray{Variant(1)});
// Infinity counts as unreadable rather than as very large, so it yields the default and is not
// clamped: -NOT_FINITE for offset_ms expects 0, not -150.
const double NOT_FINITE = std::numeric_limits<double>::infinity();

// One stored value and what sanitise must leave in the record for it. Several rows may share a
// key, and the order of rows does not matter.
struct SettingCase {
    const char* key;
    Variant stored;  // MISSING: the key is left out of the file
    // Whole-number keys drop the fraction towards zero before the value is judged. For fps, 144.5
    // becomes 144 and is accepted, but 143.99 becomes 143, which is not a choice, and falls back
    // to 0. Ranged keys clamp instead: 200.7 for offset_ms gives 150.
    Variant expect;
};

// Every key: missing, a wrong type, out of range or outside its words, non-finite, and the boundary.
const SettingCase CASES[] = {
    {"assist", MISSING, "标准"},
    {"assist", "宽松", "宽松"},
    {"assist", "严格", "严格"},
    {"assist", 5, "标准"},
    {"assist", "easy", "标准"},
    {"gyro_sens", MISSING, 10},
    {"gyro_sens", 12, 10},
    {"gyro_sens", 14.9, 14},
    {"gyro_sens", 8, 8},
    {"gyro_sens", "8", 10},
    {"gyro_sens", NOT_FINITE, 10},
    {"offset_ms", MISSING, 0},
    {"offset_ms", 200.7, 150},
    {"offset_ms", -3.9, -3},
    {"offset_ms", -150, -150},
    {"offset_ms", -151, -150},
    {"offset_ms", "20", 0},
    {"offset_ms", -NOT_FINITE, 0},
    {"offset_ms", 150.99, 150},
    {"offset_ms", LIST, 0},
    {"music_volume", MISSING, 0.82},
    {"music_volume", "0.5", 0.82},
    {"music_volume", 1.5, 1.0},
    {"music_volume", -0.1, 0.0},
    {"music_volume", 1, 1.0},
    {"music_volume", std::nan(""), 0.82},
    {"sfx_volume", MISSING, 0.9},
    {"sfx_volume", 0.0, 0.0},
    {"sfx_volume", 2, 1.0},
    {"sfx_volume", true, 0.9},
    {"sfx_volume", NOT_FINITE, 0.9},
    {"sfx_volume", 1.0, 1.0},
    {"hit_sound", MISSING, true},
    {"hit_sound", false, false},
    {"hit_sound", 0, false},
    {"hit_sound", "false", false},
    {"hit_sound", LIST, true},
    {"fps", MISSING, 0},
    {"fps", 75, 0},
    {"fps", 60, 60},
    {"fps", 144.5, 144},
    {"fps", 120, 120},
    {"fps", "60", 0},
    {"fps", -NOT_FINITE, 0},
    {"fps", 143.99, 0},
    {"fps", LIST, 0},
    {"note_speed", MISSING, 1.1},
    {"note_speed", 0.4, 0.5},
    {"note_speed", 2.0, 2.0},
    {"note_speed", 9, 2.0},
    {"note_speed", "fast", 1.1},
    {"note_speed", NOT_FINITE, 1.1},
    {"note_speed", 0.5, 0.5},
    {"note_speed", true, 1.1},
    {"note_speed_scale", MISSING, 2},
    {"note_speed_scale", "x", "x"},  // left as read
    {"tutorial_seen", MISSING, false},
    {"tutorial_seen", true, true},
    {"tutorial_seen", 1, true},
    {"guardian_state", MISSING, ""},
    {"guardian_state", "child", "child"},
    {"guardian_state", 3, 3},
    {"onboard_asked", MISSING, false},
    {"onboard_asked", "true", true},
    {"song_id", MISSING, "quorvale_drift"},
    {"song_id", "riverline", "riverline"},
    {"difficulty", MISSING, "EZ"},
    {"difficulty", "IN", "IN"},
    {"bloom", MISSING, true},
    {"bloom", false, false},
    {"bloom", 2.5, true},
    {"glass", MISSING, true},
    {"glass", 0.0, false},
    {"vsync", MISSING, true},
    {"vsync", false, false},
    {"vsync", 0, false},
    {"vsync", LIST, true},
    {"fx_level", MISSING, "中"},
    {"fx_level", "高", "高"},
    {"fx_level", "低", "低"},
    {"fx_level", "ultra", "中"},
    {"fx_level", 1, "中"},
    {"theme_color", MISSING, "跟随曲目"},
    {"theme_color", "琥珀", "琥珀"},
    {"theme_color", "深海蓝", "深海蓝"},
    {"theme_color", "red", "跟随曲目"},
    {"theme_color", "极光青", "极光青"},
    {"theme_color", "霓虹紫", "霓虹紫"},
    {"theme_color", "洋红", "洋红"},
    {"theme_color", false, "跟随曲目"},
    {"ui_font", MISSING, "Rajdhani"},
    {"ui_font", "Michroma", "Rajdhani"},
    {"ui_font", "Exo 2", "Exo 2"},
    {"ui_font", "Chakra Petch", "Chakra Petch"},
    {"ui_font", "rajdhani", "Rajdhani"},  // compared exactly
    {"note_style", MISSING, "标准"},
    {"note_style", "华丽", "华丽"},
    {"note_style", LIST, "标准"},
    {"note_style", "极简", "极简"},
    {"note_shape", MISSING, "圆形"},
    {"note_shape", "星形", "星形"},
    {"note_shape", "三角", "圆形"},
    {"note_shape", "方形", "方形"},
    {"note_shape", 3, "圆形"},
    {"bg_brightness", MISSING, 1.0},
    {"bg_brightness", 0.35, 0.35},
    {"bg_brightness", 0.1, 0.35},
    {"bg_brightness", 1.31, 1.3},
    {"bg_brightness", "1", 1.0},
    {"bg_brightness", 1.3, 1.3},
    {"bg_brightness", -NOT_FINITE, 1.0},
    {"language_chosen", MISSING, false},
    {"language_chosen", true, true},
    {"haptic", MISSING, "标准"},
    {"haptic", "关", "关"},
    {"haptic", "强", "强"},
    {"haptic", "max", "标准"},
    {"haptic", true, "标准"},
    {"haptic", "轻", "轻"},
    {"onboard_setup_done", MISSING, false},
    {"onboard_setup_done", true, true},
    {"touch_lead_ms", MISSING, 10},
    {"touch_lead_ms", 41, 40},
    {"touch_lead_ms", -1, 0},
    {"touch_lead_ms", 12.9, 12},
    {"touch_lead_ms", "5", 10},
    {"touch_lead_ms", 40, 40},
    {"touch_lead_ms", 0, 0},
    {"touch_lead_ms", std::nan(""), 10},
    {"touch_lead_ms", false, 10},
};

TEST(SettingsTable, EveryKeyFollowsItsRule) {
    for (const SettingCase& c : CASES) {
        SCOPED_TRACE(std::string(c.key) + " <- " + c.stored.to_display());
        // Starting from the defaults means a missing key already holds its default, so those rows
        // prove that sanitise leaves it alone.
        VariantDict record = SettingsTable::defaults();
        VariantDict file;
        // The value goes into both dicts, as after a real load: record is what gets corrected,
        // file is the evidence that the key was stored.
        if (!c.stored.is_nil()) {
            record.set(c.key, c.stored);
            file.set(c.key, c.stored);
        }
        // The last argument must be false here. With true, glass and fx_level would be lightened
        // when absent, and their MISSING rows would fail.
        SettingsTable::sanitise(record, file, false);
        EXPECT_EQ(record.get(c.key, {}), c.expect) << record.get(c.key, {}).to_display();
    }
}

// Fixes the sequence of keys as well as the set. A new key needs its place in this list too,
// because the loops below index it by the size of the defaults and of the table.
TEST(SettingsTable, TableCoversEveryKeyInOrder) {
    const char* order[] = {"assist",
                           "gyro_sens",
                           "offset_ms",
                           "music_volume",
                           "sfx_volume",
                           "hit_sound",
                           "fps",
                           "note_speed",
                           "note_speed_scale",
                           "tutorial_seen",
                           "guardian_state",
                           "onboard_asked",
                           "song_id",
                           "difficulty",
                           "bloom",
                           "glass",
                           "vsync",
                           "fx_level",
                           "theme_color",
                           "ui_font",
                           "note_style",
                           "note_shape",
                           "bg_brightness",
                           "language",
                           "language_chosen",
                           "haptic",
                           "onboard_setup_done",
                           "touch_lead_ms"};
    const VariantDict d = SettingsTable::defaults();
    // Stops the test on a size mismatch before order[i] is read.
    ASSERT_EQ(d.size(), static_cast<size_t>(SettingsTable::KEY_COUNT));
    for (size_t i = 0; i < d.size(); ++i) EXPECT_EQ(d.key_at(i), order[i]);
    // A key's row is found by its position: the enum and the table must keep one order.
    for (size_t i = 0; i < SettingsTable::defs().size(); ++i)
        EXPECT_EQ(static_cast<size_t>(SettingsTable::defs()[i].id), i) << order[i];
    // Every key must have at least one row above.
    for (const char* key : order) {
        // The string_view makes this compare characters, not pointers. The language key is exempt
        // because its result also depends on language_chosen, which a single-key row cannot
        // express; the next test covers it.
        bool seen = false;
        for (const SettingCase& c : CASES) seen = seen || std::string_view(c.key) == key;
        EXPECT_TRUE(seen || std::string_view(key) == "language") << key;
    }
}

// A stored language survives only if language_chosen is true and the code is a known one, as with
// ja and vi. The other rows all come out as zh, including the number 5.
TEST(SettingsTable, LanguageFollowsTheSystemUntilChosen) {
    struct Case {
        Variant language;
        Variant chosen;
        const char* expect;
    };
    const Case cases[] = {
        {"ja", false, "zh"}, {"ja", true, "ja"},       {"klingon", true, "zh"},
        {"vi", true, "vi"},  {"mixed", MISSING, "zh"}, {5, true, "zh"},
    };
    for (const Case& c : cases) {
        VariantDict record = SettingsTable::defaults();
        record.set("language", c.language);
        // Left unset, language_chosen keeps its default of false, so "mixed" is treated as not
        // chosen.
        if (!c.chosen.is_nil()) record.set("language_chosen", c.chosen);
        // One dict serves as both record and file, so sanitise has to work when its first two
        // arguments are the same object.
        SettingsTable::sanitise(record, record, false);
        EXPECT_EQ(record.get("language", {}), Variant(c.expect)) << c.language.to_display();
    }
}

TEST(SettingsTable, HandheldLightensOnlyWhatTheFileLeftOut) {
    VariantDict record = SettingsTable::defaults();
    VariantDict file;
    // Stores the same value as the default on purpose: only its presence in file shows that it was
    // chosen, and that is what keeps bloom on.
    file.set("bloom", true);
    record.set("bloom", true);
    SettingsTable::sanitise(record, file, true);
    EXPECT_EQ(record.get("bloom", {}), Variant(true));
    // The file holds neither glass nor fx_level, so the true and 中 that came from the defaults
    // give way to the lighter values.
    EXPECT_EQ(record.get("glass", {}), Variant(false));
    EXPECT_EQ(record.get("fx_level", {}), Variant("低"));

    // The control case: an empty file without the handheld flag keeps the defaults.
    VariantDict desktop = SettingsTable::defaults();
    SettingsTable::sanitise(desktop, {}, false);
    EXPECT_EQ(desktop.get("bloom", {}), Variant(true));
    EXPECT_EQ(desktop.get("glass", {}), Variant(true));
    EXPECT_EQ(desktop.get("fx_level", {}), Variant("中"));
}

TEST(SettingsTable, UnknownKeysStay) {
    VariantDict record = SettingsTable::defaults();
    // A key with no row in the table has no rule to be checked against, so its value must come
    // through unchanged rather than be dropped.
    record.set("mod_flag", "on");
    SettingsTable::sanitise(record, record, false);
    EXPECT_EQ(record.get("mod_flag", {}), Variant("on"));
}

TEST(SettingsTable, EachStoredChoiceReadsAsItsEnumAndAnUnknownOneAsTheDefault) {
    struct Choice {
        SettingKey key;
        const char* word;
        // The enum's numeric value, which is also the word's position among the key's choices.
        // Reordering either one alone would break these rows.
        int index;
    };
    const Choice cases[] = {
        {SettingKey::Assist, "宽松", 0},        {SettingKey::Assist, "严格", 2},
        {SettingKey::FxLevel, "低", 0},         {SettingKey::FxLevel, "高", 2},
        {SettingKey::NoteStyle, "极简", 0},     {SettingKey::NoteStyle, "华丽", 2},
        {SettingKey::NoteShape, "方形", 1},     {SettingKey::NoteShape, "星形", 2},
        {SettingKey::Haptic, "关", 0},          {SettingKey::Haptic, "强", 3},
        {SettingKey::NoteStyle, "whatever", 1}, {SettingKey::Haptic, "振动", 2},  // the defaults
    };
    // Brings five different enum types down to int so that one table can test them all. Any other
    // key gives -1, which no row expects, so a row for a key without a case here fails.
    auto index_of = [](const Settings& s, SettingKey k) {
        switch (k) {
            case SettingKey::Assist:
                return static_cast<int>(s.assist);
            case SettingKey::FxLevel:
                return static_cast<int>(s.fx_level);
            case SettingKey::NoteStyle:
                return static_cast<int>(s.note_style);
            case SettingKey::NoteShape:
                return static_cast<int>(s.note_shape);
            case SettingKey::Haptic:
                return static_cast<int>(s.haptic);
            default:
                return -1;
        }
    };
    for (const Choice& c : cases) {
        VariantDict record = SettingsTable::defaults();
        // The name is looked up through row(), which relies on the enum and the table keeping one
        // order, as checked above.
        record.set(SettingsTable::row(c.key).key, Variant(c.word));
        // The record is not sanitised first, so read itself must turn an unknown word into the
        // default: "whatever" gives 1 for NoteStyle.
        EXPECT_EQ(index_of(SettingsTable::read(record), c.key), c.index) << c.word;
        // A write of the index stores the word back.
        if (c.index >= 0 && std::string_view(c.word) != "whatever" && std::string_view(c.word) != "振动") {
            const std::optional<Variant> stored =
                SettingsTable::checked(SettingsTable::row(c.key), Variant(int64_t{c.index}));
            ASSERT_TRUE(stored.has_value()) << c.word;
            EXPECT_EQ(*stored, Variant(c.word));
        }
    }
}

}  // namespace
}  // namespace qv
