/*
 * Plays scripted input into a PlayLoop on simulated time. The helpers turn song times into stamped
 * events, and schedule keeps them sorted by delivery. run_frame then steps the fake clock from
 * delivery to delivery up to the frame's end, runs the ticks that are due, and finishes with one
 * frame update. The two longer runs repeat run_frame until a song time, the end of the song or a
 * time limit.
 */
#include "game/data/lane_math.h"
#include "game/play/play_simulator.h"

#include <algorithm>
#include <cmath>

namespace qv {

// The loop is given the address of _audio, which is declared before it and so already constructed.
// The clock's fields are filled in before start, so the loop starts on the configured time and
// latency.
PlaySimulator::PlaySimulator(PlayField& field, const Options& options)
    : _loop(field, options.music ? &_audio : nullptr), _options(options) {
    _audio.start_usec = options.start_usec;
    _audio.now = options.start_usec;
    _audio.latency = options.latency;
    _audio.length = options.stream_length;
    _audio.has_stream = options.music;
    // 60 fps gives 16667 µs. Rates below 1 count as 1, which avoids dividing by zero, and the 1000
    // µs floor keeps the tick loop in run_frame from subtracting nothing forever.
    _frame_usec = std::max<int64_t>(1000, std::llround(1e6 / std::max(options.fps, 1.0)));
    _tick_usec = std::max<int64_t>(1000, std::llround(1e6 / std::max(options.tick_rate, 1.0)));
    _loop.set_autoplay(options.autoplay);
    _loop.start();
    _inputs.reserve(256);
    if (options.keep_events) _log.reserve(4096);
}

void PlaySimulator::schedule(const InputEvent& event, int64_t stamp_usec, int64_t deliver_usec) {
    Scheduled s{event, std::max(deliver_usec, stamp_usec)};
    s.event.time_usec = stamp_usec;
    // Kept in delivery order; events with the same delivery keep their scheduling order.
    auto at = std::upper_bound(_inputs.begin() + static_cast<std::ptrdiff_t>(_next_input), _inputs.end(),
                               s.deliver, [](int64_t d, const Scheduled& x) { return d < x.deliver; });
    // The search began at _next_input, so delivered entries and that index stay put. An event
    // whose delivery time has already passed goes out in the next frame.
    _inputs.insert(at, s);
}

void PlaySimulator::key(int column, bool pressed, double song_time, double late) {
    InputEvent e;
    e.kind = InputKind::Key;
    e.keycode = e.physical_keycode = LANE_KEYCODES[static_cast<size_t>(std::clamp(column, 0, 8))];
    e.pressed = pressed;
    const int64_t stamp = usec_at(song_time);
    // With late = 0.05 the event arrives 50000 µs after its stamp; a negative value is raised to
    // the stamp by schedule.
    schedule(e, stamp, stamp + std::llround(late * 1e6));
}

void PlaySimulator::mouse(InputKind kind, bool pressed, FieldPoint pos, double song_time, double late) {
    InputEvent e;
    e.kind = kind;
    e.button = kind == InputKind::MouseButton ? MouseButton::Left : MouseButton::None;
    e.pressed = pressed;
    e.position = {static_cast<float>(pos.x), static_cast<float>(pos.y)};
    const int64_t stamp = usec_at(song_time);
    schedule(e, stamp, stamp + std::llround(late * 1e6));
}

void PlaySimulator::touch(InputKind kind, int index, bool pressed, FieldPoint pos, double song_time,
                          double late) {
    InputEvent e;
    e.kind = kind;
    e.index = index;
    e.pressed = pressed;
    e.position = {static_cast<float>(pos.x), static_cast<float>(pos.y)};
    const int64_t stamp = usec_at(song_time);
    schedule(e, stamp, stamp + std::llround(late * 1e6));
}

void PlaySimulator::run_frame() {
    const int64_t end = _audio.now + _frame_usec;
    while (_next_input < _inputs.size() && _inputs[_next_input].deliver <= end) {
        const Scheduled& s = _inputs[_next_input++];
        // Input is handled at its delivery time rather than at the frame's end; max keeps an
        // overdue event from turning the clock back.
        _audio.now = std::max(_audio.now, s.deliver);
        _loop.handle_input(s.event);
    }
    _audio.now = end;
    if (_options.music && _audio.ended() && !_loop.ending()) _loop.on_music_finished();
    // The remainder carries over: at 60 fps and 120 ticks per second, two ticks of 8333 µs run and
    // 1 µs stays owed.
    _tick_debt += _frame_usec;
    int ticks = 0;
    while (_tick_debt >= _tick_usec) {
        _tick_debt -= _tick_usec;
        // Ticks over the cap are paid off but not run. A one-second frame at 60 ticks per second
        // owes 59, runs 8 and drops 51, so no backlog reaches the next frame.
        if (ticks < _options.max_ticks_per_frame) {
            _loop.tick(static_cast<double>(_tick_usec) / 1e6);
            ++ticks;
        }
    }
    _loop.frame(static_cast<double>(_frame_usec) / 1e6);
    if (_options.keep_events) _log.insert(_log.end(), _loop.events().begin(), _loop.events().end());
    _loop.clear_events();
    ++_frames;
}

void PlaySimulator::run_until_song(double song_time) {
    // Gives up after 4000 s of simulated time, in case the song clock never gets there.
    const int64_t limit = _audio.now + static_cast<int64_t>(4e9);
    while (_loop.clock().now() < song_time && !_loop.ending() && _audio.now < limit) run_frame();
}

bool PlaySimulator::run_to_end(double max_seconds) {
    const int64_t limit = _audio.now + std::llround(max_seconds * 1e6);
    while (!_loop.ending() && _audio.now < limit) run_frame();
    // finish has not been called here, so a later call can carry the play on.
    if (!_loop.ending()) return false;
    const int64_t settle = _audio.now + 1050000;
    while (_audio.now < settle) run_frame();
    _loop.finish();
    return true;
}

}  // namespace qv
