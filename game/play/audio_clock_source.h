#pragma once
// Where the play reads the music's time. The screen hands the loop a MusicClock over the real player;
// the simulator hands it a FakeAudioClock. All times in seconds, except now_usec, which is on the same
// microsecond clock as the input events' stamps.
#include <cstdint>

namespace qv {

class AudioClockSource {
  public:
    virtual ~AudioClockSource() = default;
    [[nodiscard]] virtual bool is_playing() const = 0;
    [[nodiscard]] virtual double playback_position() = 0;  // read before time_since_last_mix
    [[nodiscard]] virtual double time_since_last_mix() = 0;
    [[nodiscard]] virtual double output_latency() = 0;
    [[nodiscard]] virtual int64_t now_usec() const = 0;
};

}  // namespace qv
