/*
 * Works out window sizes and positions as plain values, without touching a window itself.
 * simulated_size reads a size from text; fitted and on_screen compare a window with its screen and
 * return nothing when no change is needed, so a caller acts only on a value.
 */
#include "game/data/window_fit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace qv {

namespace {

// A real at the start of the text, like a lenient number conversion: "720abc" is 720, "abc" is 0.
double leading_real(std::string_view text) {
    double v = 0.0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && *begin == ' ') ++begin;
    // from_chars does not accept a leading plus sign.
    if (begin < end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || !std::isfinite(v)) return 0.0;
    return v;
}

int whole_pixels(double v) {
    // Clamped before the cast, which is undefined for a real outside the int range.
    return static_cast<int>(std::clamp(std::trunc(v), -1.0e9, 1.0e9));
}

}  // namespace

WindowSize WindowFit::simulated_size(std::string_view text) {
    std::string s;
    for (size_t i = 0; i < text.size(); ++i) {
        // The sign takes two bytes in UTF-8, so the second is skipped too.
        if (text.substr(i, 2) == "\xC3\x97") {  // the multiplication sign
            s += 'x';
            ++i;
        } else {
            const char c = text[i];
            s += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    const size_t x = s.find('x');
    if (x == std::string::npos) return SIM_FALLBACK;
    const WindowSize size{whole_pixels(leading_real(std::string_view(s).substr(0, x))),
                          whole_pixels(leading_real(std::string_view(s).substr(x + 1)))};
    // One short side rejects both: "1280x100" gives 1600 x 720, not a mix.
    if (size.width >= 320 && size.height >= 240) return size;
    return SIM_FALLBACK;
}

std::optional<WindowSize> WindowFit::fitted(WindowSize window, WindowSize screen) {
    if (window.width <= 0 || window.height <= 0 || screen.width <= 0 || screen.height <= 0)
        return std::nullopt;
    const int64_t max_w = std::max(320, screen.width - 16);
    const int64_t max_h = std::max(240, screen.height - 48);
    const int64_t w = window.width, h = window.height;
    if (w <= max_w && h <= max_h) return std::nullopt;
    // k = min(max_w / w, max_h / h) in whole numbers: with a real k, w * k can land just below max_w and
    // truncate a pixel short (2400 x 1080 on a 1280 x 720 screen would give 1263 wide, not 1264).
    int64_t fit_w = 0, fit_h = 0;
    // Compares max_w / w with max_h / h by cross-multiplying. For 2400 x 1080 on 1280 x 720 the
    // limits are 1264 and 672: 1365120 <= 1612800, so the width decides and the height becomes
    // 568.
    if (max_w * h <= max_h * w) {
        fit_w = max_w;
        fit_h = h * max_w / w;
    } else {
        fit_h = max_h;
        fit_w = w * max_h / h;
    }
    // The minimum outranks the aspect: 800 x 2400 on that screen comes to 224 x 672 and is widened
    // to 320 x 672.
    return WindowSize{static_cast<int>(std::max<int64_t>(320, fit_w)),
                      static_cast<int>(std::max<int64_t>(240, fit_h))};
}

std::optional<WindowPlace> WindowFit::on_screen(WindowPlace at, WindowSize window, WindowPlace screen_at,
                                                WindowSize screen) {
    if (window.width <= 0 || window.height <= 0 || screen.width <= 0 || screen.height <= 0)
        return std::nullopt;
    auto along = [](int64_t pos, int64_t size, int64_t start, int64_t extent) {
        // A 1000 pixel side at 500 on a 1280 pixel screen starting at 0 moves back to 280; a side
        // longer than the screen lands on start.
        return std::max(start, std::min(pos, start + std::max<int64_t>(0, extent - size)));
    };
    const WindowPlace moved{static_cast<int>(along(at.x, window.width, screen_at.x, screen.width)),
                            static_cast<int>(along(at.y, window.height, screen_at.y, screen.height))};
    if (moved == at) return std::nullopt;
    return moved;
}

}  // namespace qv
