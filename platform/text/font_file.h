#pragma once
// A font read from one file: TTF, OTF, WOFF/WOFF2, or one face of a TTC collection.
#include <memory>
#include <string>

#include "platform/text/font.h"
#include "platform/text/font_library.h"

namespace qv {

class FontFile : public Font {
  public:
    explicit FontFile(std::shared_ptr<FontLibrary> library) : Font(std::move(library)) {}
    // Null (and a warning) when the file cannot be read as a font.
    [[nodiscard]] static std::shared_ptr<FontFile> load(std::shared_ptr<FontLibrary> library,
                                                        const std::string& path, int face_index = 0);

    bool load_file(const std::string& path, int face_index = 0);  // through the font's library
    [[nodiscard]] const std::string& path() const { return _path; }
    [[nodiscard]] int face_index() const { return _face_index; }

  private:
    std::string _path;
    int _face_index = 0;
};

}  // namespace qv
