/*
 * Turns one line of UTF-8 text into positioned glyphs. The text is decoded to characters, each
 * gets a face and a script, neighbours that agree on both form a run, and HarfBuzz shapes each run
 * while one pen position carries on from run to run. A caller that wants mixed lines to match in
 * height can first ask for the main fallback face, turn it into a scale, and pass that scale to
 * the shaping call. The character list, letter counts and HarfBuzz buffer live in a scratch object
 * that is created on first use and refilled by later calls.
 */
#include "platform/text/text_shaper.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/font_face_impl.h"

namespace qv {

// Needs pos < s.size(), since the first byte is read unchecked; the bytes after it are
// bounds-checked by `cont`. E2 82 AC gives 0x2 << 12 | 0x02 << 6 | 0x2C = U+20AC and advances by
// 3. If the last byte is cut off, E2 and 82 each read as U+FFFD. Every path advances pos, so loops
// over the text end.
char32_t decode_utf8(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    auto cont = [&](size_t i) { return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; };
    auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i]) & 0x3F); };
    if (b0 < 0x80) {
        pos += 1;
        return b0;
    }
    // Lead bytes C0 and C1 could only encode values below 0x80, which have a one-byte form, so
    // they count as bad bytes.
    if ((b0 & 0xE0) == 0xC0 && b0 >= 0xC2 && cont(pos + 1)) {
        const char32_t cp = (static_cast<char32_t>(b0 & 0x1F) << 6) | byte(pos + 1);
        pos += 2;
        return cp;
    }
    if ((b0 & 0xF0) == 0xE0 && cont(pos + 1) && cont(pos + 2)) {
        const char32_t cp = (static_cast<char32_t>(b0 & 0x0F) << 12) | (byte(pos + 1) << 6) | byte(pos + 2);
        // Overlong forms and UTF-16 surrogates fall through to the U+FFFD path: ED A0 80 would be
        // D800, and reads as three bad bytes.
        if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
            pos += 3;
            return cp;
        }
    }
    if ((b0 & 0xF8) == 0xF0 && cont(pos + 1) && cont(pos + 2) && cont(pos + 3)) {
        const char32_t cp = (static_cast<char32_t>(b0 & 0x07) << 18) | (byte(pos + 1) << 12) |
                            (byte(pos + 2) << 6) | byte(pos + 3);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            pos += 4;
            return cp;
        }
    }
    pos += 1;
    return 0xFFFD;
}

namespace {

// One decoded character: its byte range in the line, and the face and script that decide which run
// it joins.
struct CharInfo {
    uint32_t offset;
    uint32_t length;
    FontFace* face;
    hb_script_t script;
};

bool joins_previous(char32_t cp) {
    // Marks, joiners and variation selectors stay with the face of the character they modify.
    if (cp == 0x200D || cp == 0x200C || (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF))
        return true;
    const int8_t cat = u_charType(static_cast<UChar32>(cp));
    return cat == U_NON_SPACING_MARK || cat == U_ENCLOSING_MARK || cat == U_COMBINING_SPACING_MARK;
}

// These scripts say nothing about the writing system, so such characters borrow the script of
// their neighbours.
bool neutral_script(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

struct LetterCount {
    FontFace* face;
    int letters;
};

}  // namespace

// `counts` serves fallback_letter_face() and the other two serve shape(). The struct owns the
// HarfBuzz buffer, so copying is deleted to keep it from being destroyed twice.
struct TextShaper::Scratch {
    std::vector<CharInfo> chars;
    std::vector<LetterCount> counts;
    hb_buffer_t* buffer = hb_buffer_create();
    Scratch() = default;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() { hb_buffer_destroy(buffer); }
};

// The destructor and moves are defaulted here because unique_ptr needs the complete Scratch type,
// which the header only declares. A moved-from shaper has no scratch and makes a new one on its
// next use.
TextShaper::TextShaper() = default;
TextShaper::~TextShaper() = default;
TextShaper::TextShaper(const TextShaper&) {}
TextShaper& TextShaper::operator=(const TextShaper&) {
    return *this;  // the buffers hold nothing between calls: each shaper keeps its own
}
TextShaper::TextShaper(TextShaper&&) noexcept = default;
TextShaper& TextShaper::operator=(TextShaper&&) noexcept = default;

TextShaper::Scratch& TextShaper::scratch() {
    if (!_scratch) _scratch = std::make_unique<Scratch>();
    return *_scratch;
}

namespace {

// Compares by pointer, so a face counts as the font's own only if it is the very object listed in
// faces().
bool is_own_face(const Font& font, const FontFace* face) {
    for (const auto& f : font.faces())
        if (f.get() == face) return true;
    return false;
}

}  // namespace

// Counts letters per fallback face and returns the face with the most. Spaces, punctuation, marks,
// colour faces and characters the own faces draw are not counted. On a tie the face met first in
// the text wins, as max_element returns the first of equal maximums.
FontFace* TextShaper::fallback_letter_face(const Font& font, std::string_view utf8) {
    if (font.faces().empty()) return nullptr;
    std::vector<LetterCount>& counts = scratch().counts;
    counts.clear();
    hb_unicode_funcs_t* ufuncs = hb_unicode_funcs_get_default();
    for (size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = decode_utf8(utf8, pos);
        if (neutral_script(hb_unicode_script(ufuncs, cp)) || joins_previous(cp)) continue;
        FontFace* face = font.face_for_char(cp);
        if (!face || is_own_face(font, face) || face->is_color()) continue;
        auto it = std::find_if(counts.begin(), counts.end(),
                               [face](const LetterCount& c) { return c.face == face; });
        if (it == counts.end())
            counts.push_back({face, 1});
        else
            ++it->letters;
    }
    const auto best =
        std::max_element(counts.begin(), counts.end(),
                         [](const LetterCount& a, const LetterCount& b) { return a.letters < b.letters; });
    return best == counts.end() ? nullptr : best->face;
}

// Capital height ratios of 0.60 (own) and 0.66 (fallback) give 1.1; 0.60 and 0.90 give 1.5, held
// to 1.25; a smaller fallback gives 1.
float own_face_scale(const Font& font, const FontFace* fallback) {
    if (!fallback || font.faces().empty()) return 1.0f;
    const float own = font.faces().front()->cap_height_ratio();
    const float other = fallback->cap_height_ratio();
    // Written as negated comparisons so that a NaN ratio also ends in 1 instead of reaching the
    // division.
    if (!(own > 0.0f) || !(other > 0.0f)) return 1.0f;
    return std::clamp(other / own, 1.0f, 1.25f);
}

// Replaces the contents of `out`. Glyph clusters are byte offsets into `utf8`, and x positions run
// from 0 at the start of the line.
void TextShaper::shape(const Font& font, std::string_view utf8, float size, ShapedText& out,
                       std::string_view language, float own_scale) {
    out.clear();
    FontFace* primary = font.primary_face();
    // Set before the early return, so an empty line still reports the height of its font.
    if (primary) {
        const FaceMetrics m = primary->metrics(size);
        out.ascent = m.ascent;
        out.descent = m.descent;
    }
    if (utf8.empty() || !primary || size <= 0.0f) return;

    Scratch& work = scratch();
    auto& chars = work.chars;
    chars.clear();
    hb_unicode_funcs_t* ufuncs = hb_unicode_funcs_get_default();
    FontFace* prev_face = nullptr;
    bool prev_face_is_color = false;
    for (size_t pos = 0; pos < utf8.size();) {
        const size_t start = pos;
        const char32_t cp = decode_utf8(utf8, pos);
        const hb_script_t script = hb_unicode_script(ufuncs, cp);
        FontFace* face = nullptr;
        // Spaces and punctuation stay in the run's face, except after an emoji: colour faces have
        // huge spaces and no real punctuation.
        const bool keep = joins_previous(cp) || (neutral_script(script) && !prev_face_is_color);
        // Staying in the previous face avoids splitting a run at each space or comma, but only if
        // that face has the character.
        if (prev_face && keep && prev_face->has_char(cp)) {
            face = prev_face;
        } else if (prev_face && joins_previous(cp)) {
            face = prev_face;  // an unknown mark: keep it in the run rather than split the cluster
        } else {
            face = font.face_for_char(cp);
            // No face has the character: it stays in the current run, or goes to the primary face
            // at the start of the line.
            if (!face) face = prev_face ? prev_face : primary;
        }
        chars.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(pos - start), face, script});
        prev_face = face;
        prev_face_is_color = face && face->is_color();
    }
    // Neutral characters (spaces, punctuation, marks) take the script of the run around them.
    hb_script_t last = HB_SCRIPT_INVALID;
    // Going forward, each neutral takes the script before it, so only neutrals ahead of the first
    // real script are left. The backward pass gives those the script that follows: in "(да" the
    // bracket becomes Cyrillic. A line with no real script at all becomes Common.
    for (auto& c : chars) {
        if (neutral_script(c.script)) {
            if (last != HB_SCRIPT_INVALID) c.script = last;
        } else {
            last = c.script;
        }
    }
    for (size_t i = chars.size(); i-- > 0;) {
        if (neutral_script(chars[i].script))
            chars[i].script = last == HB_SCRIPT_INVALID ? HB_SCRIPT_COMMON : last;
        else
            last = chars[i].script;
    }

    // An empty tag falls back to HarfBuzz's default language, which it takes from the process
    // locale.
    hb_language_t lang = language.empty()
                             ? hb_language_get_default()
                             : hb_language_from_string(language.data(), static_cast<int>(language.size()));
    hb_buffer_t* buf = work.buffer;
    float pen = 0.0f;
    float ascent = out.ascent, descent = out.descent;
    FontFace* metrics_seen = primary;
    // Each pass takes the longest stretch [i, j) with one face and one script.
    for (size_t i = 0; i < chars.size();) {
        size_t j = i + 1;
        while (j < chars.size() && chars[j].face == chars[i].face && chars[j].script == chars[i].script) ++j;
        FontFace* face = chars[i].face;
        const uint32_t run_start = chars[i].offset;
        const uint32_t run_end = chars[j - 1].offset + chars[j - 1].length;
        hb_buffer_clear_contents(buf);
        // The whole line is passed with the run's range, so HarfBuzz sees the text around the run
        // as context and numbers clusters from the start of the line, not of the run.
        hb_buffer_add_utf8(buf, utf8.data(), static_cast<int>(utf8.size()), run_start,
                           static_cast<int>(run_end - run_start));
        // Clearing the buffer also resets direction, script and language, so they are set again
        // for each run.
        hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
        hb_buffer_set_script(buf, chars[i].script);
        hb_buffer_set_language(buf, lang);
        // The begin and end of text flags go only to runs that touch the ends of the line, not to
        // every run.
        hb_buffer_set_flags(
            buf, static_cast<hb_buffer_flags_t>(HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES |
                                                (run_start == 0 ? HB_BUFFER_FLAG_BOT : 0) |
                                                (run_end == utf8.size() ? HB_BUFFER_FLAG_EOT : 0)));
        hb_shape(face->impl().hb_font, buf, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        const hb_glyph_position_t* posn = hb_buffer_get_glyph_positions(buf, &count);
        const float face_scale = own_scale != 1.0f && is_own_face(font, face) ? own_scale : 1.0f;
        const float face_size = size * face_scale;
        // Converts font units to pixels: with 1000 units per em at size 16, an advance of 500
        // becomes 8.
        const float scale = face_size / static_cast<float>(face->impl().upem);
        const bool snap = font.settings().subpixel == SubpixelPositioning::Disabled;
        for (unsigned g = 0; g < count; ++g) {
            ShapedGlyph sg;
            sg.face = face;
            sg.glyph = info[g].codepoint;
            sg.cluster = info[g].cluster;
            sg.x = pen;
            sg.advance = static_cast<float>(posn[g].x_advance) * scale;
            // Without subpixel positioning each advance is rounded before it is added to the pen,
            // so the pen stays on whole pixels. Rounding only the final positions would make equal
            // gaps differ by a pixel.
            if (snap) sg.advance = std::round(sg.advance);
            sg.x_offset = static_cast<float>(posn[g].x_offset) * scale;
            // HarfBuzz offsets point up; the sign is flipped for y pointing down.
            sg.y_offset = -static_cast<float>(posn[g].y_offset) * scale;
            sg.size_scale = face_scale;
            pen += sg.advance;
            // Glyph 0 is the font's .notdef glyph, drawn when the face lacks the character.
            if (sg.glyph == 0) ++out.missing;
            out.glyphs.push_back(sg);
        }
        // The primary face at the plain size already seeded the maximums, so only other faces or
        // scaled sizes are measured. The line can grow taller here but never shorter than the
        // primary face.
        if (face != metrics_seen || face_scale != 1.0f) {
            const FaceMetrics m = face->metrics(face_size);
            ascent = std::max(ascent, m.ascent);
            descent = std::max(descent, m.descent);
        }
        i = j;
    }
    out.width = pen;
    out.ascent = ascent;
    out.descent = descent;
}

}  // namespace qv
