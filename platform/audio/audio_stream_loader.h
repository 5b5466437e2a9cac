#pragma once
// Teaches a resource loader to decode sound files: ".ogg" (Ogg Vorbis) and ".wav" (RIFF PCM) become
// AudioStream resources, plain or on the loader's threads.
#include "platform/io/resource_loader.h"

namespace qv {

class AudioStreamLoader {
  public:
    static void install(ResourceLoader& loader);           // replaces older ".ogg"/".wav" decoders
    static void ensure_installed(ResourceLoader& loader);  // installs only when ".ogg" has no decoder
};

}  // namespace qv
