#pragma once
// The song clock's source on a real device: the music player's playback position and the audio
// server's time since the last mix and output latency, on the monotonic clock the input stamps use.
// Its owner hands it the player and the server; both outlive the clock's use in the play.
#include "game/play/audio_clock_source.h"

namespace qv {

class AudioServer;
class AudioStreamPlayer;

class MusicClock : public AudioClockSource {
  public:
    MusicClock() = default;
    // Without a server nothing plays, and the mix time and latency read 0.
    void set_source(AudioStreamPlayer* player, const AudioServer* server) {
        _player = player;
        _server = server;
    }

    [[nodiscard]] bool is_playing() const override;
    [[nodiscard]] double playback_position() override;
    [[nodiscard]] double time_since_last_mix() override;
    [[nodiscard]] double output_latency() override;
    [[nodiscard]] int64_t now_usec() const override;

  private:
    AudioStreamPlayer* _player = nullptr;
    const AudioServer* _server = nullptr;
};

}  // namespace qv
