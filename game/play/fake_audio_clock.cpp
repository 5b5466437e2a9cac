/*
 * Derives its readings from `now`, which the caller moves, by splitting the elapsed time at the
 * last mix.
 */
#include "game/play/fake_audio_clock.h"

#include <algorithm>
#include <cmath>

namespace qv {

int64_t FakeAudioClock::last_mix() const {
    if (now <= start_usec || mix_period_usec <= 0) return std::min(now, start_usec);
    // The integer division drops the unfinished period: 25000 usec after the start, the last mix
    // lies at 2 x 10667 = 21334, leaving 3666 since then.
    return start_usec + (now - start_usec) / mix_period_usec * mix_period_usec;
}

bool FakeAudioClock::ended() const {
    return has_stream && length > 0.0 && static_cast<double>(now - start_usec) / 1e6 >= length;
}

bool FakeAudioClock::is_playing() const {
    return has_stream && now >= start_usec && !ended();
}

double FakeAudioClock::playback_position() {
    return static_cast<double>(last_mix() - start_usec) / 1e6;
}

double FakeAudioClock::time_since_last_mix() {
    return static_cast<double>(now - last_mix()) / 1e6;
}

int64_t FakeAudioClock::usec_at(double song_time) const {
    return start_usec + static_cast<int64_t>(std::llround((song_time + latency) * 1e6));
}

}  // namespace qv
