#pragma once
// The drive of one play: the judge loop on the fixed tick, the per-frame work, input and hit
// selection, holds and traces, verdicts and scoring, automatic play and the end of the song.
//
// The screen owns one PlayLoop next to its PlayField and drives it:
//   start()                once the build is done and the music has started
//   tick(delta)            on every fixed tick: judge steps of 1/120 s
//   handle_input(event)    for every play input no control consumed
//   frame(delta)           once per frame: clocks, energy, line slots, note views, key rail, end fallback
//   events()               what happened since clear_events(), for the screen's feedback
//   on_music_finished()    the player's end notice; finish() when the results are shown
// It allocates nothing per step or frame once started (the event queue is reserved; the screen drains
// it each frame).
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "game/data/lane_math.h"
#include "game/play/audio_clock_source.h"
#include "game/play/band_source.h"
#include "game/play/play_event.h"
#include "game/play/play_field.h"
#include "game/play/play_tally.h"
#include "game/play/pointer_track.h"
#include "game/play/song_clock.h"
#include "platform/core/rng.h"
#include "platform/core/vec3.h"
#include "platform/input/input_event.h"

namespace qv {

enum class PlayInput : uint8_t { Ignored, Consumed, TogglePause };

class PlayLoop {
  public:
    static constexpr double JUDGE_STEP = SongClock::JUDGE_STEP;
    static constexpr double END_FALLBACK = 0.35;      // s after the duration
    static constexpr double FLICK_SPEED = 300.0;      // px/s
    static constexpr double MIN_READING_GAP = 0.004;  // s between stamps for a speed reading of its own
    static constexpr double HOLD_GAP_FAIL = 0.2;
    static constexpr double TRACE_RADIUS = 112.0;
    static constexpr double TRACE_PERFECT = 112.0 * 0.62;
    static constexpr double TRACE_OUTER = 112.0 * 1.4;
    static constexpr double PRESS_LOOKAHEAD = 0.2;  // s past the input time, plus the assist
    static constexpr double HINT_LEAD = 2.15;
    static constexpr double KEY_RAIL_AHEAD = 1.15;
    static constexpr double KEY_RAIL_BEHIND = 0.2;
    static constexpr int MAX_POINTERS = 11;  // the mouse and ten touches

    PlayLoop(PlayField& field, AudioClockSource* audio = nullptr, BandSource* spectrum = nullptr);

    // Options, set before start().
    void set_autoplay(bool on) { _autoplay = on; }
    void set_seed(uint64_t seed) { _rng.set_seed(seed); }
    void raise_duration(double seconds);  // the song stream's length
    [[nodiscard]] double duration() const { return _duration; }

    // The notes are prepared (load_chart) and the music has started: tallies, windows, tilt 0.
    void start();
    void refresh_windows();  // after a settings change of the field's config

    void tick(double delta);
    void frame(double delta);
    PlayInput handle_input(const InputEvent& event);

    void set_paused(bool paused);  // a pause refreshes the clock, zeroes the tilt, clears input
    void set_input_blocked(bool on) { _input_blocked = on; }  // a guide is open or an exit is under way
    void on_music_finished();                                 // end of song: settle every open note (quietly)
    void finish();  // results shown: loops stop, pending weight 0, keys cleared
    void set_accelerometer(Vec3 value) { _accel = value; }

    [[nodiscard]] std::span<const PlayEvent> events() const { return _events; }
    void clear_events() { _events.clear(); }

    [[nodiscard]] const SongClock& clock() const { return _clock; }
    [[nodiscard]] SongClock& clock() { return _clock; }
    [[nodiscard]] const PlayTally& tally() const { return _tally; }
    [[nodiscard]] PlayTally& tally() { return _tally; }
    [[nodiscard]] PlayResult result() const { return _tally.result(); }
    [[nodiscard]] double tilt() const { return _tilt; }
    [[nodiscard]] double energy() const { return _energy; }
    [[nodiscard]] double spectrum_level() const { return _spec_level; }
    [[nodiscard]] double ember() const { return _ember; }
    [[nodiscard]] double glitch() const { return _glitch; }
    [[nodiscard]] int tilt_focus() const { return _tilt_focus; }  // dir of the next pulse, 0 for none
    [[nodiscard]] bool ending() const { return _ending; }
    [[nodiscard]] bool finished() const { return _finished; }
    [[nodiscard]] bool paused() const { return _paused; }
    [[nodiscard]] bool autoplay() const { return _autoplay; }
    [[nodiscard]] const std::array<bool, LANE_COUNT>& lane_down() const { return _lane_down; }
    [[nodiscard]] const std::array<bool, LANE_COUNT>& lane_near() const { return _lane_near; }
    [[nodiscard]] const PointerTrack& pointer(int id) const { return _pointers[static_cast<size_t>(id)]; }
    [[nodiscard]] int steps() const { return _steps; }

    void judge_step();  // one 1/120 s step (tick() runs as many as the time asks for)

  private:
    friend struct PlayLoopProbe;  // tests run the pieces of the judge loop one by one

    // Pieces of the judge loop.
    void update_notes(double now, double delta);
    void update_note_views(double now, double delta);
    void update_energy(double delta);
    void update_tilt(double delta);
    void update_key_rail(double now);
    void update_tilt_focus(double now);
    [[nodiscard]] bool drag_covered(int note) const;
    // The same questions at song time `at`, from the stamped presses and releases.
    [[nodiscard]] bool hold_contact_at(int note, double at) const;
    [[nodiscard]] double nearest_pointer_distance_at(int slot, FieldPoint local, double at) const;
    [[nodiscard]] bool lane_held_at(int column, double at) const;
    [[nodiscard]] FieldPoint rest_local(const PlayNote& note) const;  // lane x 480, lineY + bow

    struct NoteInfo {
        NoteKind kind = NoteKind::Tap;
        int column = 4;
        double good = 0.0;
        double radius = 150.0;
    };

    // Input.
    void key_down(int column, double now);
    void key_up(int column, double now);
    void pointer_down(int id, FieldPoint pos, double stamp, double now);
    void pointer_move(int id, FieldPoint pos, double stamp, double now);
    void pointer_up(int id, FieldPoint pos, double stamp, double now);
    void flush_motion(PointerTrack& p);
    void try_lane_press(int column, double now);
    void try_press(FieldPoint pos, double now);
    void try_flick(FieldPoint pos, double speed, double now);
    [[nodiscard]] int pulse_checked(const PlayNote& note, int grade) const;
    [[nodiscard]] bool tilt_keys_held() const;
    [[nodiscard]] bool any_pointer_near(int slot, FieldPoint local, double radius) const;
    void clear_input();

    // Steps and verdicts.
    void normal_step(int i, double now, double delta);
    void autoplay_step(int i, double now);
    void autoplay_start_long(int i, double now);
    void resolve_single(int i, int grade, double delta);
    void begin_hold(int i, int grade, double now);
    void update_hold(int i, double now, double delta);
    void start_trace(int i, double now);
    void update_trace(int i, double now, double delta);
    void mark_long_broken(int i);
    void finish_long(int i, bool forced);
    void miss_note(int i, bool quiet);
    void miss_feedback();
    void increment_combo();
    void check_milestone();
    void finalize_remaining();
    [[nodiscard]] static int classify_ratio(double ratio);
    [[nodiscard]] FieldPoint slot_rest_global(const PlayNote& note) const;
    [[nodiscard]] FieldPoint head_or_rest(const PlayNote& note) const;
    void set_progress(PlayNote& note, double now) const;
    PlayEvent& emit(PlayEventKind kind, int note);
    void advance_cursors();
    [[nodiscard]] bool lane_key_covered(int note) const;
    void mark_seen(int note, double now);

    PlayField& _field;
    SongClock _clock;
    BandSource* _spectrum = nullptr;
    std::vector<PlayNote>* _notes = nullptr;
    std::vector<NoteInfo> _info;
    std::vector<PlayEvent> _events;
    size_t _first_open = 0;  // every note before it is judged
    size_t _first_view = 0;  // every note before it is judged and has no view
    double _duration = 0.0;
    double _frame_delta = 0.0;
    uint32_t _seen_kinds = 0;  // note kinds whose first-time hint has been shown
    PlayTally _tally;
    Rng _rng{0x9e3779b97f4a7c15ULL};

    bool _started = false;
    bool _autoplay = false;
    bool _paused = false;
    bool _ending = false;
    bool _finished = false;
    bool _input_blocked = false;
    double _judge_accumulator = 0.0;
    double _input_lead = 0.0;
    double _tilt = 0.0;
    double _energy = 0.35;
    double _spec_level = 0.0;
    double _energy_tick = 0.0;
    double _glitch = 0.0;
    double _ember = 1.0;
    int _tilt_focus = 0;
    int _steps = 0;
    Vec3 _accel;
    uint8_t _tilt_keys = 0;  // bits: Q, left arrow, E, right arrow

    std::array<bool, LANE_COUNT> _lane_down{};
    // The latest presses of each column as (press, release) song times; the release is infinite
    // while the key is down.
    struct KeySpan {
        double down = 0.0;
        double up = -1.0;
    };
    static constexpr size_t KEY_SPANS = 4;
    std::array<std::array<KeySpan, KEY_SPANS>, LANE_COUNT> _lane_spans{};
    std::array<uint8_t, LANE_COUNT> _lane_span_next{};
    std::array<bool, LANE_COUNT> _lane_near{};
    std::array<PointerTrack, MAX_POINTERS> _pointers{};
    FieldPoint _hover = {-10000.0, -10000.0};
};

}  // namespace qv
