/*
 * Stores theme items in one two-level map per kind, from control type to item name to value, and
 * builds the default theme. The typed setters and finders are thin wrappers over set_in and
 * find_in. All themes share one generation counter, which moves on with each change so that cached
 * lookups can be recognised as stale; code that writes the tables directly, as duplicate does,
 * must bump it itself. A find covers just this theme and the exact type named, without following
 * variations.
 */
#include "platform/ui/theme.h"

#include "platform/text/system_font.h"
#include "platform/ui/style_box_flat.h"

namespace qv {
namespace {
// Shared by all themes, so a change in one also makes lookups cached from the others look stale.
uint64_t g_generation = 1;
}

uint64_t Theme::generation() {
    return g_generation;
}
void Theme::bump_generation() {
    ++g_generation;
}

// Returns a pointer straight into the map, or null when the type or the name is missing. Map nodes
// do not move, so the pointer survives other insertions and ends only when its own entry is
// cleared or the theme dies. The transparent std::less<> allows the lookup without building a
// std::string.
template <class T>
const T* Theme::find_in(const Table<T>& table, std::string_view name, std::string_view type) {
    auto t = table.find(type);
    if (t == table.end()) return nullptr;
    auto it = t->second.find(name);
    return it == t->second.end() ? nullptr : &it->second;
}

// Creates the type's inner map on first use. An existing entry is assigned in place, so a pointer
// that find_in gave out earlier stays valid and sees the new value. The counter moves even when
// the new value equals the old one.
template <class T>
void Theme::set_in(Table<T>& table, std::string_view name, std::string_view type, T value) {
    auto t = table.find(type);
    if (t == table.end()) t = table.emplace(std::string(type), std::map<std::string, T, std::less<>>{}).first;
    auto it = t->second.find(name);
    if (it == t->second.end())
        t->second.emplace(std::string(name), std::move(value));
    else
        it->second = std::move(value);
    bump_generation();
}

void Theme::set_color(std::string_view n, std::string_view t, Color c) {
    set_in(_colors, n, t, c);
}
void Theme::set_constant(std::string_view n, std::string_view t, int v) {
    set_in(_constants, n, t, v);
}
void Theme::set_font(std::string_view n, std::string_view t, std::shared_ptr<Font> f) {
    set_in(_fonts, n, t, std::move(f));
}
void Theme::set_font_size(std::string_view n, std::string_view t, int s) {
    set_in(_font_sizes, n, t, s);
}
void Theme::set_icon(std::string_view n, std::string_view t, std::shared_ptr<Texture> x) {
    set_in(_icons, n, t, std::move(x));
}
void Theme::set_stylebox(std::string_view n, std::string_view t, std::shared_ptr<StyleBox> s) {
    set_in(_styles, n, t, std::move(s));
}

void Theme::clear_item(ThemeDataType kind, std::string_view name, std::string_view type) {
    auto erase = [&](auto& table) {
        auto t = table.find(type);
        if (t == table.end()) return;
        auto it = t->second.find(name);
        if (it != t->second.end()) t->second.erase(it);
        // Dropping a type with no items left keeps type_list to types that still have one.
        if (t->second.empty()) table.erase(t);
    };
    switch (kind) {
        case ThemeDataType::Color:
            erase(_colors);
            break;
        case ThemeDataType::Constant:
            erase(_constants);
            break;
        case ThemeDataType::Font:
            erase(_fonts);
            break;
        case ThemeDataType::FontSize:
            erase(_font_sizes);
            break;
        case ThemeDataType::Icon:
            erase(_icons);
            break;
        case ThemeDataType::StyleBox:
            erase(_styles);
            break;
    }
    bump_generation();
}

const Color* Theme::find_color(std::string_view n, std::string_view t) const {
    return find_in(_colors, n, t);
}
const int* Theme::find_constant(std::string_view n, std::string_view t) const {
    return find_in(_constants, n, t);
}
// There are two levels of null: a null result means no entry, while a non-null one may still point
// to an empty shared_ptr, because set_font stores whatever it is given. Icons and style boxes work
// the same way.
const std::shared_ptr<Font>* Theme::find_font(std::string_view n, std::string_view t) const {
    return find_in(_fonts, n, t);
}
const int* Theme::find_font_size(std::string_view n, std::string_view t) const {
    return find_in(_font_sizes, n, t);
}
const std::shared_ptr<Texture>* Theme::find_icon(std::string_view n, std::string_view t) const {
    return find_in(_icons, n, t);
}
const std::shared_ptr<StyleBox>* Theme::find_stylebox(std::string_view n, std::string_view t) const {
    return find_in(_styles, n, t);
}

void Theme::set_type_variation(std::string_view variation, std::string_view base) {
    // A type based on itself would send anyone following the chain round forever.
    if (variation == base) return;
    _variations[std::string(variation)] = std::string(base);
    bump_generation();
}

// The view points into the stored string, so it is good until that variation gets another base or
// the theme dies.
std::string_view Theme::type_variation_base(std::string_view variation) const {
    auto it = _variations.find(variation);
    return it == _variations.end() ? std::string_view{} : std::string_view(it->second);
}

// A null pointer removes the default font.
void Theme::set_default_font(std::shared_ptr<Font> f) {
    _default_font = std::move(f);
    bump_generation();
}

void Theme::set_default_font_size(int size) {
    _default_font_size = size;
    bump_generation();
}

std::vector<std::string> Theme::type_list() const {
    // The map's keys merge duplicates across the six tables and sort the result by name. Types
    // that appear just as variations are not included.
    std::map<std::string, bool> seen;
    auto add = [&](const auto& table) {
        for (const auto& [type, items] : table) seen[type] = true;
    };
    add(_colors);
    add(_constants);
    add(_fonts);
    add(_font_sizes);
    add(_icons);
    add(_styles);
    std::vector<std::string> out;
    for (const auto& [k, v] : seen) out.push_back(k);
    return out;
}

// Names come out sorted, as the inner map keeps them. An unknown type gives an empty list.
std::vector<std::string> Theme::item_list(ThemeDataType kind, std::string_view type) const {
    std::vector<std::string> out;
    auto collect = [&](const auto& table) {
        auto t = table.find(type);
        if (t == table.end()) return;
        for (const auto& [name, v] : t->second) out.push_back(name);
    };
    switch (kind) {
        case ThemeDataType::Color:
            collect(_colors);
            break;
        case ThemeDataType::Constant:
            collect(_constants);
            break;
        case ThemeDataType::Font:
            collect(_fonts);
            break;
        case ThemeDataType::FontSize:
            collect(_font_sizes);
            break;
        case ThemeDataType::Icon:
            collect(_icons);
            break;
        case ThemeDataType::StyleBox:
            collect(_styles);
            break;
    }
    return out;
}

std::shared_ptr<Theme> Theme::duplicate() const {
    auto t = std::make_shared<Theme>();
    t->_colors = _colors;
    t->_constants = _constants;
    t->_fonts = _fonts;
    t->_font_sizes = _font_sizes;
    t->_icons = _icons;
    for (const auto& [type, items] : _styles) {
        // Each entry gets its own copy, so editing a box in the new theme leaves the original
        // alone. A box that two entries shared, such as the separator line in make_default,
        // becomes two separate boxes. Null entries stay null.
        for (const auto& [name, style] : items) t->_styles[type][name] = style ? style->duplicate() : nullptr;
    }
    t->_variations = _variations;
    t->_default_font = _default_font;
    t->_default_font_size = _default_font_size;
    // The tables were filled without set_in, so this one bump stands for the whole copy.
    bump_generation();
    return t;
}

namespace {

// The shared shape for the defaults below: one radius for all corners, and content margins equal
// left and right, top and bottom. Other fields keep the StyleBoxFlat defaults, so there is no
// border or shadow and the centre is drawn.
std::shared_ptr<StyleBoxFlat> flat(Color bg, int radius, float margin_h, float margin_v) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = bg;
    s->set_corner_radius_all(radius);
    s->set_content_margin(SIDE_LEFT, margin_h);
    s->set_content_margin(SIDE_RIGHT, margin_h);
    s->set_content_margin(SIDE_TOP, margin_v);
    s->set_content_margin(SIDE_BOTTOM, margin_v);
    return s;
}

}  // namespace

std::shared_ptr<Theme> Theme::make_default(std::shared_ptr<FontLibrary> fonts) {
    auto t = std::make_shared<Theme>();
    if (fonts) {
        t->set_default_font(std::make_shared<SystemFont>(
            std::move(fonts), std::vector<std::string>{"Noto Sans", "Noto Sans CJK SC", "DejaVu Sans"}));
    }
    t->set_default_font_size(16);
    const Color ink(0.875f, 0.875f, 0.875f), dim(0.55f, 0.55f, 0.55f);
    t->set_color("font_color", "Label", Color(1, 1, 1));
    // Alpha 0 means no shadow in TextStyle, so the shadow constants below matter once a visible
    // colour is set.
    t->set_color("font_shadow_color", "Label", Color(0, 0, 0, 0));
    t->set_color("font_outline_color", "Label", Color(0, 0, 0));
    t->set_constant("shadow_offset_x", "Label", 1);
    t->set_constant("shadow_offset_y", "Label", 1);
    t->set_constant("outline_size", "Label", 0);
    t->set_constant("shadow_outline_size", "Label", 1);
    t->set_constant("line_spacing", "Label", 3);

    t->set_color("default_color", "RichTextLabel", Color(1, 1, 1));
    t->set_constant("line_separation", "RichTextLabel", 0);

    // The five button boxes share radius 3 and margins 8 and 4, so a change of state does not
    // shift the contents through different margins.
    auto normal = flat(Color(0.1f, 0.1f, 0.1f, 0.6f), 3, 8, 4);
    auto hover = flat(Color(0.225f, 0.225f, 0.225f, 0.6f), 3, 8, 4);
    auto pressed = flat(Color(0.0f, 0.0f, 0.0f, 0.6f), 3, 8, 4);
    auto disabled = flat(Color(0.1f, 0.1f, 0.1f, 0.3f), 3, 8, 4);
    auto focus = flat(Color(1, 1, 1, 0.75f), 3, 8, 4);
    // Without a centre just the border is painted, so this box can lie over another without hiding
    // it. The 2-pixel border leaves an inner radius of 3 - 2 = 1.
    focus->draw_center = false;
    focus->set_border_width_all(2);
    focus->border_color = Color(1, 1, 1, 0.75f);
    t->set_stylebox("normal", "Button", normal);
    t->set_stylebox("hover", "Button", hover);
    t->set_stylebox("pressed", "Button", pressed);
    t->set_stylebox("disabled", "Button", disabled);
    t->set_stylebox("focus", "Button", focus);
    t->set_color("font_color", "Button", ink);
    t->set_color("font_hover_color", "Button", Color(0.95f, 0.95f, 0.95f));
    t->set_color("font_pressed_color", "Button", Color(1, 1, 1));
    t->set_color("font_hover_pressed_color", "Button", Color(1, 1, 1));
    t->set_color("font_focus_color", "Button", Color(0.95f, 0.95f, 0.95f));
    t->set_color("font_disabled_color", "Button", ink.with_alpha(0.5f));
    t->set_color("font_outline_color", "Button", Color(0, 0, 0));
    t->set_constant("outline_size", "Button", 0);
    t->set_constant("h_separation", "Button", 4);
    t->set_constant("icon_max_width", "Button", 0);
    t->set_color("icon_normal_color", "Button", Color(1, 1, 1));
    t->set_color("icon_disabled_color", "Button", Color(1, 1, 1, 0.4f));

    t->set_stylebox("panel", "Panel", flat(Color(0.1f, 0.1f, 0.1f, 0.6f), 0, 0, 0));
    t->set_stylebox("panel", "PanelContainer", flat(Color(0.1f, 0.1f, 0.1f, 0.6f), 0, 0, 0));

    t->set_constant("separation", "BoxContainer", 4);
    t->set_constant("separation", "HBoxContainer", 4);
    t->set_constant("separation", "VBoxContainer", 4);
    t->set_constant("h_separation", "GridContainer", 4);
    t->set_constant("v_separation", "GridContainer", 4);
    for (const char* m : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
        t->set_constant(m, "MarginContainer", 0);

    auto sep_line = std::make_shared<StyleBoxFlat>();
    sep_line->bg_color = dim.with_alpha(0.6f);
    sep_line->set_content_margin_all(0);
    // Both separators hold the same box, so changing it through one entry changes the other too.
    t->set_stylebox("separator", "HSeparator", sep_line);
    t->set_stylebox("separator", "VSeparator", sep_line);
    t->set_constant("separation", "HSeparator", 4);
    t->set_constant("separation", "VSeparator", 4);

    auto track = flat(Color(0.3f, 0.3f, 0.3f, 0.8f), 2, 0, 2);
    auto fill = flat(Color(0.6f, 0.6f, 0.6f, 0.9f), 2, 0, 2);
    auto fill_hi = flat(Color(0.75f, 0.75f, 0.75f, 0.95f), 2, 0, 2);
    t->set_stylebox("slider", "HSlider", track);
    t->set_stylebox("grabber_area", "HSlider", fill);
    t->set_stylebox("grabber_area_highlight", "HSlider", fill_hi);
    t->set_constant("grabber_offset", "HSlider", 0);
    t->set_constant("center_grabber", "HSlider", 0);

    // flat is called anew on each pass, so the two scroll bars do not share boxes and can be
    // restyled apart.
    for (const char* type : {"HScrollBar", "VScrollBar"}) {
        t->set_stylebox("scroll", type, flat(Color(0.2f, 0.2f, 0.2f, 0.5f), 3, 2, 2));
        t->set_stylebox("scroll_focus", type, flat(Color(0.25f, 0.25f, 0.25f, 0.5f), 3, 2, 2));
        t->set_stylebox("grabber", type, flat(Color(0.6f, 0.6f, 0.6f, 0.8f), 3, 2, 2));
        t->set_stylebox("grabber_highlight", type, flat(Color(0.75f, 0.75f, 0.75f, 0.9f), 3, 2, 2));
        t->set_stylebox("grabber_pressed", type, flat(Color(0.9f, 0.9f, 0.9f, 1.0f), 3, 2, 2));
    }
    // An explicit empty box makes find_stylebox succeed, which is different from having no entry
    // at all.
    t->set_stylebox("panel", "ScrollContainer", std::make_shared<StyleBoxEmpty>());
    t->set_stylebox("panel", "TooltipPanel", flat(Color(0.1f, 0.1f, 0.1f, 0.9f), 3, 8, 4));
    t->set_color("font_color", "TooltipLabel", ink);
    return t;
}

}  // namespace qv
