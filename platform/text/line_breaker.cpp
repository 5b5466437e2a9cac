#include "platform/text/line_breaker.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

namespace qv {
namespace {

// One iterator for the process: opening one loads the rules and dictionaries, which is slow.
struct BreakIterator {
    UBreakIterator* it = nullptr;
    BreakIterator() {
        UErrorCode status = U_ZERO_ERROR;
        it = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
        if (U_FAILURE(status)) it = nullptr;
    }
    ~BreakIterator() {
        if (it) ubrk_close(it);
    }
};

}  // namespace

void LineBreaker::opportunities(std::string_view utf8, std::vector<LineBreak>& out) {
    out.clear();
    if (utf8.empty()) return;
    static BreakIterator shared;
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    if (!shared.it || U_FAILURE(status)) {
        if (text) utext_close(text);
        out.push_back({static_cast<uint32_t>(utf8.size()), false});
        return;
    }
    ubrk_setUText(shared.it, text, &status);
    if (U_FAILURE(status)) {
        utext_close(text);
        out.push_back({static_cast<uint32_t>(utf8.size()), false});
        return;
    }
    ubrk_first(shared.it);
    for (int32_t pos = ubrk_next(shared.it); pos != UBRK_DONE; pos = ubrk_next(shared.it)) {
        const int32_t status_tag = ubrk_getRuleStatus(shared.it);
        // UTF-8 text: native indices are byte offsets.
        out.push_back(
            {static_cast<uint32_t>(pos), status_tag >= UBRK_LINE_HARD && status_tag < UBRK_LINE_HARD_LIMIT});
    }
    static const UChar empty[1] = {0};
    status = U_ZERO_ERROR;
    ubrk_setText(shared.it, empty, 0, &status);  // drop the reference to the closed text
    utext_close(text);
    if (out.empty() || out.back().offset != utf8.size())
        out.push_back({static_cast<uint32_t>(utf8.size()), false});
}

}  // namespace qv
