#pragma once
// Encoders for test media, so no binary fixtures are committed: Ogg Vorbis from samples, RIFF WAV
// from raw PCM, and small Ogg Theora clips (optionally with a Vorbis track).
#include <cstdint>
#include <vector>

namespace qv::test {

// Interleaved float samples -> an Ogg Vorbis file in memory.
[[nodiscard]] std::vector<uint8_t> encode_vorbis(const std::vector<float>& interleaved, int channels,
                                                 int rate, float quality = 0.4f);
// A RIFF WAV around raw sample bytes (format 1 = PCM, 3 = IEEE float).
[[nodiscard]] std::vector<uint8_t> make_wav(int format_tag, int channels, int rate, int bits,
                                            const std::vector<uint8_t>& data);
// Frames whose luma is a ramp moving one column per frame; chroma is a constant per clip.
// With audio_rate > 0 the clip carries a stereo Vorbis sine of that rate.
[[nodiscard]] std::vector<uint8_t> encode_theora(int width, int height, int fps, int frames,
                                                 int audio_rate = 0);
// One frame per colour, each a single Y'CbCr value over the whole picture (no audio).
struct YCbCr {
    uint8_t y, cb, cr;
};
[[nodiscard]] std::vector<uint8_t> encode_theora_solid(int width, int height, int fps,
                                                       const std::vector<YCbCr>& colours);

}  // namespace qv::test
