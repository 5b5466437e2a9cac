/*
 * Keeps named sections of key/value pairs in memory and converts them to and from a line-based
 * text. The write functions and Reader are two halves of one notation, so a change to one needs
 * its match in the other. parse cuts the text into lines and gives each its own Reader; a line
 * that fails is counted and dropped while the rest still loads. Loading and saving wrap file
 * access around that same conversion, and single values can be converted without a section.
 * Lookups and edits all work on the shared _sections list.
 */
#include "platform/io/config_file.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qv {
namespace {

// Bounds the recursion of Reader::value, and with it the stack a hostile or broken line can use.
// The outermost value has depth 0, so a number inside 64 lists still reads and one inside 65
// fails.
constexpr int MAX_DEPTH = 64;  // nested lists/maps in one value; deeper is a damaged line

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-' || c == '+' || c == '|' || c == '/';
}

// Decides whether a name can go out without quotes. It must accept no character that Reader::name
// would stop at, so both use is_word_char. An empty name is not plain: it has to be written as ""
// to be readable at all.
bool is_plain_word(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!is_word_char(c)) return false;
    return true;
}

// Length of the valid UTF-8 sequence at s[i], 0 when it is not one (overlong, surrogate, cut short).
size_t utf8_sequence(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = b(i);
    size_t n = 0;
    uint32_t cp = 0;
    // The lead byte gives the length and the first payload bits. C0 and C1 are left out because
    // they could only start overlong two-byte forms, which is why the range check further down has
    // no case for n == 2.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, cp = c & 0x07;
    else
        return 0;
    if (i + n > s.size()) return 0;
    // Each continuation byte adds six bits. For E2 82 AC, cp goes from 2 to 0x82 to 0x20AC.
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return n;
}

// Emits exactly two digits, the number Reader::string takes after \x. Byte 07 followed by the
// character 1 becomes \x071 and is read back as those same two characters.
void append_hex(std::string& out, unsigned char c) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += "\\x";
    out += HEX[c >> 4];
    out += HEX[c & 15];
}

// The result never holds a raw newline. parse splits at '\n' before looking at quotes, so an
// unescaped one would break the entry into two damaged lines.
void write_string(std::string& out, std::string_view s) {
    out += '"';
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            append_hex(out, c);
        } else if (c >= 0x80) {
            const size_t n = utf8_sequence(s, i);
            if (n == 0) {
                append_hex(out, c);  // a stray byte survives the round trip as an escape
            } else {
                out.append(s.substr(i, n));
                // Steps over the whole sequence; the continue avoids the ++i below, which would
                // skip one byte more.
                i += n;
                continue;
            }
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
}

void write_name(std::string& out, std::string_view name) {
    if (is_plain_word(name)) {
        out += name;
    } else {
        write_string(out, name);
    }
}

// Prints the shortest digits that identify the value in its own type. The float 0.1f gives "0.1";
// widened to double first, it would give "0.10000000149011612". The words nan, inf and -inf match
// those real_word accepts.
template <class Real>
void write_real(std::string& out, Real r) {
    if (std::isnan(r)) {
        out += "nan";
        return;
    }
    if (std::isinf(r)) {
        out += r < 0 ? "-inf" : "inf";
        return;
    }
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, r);
    const std::string_view text(buffer, static_cast<size_t>(res.ptr - buffer));
    out += text;
    // Shortest form of 3.0 is "3": the ".0" keeps it a real on the way back.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// Appends the value in the form Reader::value reads, calling itself for the items of lists and
// maps. An object has no text form here: it becomes null, and its content is not in the output.
void write_value(std::string& out, const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Nil:
        case Variant::Type::Object:
            out += "null";
            return;
        case Variant::Type::Bool:
            out += v.as_bool() ? "true" : "false";
            return;
        case Variant::Type::Int: {
            char buffer[32];
            const auto res = std::to_chars(buffer, buffer + sizeof buffer, v.as_int());
            out.append(buffer, res.ptr);
            return;
        }
        case Variant::Type::Real:
            write_real(out, v.as_real());
            return;
        case Variant::Type::String:
            write_string(out, v.as_string());
            return;
        case Variant::Type::Vec2: {
            out += "vec2(";
            write_real(out, v.as_vec2().x);
            out += ", ";
            write_real(out, v.as_vec2().y);
            out += ')';
            return;
        }
        case Variant::Type::Color: {
            const Color c = v.as_color();
            out += "color(";
            const float parts[] = {c.r, c.g, c.b, c.a};
            for (int i = 0; i < 4; ++i) {
                if (i) out += ", ";
                // Goes through write_real so that a whole number such as 1 is written "1.0".
                // Reader::tuple refuses a component without a '.' or an exponent.
                write_real(out, parts[i]);
            }
            out += ')';
            return;
        }
        case Variant::Type::Array: {
            out += '[';
            bool first = true;
            for (const Variant& e : v.array()) {
                if (!first) out += ", ";
                first = false;
                write_value(out, e);
            }
            out += ']';
            return;
        }
        case Variant::Type::Dict: {
            const VariantDict& d = v.dict();
            out += '{';
            for (size_t i = 0; i < d.size(); ++i) {
                if (i) out += ", ";
                // Map keys follow the same quoting rule as section and key names, because
                // Reader::dict reads them with name().
                write_name(out, d.key_at(i));
                out += ": ";
                write_value(out, d.value_at(i));
            }
            out += '}';
            return;
        }
    }
}

// Reads one line's worth of notation; any failure leaves ok false and the caller skips the line.
class Reader {
  public:
    // Keeps a view, not a copy, so the text must outlive the Reader.
    explicit Reader(std::string_view text) : _s(text) {}

    void skip_spaces() {
        while (_i < _s.size() && (_s[_i] == ' ' || _s[_i] == '\t')) ++_i;
    }
    [[nodiscard]] bool at_end() const { return _i >= _s.size(); }
    [[nodiscard]] char peek() const { return _i < _s.size() ? _s[_i] : '\0'; }
    bool eat(char c) {
        // peek() also gives '\0' at the end of the text, so the at_end() test keeps eat('\0') from
        // moving past it.
        if (peek() != c || at_end()) return false;
        ++_i;
        return true;
    }

    bool name(std::string& out) {
        if (peek() == '"') return string(out);
        const size_t start = _i;
        while (_i < _s.size() && is_word_char(_s[_i])) ++_i;
        if (_i == start) return false;
        out.assign(_s.substr(start, _i - start));
        return true;
    }

    // Picks the reading method from the first character, without skipping spaces first; callers do
    // that. Anything that is not a string, list or map is taken as one run of word characters, so
    // "-1.5e+3" arrives at number() whole.
    bool value(Variant& out, int depth) {
        if (depth > MAX_DEPTH) return false;
        const char c = peek();
        if (c == '"') {
            std::string s;
            if (!string(s)) return false;
            out = Variant(std::move(s));
            return true;
        }
        if (c == '[') return array(out, depth);
        if (c == '{') return dict(out, depth);
        const size_t start = _i;
        while (_i < _s.size() && is_word_char(_s[_i])) ++_i;
        const std::string_view word = _s.substr(start, _i - start);
        if (word.empty()) return false;
        if (word == "true" || word == "false") {
            out = Variant(word == "true");
            return true;
        }
        if (word == "null") {
            out = Variant();
            return true;
        }
        // The word stopped in front of '(' since that is no word character, and tuple() goes on
        // from there. A space between, as in "vec2 (", makes it fail.
        if (word == "vec2" || word == "color") return tuple(out, word == "vec2" ? 2 : 4);
        return number(word, out);
    }

  private:
    bool string(std::string& out) {
        if (!eat('"')) return false;
        out.clear();
        while (_i < _s.size()) {
            const char c = _s[_i++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (_i >= _s.size()) return false;
            const char e = _s[_i++];
            switch (e) {
                case '"':
                case '\\':
                    out += e;
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'x': {
                    unsigned v = 0;
                    if (!hex(2, v)) return false;
                    out += static_cast<char>(v);
                    break;
                }
                case 'u': {
                    unsigned cp = 0;
                    // Surrogates are refused even in pairs, so a character above U+FFFF has to
                    // stand in the text as plain UTF-8.
                    if (!hex(4, cp) || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
                    append_utf8(out, cp);
                    break;
                }
                default:
                    // An unknown escape fails the whole value instead of being kept as it is.
                    return false;
            }
        }
        return false;  // no closing quote on this line
    }

    // Takes exactly `digits` characters, each shifting v by four bits: "4a" gives 4, then 0x4a.
    // The length test comes first, so the loop needs no check of its own.
    bool hex(int digits, unsigned& v) {
        if (_i + static_cast<size_t>(digits) > _s.size()) return false;
        v = 0;
        for (int k = 0; k < digits; ++k) {
            const char h = _s[_i++];
            v <<= 4;
            if (h >= '0' && h <= '9')
                v |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                v |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                v |= static_cast<unsigned>(h - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Three bytes are enough because the caller passes four hex digits, at most 0xFFFF.
    static void append_utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool array(Variant& out, int depth) {
        // Succeeds each time, as value() has already seen the bracket. The call only steps over
        // it.
        eat('[');
        VariantArray items;
        skip_spaces();
        if (!eat(']')) {
            for (;;) {
                skip_spaces();
                Variant item;
                // After a comma another item must follow: in "[1,]" value() meets ']' and finds no
                // word, so the list fails. Maps behave the same way, through name().
                if (!value(item, depth + 1)) return false;
                items.push_back(std::move(item));
                skip_spaces();
                if (eat(']')) break;
                if (!eat(',')) return false;
            }
        }
        out = Variant(std::move(items));
        return true;
    }

    bool dict(Variant& out, int depth) {
        eat('{');
        VariantDict items;
        skip_spaces();
        if (!eat('}')) {
            for (;;) {
                skip_spaces();
                std::string key;
                if (!name(key)) return false;
                skip_spaces();
                if (!eat(':')) return false;
                skip_spaces();
                Variant item;
                if (!value(item, depth + 1)) return false;
                items.set(key, std::move(item));
                skip_spaces();
                if (eat('}')) break;
                if (!eat(',')) return false;
            }
        }
        out = Variant(std::move(items));
        return true;
    }

    bool tuple(Variant& out, int count) {
        float parts[4] = {};
        if (!eat('(')) return false;
        for (int k = 0; k < count; ++k) {
            skip_spaces();
            if (k > 0) {
                if (!eat(',')) return false;
                skip_spaces();
            }
            const size_t start = _i;
            while (_i < _s.size() && is_word_char(_s[_i])) ++_i;
            // Only real notation passes: "vec2(1.0, 2.0)" is read, "vec2(1, 2)" is not, since
            // shape_of gives Int for "1".
            if (!real_word(_s.substr(start, _i - start), parts[k])) return false;
        }
        skip_spaces();
        if (!eat(')')) return false;
        out = count == 2 ? Variant(Vec2(parts[0], parts[1]))
                         : Variant(Color(parts[0], parts[1], parts[2], parts[3]));
        return true;
    }

    // An integer is -?digits; a real is -?digits(.digits)?(e[+-]?digits)? with a '.' or an exponent,
    // or inf / -inf / nan. Anything else, or a value out of range, is damage.
    enum class Shape { Bad, Int, Real };
    // Checks the spelling before from_chars, which would accept looser forms. "5" is Int, "-0.5"
    // and "1e5" are Real, and "1.", ".5" and "+1" are Bad.
    static Shape shape_of(std::string_view w) {
        size_t i = 0;
        if (i < w.size() && w[i] == '-') ++i;
        const auto digits = [&] {
            const size_t start = i;
            while (i < w.size() && w[i] >= '0' && w[i] <= '9') ++i;
            return i > start;
        };
        if (!digits()) return Shape::Bad;
        if (i == w.size()) return Shape::Int;
        if (w[i] == '.') {
            ++i;
            if (!digits()) return Shape::Bad;
        }
        if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
            ++i;
            if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
            if (!digits()) return Shape::Bad;
        }
        return i == w.size() ? Shape::Real : Shape::Bad;
    }

    template <class Real>
    static bool real_word(std::string_view w, Real& out) {
        if (w == "nan") return out = std::numeric_limits<Real>::quiet_NaN(), true;
        if (w == "inf") return out = std::numeric_limits<Real>::infinity(), true;
        if (w == "-inf") return out = -std::numeric_limits<Real>::infinity(), true;
        if (shape_of(w) != Shape::Real) return false;
        const auto res = std::from_chars(w.data(), w.data() + w.size(), out);
        // A number too large for Real is a failure here, not infinity.
        return res.ec == std::errc() && res.ptr == w.data() + w.size();
    }

    // The spelling decides the type, so "3" becomes an integer and "3.0" a real. An integer beyond
    // 64 bits, such as 9223372036854775808, is refused and not turned into a real, which would
    // lose digits unnoticed.
    static bool number(std::string_view w, Variant& out) {
        if (shape_of(w) == Shape::Int) {
            int64_t v = 0;
            const auto res = std::from_chars(w.data(), w.data() + w.size(), v);
            if (res.ec != std::errc() || res.ptr != w.data() + w.size()) return false;  // out of range
            out = Variant(v);
            return true;
        }
        double r = 0.0;
        if (!real_word(w, r)) return false;
        out = Variant(r);
        return true;
    }

    std::string_view _s;
    // Never passes _s.size(), as each step forward is checked first. A failed read does not put it
    // back, so the Reader should be dropped after one.
    size_t _i = 0;
};

}  // namespace

// Gives the first match in a linear search. Names stay unique because set_value and parse add a
// section only when this finds none. The pointer leads into _sections, so treat it as stale once a
// section is added or erased.
VariantDict* ConfigFile::find(std::string_view section) {
    for (auto& [name, keys] : _sections)
        if (name == section) return &keys;
    return nullptr;
}

const VariantDict* ConfigFile::find(std::string_view section) const {
    for (const auto& [name, keys] : _sections)
        if (name == section) return &keys;
    return nullptr;
}

bool ConfigFile::has_section(std::string_view section) const {
    return find(section) != nullptr;
}

bool ConfigFile::has_section_key(std::string_view section, std::string_view key) const {
    const VariantDict* keys = find(section);
    return keys && keys->has(key);
}

Variant ConfigFile::get_value(std::string_view section, std::string_view key, const Variant& fallback) const {
    const VariantDict* keys = find(section);
    return keys ? keys->get(key, fallback) : fallback;
}

void ConfigFile::set_value(std::string_view section, std::string_view key, Variant value) {
    VariantDict* keys = find(section);
    if (!keys) {
        _sections.emplace_back(std::string(section), VariantDict{});
        // Taken after the insertion, from the stored element, so the value goes into the list and
        // not into a temporary.
        keys = &_sections.back().second;
    }
    keys->set(key, std::move(value));
}

// Removing the last key leaves the section in place, and encode_to_text still writes its header.
bool ConfigFile::erase_section_key(std::string_view section, std::string_view key) {
    VariantDict* keys = find(section);
    return keys && keys->erase(key);
}

bool ConfigFile::erase_section(std::string_view section) {
    for (auto it = _sections.begin(); it != _sections.end(); ++it) {
        if (it->first == section) {
            _sections.erase(it);
            // Returns at once because the erase may have invalidated `it`.
            return true;
        }
    }
    return false;
}

std::vector<std::string> ConfigFile::get_sections() const {
    std::vector<std::string> out;
    out.reserve(_sections.size());
    for (const auto& s : _sections) out.push_back(s.first);
    return out;
}

// A missing section and an empty one both give an empty list; has_section tells them apart.
std::vector<std::string> ConfigFile::get_section_keys(std::string_view section) const {
    const VariantDict* keys = find(section);
    return keys ? keys->keys() : std::vector<std::string>{};
}

const VariantDict* ConfigFile::section(std::string_view section) const {
    return find(section);
}

// Writes sections and keys in stored order, one entry to a line, with a blank line between
// sections. parse depends on the one-line rule, which holds because write_string escapes newlines
// and plain names cannot contain any.
std::string ConfigFile::encode_to_text() const {
    std::string out;
    for (const auto& [name, keys] : _sections) {
        if (!out.empty()) out += '\n';
        out += '[';
        write_name(out, name);
        out += "]\n";
        for (size_t i = 0; i < keys.size(); ++i) {
            write_name(out, keys.key_at(i));
            out += " = ";
            write_value(out, keys.value_at(i));
            out += '\n';
        }
    }
    return out;
}

ConfigFile::ParseResult ConfigFile::parse(std::string_view text) {
    // Earlier content goes first, even if the text then turns out to be unusable. parse replaces;
    // it does not merge.
    _sections.clear();
    ParseResult result;
    if (text.find('\0') != std::string_view::npos) return result;  // binary, e.g. an encrypted file

    int good = 0;
    VariantDict* current = nullptr;
    bool in_damaged_section = false;
    size_t pos = 0;
    // With <=, a last line without a newline is still handled, after which pos is size() + 1 and
    // the loop ends. If the text ends in a newline, one extra empty line is seen and passed over
    // as blank.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        Reader r(line);
        r.skip_spaces();
        // Comments count only at the start of a line. In "a = 1 ; note" the rest after the 1 fails
        // the at_end() test and the whole line is skipped. The marker lines of CheckedText start
        // with ';' and are ignored here.
        if (r.at_end() || r.peek() == ';' || r.peek() == '#') continue;

        if (r.eat('[')) {
            std::string name;
            r.skip_spaces();
            bool ok = r.name(name);
            r.skip_spaces();
            ok = ok && r.eat(']');
            r.skip_spaces();
            if (!ok || !r.at_end()) {
                // Its keys belong to a section we cannot name: they are skipped too.
                ++result.skipped;
                in_damaged_section = true;
                current = nullptr;
                continue;
            }
            in_damaged_section = false;
            // A header that appears twice reopens the first section, so later keys join the
            // earlier ones.
            current = find(name);
            if (!current) {
                _sections.emplace_back(std::move(name), VariantDict{});
                current = &_sections.back().second;
            }
            ++good;
            continue;
        }

        std::string key;
        Variant value;
        // Also turns down keys before the first header, when current is still null.
        bool ok = current && !in_damaged_section && r.name(key);
        if (ok) {
            r.skip_spaces();
            ok = r.eat('=');
            r.skip_spaces();
            ok = ok && r.value(value, 0);
            r.skip_spaces();
            ok = ok && r.at_end();
        }
        if (!ok) {
            ++result.skipped;
            continue;
        }
        // Reached only when the whole line was read, so a damaged line leaves a value set earlier
        // for that key as it was.
        current->set(key, std::move(value));
        ++good;
    }
    // Headers count as good lines too. An empty or comment-only text is a success with no
    // sections, one good line among nine bad ones is a success with skipped at 9, and a text with
    // nothing but bad lines fails.
    result.ok = good > 0 || result.skipped == 0;
    if (!result.ok) _sections.clear();
    return result;
}

// A failed read also empties the sections, so old settings do not remain behind a failed load.
// `error` is handed only to the file read; damaged lines show up in the result instead.
ConfigFile::ParseResult ConfigFile::load(const std::string& path, std::string* error) {
    const auto text = FileAccess::read_text(path, error);
    if (!text) {
        _sections.clear();
        return {};
    }
    return parse(*text);
}

ReplaceResult ConfigFile::save(const std::string& path) const {
    return FileAccess::replace(path, encode_to_text());
}

std::string ConfigFile::encode_value(const Variant& value) {
    std::string out;
    write_value(out, value);
    return out;
}

// Accepts exactly one value with spaces or tabs around it; anything left over is a failure, and so
// is an empty text. It reads into a local first, so `out` is unchanged when this returns false.
bool ConfigFile::decode_value(std::string_view text, Variant& out) {
    Reader r(text);
    r.skip_spaces();
    Variant v;
    if (!r.value(v, 0)) return false;
    r.skip_spaces();
    if (!r.at_end()) return false;
    out = std::move(v);
    return true;
}

}  // namespace qv
