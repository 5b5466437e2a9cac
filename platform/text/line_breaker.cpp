/*
 * Lists the byte offsets where a UTF-8 text may be broken, using one ICU iterator that is opened
 * on demand and kept between calls. Each call attaches the iterator to the text, walks its
 * boundaries and detaches it again. If ICU fails, the whole text becomes one unbreakable piece.
 */
#include "platform/text/line_breaker.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

namespace qv {

LineBreaker::~LineBreaker() {
    if (_it) ubrk_close(_it);
}

// The source is left empty and untried: its destructor closes nothing and it can still open an
// iterator of its own.
LineBreaker::LineBreaker(LineBreaker&& other) noexcept : _it(other._it), _tried(other._tried) {
    other._it = nullptr;
    other._tried = false;
}

LineBreaker& LineBreaker::operator=(LineBreaker&& other) noexcept {
    // Without this test, moving a breaker onto itself would close its iterator and lose it.
    if (this != &other) {
        if (_it) ubrk_close(_it);
        _it = other._it;
        _tried = other._tried;
        other._it = nullptr;
        other._tried = false;
    }
    return *this;
}

UBreakIterator* LineBreaker::iterator() {
    if (_it || _tried) return _it;
    _tried = true;
    UErrorCode status = U_ZERO_ERROR;
    _it = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
    if (U_FAILURE(status)) {
        if (_it) ubrk_close(_it);
        _it = nullptr;
    }
    return _it;
}

void LineBreaker::opportunities(std::string_view utf8, std::vector<LineBreak>& out) {
    out.clear();
    if (utf8.empty()) return;
    UBreakIterator* it = iterator();
    UErrorCode status = U_ZERO_ERROR;
    UText on_stack = UTEXT_INITIALIZER;  // opened in place: no allocation per call
    UText* text = utext_openUTF8(&on_stack, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    if (!it || U_FAILURE(status)) {
        if (text) utext_close(text);
        out.push_back({static_cast<uint32_t>(utf8.size()), false});
        return;
    }
    ubrk_setUText(it, text, &status);
    if (U_FAILURE(status)) {
        utext_close(text);
        out.push_back({static_cast<uint32_t>(utf8.size()), false});
        return;
    }
    // The start at 0 is not reported, since the loop begins with the boundary after it: "ab cd"
    // gives 3 and 5.
    ubrk_first(it);
    for (int32_t pos = ubrk_next(it); pos != UBRK_DONE; pos = ubrk_next(it)) {
        const int32_t status_tag = ubrk_getRuleStatus(it);
        // UTF-8 text: native indices are byte offsets.
        out.push_back(
            {static_cast<uint32_t>(pos), status_tag >= UBRK_LINE_HARD && status_tag < UBRK_LINE_HARD_LIMIT});
    }
    // Static because the iterator keeps this pointer after the call returns.
    static const UChar empty[1] = {0};
    status = U_ZERO_ERROR;
    ubrk_setText(it, empty, 0, &status);  // drop the reference to the closed text
    utext_close(text);
    // Callers can rely on the last entry being the end of a non-empty text.
    if (out.empty() || out.back().offset != utf8.size())
        out.push_back({static_cast<uint32_t>(utf8.size()), false});
}

}  // namespace qv
