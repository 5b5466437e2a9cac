// French main table: every key of the main key set.
#include "game/text/text_tables.h"

namespace qv {

const TextTable& dict_fr() {
    static const TextTable table = {
    };
    return table;
}

}  // namespace qv
