#pragma once
// A font found by family names on this system (fontconfig). Names that are not installed are
// skipped; each installed one adds its face in order. The system's own fallback follows.
#include <memory>
#include <string>
#include <vector>

#include "platform/text/font.h"
#include "platform/text/font_library.h"

namespace qv {

class SystemFont : public Font {
  public:
    // The faces come from `library`, which the font keeps; null finds nothing.
    SystemFont(std::shared_ptr<FontLibrary> library, std::vector<std::string> font_names, int weight = 400,
               bool italic = false);

    [[nodiscard]] const std::vector<std::string>& font_names() const { return _names; }
    // The names that were found, in order (the others are not installed).
    [[nodiscard]] const std::vector<std::string>& found_names() const { return _found; }

  private:
    void resolve();

    std::vector<std::string> _names;
    std::vector<std::string> _found;
    int _weight = 400;
    bool _italic = false;
};

}  // namespace qv
