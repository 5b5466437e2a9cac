// The media decoders on any bytes, chosen by the first byte: WAV, Ogg Vorbis, Ogg Theora, PNG and
// font files. None may crash or read out of bounds; a stream that loads is read a little.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/audio/audio_stream_ogg_vorbis.h"
#include "platform/audio/audio_stream_wav.h"
#include "platform/core/log.h"
#include "platform/render/image.h"
#include "platform/text/font_library.h"
#include "platform/video/video_stream_theora.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const auto fonts = std::make_shared<qv::FontLibrary>();
    qv::LogCapture quiet;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    switch (data[0] % 5) {
        case 0:
            if (auto wav = qv::AudioStreamWav::load_from_memory(bytes)) (void)wav->get_length();
            break;
        case 1:
            if (auto ogg = qv::AudioStreamOggVorbis::load_from_memory({bytes.begin(), bytes.end()}))
                (void)ogg->get_length();
            break;
        case 2:
            (void)qv::VideoStreamTheora::load_from_memory({bytes.begin(), bytes.end()});
            break;
        case 3:
            (void)qv::Image::load_png_from_memory(bytes);
            break;
        case 4:
            (void)fonts->face_from_memory(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            break;
    }
    return 0;
}
