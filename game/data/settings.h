#pragma once
// The settings as the game reads them: one typed field per row of SettingsTable, the choices as enums.
// The stored words behind the enums live only in the table and the save file; the rest of the game
// reads these fields and writes through the settings owner with a SettingKey.
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/core/variant.h"

namespace qv {

// One name per row of SettingsTable, in record order.
enum class SettingKey : uint8_t {
    Assist,
    GyroSens,
    OffsetMs,
    MusicVolume,
    SfxVolume,
    HitSound,
    Fps,
    NoteSpeed,
    NoteSpeedScale,
    TutorialSeen,
    GuardianState,
    OnboardAsked,
    SongId,
    Difficulty,
    Bloom,
    Glass,
    Vsync,
    FxLevel,
    ThemeColor,
    UiFont,
    NoteStyle,
    NoteShape,
    BgBrightness,
    Language,
    LanguageChosen,
    Haptic,
    OnboardSetupDone,
    TouchLeadMs,
};

// Each enum's order is the order of its row's choices in SettingsTable.
enum class Assist : uint8_t { Loose, Standard, Strict };
enum class EffectLevel : uint8_t { Low, Mid, High };
enum class NoteStyle : uint8_t { Minimal, Standard, Ornate };
enum class NoteShape : uint8_t { Circle, Square, Star };
enum class HapticLevel : uint8_t { Off, Light, Standard, Strong };

// A choice as the value a segment control carries and SettingsStore::set_setting takes.
template <class E>
requires std::is_enum_v<E>
[[nodiscard]] Variant choice_value(E choice) {
    return Variant(static_cast<int64_t>(choice));
}

// Built by SettingsTable::read from a sanitised record; SettingsTable::read(SettingsTable::defaults())
// is the default record.
struct Settings {
    Assist assist{};
    int gyro_sens{};
    int offset_ms{};
    double music_volume{};
    double sfx_volume{};
    bool hit_sound{};
    int fps{};  // 0: follow the display
    double note_speed{};
    bool tutorial_seen{};
    std::string guardian_state;
    bool onboard_asked{};
    std::string song_id;
    std::string difficulty;
    bool bloom{};
    bool glass{};
    bool vsync{};
    EffectLevel fx_level{};
    std::string theme_color;  // a theme's name; the first choice follows the song
    std::string ui_font;      // a font family
    NoteStyle note_style{};
    NoteShape note_shape{};
    double bg_brightness{};
    std::string language;
    bool language_chosen{};
    HapticLevel haptic{};
    bool onboard_setup_done{};
    int touch_lead_ms{};

    [[nodiscard]] bool follows_song_theme() const;  // theme_color is the "follow the song" choice
};

}  // namespace qv
