#pragma once
// An Ogg Theora clip (with its Vorbis track when present), held in memory; checked at load.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class VideoStreamTheora {
  public:
    // nullptr (and a warning) when the file is missing or holds no Theora video.
    [[nodiscard]] static std::shared_ptr<VideoStreamTheora> load_from_file(const std::string& path);
    [[nodiscard]] static std::shared_ptr<VideoStreamTheora> load_from_memory(std::vector<uint8_t> bytes);

    [[nodiscard]] const std::vector<uint8_t>& bytes() const { return *_bytes; }
    [[nodiscard]] double get_length() const { return _length; }
    [[nodiscard]] int get_width() const { return _width; }
    [[nodiscard]] int get_height() const { return _height; }
    [[nodiscard]] double get_fps() const { return _fps; }
    [[nodiscard]] bool has_audio() const { return _has_audio; }

  private:
    std::shared_ptr<const std::vector<uint8_t>> _bytes;
    double _length = 0.0;
    double _fps = 0.0;
    int _width = 0;
    int _height = 0;
    bool _has_audio = false;
};

}  // namespace qv
