/*
 * Bridges the loader and the in-memory sound parsers: each lambda turns a file's bytes into a
 * Resource, and a null result into an error text the loader can pass on.
 */
#include "platform/audio/audio_stream_loader.h"

#include <vector>

#include "platform/audio/audio_stream_ogg_vorbis.h"
#include "platform/audio/audio_stream_wav.h"

namespace qv {

void AudioStreamLoader::install(ResourceLoader& loader) {
    ResourceLoader::Decoder ogg;
    ogg.decode = [](std::span<const uint8_t> bytes, const std::string&, std::string& error) {
        // The copy is needed because the Ogg stream keeps the compressed bytes for its playbacks;
        // WAV samples are converted during the call, so the span suffices there.
        std::shared_ptr<Resource> s =
            AudioStreamOggVorbis::load_from_memory(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        if (!s) error = "not an Ogg Vorbis file";
        return s;
    };
    loader.register_decoder(".ogg", std::move(ogg));
    ResourceLoader::Decoder wav;
    wav.decode = [](std::span<const uint8_t> bytes, const std::string&, std::string& error) {
        std::shared_ptr<Resource> s = AudioStreamWav::load_from_memory(bytes);
        if (!s) error = "not a PCM WAV file";
        return s;
    };
    loader.register_decoder(".wav", std::move(wav));
}

void AudioStreamLoader::ensure_installed(ResourceLoader& loader) {
    if (!loader.has_decoder_for("probe.ogg")) install(loader);
}

}  // namespace qv
