#pragma once
// A deterministic play: a fake music clock, frames and fixed ticks at set rates, and scripted input
// events with their own stamps, each delivered some time after it happened. Tests, "--autoplay"
// checks and the benchmarks drive a PlayLoop through it.
#include <cstdint>
#include <vector>

#include "game/play/fake_audio_clock.h"
#include "game/play/play_loop.h"
#include "platform/input/input_event.h"

namespace qv {

class PlaySimulator {
  public:
    struct Options {
        double fps = 60.0;
        double tick_rate = 60.0;      // the platform's fixed tick
        int max_ticks_per_frame = 8;  // the platform's catch-up cap
        bool music = true;            // false: no song stream, the clock runs on judge steps
        double latency = 0.0;         // s of output latency
        double stream_length = 0.0;   // s; 0 plays until the end fallback
        bool autoplay = false;
        bool keep_events = false;  // keep every event in log()
        int64_t start_usec = 1000000;
    };

    PlaySimulator(PlayField& field, const Options& options);

    [[nodiscard]] PlayLoop& loop() { return _loop; }
    [[nodiscard]] FakeAudioClock& audio() { return _audio; }
    [[nodiscard]] const std::vector<PlayEvent>& log() const { return _log; }
    [[nodiscard]] int64_t now_usec() const { return _audio.now; }
    [[nodiscard]] int frames() const { return _frames; }

    // An event that happened at `stamp_usec` and reaches the loop at `deliver_usec` (not earlier).
    void schedule(const InputEvent& event, int64_t stamp_usec, int64_t deliver_usec);
    // Helpers: a lane key press or release heard at song time t, delivered `late` s after.
    void key(int column, bool pressed, double song_time, double late = 0.0);
    void mouse(InputKind kind, bool pressed, FieldPoint pos, double song_time, double late = 0.0);
    void touch(InputKind kind, int index, bool pressed, FieldPoint pos, double song_time, double late = 0.0);
    [[nodiscard]] int64_t usec_at(double song_time) const { return _audio.usec_at(song_time); }

    void run_frame();
    void run_until_song(double song_time);  // frames until the song clock reaches it
    // Frames until the end of song has begun and 1.05 s passed, then the results; false when the play
    // had not ended after `max_seconds` of frames.
    bool run_to_end(double max_seconds = 4000.0);

  private:
    struct Scheduled {
        InputEvent event;
        int64_t deliver = 0;
    };

    FakeAudioClock _audio;
    PlayLoop _loop;
    Options _options;
    std::vector<Scheduled> _inputs;
    size_t _next_input = 0;
    std::vector<PlayEvent> _log;
    int64_t _frame_usec = 16667;
    int64_t _tick_usec = 16667;
    int64_t _tick_debt = 0;
    int _frames = 0;
};

}  // namespace qv
