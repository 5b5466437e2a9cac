#pragma once
// A font read from one file: TTF, OTF, WOFF/WOFF2, or one face of a TTC collection.
#include <memory>
#include <string>

#include "platform/text/font.h"

namespace qv {

class FontFile : public Font {
  public:
    FontFile() = default;
    // Null (and a warning) when the file cannot be read as a font.
    [[nodiscard]] static std::shared_ptr<FontFile> load(const std::string& path, int face_index = 0);

    bool load_file(const std::string& path, int face_index = 0);
    [[nodiscard]] const std::string& path() const { return _path; }
    [[nodiscard]] int face_index() const { return _face_index; }

  private:
    std::string _path;
    int _face_index = 0;
};

}  // namespace qv
