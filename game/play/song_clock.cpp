/*
 * Keeps a judged clock that follows the audio and a smoothed view clock that chases it. Each frame
 * needs update before update_view, since the view is corrected towards the clock just set;
 * input_time reads the audio afresh and bounds the result around that same clock.
 */
#include "game/play/song_clock.h"

#include <algorithm>
#include <cmath>

namespace qv {

SongClock::SongClock(AudioClockSource* source, double offset) : _source(source), _offset(offset) {}

void SongClock::reset() {
    _clock = 0.0;
    _view = 0.0;
    _view_ready = false;
    _finished = false;
    _frame_delta = 0.0;
}

bool SongClock::raw(double& out) const {
    if (!_source || !_source->is_playing()) return false;
    // Position first, then the time since that mix: together they follow what is being heard.
    const double position = _source->playback_position();
    const double since = _source->time_since_last_mix();
    const double value = position + since - _source->output_latency() + _offset;
    if (!std::isfinite(value) || value < 0.0) return false;
    out = value;
    return true;
}

void SongClock::update(double delta) {
    if (_finished) return;
    if (_source && _source->is_playing()) {
        double value = 0.0;
        // While music plays, a failed reading holds the clock still; delta is not used as a
        // substitute.
        if (raw(value)) _clock = value;
        return;
    }
    if (std::isfinite(delta)) _clock += delta;
}

void SongClock::update_view(double delta) {
    if (!_view_ready) {
        _view = _clock;
        _view_ready = true;
        return;
    }
    if (std::isfinite(delta)) _view += delta;
    const double diff = _clock - _view;
    // Written as a negated <= so that a NaN difference also snaps. A gap of 0.1 s at a 1/60 s
    // frame closes by 7/60 of itself, about 0.012 s; a gap of 0.2 s jumps at once.
    if (!(std::abs(diff) <= VIEW_CLOCK_SNAP))
        _view = _clock;
    else
        _view += diff * std::min(1.0, VIEW_CLOCK_FOLLOW * std::max(delta, 0.0));
}

void SongClock::finish(double duration) {
    if (std::isfinite(duration)) _clock = std::max(_clock, duration);
    _finished = true;
}

double SongClock::input_time(int64_t stamp_usec, double lead) const {
    double value = 0.0;
    if (!_finished && raw(value)) {
        const int64_t now = _source->now_usec();
        if (stamp_usec > 0 && stamp_usec < now) value -= static_cast<double>(now - stamp_usec) / 1e6;
        // A 1/60 s frame gives 0.045, so 0.09 applies; a 0.1 s frame allows 0.17.
        const double ahead = std::max(0.09, 1.5 * _frame_delta + 0.02);
        return std::clamp(value - lead, _clock - INPUT_BEHIND - lead, _clock + ahead);
    }
    return _clock - lead;
}

}  // namespace qv
