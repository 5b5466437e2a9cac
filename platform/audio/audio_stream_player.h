#pragma once
// AudioStreamPlayer: plays a stream on a bus with a volume, a pitch factor and a polyphony. `finished`
// is emitted on the main thread (inside AudioServer::poll()) when the last voice reaches the end.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_server.h"
#include "platform/audio/audio_stream.h"
#include "platform/scene/node.h"
#include "platform/scene/signal.h"

namespace qv {

class AudioStreamPlayer : public Node, public AudioVoiceListener {
  public:
    explicit AudioStreamPlayer(std::string name = {});
    ~AudioStreamPlayer() override;
    [[nodiscard]] const char* class_name() const override { return "AudioStreamPlayer"; }

    void set_stream(std::shared_ptr<AudioStream> stream);  // stops what plays
    [[nodiscard]] const std::shared_ptr<AudioStream>& get_stream() const { return _stream; }
    void set_bus(std::string bus);  // a missing bus plays on "Master"
    [[nodiscard]] const std::string& get_bus() const { return _bus; }
    void set_volume_db(float db);
    [[nodiscard]] float get_volume_db() const { return _volume_db; }
    void set_pitch_scale(float pitch);  // clamped to 0.5..2; changes speed and pitch together
    [[nodiscard]] float get_pitch_scale() const { return _pitch; }
    void set_max_polyphony(int voices);  // at least 1; the oldest voice yields to a new play()
    [[nodiscard]] int get_max_polyphony() const { return _polyphony; }

    // Makes the readings a burst of plays will use now, so those plays allocate nothing (for short
    // in-memory sounds; readings that cannot be rewound are not kept).
    void prewarm_readings();

    void play(double from_position = 0.0);
    void stop();
    void set_stream_paused(bool paused);  // keeps the position
    [[nodiscard]] bool is_playing() const { return !_voices.empty() && !_paused; }
    [[nodiscard]] double get_playback_position() const;  // of the newest voice, seconds
    [[nodiscard]] size_t kept_playbacks() const { return _readings.size(); }

    Signal<> finished;

    void voice_ended(VoiceId id, bool reached_end) override;

  private:
    [[nodiscard]] int bus_index(const AudioServer& server) const;
    // A reading of the stream for a new voice: a kept one that no voice holds any more, restarted,
    // else a fresh one (kept for later while there are fewer than polyphony + 2).
    [[nodiscard]] std::shared_ptr<AudioStreamPlayback> take_playback(double from);

    std::shared_ptr<AudioStream> _stream;
    std::string _bus = "Master";
    float _volume_db = 0.0f;
    float _pitch = 1.0f;
    int _polyphony = 1;
    bool _paused = false;
    std::vector<VoiceId> _voices;                                 // oldest first
    std::vector<std::shared_ptr<AudioStreamPlayback>> _readings;  // reused, so a play allocates nothing
};

}  // namespace qv
