#pragma once
// GameData: the global data service, first to start. It owns the song catalogue and the selection, the
// settings record, the save file with best records and achievements, and the melody curves.
//
//   catalogue   song_count, song_meta, song_id, song_title, sector_label, difficulty_keys, ...
//   selection   select_song, select_song_offset, select_difficulty        -> song_changed
//   settings    settings() (typed), set_setting(SettingKey, value)        -> settings_changed(key)
//   records     save_best, best_of, best_any, check_achievements           -> progress_changed, ...
//   melody      melody_curve, melody_lane_at, melody_midi_at
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "game/data/achievement_rules.h"
#include "game/data/best_record.h"
#include "game/data/game_data_options.h"
#include "game/data/melody_curve.h"
#include "game/data/palette.h"
#include "game/data/platform_applier.h"
#include "game/data/play_config.h"
#include "game/data/play_result.h"
#include "game/data/save_file.h"
#include "game/data/settings.h"
#include "game/data/song_chart.h"
#include "platform/core/color.h"
#include "platform/core/variant.h"
#include "platform/scene/node.h"
#include "platform/scene/signal.h"

namespace qv {

class GameData : public Node {
  public:
    static constexpr std::array<std::string_view, 25> SONG_ORDER = {
        "quorvale_drift",     "jazz_take_two",  "dark_winds",     "looming_battle", "grassy_world",
        "fantasy_orchestral", "riverline",      "mushroom_dance", "synth_wave",     "techno_geek",
        "minstrel_dance",     "lunar_silence",  "techno_five",    "synth_city",     "akisey_dance",
        "jazz_chromatic",     "challenge_comp", "n_dimensions",   "abyssal_echo",   "oldbroken_radio",
        "glass_horizon",      "neon_velocity",  "solar_tempest",  "quantum_bloom",  "quorvale_zenith"};
    static constexpr auto& FALLBACK_ACCENTS = palette::SONG_ACCENTS;
    static constexpr std::string_view CHART_DIR = "assets/chart/";
    static constexpr std::string_view MELODY_DIR = "assets/chart/_melody/";
    static constexpr std::string_view DEFAULT_AUDIO = "assets/audio/quorvale_drift.ogg";
    static constexpr WindowSize MOBILE_BASE = {1280, 720};
    // Seconds added to every judgment window, by Assist (Loose, Standard, Strict).
    static constexpr std::array<double, 3> ASSIST_WINDOWS = {0.02, 0.0, -0.015};
    static constexpr double SAVE_DELAY = 0.35;
    static constexpr int SAVE_RETRY_MAX = 3;

    explicit GameData(GameDataOptions options = GameDataOptions::from_process(),
                      PlatformApplier applier = {});
    ~GameData() override;
    [[nodiscard]] const char* class_name() const override { return "GameData"; }
    [[nodiscard]] static GameData* get();  // the live service, or null

    void start();  // the start order; runs once (also from _ready)
    [[nodiscard]] bool started() const { return _started; }
    PlatformApplier& applier() { return _applier; }
    GameDataOptions& options() { return _options; }

    // Catalogue
    [[nodiscard]] const std::vector<SongChart>& songs() const { return _songs; }
    [[nodiscard]] int selected_song() const { return _selected_song; }
    [[nodiscard]] const SongChart& chart() const;  // an empty record while the catalogue is empty
    [[nodiscard]] const std::string& selected_difficulty() const { return _selected_difficulty; }
    void set_selected_difficulty(std::string key) { _selected_difficulty = std::move(key); }
    [[nodiscard]] int song_count() const { return static_cast<int>(_songs.size()); }
    [[nodiscard]] const SongChart& song_meta(int index = -1) const;
    [[nodiscard]] std::string song_id(int index = -1) const;
    [[nodiscard]] std::string song_title() const;
    [[nodiscard]] std::string song_subtitle() const;
    [[nodiscard]] std::string tagline() const;
    [[nodiscard]] std::string artist() const;
    [[nodiscard]] std::string intro_text() const;
    [[nodiscard]] std::string sector_label() const;
    [[nodiscard]] std::string sector_label_at(int index) const;
    [[nodiscard]] std::string tier_key(int index = -1) const;  // "tier.beginner", ...
    [[nodiscard]] std::string tier_label(int index = -1) const;
    [[nodiscard]] std::string song_audio() const;
    [[nodiscard]] double song_duration() const;
    [[nodiscard]] int song_bpm() const;
    [[nodiscard]] double preview_ratio() const;
    [[nodiscard]] std::string song_sector_name_at(int index) const;
    [[nodiscard]] std::vector<std::string> difficulty_keys() const;
    [[nodiscard]] const DifficultyChart& difficulty_data(std::string_view key) const;
    [[nodiscard]] double difficulty_level(std::string_view key) const;
    [[nodiscard]] std::string difficulty_name(std::string_view key) const;
    [[nodiscard]] int difficulty_stars(std::string_view key) const;
    [[nodiscard]] std::string difficulty_stars_text(std::string_view key) const;
    [[nodiscard]] int difficulty_note_count(std::string_view key) const;

    // Selection
    void select_song(int index, bool save = true);
    void select_song_offset(int dir);
    void select_difficulty(std::string_view key);

    // Settings
    [[nodiscard]] const Settings& settings() const { return _typed; }
    [[nodiscard]] const VariantDict& stored_settings() const { return _settings; }  // as the file holds them
    // Checks the value against the key's row (SettingsTable::checked; a choice by its enum), stores it,
    // applies what depends on it and emits settings_changed(key); false, with nothing changed, when
    // the row refuses it.
    bool set_setting(SettingKey key, const Variant& value);
    template <class E>
    requires std::is_enum_v<E>
    bool set_setting(SettingKey key, E choice) {
        return set_setting(key, Variant(static_cast<int64_t>(choice)));
    }
    void apply_settings();  // frame cap, vsync, content scale, note look, interface font

    // Device and mode
    [[nodiscard]] bool is_handheld() const;
    [[nodiscard]] bool is_touch_mode() const { return is_handheld() || _simulate_touch; }
    [[nodiscard]] bool is_desktop_mode() const { return !is_touch_mode(); }
    [[nodiscard]] std::string platform_label() const;

    // Play feel and look
    [[nodiscard]] double assist_delta() const;
    [[nodiscard]] PlayConfig play_config() const;  // the settings a play reads, taken now
    [[nodiscard]] double timing_offset() const;
    [[nodiscard]] double note_speed() const;
    [[nodiscard]] NoteShape note_shape() const { return _typed.note_shape; }
    [[nodiscard]] double bg_brightness() const;
    [[nodiscard]] Color song_accent(int index = -1) const;

    // Effects quality (never saved)
    [[nodiscard]] double fx_scale() const;
    [[nodiscard]] bool bloom_enabled() const;
    [[nodiscard]] bool auto_degraded() const { return _auto_degraded; }
    void set_session_quality(double fx_scale_value, bool bloom_on);
    void clear_session_quality();

    // Records and achievements
    bool save_best(std::string_view diff, const PlayResult& result, int index = -1);
    [[nodiscard]] BestRecord best_of(std::string_view diff, int index = -1) const;
    [[nodiscard]] BestRecord best_any(int index) const;
    [[nodiscard]] bool song_has_record(int index) const { return best_any(index).score > 0; }
    [[nodiscard]] std::string song_best_rank(int index) const { return best_any(index).rank; }
    [[nodiscard]] int cleared_song_count() const;
    [[nodiscard]] const std::map<std::string, BestRecord>& best() const { return _best; }
    std::vector<std::string> check_achievements(const PlayResult& result, std::string_view diff);
    [[nodiscard]] VariantDict achievement_progress() const;  // "unlocked", "total"
    [[nodiscard]] const VariantDict& achievements() const { return _achievements; }
    [[nodiscard]] int64_t total_play_count() const { return _play_count; }

    // Saving
    void request_save();  // batched: one write 0.35 s after the first request
    bool save_now();      // writes at once, on this thread
    [[nodiscard]] bool save_pending() const { return _save_pending; }
    [[nodiscard]] const SaveFile& save_file() const { return _save; }

    // Melody curves (NaN: no value)
    [[nodiscard]] const MelodyCurve& melody_curve(std::string_view id = {});
    [[nodiscard]] double melody_lane_at(double t, std::string_view id = {});
    [[nodiscard]] double melody_midi_at(double t, std::string_view id = {});
    [[nodiscard]] double melody_center(std::string_view id = {});
    [[nodiscard]] double melody_span(std::string_view id = {});

    Signal<int> song_changed;
    Signal<SettingKey> settings_changed;
    Signal<> session_quality_changed;
    Signal<> progress_changed;
    Signal<std::string> achievement_unlocked;

  protected:
    void _ready() override;
    void _exit_tree() override;
    void _process(double delta) override;

  private:
    void apply_setting(SettingKey key);  // what depends on one setting
    void load_save();
    void load_catalogue();
    void pick_start_selection();
    void fit_window();
    [[nodiscard]] std::optional<std::string> read_resource(std::string_view path) const;
    [[nodiscard]] bool is_oversized_chart(std::string_view path) const;  // warns when it is
    [[nodiscard]] std::string record_key(std::string_view diff, int index) const;
    [[nodiscard]] int resolve_index(int index) const;  // negative: current; else clamped
    [[nodiscard]] std::string today() const;
    [[nodiscard]] std::string translate(std::string_view key) const;
    // Writes a snapshot of the save: on the worker in the game, else at once; done(landed) runs on the
    // main thread.
    void write_save(std::function<void(bool)> done);
    void run_deferred_save();
    void deferred_save_done(bool ok);

    GameDataOptions _options;
    PlatformApplier _applier;
    bool _started = false;
    bool _simulate_touch = false;

    std::vector<SongChart> _songs;
    int _selected_song = 0;
    std::string _selected_difficulty = "EZ";

    VariantDict _settings;  // the stored record
    Settings _typed;        // the same, typed
    double _fx_override = -1.0;
    int _bloom_override = -1;
    bool _auto_degraded = false;

    SaveFile _save;
    std::map<std::string, BestRecord> _best;
    VariantDict _achievements;
    int64_t _play_count = 0;
    bool _save_pending = false;
    int _save_retries = 0;

    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, MelodyCurve, TextHash, std::equal_to<>> _melody;
};

}  // namespace qv
