#pragma once
// Rank letters, their colours and the display formats every result screen uses.
#include <string>
#include <string_view>

#include "platform/core/color.h"

namespace qv {

class ResultFormat {
  public:
    [[nodiscard]] static std::string rank_for(double acc, bool ap = false);  // acc in percent
    [[nodiscard]] static Color rank_color(std::string_view rank);
    [[nodiscard]] static std::string format_score(double v);         // "%07d", rounded half away from zero
    [[nodiscard]] static std::string format_acc(double v);           // "98.76%"
    [[nodiscard]] static std::string format_length(double seconds);  // "1:32"
};

}  // namespace qv
