#pragma once
// Teaches a resource loader to load ".png" textures: the file is decoded on the loader's thread and
// the texture is made on the main thread when the load is collected.
#include "platform/io/resource_loader.h"

namespace qv {

class TextureLoader {
  public:
    static void install(ResourceLoader& loader);           // replaces an older ".png" decoder
    static void ensure_installed(ResourceLoader& loader);  // installs only when ".png" has no decoder
};

}  // namespace qv
