#pragma once
// SongCatalogue: the songs read from their charts in catalogue order, and the selection (the song and
// the difficulty of the next play). Songs whose chart is missing or unusable are skipped without a
// gap. With no song at all every accessor still answers, with a default.
//
//   songs       song_count, song_meta, song_id, song_title, sector_label, tier_key, song_accent, ...
//   difficulty  difficulty_keys, difficulty_data, difficulty_name, difficulty_stars, ...
//   selection   select_song, select_song_offset, select_difficulty          -> song_changed
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/difficulty_chart.h"
#include "game/data/game_data_options.h"
#include "game/data/song_chart.h"
#include "game/data/song_order.h"
#include "platform/core/color.h"
#include "platform/scene/signal.h"

namespace qv {

class SettingsStore;

class SongCatalogue {
  public:
    static constexpr std::array<std::string_view, 8> FALLBACK_ACCENTS = {
        "#00F5D4", "#6C63FF", "#FF3D9A", "#7BE0FF", "#FF9E3D", "#C7B9FF", "#B4FF39", "#FFD166"};
    static constexpr std::string_view CHART_DIR = "assets/chart/";
    static constexpr std::string_view DEFAULT_AUDIO = "assets/audio/quorvale_drift.ogg";

    // The selection is saved through `settings`, which also carries the theme colour of song_accent.
    SongCatalogue(const GameDataOptions& options, SettingsStore& settings);
    ~SongCatalogue();
    SongCatalogue(const SongCatalogue&) = delete;
    SongCatalogue& operator=(const SongCatalogue&) = delete;

    // Reads every chart of SONG_ORDER, then picks the saved song and difficulty (QV_SONG_ID and
    // QV_DIFFICULTY win); neither pick is written back.
    void load();

    [[nodiscard]] const std::vector<SongChart>& songs() const { return _songs; }
    [[nodiscard]] int selected_song() const { return _selected_song; }
    [[nodiscard]] const SongChart& chart() const;  // an empty record while the catalogue is empty
    [[nodiscard]] const std::string& selected_difficulty() const { return _selected_difficulty; }
    // The difficulty of the next play, as the main scene sets it before a play; not saved.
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
    [[nodiscard]] std::string song_title_at(int index) const;
    [[nodiscard]] std::string song_sector_name_at(int index) const;
    [[nodiscard]] std::string song_tagline_at(int index) const;
    // The song's accent, or the theme colour the settings pick instead.
    [[nodiscard]] Color song_accent(int index = -1) const;

    [[nodiscard]] std::vector<std::string> difficulty_keys() const;
    [[nodiscard]] const DifficultyChart& difficulty_data(std::string_view key) const;
    [[nodiscard]] double difficulty_level(std::string_view key) const;
    [[nodiscard]] std::string difficulty_name(std::string_view key) const;
    [[nodiscard]] int difficulty_stars(std::string_view key) const;
    [[nodiscard]] std::string difficulty_stars_text(std::string_view key) const;
    [[nodiscard]] int difficulty_note_count(std::string_view key) const;

    void select_song(int index, bool save = true);
    void select_song_offset(int dir);
    void select_difficulty(std::string_view key);

    Signal<int> song_changed;

  private:
    void pick_start_selection();
    [[nodiscard]] bool is_oversized_chart(std::string_view path) const;  // warns when it is
    [[nodiscard]] int resolve_index(int index) const;                    // negative: current; else clamped
    [[nodiscard]] std::string translate(std::string_view key) const;

    const GameDataOptions& _options;
    SettingsStore& _settings;
    Connection _difficulty_setting;  // a written "difficulty" setting selects it

    std::vector<SongChart> _songs;
    int _selected_song = 0;
    std::string _selected_difficulty = std::string(DEFAULT_DIFFICULTY);
};

}  // namespace qv
