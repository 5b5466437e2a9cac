/*
 * Measures whether the game keeps up with the display and, if not, replaces vsync with a software
 * cap. init or rearm starts a warm-up, tick gathers frames into windows, and judge moves the state
 * on once per full window. The path is WARMUP, SYNCED, then DONE if the pace holds, or UNLOCKED
 * and a second verdict before DONE. The display is reached only through the port's hooks, and an
 * empty one is skipped.
 */
#include "game/screens/shell/vsync_guard.h"

#include <algorithm>
#include <cmath>

#include "platform/core/format.h"
#include "platform/core/log.h"

namespace qv {

namespace {
constexpr const char* SOFT_CAP_WARNING = "Quorvale: 本机 VSync 持续错过刷新点，已临时改为软件帧率上限 %d FPS";
constexpr const char* LOCKED_WARNING =
    "Quorvale: 本机性能不足以满帧，已锁定到 %d FPS（不恢复 VSync，避免被锁到半帧）";
}  // namespace

int VsyncGuard::round_half_away(double v) {
    return static_cast<int>(std::round(v));  // std::round already rounds halves away from zero
}

// True when the guard must keep out: on a handheld, with vsync turned off in the settings, or with
// a frame cap chosen there.
bool VsyncGuard::blocked_by_settings() const {
    if (_port.is_handheld && _port.is_handheld()) return true;
    if (_port.setting_vsync && !_port.setting_vsync()) return true;
    if (_port.setting_fps && _port.setting_fps() > 0) return true;
    return false;
}

void VsyncGuard::init(bool novsync_switch) {
    if (novsync_switch || blocked_by_settings()) return;
    double rate = _port.refresh_rate ? _port.refresh_rate() : DEFAULT_REFRESH;
    // A rate under 30, such as 0, is taken as unusable and replaced, which also keeps the division
    // in tick valid.
    _refresh = rate < 30.0 ? DEFAULT_REFRESH : rate;
    _state = State::WARMUP;
    reset_window();
}

// Starts again from the warm-up even after DONE, so a pace that held earlier is measured afresh.
void VsyncGuard::rearm() {
    // Once it has turned vsync off the guard stays out of the way for the rest of the run.
    if (_switched || blocked_by_settings()) return;
    _state = State::WARMUP;
    reset_window();
}

void VsyncGuard::reset_window() {
    _window_time = 0.0;
    _window_frames = 0;
    _window_late = 0;
}

bool VsyncGuard::sync_ok(double window_fps, double late_share) const {
    return window_fps >= _refresh * GUARD_MIN_FPS && late_share <= GUARD_LATE_RATIO;
}

void VsyncGuard::tick(double frame_seconds, bool changing) {
    if (_state == State::IDLE || _state == State::DONE) return;
    // A screen change discards the partial window, so its loading hitches do not count against the
    // display.
    if (changing) {
        reset_window();
        return;
    }
    _window_time += frame_seconds;
    ++_window_frames;
    // Late means more than one and a half refresh periods: at 60 Hz, over 25 ms.
    if (frame_seconds > 1.5 / _refresh) ++_window_late;
    if (_window_time < GUARD_WINDOW) return;
    const double fps = _window_frames / std::max(_window_time, 0.001);
    const double late = static_cast<double>(_window_late) / std::max(_window_frames, 1);
    // The figures are taken before the reset, and the next window starts empty whatever judge
    // decides.
    reset_window();
    judge(fps, late);
}

void VsyncGuard::judge(double window_fps, double late_share) {
    const int refresh_cap = round_half_away(_refresh);
    switch (_state) {
        case State::WARMUP:
            _state = State::SYNCED;  // the first window only warms up
            return;
        case State::SYNCED:
            if (sync_ok(window_fps, late_share)) {
                _state = State::DONE;
                return;
            }
            // With vsync on, a frame that just misses a refresh waits for the next, which can
            // halve the rate; a cap at the rounded refresh rate (59.94 gives 60) avoids that wait.
            if (_port.set_vsync) _port.set_vsync(false);
            if (_port.set_max_fps) _port.set_max_fps(refresh_cap);
            _state = State::UNLOCKED;
            // From here rearm does nothing, so a later screen change cannot restart the
            // measurement.
            _switched = true;
            _ignore_next = true;
            return;
        case State::UNLOCKED: {
            if (_ignore_next) {
                _ignore_next = false;  // the window right after the switch settles the new pacing
                return;
            }
            if (sync_ok(window_fps, late_share)) {
                _state = State::DONE;
                log_warning(format_text(SOFT_CAP_WARNING, _port.max_fps ? _port.max_fps() : refresh_cap));
                return;
            }
            // The cap follows the measured pace, so 47.6 FPS gives 48 if that lies within the
            // limits. The upper limit is raised to MIN_CAP when needed because std::clamp requires
            // low <= high.
            const int cap = std::clamp(round_half_away(window_fps), MIN_CAP, std::max(refresh_cap, MIN_CAP));
            if (_port.set_max_fps) _port.set_max_fps(cap);
            _state = State::DONE;
            log_warning(format_text(LOCKED_WARNING, cap));
            return;
        }
        case State::IDLE:
        case State::DONE:
            return;
    }
}

}  // namespace qv
