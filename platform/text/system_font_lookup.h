#pragma once
// fontconfig queries behind SystemFont and the system fallback, for one FontLibrary (which loads
// the faces); results are cached: the installed fonts do not change in a run.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/font_face.h"

namespace qv {

struct FontLocation {
    std::string path;
    int index = 0;
};

class FontLibrary;

class SystemFontLookup {
  public:
    explicit SystemFontLookup(FontLibrary& library);  // the library owns it

    // The installed file of a family (exact family name, any case), nothing when it is not installed.
    [[nodiscard]] std::optional<FontLocation> find_family(std::string_view family, int weight, bool italic);
    // A face that has `cp`, chosen the way the system would for a sans-serif text; null when none.
    [[nodiscard]] FontFace* face_for_char(char32_t cp);
    // The system's default sans-serif face.
    [[nodiscard]] FontFace* default_face();

    SystemFontLookup(const SystemFontLookup&) = delete;
    SystemFontLookup& operator=(const SystemFontLookup&) = delete;
    ~SystemFontLookup();

  private:
    [[nodiscard]] std::optional<FontLocation> match_family(std::string_view family, int weight, bool italic);
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace qv
