#pragma once
// Ogg Vorbis sound: the file bytes stay in memory; each playback decodes on the decoder thread into
// its own ring, ahead of the mixer. Loops from `loop_offset` seconds to the end.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_stream.h"

namespace qv {

class AudioStreamWav;

class AudioStreamOggVorbis : public AudioStream {
  public:
    // nullptr (and a warning) when the file is missing or not Ogg Vorbis.
    [[nodiscard]] static std::shared_ptr<AudioStreamOggVorbis> load_from_file(const std::string& path);
    [[nodiscard]] static std::shared_ptr<AudioStreamOggVorbis> load_from_memory(std::vector<uint8_t> bytes);

    void set_loop(bool loop) { _loop = loop; }
    [[nodiscard]] bool has_loop() const { return _loop; }
    void set_loop_offset(double seconds) { _loop_offset = seconds < 0.0 ? 0.0 : seconds; }
    [[nodiscard]] double get_loop_offset() const { return _loop_offset; }
    [[nodiscard]] int get_sample_rate() const { return _rate; }
    [[nodiscard]] int get_channels() const { return _channels; }
    [[nodiscard]] int64_t frame_count() const { return _frames; }

    [[nodiscard]] double get_length() const override {
        return _rate > 0 ? static_cast<double>(_frames) / _rate : 0.0;
    }
    [[nodiscard]] std::shared_ptr<AudioStream> duplicate() const override;
    // The whole sound decoded once into memory, for short effects that start often: a start then
    // needs no decoder. Null when the data cannot be decoded. Loop settings are not carried over.
    [[nodiscard]] std::shared_ptr<AudioStreamWav> decode_to_pcm() const;
    [[nodiscard]] std::shared_ptr<AudioStreamPlayback> instantiate_playback(
        double from_seconds) const override;

  private:
    std::shared_ptr<const std::vector<uint8_t>> _bytes;
    int _rate = 0;
    int _channels = 0;
    int64_t _frames = 0;
    bool _loop = false;
    double _loop_offset = 0.0;
};

}  // namespace qv
