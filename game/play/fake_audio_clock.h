#pragma once
// A scripted music clock for the simulator and tests: the stream plays from `start_usec`, the mixer
// publishes its position every `mix_period_usec`, and the output lags by `latency`. So position +
// time since the last mix - latency is exactly the elapsed time minus the latency, as on a device.
#include <cstdint>

#include "game/play/audio_clock_source.h"

namespace qv {

class FakeAudioClock : public AudioClockSource {
  public:
    int64_t now = 0;         // usec, the same clock as the input stamps
    int64_t start_usec = 0;  // the stream's position 0 was mixed at this moment
    int64_t mix_period_usec = 10667;
    double latency = 0.0;
    double length = 0.0;  // s of stream; 0 plays forever
    bool has_stream = true;

    [[nodiscard]] bool is_playing() const override;
    [[nodiscard]] double playback_position() override;
    [[nodiscard]] double time_since_last_mix() override;
    [[nodiscard]] double output_latency() override { return latency; }
    [[nodiscard]] int64_t now_usec() const override { return now; }

    [[nodiscard]] bool ended() const;  // the stream has played to its length
    // The moment at which the player hears song time t (offset 0).
    [[nodiscard]] int64_t usec_at(double song_time) const;

  private:
    [[nodiscard]] int64_t last_mix() const;
};

}  // namespace qv
