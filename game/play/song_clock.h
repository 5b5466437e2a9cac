#pragma once
// The three times of a play: the song clock every note is judged on, the input time of each event,
// and the view clock everything is drawn on.
//
// With music the song clock is re-read from the audio (position + time since the last mix - output
// latency + the player's offset) whenever it is updated, and a negative reading leaves it where it
// was. Without music it advances by the deltas it is given. After the end it stands still.
#include <cstdint>

#include "game/play/audio_clock_source.h"

namespace qv {

class SongClock {
  public:
    static constexpr double JUDGE_STEP = 1.0 / 120.0;
    static constexpr double VIEW_CLOCK_SNAP = 0.15;
    static constexpr double VIEW_CLOCK_FOLLOW = 7.0;  // per second
    static constexpr double INPUT_BEHIND = 0.06;      // how far an input time may lie behind the clock

    explicit SongClock(AudioClockSource* source = nullptr, double offset = 0.0);

    void set_source(AudioClockSource* source) { _source = source; }
    void set_offset(double offset) { _offset = offset; }
    void reset();

    void update(double delta);       // re-read from the audio, or advance by delta without music
    void update_view(double delta);  // once per frame, after update
    void set_frame_delta(double delta) { _frame_delta = delta; }  // the last frame's length
    void finish(double duration);  // the song ended: max(clock, duration), frozen from now on

    // The song time at which an event stamped `stamp_usec` happened, minus `lead`. A stamp of 0, or
    // one in the future, is taken as now. The result is kept between clock - 0.06 - lead and
    // clock + max(0.09, 1.5 x last frame + 0.02).
    [[nodiscard]] double input_time(int64_t stamp_usec, double lead = 0.0) const;
    // The raw audio time now, or false while the music is not playing or reads negative.
    [[nodiscard]] bool raw(double& out) const;

    [[nodiscard]] double now() const { return _clock; }
    [[nodiscard]] double view_now() const { return _view; }
    [[nodiscard]] bool finished() const { return _finished; }

  private:
    AudioClockSource* _source = nullptr;
    double _offset = 0.0;
    double _clock = 0.0;
    double _view = 0.0;
    bool _view_ready = false;
    bool _finished = false;
    double _frame_delta = 0.0;
};

}  // namespace qv
