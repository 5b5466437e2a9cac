#pragma once
// Texts of the minor-protection features (age declaration, rest reminder, re-check card, rating line).
#include "game/text/text_tables.h"

namespace qv {

class GuardianStrings {
  public:
    GuardianStrings() = delete;
    [[nodiscard]] static const LayeredTextTable& dict();  // zh, en, ja, ko, es, fr, de, ru
};

}  // namespace qv
