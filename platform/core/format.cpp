/*
 * Fills placeholders from a list of Variants. Both public functions walk the format one character
 * at a time and hand the text after a '%' to parse_placeholder, which also reports how many
 * characters it used so that the walk can jump past them. format_text then gives the parsed
 * placeholder and the next argument to render, which makes the text and has pad bring it to the
 * width. A failure in either helper comes back as an empty optional and discards the output built
 * so far.
 */
#include "platform/core/format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace qv {
namespace {

struct Placeholder {
    bool plus = false;
    bool zero = false;
    bool left = false;
    int width = 0;
    // -1 means no precision was written, which differs from 0: "%f" prints six decimals, "%.0f"
    // none.
    int precision = -1;
    char conv = 0;
    size_t length = 0;  // characters consumed after the '%'
};

// Parses the placeholder that starts right after a '%'. Nothing when malformed.
std::optional<Placeholder> parse_placeholder(std::string_view s) {
    Placeholder ph;
    size_t i = 0;
    while (i < s.size() && (s[i] == '+' || s[i] == '0' || s[i] == '-')) {
        if (s[i] == '+') ph.plus = true;
        if (s[i] == '0') ph.zero = true;
        if (s[i] == '-') ph.left = true;
        ++i;
    }
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ph.width = ph.width * 10 + (s[i] - '0');
        // Tested after each digit, so a long run of digits is refused before the int can overflow.
        // 64 passes, 65 does not.
        if (ph.width > 64) return std::nullopt;
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        ph.precision = 0;
        bool digits = false;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ph.precision = ph.precision * 10 + (s[i] - '0');
            if (ph.precision > 17) return std::nullopt;
            digits = true;
            ++i;
        }
        // A point needs at least one digit after it, so "%.f" is malformed here.
        if (!digits) return std::nullopt;
    }
    if (i >= s.size()) return std::nullopt;
    const char c = s[i];
    if (c != 'd' && c != 'i' && c != 's' && c != 'f') return std::nullopt;
    // Folding 'i' into 'd' leaves render one integer case and makes format_placeholders report
    // "%i" and "%d" alike.
    ph.conv = c == 'i' ? 'd' : c;
    // For "%05.1f" the text seen here is "05.1f" and the length is 5. A caller standing on the '%'
    // adds 5 to reach the 'f', and its loop increment steps past it.
    ph.length = i + 1;
    return ph;
}

// Only ever lengthens: a body wider than the width is returned whole. The "-" flag wins over "0".
std::string pad(std::string body, const Placeholder& ph, bool numeric) {
    const auto width = static_cast<size_t>(ph.width);
    if (body.size() >= width) return body;
    const size_t fill = width - body.size();
    if (ph.left) return body + std::string(fill, ' ');
    if (ph.zero && numeric) {
        // Zeros go between the sign and the digits: "-5" at width 4 becomes "-005".
        const size_t sign = (!body.empty() && (body[0] == '-' || body[0] == '+')) ? 1 : 0;
        return body.substr(0, sign) + std::string(fill, '0') + body.substr(sign);
    }
    return std::string(fill, ' ') + body;
}

std::optional<std::string> render(const Placeholder& ph, const Variant& arg) {
    switch (ph.conv) {
        case 'd': {
            // A Bool is accepted here but not by "%f".
            if (!arg.is_number() && arg.type() != Variant::Type::Bool) return std::nullopt;
            const int64_t v = arg.type() == Variant::Type::Real ? arg.as_int(0) : arg.as_int();
            std::string body = std::to_string(v);
            if (ph.plus && v >= 0) body = "+" + body;
            return pad(std::move(body), ph, true);
        }
        case 'f': {
            if (!arg.is_number()) return std::nullopt;
            const double v = arg.as_real();
            // Room for the longest fixed result: 309 integer digits, a sign, a point and 17
            // decimals.
            char buf[400];
            std::string body;
            if (!std::isfinite(v)) {
                body = std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
            } else {
                auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed,
                                         ph.precision < 0 ? 6 : ph.precision);
                if (res.ec != std::errc()) return std::nullopt;
                body.assign(buf, res.ptr);
            }
            if (ph.plus && !(body[0] == '-')) body = "+" + body;
            // Infinity and nan count as non-numeric for padding, so the "0" flag fills them with
            // spaces.
            return pad(std::move(body), ph, std::isfinite(v));
        }
        case 's': {
            std::string body = arg.type() == Variant::Type::String ? arg.as_string() : arg.to_display();
            if (ph.precision >= 0 && body.size() > static_cast<size_t>(ph.precision))
                body.resize(static_cast<size_t>(ph.precision));
            return pad(std::move(body), ph, false);
        }
    }
    return std::nullopt;
}

}  // namespace

std::string format_text(std::string_view format, std::span<const Variant> args) {
    // Without arguments nothing is scanned, so even "%%" stays as two characters.
    if (args.empty()) return std::string(format);
    std::string out;
    out.reserve(format.size() + 16);
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const auto ph = parse_placeholder(format.substr(i + 1));
        // Arguments left over at the end are ignored; only a shortage counts as a failure.
        if (!ph || next >= args.size()) return std::string(format);
        const auto piece = render(*ph, args[next++]);
        if (!piece) return std::string(format);
        out += *piece;
        i += ph->length;
    }
    return out;
}

// An empty result can also mean a format without placeholders; ok, which may be null, tells the
// two cases apart.
std::string format_placeholders(std::string_view format, bool* ok) {
    std::string out;
    if (ok) *ok = true;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        const auto ph = parse_placeholder(format.substr(i + 1));
        if (!ph) {
            if (ok) *ok = false;
            return {};
        }
        out += ph->conv;
        i += ph->length;
    }
    return out;
}

}  // namespace qv
