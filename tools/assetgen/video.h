#pragma once
// The studio splash: the mark settling over a dark field with the studio's name under it and a
// short chime, the picture alive to the last frame, encoded as Ogg Theora (4:2:0) plus Vorbis by
// our own encoder calls.
#include <cstdint>
#include <string>
#include <vector>

namespace qv::assetgen {

// `font_path` is the display face the studio name is set in.
[[nodiscard]] std::vector<uint8_t> make_studio_intro(const std::string& font_path);
bool write_studio_intro(const std::string& out_dir);

}  // namespace qv::assetgen
