#pragma once
// Main tables of the last three interface languages; data only, never instantiated.
#include "game/text/text_tables.h"

namespace qv {

class LocalePacks {
  public:
    LocalePacks() = delete;
    [[nodiscard]] static const TextTable& dict_id();  // Indonesian
    [[nodiscard]] static const TextTable& dict_th();  // Thai
    [[nodiscard]] static const TextTable& dict_vi();  // Vietnamese
};

}  // namespace qv
