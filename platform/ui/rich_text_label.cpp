/*
 * Turns bracket markup into plain text plus styled runs and lays them out as a paragraph. set_text
 * only stores the source and marks it unparsed; parse() does the work at the first query, measure
 * or draw after that. refresh() copies the runs, theme fonts, colours and current width into the
 * paragraph before it is measured or drawn, so it picks up theme and size changes without tracking
 * them. The results are mutable members because the const size query fills them too.
 */
#include "platform/ui/rich_text_label.h"

#include <algorithm>

#include "platform/ui/text_draw.h"

namespace qv {
namespace {

// A matching pair of quotes round the value is dropped first, so quoted and bare colours work
// alike. HTML notation is tried before the names, which match in lower case only.
std::optional<Color> parse_color(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (auto c = Color::from_html(v)) return c;
    struct Named {
        const char* name;
        Color c;
    };
    static const Named names[] = {{"white", {1, 1, 1}},         {"black", {0, 0, 0}},
                                  {"red", {1, 0, 0}},           {"green", {0, 1, 0}},
                                  {"blue", {0, 0, 1}},          {"yellow", {1, 1, 0}},
                                  {"gray", {0.5f, 0.5f, 0.5f}}, {"grey", {0.5f, 0.5f, 0.5f}}};
    for (const auto& n : names) {
        if (v == n.name) return n.c;
    }
    return std::nullopt;
}

}  // namespace

RichTextLabel::RichTextLabel(std::string name) : Control(std::move(name)) {}

void RichTextLabel::set_text(std::string_view bbcode) {
    if (bbcode == _source) return;
    _source.assign(bbcode);
    _parsed = false;
    queue_redraw();
    update_minimum_size();
}

void RichTextLabel::set_fit_content(bool on) {
    _fit_content = on;
    update_minimum_size();
}

void RichTextLabel::set_autowrap_mode(bool wrap) {
    _wrap = wrap;
    queue_redraw();
    update_minimum_size();
}

void RichTextLabel::parse() const {
    if (_parsed) return;
    _parsed = true;
    _plain.clear();
    _runs.clear();
    int bold = 0;
    std::vector<Color> colors;
    // Has to be called before `bold` or `colors` changes. For "a[b]bc[/b]d" the plain text is
    // "abcd" and the runs end at 1, 3 (bold) and 4. Tags with no text between them add no empty
    // run.
    auto close_run = [&] {
        Run r;
        r.end = static_cast<uint32_t>(_plain.size());
        r.bold = bold > 0;
        r.has_color = !colors.empty();
        if (r.has_color) r.color = colors.back();
        // The run covers the text since the previous one, in the style in force before this tag.
        const uint32_t start = _runs.empty() ? 0 : _runs.back().end;
        if (r.end > start) _runs.push_back(r);
    };
    size_t i = 0;
    const std::string& s = _source;
    while (i < s.size()) {
        if (s[i] == '[') {
            const size_t close = s.find(']', i + 1);
            if (close != std::string::npos) {
                const std::string_view tag(s.data() + i + 1, close - i - 1);
                bool known = true;
                if (tag == "b") {
                    close_run();
                    // A count, not a flag, so nested bold lasts until the outermost "[/b]".
                    ++bold;
                } else if (tag == "/b" && bold > 0) {
                    close_run();
                    --bold;
                } else if (tag.starts_with("color=")) {
                    auto c = parse_color(tag.substr(6));
                    if (c) {
                        close_run();
                        colors.push_back(*c);
                    } else {
                        known = false;
                    }
                } else if (tag == "/color" && !colors.empty()) {
                    close_run();
                    colors.pop_back();
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // For an unknown tag only the "[" is taken as text and scanning resumes right after it: in
        // "[x[b]" the "[x" stays as text and "[b]" still turns bold on.
        _plain.push_back(s[i]);
        ++i;
    }
    close_run();
}

std::string RichTextLabel::get_parsed_text() const {
    parse();
    return _plain;
}

const std::vector<RichTextLabel::Run>& RichTextLabel::runs() const {
    parse();
    return _runs;
}

void RichTextLabel::refresh() const {
    parse();
    // The spans are given raw font pointers, so these members keep the fonts alive for as long as
    // the paragraph may use them.
    _normal = get_theme_font("normal_font");
    _bold = get_theme_font("bold_font");
    if (!_bold) _bold = _normal;
    const float nsize = static_cast<float>(get_theme_font_size("normal_font_size"));
    float bsize = static_cast<float>(get_theme_font_size("bold_font_size"));
    if (!has_theme_item(ThemeDataType::FontSize, "bold_font_size")) bsize = nsize;
    const Color def = get_theme_color("default_color");
    std::vector<TextSpan> spans;
    // Holds one colour per run, in the same order as the spans; _draw passes it along with the
    // paragraph.
    _colors.clear();
    for (const Run& r : _runs) {
        spans.push_back({r.end, r.bold ? _bold.get() : _normal.get(), r.bold ? bsize : nsize});
        _colors.push_back(r.has_color ? r.color : def);
    }
    _para.set_font(_normal.get());
    _para.set_font_size(nsize);
    _para.set_text(_plain);
    _para.set_spans(std::move(spans));
    _para.set_line_spacing(static_cast<float>(get_theme_constant("line_separation")));
    _para.set_autowrap(_wrap);
    _para.set_width(size().x > 0.0f ? size().x : -1.0f);
}

TextParagraph& RichTextLabel::paragraph() {
    refresh();
    return _para;
}

Vec2 RichTextLabel::_get_minimum_size() const {
    if (!_fit_content) return {};
    refresh();
    // The width asks for nothing, while the height is that of the text laid out at the current
    // width.
    return {0.0f, _para.size().y};
}

void RichTextLabel::_size_changed_hook() {
    // With wrapping on, a new width can change the number of lines and with it the minimum height.
    if (_fit_content) update_minimum_size();
}

void RichTextLabel::_draw(DrawList& list) {
    if (const auto s = get_theme_stylebox("normal")) s->draw(list, local_rect());
    refresh();
    TextStyle style;
    style.color = get_theme_color("default_color");
    style.outline_size = static_cast<float>(get_theme_constant("outline_size"));
    style.outline_color = get_theme_color("font_outline_color");
    set_clip_rect(local_rect());
    draw_paragraph_spans(list, _para, {}, style, _colors);
}

}  // namespace qv
