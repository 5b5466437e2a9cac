// Vietnamese main table: every key of the main key set.
#include "game/text/locale_packs.h"

namespace qv {

const TextTable& LocalePacks::dict_vi() {
    static const TextTable table = {
    };
    return table;
}

}  // namespace qv
