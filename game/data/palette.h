#pragma once
// The game's colours, each written once: the named palette the UI kit hands to every screen, the
// theme colours the settings offer, the accents handed out to songs whose chart names none (the
// asset generator writes the same ones into the charts it makes) and the four halo tints of the field.
// It sits in the data layer so that every game layer and the asset generator can read it.
#include <array>
#include <string_view>

#include "platform/core/color.h"

namespace qv::palette {

// The accent and the gold also travel as text (chart files, rich text), so their text is the source.
inline constexpr std::string_view CYAN_HTML = "#00F5D4";
inline constexpr std::string_view GOLD_HTML = "#FFD166";

inline constexpr Color INK = Color::rgb8(0xEA, 0xF6, 0xFF);
inline constexpr Color MUTED = Color::rgb8(0xB7, 0xC9, 0xDF);
inline constexpr Color DIM = Color::rgb8(0x8A, 0x9C, 0xB4);
inline constexpr Color CYAN = *Color::from_html(CYAN_HTML);
inline constexpr Color PURPLE = Color::rgb8(0x9B, 0x5D, 0xE5);
inline constexpr Color MAGENTA = Color::rgb8(0xF1, 0x5B, 0xB5);
inline constexpr Color DEEP_BG = Color::rgb8(0x07, 0x0B, 0x1C);
inline constexpr Color PANEL_BG = Color(0.035f, 0.055f, 0.11f, 0.86f);
inline constexpr Color RED = Color::rgb8(0xFF, 0x5C, 0x7A);
inline constexpr Color GOLD = *Color::from_html(GOLD_HTML);
inline constexpr Color OCEAN_BLUE = Color::rgb8(0x3A, 0x86, 0xFF);  // a theme colour only
inline constexpr Color HALO_WHITE = Color::rgb8(0xEA, 0xF7, 0xFF);  // the white halo, a hair off INK

struct ThemeColor {
    std::string_view value;  // the stored `theme_color` setting
    Color color;
};
// In the order the settings show them; "follow the song", the sixth stored value, is not among them.
inline constexpr std::array<ThemeColor, 5> THEME_COLORS = {
    {{"极光青", CYAN}, {"霓虹紫", PURPLE}, {"洋红", MAGENTA}, {"琥珀", GOLD}, {"深海蓝", OCEAN_BLUE}}};

// Handed out in turn, as the text a chart file carries.
inline constexpr std::array<std::string_view, 8> SONG_ACCENTS = {CYAN_HTML, "#6C63FF", "#FF3D9A", "#7BE0FF",
                                                                 "#FF9E3D", "#C7B9FF", "#B4FF39", GOLD_HTML};

// The four halo and line tints of the field, by key column modulo 4; the textures share the order.
inline constexpr std::array<Color, 4> HALO_TINTS = {CYAN, HALO_WHITE, PURPLE, MAGENTA};

}  // namespace qv::palette
