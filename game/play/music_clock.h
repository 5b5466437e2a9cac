#pragma once
// The song clock's source on a real device: the music player's playback position and the audio
// server's time since the last mix and output latency, on the monotonic clock the input stamps use.
#include "game/play/audio_clock_source.h"

namespace qv {

class AudioStreamPlayer;

class MusicClock : public AudioClockSource {
  public:
    explicit MusicClock(AudioStreamPlayer* player = nullptr) : _player(player) {}
    void set_player(AudioStreamPlayer* player) { _player = player; }

    [[nodiscard]] bool is_playing() const override;
    [[nodiscard]] double playback_position() override;
    [[nodiscard]] double time_since_last_mix() override;
    [[nodiscard]] double output_latency() override;
    [[nodiscard]] int64_t now_usec() const override;

  private:
    AudioStreamPlayer* _player = nullptr;
};

}  // namespace qv
