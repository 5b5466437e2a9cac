// Shaping, line breaking and wrapping of any bytes (bad UTF-8 included), and the rich-text markup:
// no crash, every line inside the width unless it holds a single cluster, no byte lost.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/text/system_font.h"
#include "platform/text/text_paragraph.h"
#include "platform/ui/rich_text_label.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto font = std::make_shared<qv::SystemFont>(std::make_shared<qv::FontLibrary>(),
                                                        std::vector<std::string>{"Noto Sans CJK SC"});
    if (size < 2) return 0;
    const float width = 8.0f + data[0];  // 8..263 px
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    qv::TextParagraph p;
    p.set_font(font.get());
    p.set_font_size(16.0f);
    p.set_text(text);
    p.set_autowrap(true);
    p.set_width(width);
    const auto& lines = p.lines();
    const auto& glyphs = p.glyphs();
    for (const auto& l : lines) {
        if (l.byte_begin > l.byte_end || l.byte_end > text.size() || l.glyph_end > glyphs.size())
            __builtin_trap();
        const bool one_cluster =
            l.glyph_end == l.glyph_begin || glyphs[l.glyph_begin].cluster == glyphs[l.glyph_end - 1].cluster;
        if (l.width > width + 0.01f && !one_cluster) __builtin_trap();
    }
    qv::RichTextLabel rich;
    rich.set_text(text);
    const std::string plain = rich.get_parsed_text();
    uint32_t last = 0;
    for (const auto& r : rich.runs()) {
        if (r.end <= last || r.end > plain.size()) __builtin_trap();
        last = r.end;
    }
    if (!plain.empty() && last != plain.size()) __builtin_trap();
    return 0;
}
