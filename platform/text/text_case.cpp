/*
 * Converts UTF-8 to UTF-16, upper-cases it with ICU and converts it back, returning the input as
 * it was if a step fails.
 */
#include "platform/text/text_case.h"

#include <unicode/ustring.h>

namespace qv {

std::string to_upper_text(std::string_view text) {
    UErrorCode st = U_ZERO_ERROR;
    // UTF-16 never needs more units than UTF-8 has bytes, so this is ample.
    std::u16string wide(text.size() * 2 + 4, u'\0');
    int32_t n = 0;
    u_strFromUTF8(reinterpret_cast<UChar*>(wide.data()), static_cast<int32_t>(wide.size()), &n, text.data(),
                  static_cast<int32_t>(text.size()), &st);
    if (U_FAILURE(st)) return std::string(text);
    wide.resize(static_cast<size_t>(n));
    // Upper-casing can lengthen text, as one "ß" becomes "SS"; three units for each one cover the
    // longest expansions.
    std::u16string up(wide.size() * 3 + 4, u'\0');
    st = U_ZERO_ERROR;
    const int32_t m = u_strToUpper(reinterpret_cast<UChar*>(up.data()), static_cast<int32_t>(up.size()),
                                   reinterpret_cast<const UChar*>(wide.data()), n, "", &st);
    if (U_FAILURE(st)) return std::string(text);
    std::string out(static_cast<size_t>(m) * 4 + 4, '\0');
    int32_t bytes = 0;
    st = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &bytes,
                reinterpret_cast<const UChar*>(up.data()), m, &st);
    if (U_FAILURE(st)) return std::string(text);
    out.resize(static_cast<size_t>(bytes));
    return out;
}

}  // namespace qv
