#pragma once
// Ogg Vorbis encoding with fixed settings (same input, same bytes) and decoding for the checks.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/dsp.h"

namespace qv::assetgen {

// Encodes interleaved-free stereo (or mono when `mono`) at SAMPLE_RATE, VBR quality q (-0.1..1).
[[nodiscard]] std::vector<uint8_t> encode_vorbis(const StereoBuffer& pcm, float quality, uint32_t serial,
                                                 bool mono = false);

// Decoded audio, channels averaged to mono; empty when the data is not Ogg Vorbis.
struct DecodedAudio {
    int rate = 0;
    int channels = 0;
    std::vector<float> mono;
    std::vector<float> left, right;  // a mono stream gives the same signal in both
    float peak = 0.0f;
};
[[nodiscard]] DecodedAudio decode_vorbis_file(const std::string& path);
[[nodiscard]] DecodedAudio decode_vorbis(const std::vector<uint8_t>& bytes);

// A stable 32-bit hash of a text (FNV-1a), used for stream serial numbers and seeds.
[[nodiscard]] uint32_t text_hash(const std::string& text);

}  // namespace qv::assetgen
