// Russian main table: every key of the main key set.
#include "game/text/text_tables.h"

namespace qv {

const TextTable& dict_ru() {
    static const TextTable table = {
    };
    return table;
}

}  // namespace qv
