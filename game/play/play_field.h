#pragma once
// The play-field model of one play: layout numbers, the prepared notes, the three line slots and the
// note view pool, set up in the order the play screen builds itself. It reads a chart and a plain
// settings value only, so the judge loop and a headless simulator can run on it without any view
// (no view host: no pool).
//
//   creation   PlayField(config, host), begin(song, difficulty), resize(w, h)
//   build      build_slots, then warm_note_pool, then load_chart (the play screen's build order)
//   per frame  slots().update(...), ensure_note_view / release_note_view
//   judging    good_window, grade_time, hit_radius, cover_radius, slots() transforms and bows
#include <optional>
#include <string>
#include <string_view>

#include "game/data/melody_curve.h"
#include "game/data/play_config.h"
#include "game/data/song_chart.h"
#include "game/play/line_slots.h"
#include "game/play/note_view.h"
#include "game/play/note_view_pool.h"
#include "game/play/play_chart.h"
#include "game/play/play_layout.h"

namespace qv {

class PlayField {
  public:
    explicit PlayField(const PlayConfig& config, NoteViewHost* host = nullptr);

    // The song and difficulty of the play (a difficulty the song lacks falls back to FALLBACK_DIFFICULTY):
    // line count, approach time and look-ahead, duration and tempo. The difficulty is copied: the field never
    // points into the catalogue.
    void begin(const SongChart& song, std::string_view difficulty);
    void resize(double width, double height);     // layout numbers and the line root's stage
    void apply_config(const PlayConfig& config);  // a settings change: windows, note speed, look-ahead

    void build_slots();
    void warm_note_pool(int count = NoteViewPool::NOTE_POOL_MIN);
    // The whole chart preparation: notes, then the slots' motions and allowed slots from its events.
    void load_chart(const MelodyCurve* melody);
    // "MELODY song=... notes=... melody=... lanes=..." for the performance log.
    [[nodiscard]] std::string melody_log_line(std::string_view song_id) const;

    NoteView* ensure_note_view(PlayNote& note);  // null without a host or when no view is free
    void release_note_view(PlayNote& note);
    void free_idle_views();

    [[nodiscard]] double good_window(NoteKind kind) const;
    [[nodiscard]] int grade_time(double delta, NoteKind kind) const;
    [[nodiscard]] double hit_radius(NoteKind kind) const { return _layout.hit_radius(kind); }
    [[nodiscard]] double cover_radius() const { return _layout.cover_radius(); }

    [[nodiscard]] const PlayConfig& config() const { return _config; }
    [[nodiscard]] const PlayLayout& layout() const { return _layout; }
    [[nodiscard]] PlayChart& chart() { return _chart; }
    [[nodiscard]] const PlayChart& chart() const { return _chart; }
    [[nodiscard]] std::vector<PlayNote>& notes() { return _chart.notes(); }
    [[nodiscard]] LineSlots& slots() { return _slots; }
    [[nodiscard]] const LineSlots& slots() const { return _slots; }
    [[nodiscard]] NoteViewPool* pool() { return _pool ? &*_pool : nullptr; }
    [[nodiscard]] const std::string& difficulty() const { return _diff; }
    [[nodiscard]] int max_slots() const { return _max_slots; }
    [[nodiscard]] double duration() const { return _duration; }
    [[nodiscard]] double bpm() const { return _bpm; }
    [[nodiscard]] double seconds_per_beat() const { return _spb; }

  private:
    PlayConfig _config;
    PlayLayout _layout;
    PlayChart _chart;
    LineSlots _slots;
    std::optional<NoteViewPool> _pool;
    std::optional<DifficultyChart> _difficulty;
    std::string _diff = std::string(FALLBACK_DIFFICULTY);
    int _max_slots = 0;
    double _duration = 91.6;
    double _bpm = 150.0;
    double _spb = 0.4;
};

}  // namespace qv
