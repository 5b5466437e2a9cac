#pragma once
// A font found by family names on this system (fontconfig). Names that are not installed are
// skipped; each installed one adds its face in order. The system's own fallback follows.
#include <memory>
#include <string>
#include <vector>

#include "platform/text/font.h"

namespace qv {

class SystemFont : public Font {
  public:
    SystemFont() = default;
    explicit SystemFont(std::vector<std::string> font_names, int weight = 400, bool italic = false);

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
