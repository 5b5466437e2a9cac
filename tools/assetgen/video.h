#pragma once
// The studio splash: the mark settling 40 % down over a dark field, with a short chime, encoded as
// Ogg Theora (4:2:0) plus Vorbis by our own encoder calls.
#include <cstdint>
#include <string>
#include <vector>

namespace qv::assetgen {

[[nodiscard]] std::vector<uint8_t> make_studio_intro();
bool write_studio_intro(const std::string& out_dir);

}  // namespace qv::assetgen
