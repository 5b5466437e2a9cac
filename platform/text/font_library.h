#pragma once
// FontLibrary: where faces come from. It owns the FreeType library, the faces loaded from files
// (a second load of the same face while the first is alive shares it), the mapped bytes of those
// files, and the system's fonts (fontconfig). Fonts keep the library they were made from alive, so
// it lives as long as its owner (the scene tree, for the game) or the last of its fonts.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/text/font_face.h"

namespace qv {

class FontBytes;
class SystemFontLookup;
struct FreeTypeLibrary;

class FontLibrary {
  public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Loads (or returns the already-loaded) face `index` of a file; null and a warning on failure.
    [[nodiscard]] std::shared_ptr<FontFace> load_face(const std::string& path, int index = 0);
    // A face from bytes in memory (the bytes are copied and kept).
    [[nodiscard]] std::shared_ptr<FontFace> face_from_memory(std::string_view bytes, int index = 0);
    // A face reading from bytes others may share (faces of one collection file share its bytes).
    [[nodiscard]] std::shared_ptr<FontFace> face_from_bytes(std::shared_ptr<const FontBytes> bytes,
                                                            int index = 0);
    [[nodiscard]] int face_count(const std::string& path);  // faces in a file (TTC), 0 on failure

    // The system's fonts: families by name and the face for a character no font has.
    [[nodiscard]] SystemFontLookup& system();

  private:
    std::shared_ptr<FreeTypeLibrary> _freetype;  // every face holds it, so it outlives the last one
    std::map<std::pair<std::string, int>, std::weak_ptr<FontFace>> _faces;
    std::map<std::string, std::weak_ptr<const FontBytes>> _bytes;
    std::unique_ptr<SystemFontLookup> _system;  // made on first use
};

}  // namespace qv
