#pragma once
// Demuxes an Ogg file held in memory: the first Theora stream (frames decoded on demand, in order)
// and the first Vorbis stream (decoded whole at open; clips are short).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/video/video_frame.h"

namespace qv {

class OggTheoraDecoder {
  public:
    OggTheoraDecoder();
    ~OggTheoraDecoder();
    OggTheoraDecoder(const OggTheoraDecoder&) = delete;
    OggTheoraDecoder& operator=(const OggTheoraDecoder&) = delete;

    // False when the bytes hold no decodable Theora stream.
    bool open(const std::vector<uint8_t>& bytes, bool with_audio);
    [[nodiscard]] double fps() const { return _fps; }
    [[nodiscard]] int64_t frame_count() const { return static_cast<int64_t>(_packets.size()); }
    [[nodiscard]] double length() const {
        return _fps > 0 ? static_cast<double>(_packets.size()) / _fps : 0.0;
    }
    [[nodiscard]] int width() const { return _width; }
    [[nodiscard]] int height() const { return _height; }

    // Decodes frames in order up to `index` (the last one is read out); false past the end.
    bool decode_to(int64_t index);
    [[nodiscard]] const VideoFrame& frame() const { return _frame; }
    void rewind();

    [[nodiscard]] bool has_audio() const { return _audio_rate > 0 && !_audio.empty(); }
    [[nodiscard]] int audio_rate() const { return _audio_rate; }
    [[nodiscard]] const std::vector<float>& audio() const { return _audio; }  // stereo interleaved

  private:
    struct Theora;
    std::unique_ptr<Theora> _th;
    std::vector<std::vector<uint8_t>> _packets;
    std::vector<int64_t> _granules;
    double _fps = 0.0;
    int _width = 0;
    int _height = 0;
    int64_t _next = 0;
    VideoFrame _frame;
    std::vector<float> _audio;
    int _audio_rate = 0;
};

}  // namespace qv
