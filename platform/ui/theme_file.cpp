/*
 * Turns line-based theme text into a Theme and writes a Theme back as text. Loading reads the
 * whole file and hands it to parse with the file's folder; parse remembers the current section's
 * type while it walks the lines and passes values to small helpers. Those signal failure through
 * their results and parse logs the warning, because only it knows the line number. Writing goes
 * through the matching text helpers, so a keyword changed in parse_style has to change in
 * style_text as well, or written styles no longer read back.
 */
#include "platform/ui/theme_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <type_traits>
#include <vector>

#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/text/font_file.h"
#include "platform/text/system_font.h"
#include "platform/ui/style_box_flat.h"

namespace qv {
namespace {

// Returns a view into the caller's text, which must outlive the result. Dropping '\r' lets lines
// with Windows endings parse, since parse cuts at '\n' only.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Gives one more piece than there are separators, empty ones included: "1,,2" gives "1", "" and
// "2". Callers count on this to refuse a wrong number of values. The pieces are views into s.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t p = s.find(sep, start);
        out.push_back(
            trim(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start)));
        if (p == std::string_view::npos) break;
        start = p + 1;
    }
    return out;
}

// The whole text has to be a number: "12px" stops at the 'p' and is refused. Any non-blank text
// overwrites out, even when the result is false.
bool to_float(std::string_view s, float& out) {
    s = trim(s);
    if (s.empty()) return false;
    const std::string tmp(s);
    char* end = nullptr;
    out = std::strtof(tmp.c_str(), &end);
    // "nan", "inf" and overflowing values are no measure of anything.
    return end && *end == '\0' && std::isfinite(out);
}

// from_chars takes neither leading spaces nor a '+' sign. A number too large for int leaves out
// untouched, while "12.5" stores 12, stops at the '.' and returns false.
bool to_int(std::string_view s, int& out) {
    s = trim(s);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// "a" or "a,b,c,d" into four numbers (one value repeats).
template <class T>
bool four(std::string_view s, T out[4]) {
    // With "8" the single part fills all four places; "1,2,3" has three parts and is refused.
    // Elements are written as they are read, so "1,2,x,4" has already set the first two when it
    // returns false.
    const auto parts = split(s, ',');
    if (parts.size() != 1 && parts.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        float v = 0;
        if (!to_float(parts[parts.size() == 1 ? 0 : i], v)) return false;
        // A value beyond the integer range cannot be converted at all: refused, never cast.
        if constexpr (std::is_integral_v<T>)
            if (!(v > -2147483648.0f && v < 2147483648.0f)) return false;
        // For integer types the cast drops the fraction: "1.9" is stored as 1.
        out[i] = static_cast<T>(v);
    }
    return true;
}

// Base "ui" and "a.png" give "ui/a.png". An empty base adds no slash, since "/a.png" would point
// at the root instead of the working folder.
std::string join_path(const std::string& base, std::string_view rel) {
    if (rel.empty() || rel.front() == '/' || base.empty()) return std::string(rel);
    return base + "/" + std::string(rel);
}

// Only regular files: a theme naming a device or a folder must not hang or fail the loader.
bool is_file(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::shared_ptr<Font> parse_font(std::string_view v, const std::string& base,
                                 const std::shared_ptr<FontLibrary>& fonts) {
    // The prefix is seven characters long: "system: A, B" leaves " A, B", which split turns into
    // "A" and "B". This branch never gives null, even with no names left; only the file branch can
    // make parse warn.
    if (v.starts_with("system:")) {
        std::vector<std::string> names;
        for (auto n : split(v.substr(7), ',')) {
            if (!n.empty()) names.emplace_back(n);
        }
        return std::make_shared<SystemFont>(fonts, std::move(names));
    }
    const std::string path = join_path(base, v);
    return is_file(path) ? FontFile::load(fonts, path) : nullptr;
}

// Null means the first word names no known kind of box. Otherwise a box comes back with its
// readable options applied, and ok is false if another word was refused, so the caller has to look
// at both.
std::shared_ptr<StyleBox> parse_style(std::string_view v, bool& ok) {
    ok = true;
    std::vector<std::string_view> words;
    // Repeated spaces give empty pieces, dropped here. A value cannot hold a space itself:
    // "margin=14, 6" becomes "margin=14,", refused for its two parts, and "6", refused for its
    // missing '='.
    for (auto w : split(v, ' ')) {
        if (!w.empty()) words.push_back(w);
    }
    if (words.empty()) {
        ok = false;
        return nullptr;
    }
    std::shared_ptr<StyleBox> box;
    // Points into the object that box owns, and stays null for "empty", so that kind refuses every
    // key but margin.
    StyleBoxFlat* flat = nullptr;
    if (words[0] == "empty") {
        box = std::make_shared<StyleBoxEmpty>();
    } else if (words[0] == "flat") {
        auto f = std::make_shared<StyleBoxFlat>();
        flat = f.get();
        box = f;
    } else {
        ok = false;
        return nullptr;
    }
    for (size_t i = 1; i < words.size(); ++i) {
        const size_t eq = words[i].find('=');
        if (eq == std::string_view::npos) {
            ok = false;
            continue;
        }
        const std::string_view key = words[i].substr(0, eq), val = words[i].substr(eq + 1);
        float m[4];
        bool good = true;
        if (key == "margin") {
            // Margins are read into a temporary and passed on only when all four are good, so a
            // bad value leaves the box's margins alone.
            if ((good = four(val, m)))
                for (int s = 0; s < 4; ++s) box->set_content_margin(static_cast<Side>(s), m[s]);
        } else if (!flat) {
            good = false;
        } else if (key == "bg") {
            auto c = Color::from_html(val);
            if ((good = c.has_value())) flat->bg_color = *c;
        } else if (key == "border_color") {
            auto c = Color::from_html(val);
            if ((good = c.has_value())) flat->border_color = *c;
        } else if (key == "shadow") {
            auto c = Color::from_html(val);
            if ((good = c.has_value())) flat->shadow_color = *c;
        } else if (key == "border") {
            good = four(val, flat->border_width);
        } else if (key == "radius") {
            good = four(val, flat->corner_radius);
        } else if (key == "expand") {
            good = four(val, flat->expand_margin);
        } else if (key == "detail") {
            good = to_int(val, flat->corner_detail);
        } else if (key == "shadow_size") {
            good = to_int(val, flat->shadow_size);
        } else if (key == "shadow_offset") {
            const auto p = split(val, ',');
            good = p.size() == 2 && to_float(p[0], flat->shadow_offset.x) &&
                   to_float(p[1], flat->shadow_offset.y);
        } else if (key == "aa") {
            int b = 0;
            if ((good = to_int(val, b))) flat->anti_aliasing = b != 0;
        } else if (key == "aa_size") {
            good = to_float(val, flat->anti_aliasing_size);
        } else if (key == "center") {
            int b = 0;
            if ((good = to_int(val, b))) flat->draw_center = b != 0;
        } else if (key == "blend") {
            int b = 0;
            if ((good = to_int(val, b))) flat->border_blend = b != 0;
        } else {
            good = false;
        }
        // One refused option keeps ok false to the end, while the options after it are still
        // applied.
        ok = ok && good;
    }
    return box;
}

std::string color_text(Color c) {
    char buf[16];
    const uint32_t v = c.to_rgba8();
    std::snprintf(buf, sizeof(buf), "#%08x", static_cast<unsigned>(v));
    return buf;
}

std::string num(float v) {
    char buf[32];
    // %g keeps six significant digits and drops trailing zeros: 8.0f gives "8", and 1234567 gives
    // "1.23457e+06", which to_float can read, but as a rounded value.
    std::snprintf(buf, sizeof(buf), "%g", static_cast<double>(v));
    return buf;
}

template <class T>
std::string four_text(const T v[4]) {
    return num(static_cast<float>(v[0])) + "," + num(static_cast<float>(v[1])) + "," +
           num(static_cast<float>(v[2])) + "," + num(static_cast<float>(v[3]));
}

// The result has no line break, since parse takes each line as a whole statement. A box that is
// not a StyleBoxFlat is written as "empty" with only its margins.
std::string style_text(const StyleBox& s) {
    std::string out;
    float m[4];
    for (int i = 0; i < 4; ++i) m[i] = s.content_margin(static_cast<Side>(i));
    if (const auto* f = dynamic_cast<const StyleBoxFlat*>(&s)) {
        out = "flat bg=" + color_text(f->bg_color) + " border=" + four_text(f->border_width) +
              " border_color=" + color_text(f->border_color) + " radius=" + four_text(f->corner_radius) +
              " detail=" + std::to_string(f->corner_detail) + " expand=" + four_text(f->expand_margin) +
              " shadow=" + color_text(f->shadow_color) + " shadow_size=" + std::to_string(f->shadow_size) +
              " shadow_offset=" + num(f->shadow_offset.x) + "," + num(f->shadow_offset.y) +
              " aa=" + (f->anti_aliasing ? "1" : "0") + " aa_size=" + num(f->anti_aliasing_size) +
              " center=" + (f->draw_center ? "1" : "0") + " blend=" + (f->border_blend ? "1" : "0");
    } else {
        out = "empty";
    }
    return out + " margin=" + four_text(m);
}

std::string font_text(const Font& f) {
    if (const auto* file = dynamic_cast<const FontFile*>(&f)) return file->path();
    if (const auto* sys = dynamic_cast<const SystemFont*>(&f)) {
        std::string out = "system:";
        // The first name follows a space and the others a comma: A and B give "system: A, B",
        // which parse_font splits back into the same names.
        for (size_t i = 0; i < sys->font_names().size(); ++i) out += (i ? ", " : " ") + sys->font_names()[i];
        return out;
    }
    return {};
}

}  // namespace

std::shared_ptr<Theme> ThemeFile::parse(std::string_view text, const std::shared_ptr<FontLibrary>& fonts,
                                        const std::string& base_dir) {
    auto theme = std::make_shared<Theme>();
    std::string type;
    int line_no = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        const size_t nl = text.find('\n', pos);
        const std::string_view raw =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // One past the end marks the last line as taken. For "a\nb" pos goes 0, 2, 4 and the loop
        // ends; a closing '\n' only adds an empty line, which is skipped.
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++line_no;
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        auto bad = [&] {
            log_warning(format_text("主题文件第 %d 行无法识别：%s", line_no, std::string(line)));
        };
        if (line.front() == '[') {
            // "[]" is too short and refused, which leaves the previous section in force. "[ ]"
            // passes but trims to an empty type, so items under it are refused further down.
            if (line.back() != ']' || line.size() < 3) {
                bad();
                continue;
            }
            type = std::string(trim(line.substr(1, line.size() - 2)));
            continue;
        }
        // The first '=' divides the line. A style value has more of them, and they stay in the
        // value for parse_style.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            bad();
            continue;
        }
        const std::string_view lhs = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        const size_t sp = lhs.find(' ');
        const std::string_view kind = sp == std::string_view::npos ? lhs : lhs.substr(0, sp);
        const std::string_view name =
            sp == std::string_view::npos ? std::string_view{} : trim(lhs.substr(sp + 1));
        // Theme-wide keys are tested before the check for a section type, so they work ahead of
        // the first header. A default_font with a name fails this test and ends in a warning.
        if (kind == "default_font" && name.empty()) {
            auto f = parse_font(value, base_dir, fonts);
            if (f)
                theme->set_default_font(std::move(f));
            else
                bad();
        } else if (kind == "default_font_size" && name.empty()) {
            int v = 0;
            if (to_int(value, v))
                theme->set_default_font_size(v);
            else
                bad();
        } else if (kind == "variation" && !name.empty()) {
            theme->set_type_variation(name, value);
        } else if (name.empty() || type.empty()) {
            bad();
        } else if (kind == "color") {
            auto c = Color::from_html(value);
            if (c)
                theme->set_color(name, type, *c);
            else
                bad();
        } else if (kind == "constant" || kind == "font_size") {
            int v = 0;
            if (!to_int(value, v))
                bad();
            else if (kind == "constant")
                theme->set_constant(name, type, v);
            else
                theme->set_font_size(name, type, v);
        } else if (kind == "font") {
            auto f = parse_font(value, base_dir, fonts);
            if (f)
                theme->set_font(name, type, std::move(f));
            else
                bad();
        } else if (kind == "icon") {
            const std::string path = join_path(base_dir, value);
            auto t = is_file(path) ? Texture::load_png(path) : nullptr;
            if (t)
                theme->set_icon(name, type, std::move(t));
            else
                bad();
        } else if (kind == "style") {
            bool ok = true;
            auto s = parse_style(value, ok);
            // A style can be stored and warned about at once: parse_style returns the box with its
            // good options even when it refused another.
            if (s) theme->set_stylebox(name, type, std::move(s));
            if (!ok) bad();
        } else {
            bad();
        }
    }
    return theme;
}

std::shared_ptr<Theme> ThemeFile::load(const std::string& path, const std::shared_ptr<FontLibrary>& fonts) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log_warning(format_text("无法打开主题文件：%s", path));
        return nullptr;
    }
    std::ostringstream ss;
    // An empty file adds nothing to ss and gives an empty Theme; null is for a file that cannot be
    // opened.
    ss << in.rdbuf();
    const size_t slash = path.find_last_of('/');
    return parse(ss.str(), fonts, slash == std::string::npos ? std::string() : path.substr(0, slash));
}

std::string ThemeFile::to_text(const Theme& theme) {
    std::string out = "# Quorvale theme\n";
    if (theme.default_font()) {
        const std::string f = font_text(*theme.default_font());
        if (!f.empty()) out += "default_font = " + f + "\n";
    }
    if (theme.default_font_size() > 0)
        out += "default_font_size = " + std::to_string(theme.default_font_size()) + "\n";
    for (const auto& [v, base] : theme.type_variations()) out += "variation " + v + " = " + base + "\n";
    for (const std::string& type : theme.type_list()) {
        out += "\n[" + type + "]\n";
        // The results of the finds are dereferenced unchecked, so item_list must name only entries
        // that the find for the same kind and type returns.
        for (const auto& n : theme.item_list(ThemeDataType::Color, type))
            out += "color " + n + " = " + color_text(*theme.find_color(n, type)) + "\n";
        for (const auto& n : theme.item_list(ThemeDataType::Constant, type))
            out += "constant " + n + " = " + std::to_string(*theme.find_constant(n, type)) + "\n";
        for (const auto& n : theme.item_list(ThemeDataType::FontSize, type))
            out += "font_size " + n + " = " + std::to_string(*theme.find_font_size(n, type)) + "\n";
        for (const auto& n : theme.item_list(ThemeDataType::Font, type)) {
            const auto* f = theme.find_font(n, type);
            const std::string t = f && *f ? font_text(**f) : std::string();
            if (!t.empty()) out += "font " + n + " = " + t + "\n";
        }
        for (const auto& n : theme.item_list(ThemeDataType::StyleBox, type)) {
            const auto* s = theme.find_stylebox(n, type);
            if (s && *s) out += "style " + n + " = " + style_text(**s) + "\n";
        }
    }
    return out;
}

bool ThemeFile::save(const Theme& theme, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        log_warning(format_text("无法写入主题文件：%s", path));
        return false;
    }
    out << to_text(theme);
    return static_cast<bool>(out);
}

}  // namespace qv
