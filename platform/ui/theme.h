#pragma once
// Theme: named items per control type — style boxes, colours, fonts, font sizes, constants and
// icons — plus a default font and size, and type variations ("Title" based on "Label").
// Controls look items up through Control::get_theme_*; see control.h for the order.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/color.h"
#include "platform/render/texture.h"
#include "platform/text/font.h"
#include "platform/ui/style_box.h"

namespace qv {

enum class ThemeDataType : uint8_t { Color, Constant, Font, FontSize, Icon, StyleBox };

class Theme {
  public:
    Theme() = default;
    ~Theme() { bump_generation(); }  // cached lookups may point into this theme
    Theme(const Theme&) = delete;
    Theme& operator=(const Theme&) = delete;

    // A deep copy: style boxes are duplicated; fonts and textures are shared (never changed in place).
    [[nodiscard]] std::shared_ptr<Theme> duplicate() const;

    void set_color(std::string_view name, std::string_view type, Color c);
    void set_constant(std::string_view name, std::string_view type, int v);
    void set_font(std::string_view name, std::string_view type, std::shared_ptr<Font> f);
    void set_font_size(std::string_view name, std::string_view type, int size);
    void set_icon(std::string_view name, std::string_view type, std::shared_ptr<Texture> t);
    void set_stylebox(std::string_view name, std::string_view type, std::shared_ptr<StyleBox> s);
    void clear_item(ThemeDataType kind, std::string_view name, std::string_view type);

    [[nodiscard]] const Color* find_color(std::string_view name, std::string_view type) const;
    [[nodiscard]] const int* find_constant(std::string_view name, std::string_view type) const;
    [[nodiscard]] const std::shared_ptr<Font>* find_font(std::string_view name, std::string_view type) const;
    [[nodiscard]] const int* find_font_size(std::string_view name, std::string_view type) const;
    [[nodiscard]] const std::shared_ptr<Texture>* find_icon(std::string_view name,
                                                            std::string_view type) const;
    [[nodiscard]] const std::shared_ptr<StyleBox>* find_stylebox(std::string_view name,
                                                                 std::string_view type) const;

    // Type variations: `variation` looks like `base` where it sets nothing of its own.
    void set_type_variation(std::string_view variation, std::string_view base);
    [[nodiscard]] std::string_view type_variation_base(std::string_view variation) const;  // empty if none
    [[nodiscard]] const std::map<std::string, std::string, std::less<>>& type_variations() const {
        return _variations;
    }

    void set_default_font(std::shared_ptr<Font> f);
    [[nodiscard]] const std::shared_ptr<Font>& default_font() const { return _default_font; }
    void set_default_font_size(int size);  // <= 0 = unset
    [[nodiscard]] int default_font_size() const { return _default_font_size; }

    [[nodiscard]] std::vector<std::string> type_list() const;  // every type with at least one item
    [[nodiscard]] std::vector<std::string> item_list(ThemeDataType kind, std::string_view type) const;

    // Any change to any theme bumps this; controls drop their cached lookups when it moves.
    [[nodiscard]] static uint64_t generation();
    static void bump_generation();

    // The built-in theme (plain dark controls, a system font chain with its faces from `fonts`; no
    // default font when `fonts` is null). Each Gui keeps one made from its tree's library.
    [[nodiscard]] static std::shared_ptr<Theme> make_default(std::shared_ptr<FontLibrary> fonts);

  private:
    template <class T>
    using Table = std::map<std::string, std::map<std::string, T, std::less<>>, std::less<>>;
    template <class T>
    static const T* find_in(const Table<T>& table, std::string_view name, std::string_view type);
    template <class T>
    static void set_in(Table<T>& table, std::string_view name, std::string_view type, T value);

    Table<Color> _colors;
    Table<int> _constants;
    Table<std::shared_ptr<Font>> _fonts;
    Table<int> _font_sizes;
    Table<std::shared_ptr<Texture>> _icons;
    Table<std::shared_ptr<StyleBox>> _styles;
    std::map<std::string, std::string, std::less<>> _variations;
    std::shared_ptr<Font> _default_font;
    int _default_font_size = 0;
};

}  // namespace qv
