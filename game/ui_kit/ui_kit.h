#pragma once
// UiKit: the one UI service. Palette, theme colours, the five fonts over the system chain, the shared
// theme, and the factories every screen builds its controls with: labels, buttons, glass layers,
// panel backings, sliders, glow lines, generated textures, icons and the game-wide tooltip.
//
//   palette       INK MUTED DIM CYAN PURPLE MAGENTA DEEP_BG PANEL_BG RED GOLD, THEME_COLORS
//   fonts/theme   font_ui/display/num/alt/label, theme(), apply_ui_font, glass_enabled
//   labels        label display_label micro_label body_label gradient_label hsep ...
//   buttons       button mode_chip
//   glass         glass_style add_liquid_glass set_glass_enabled glass_noise ...
//   textures      circle_texture glow_texture white_texture (+ the pure images)
//   icons/tips    icon icon_rect prewarm_icons_async bind_tip
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "game/data/palette.h"
#include "game/data/settings.h"
#include "game/services/game_data_parts.h"
#include "platform/core/color.h"
#include "platform/core/variant.h"
#include "platform/core/vec2.h"
#include "platform/render/image.h"
#include "platform/scene/node.h"
#include "platform/scene/tween.h"

namespace qv {

class BoxContainer;
class Button;
class CanvasLayer;
class Control;
class Font;
class FontLibrary;
class HSlider;
class Label;
class NinePatchRect;
class PanelContainer;
class QuorvaleButton;
class SceneTree;
class Shader;
class ShaderMaterial;
class StyleBoxFlat;
class Task;
class Texture;
class TextureRect;
class Theme;
class Tween;

struct FontChoice {
    std::string_view value;  // the stored `ui_font` setting
    std::string_view file;   // under FONT_DIR
};

class UiKit : public Node {
  public:
    // Palette (the values live in game/data/palette.h, shared with the layers below the kit)
    static constexpr Color INK = palette::INK;
    static constexpr Color MUTED = palette::MUTED;
    static constexpr Color DIM = palette::DIM;
    static constexpr Color CYAN = palette::CYAN;
    static constexpr Color PURPLE = palette::PURPLE;
    static constexpr Color MAGENTA = palette::MAGENTA;
    static constexpr Color DEEP_BG = palette::DEEP_BG;
    static constexpr Color PANEL_BG = palette::PANEL_BG;
    static constexpr Color RED = palette::RED;
    static constexpr Color GOLD = palette::GOLD;
    static constexpr auto& THEME_COLORS = palette::THEME_COLORS;

    static constexpr std::array<FontChoice, 3> FONT_CHOICES = {{{"Rajdhani", "Rajdhani-Regular.ttf"},
                                                                {"Chakra Petch", "ChakraPetch-Regular.ttf"},
                                                                {"Exo 2", "Exo2.ttf"}}};
    static constexpr int MIN_FONT = 14;
    static constexpr std::string_view FONT_DIR = "assets/fonts/";
    static constexpr std::string_view SHARED_THEME_PATH = "themes/quorvale_theme";
    static constexpr std::string_view TEXT_SHADER = "shaders/text_quorvale";
    static constexpr std::string_view GLASS_SHADER = "shaders/liquid_glass";
    static constexpr std::string_view FLUID_SHADER = "shaders/fluid_glass_ui";
    static constexpr std::string_view FROSTED_SHADER = "shaders/frosted_blur";
    static constexpr std::string_view REFRACTION_SHADER = "shaders/liquid_glass_refraction";
    static constexpr std::array<std::string_view, 15> SYSTEM_FAMILIES = {
        "Segoe UI Symbol",  "Segoe UI",      "Microsoft YaHei UI",  "Microsoft YaHei",  "PingFang SC",
        "Noto Sans CJK SC", "Noto Sans SC",  "Yu Gothic UI",        "Meiryo",           "Noto Sans CJK JP",
        "Hiragino Sans",    "Malgun Gothic", "Apple SD Gothic Neo", "Noto Sans CJK KR", "Arial Unicode MS"};
    static constexpr std::array<std::string_view, 5> NOISE_PATHS = {
        "assets/textures/nocra_noise_texture_noise512.png",
        "assets/textures/nocra_noise_texture_cover_111.png",
        "assets/textures/nocra_noise_texture_cover_52.png", "assets/textures/nocra_noise_texture_demo1_7.png",
        "assets/textures/nocra_noise_texture_demo_1_8.png"};
    static constexpr std::array<std::string_view, 16> ICON_PREWARM = {
        "gears",   "metronome",     "stopwatch", "falling-star", "ufo",       "speaker",
        "boombox", "death-star",    "ring",      "circle",       "clockwork", "medal",
        "laurels", "musical-notes", "podium",    "headphones"};
    static constexpr std::string_view ICON_DIR = "assets/sprites/icons/";
    static constexpr std::string_view GLASS_DIR = "assets/sprites/glass/";
    static constexpr int TOOLTIP_LAYER = 90;
    static constexpr double TIP_DELAY = 0.32;

    // Where the kit reads its resources and settings; the defaults use the packaged resources and
    // GameData. Tests replace them.
    struct Options {
        std::function<bool(std::string_view name)> exists;
        std::function<std::shared_ptr<Texture>(std::string_view name)> load_texture;  // null: not an image
        // Fonts load through the tree's font library (given).
        std::function<std::shared_ptr<Font>(const std::shared_ptr<FontLibrary>&, std::string_view name)>
            load_font;  // null: not a font
        std::function<std::shared_ptr<Theme>(const std::shared_ptr<FontLibrary>&, std::string_view name)>
            load_theme;                                              // null: missing
        std::function<Settings()> settings;                          // the current record
        std::function<std::string(std::string_view key)> translate;  // text keys
        std::function<void()> play_ui;                               // the click
        std::function<Color()> song_accent;                          // the accent
        GameDataParts data;  // where empty settings and accent hooks read; none: the defaults
    };

    explicit UiKit(Options options = {});
    ~UiKit() override;
    [[nodiscard]] static UiKit* get();  // the live service, or null
    // Adds the service to the tree (after the text service), reading the settings and accent of
    // `data`, and links the settings' font and theme colour hooks to it.
    static UiKit* install(SceneTree& tree, GameDataParts data, Options options = {});

    // Theme colours: the colour of a stored `theme_color` value, none for "follow the song" or others.
    [[nodiscard]] static std::optional<Color> theme_color(std::string_view value);
    [[nodiscard]] static int label_font_size(std::string_view text, int size);  // the MIN_FONT rule

    // Fonts and theme
    [[nodiscard]] const std::shared_ptr<Font>& font_ui() const { return _font_ui; }
    [[nodiscard]] const std::shared_ptr<Font>& font_display() const { return _font_display; }
    [[nodiscard]] const std::shared_ptr<Font>& font_num() const { return _font_num; }
    [[nodiscard]] const std::shared_ptr<Font>& font_alt() const { return _font_alt; }
    [[nodiscard]] const std::shared_ptr<Font>& font_label() const { return _font_label; }
    [[nodiscard]] const std::shared_ptr<Font>& system_font() const { return _cn_font; }
    [[nodiscard]] const std::shared_ptr<Theme>& theme() const { return _theme; }
    [[nodiscard]] int theme_builds() const { return _theme_builds; }
    [[nodiscard]] bool has_font_file(std::string_view file) const {
        return _fonts.count(std::string(file)) > 0;
    }
    void apply_ui_font(std::string_view key);
    [[nodiscard]] bool glass_enabled() const { return _glass_enabled; }
    [[nodiscard]] const std::shared_ptr<Shader>& glass_shader() const { return _glass_shader; }
    [[nodiscard]] Settings settings() const;
    [[nodiscard]] std::string translate(std::string_view key) const;
    void play_ui() const;
    [[nodiscard]] Color song_accent() const;
    [[nodiscard]] Vec2 visible_size() const;  // the window's visible area in canvas units

    // Labels and spacing
    [[nodiscard]] std::unique_ptr<Label> label(std::string_view text, int size = 22, Color color = INK,
                                               bool display = false) const;
    [[nodiscard]] std::unique_ptr<Label> display_label(std::string_view text, int size = 28,
                                                       Color color = INK) const;
    [[nodiscard]] std::unique_ptr<Label> micro_label(std::string_view text, int size = 12,
                                                     Color color = MUTED) const;
    [[nodiscard]] std::unique_ptr<Label> body_label(std::string_view text, int size = 18,
                                                    Color color = INK) const;
    [[nodiscard]] std::unique_ptr<Label> gradient_label(std::string_view text, int size = 96, Color a = CYAN,
                                                        Color b = MAGENTA) const;
    void apply_text_material(Label* l, Color a = CYAN, Color b = MAGENTA) const;
    [[nodiscard]] std::unique_ptr<Control> hsep(float alpha = 0.1f) const;
    [[nodiscard]] std::unique_ptr<Control> vspace(int px) const;
    [[nodiscard]] std::unique_ptr<Control> hspace(int px) const;

    // Buttons
    [[nodiscard]] std::unique_ptr<QuorvaleButton> button(std::string_view text,
                                                         std::string_view variant = "normal",
                                                         float min_height = 58.0f, int font_size = 22) const;
    [[nodiscard]] std::unique_ptr<Button> mode_chip(std::string_view key_text, std::string_view title,
                                                    std::string_view sub, bool active, bool locked) const;

    // Glass, panels and backdrops
    [[nodiscard]] std::shared_ptr<StyleBoxFlat> glass_style(Color accent = CYAN, float alpha = 0.72f,
                                                            int radius = 14) const;
    TextureRect* add_liquid_glass(Control* panel, Color accent = CYAN, float radius = 16.0f,
                                  float strength = 0.85f, int noise_index = 0);
    void set_glass_enabled(bool on);
    [[nodiscard]] std::shared_ptr<Texture> glass_noise(int index = 0);
    [[nodiscard]] std::shared_ptr<Texture> quorvale_noise();
    [[nodiscard]] std::shared_ptr<Texture> glass_panel(std::string_view panel_key) const;
    NinePatchRect* add_panel_backing(Control* parent, std::string_view panel_name, float alpha = 0.18f,
                                     int at_index = 0, float slice = 44.0f) const;
    Control* add_frosted_backdrop(Control* parent, Color accent = DEEP_BG, float radius = 3.0f,
                                  float tint_strength = 0.42f) const;
    Control* add_refraction_plate(Control* parent, float roundness = 0.8f, float distortion = 0.9f,
                                  float blur = 1.1f) const;
    [[nodiscard]] std::shared_ptr<ShaderMaterial> fluid_material(Color accent = CYAN) const;
    void fit_panel_to_viewport(Control* host, Control* panel, float margin = 16.0f) const;
    // The fitting factor, or none while a side is 1 px or less.
    [[nodiscard]] static std::optional<float> fit_factor(Vec2 panel, Vec2 visible, float margin);

    // Sliders and lines
    void style_slider(HSlider* slider, Color accent = CYAN);
    Control* add_glow_line(Control* parent, Color color = CYAN, float height = 1.0f) const;
    [[nodiscard]] std::shared_ptr<Texture> glow_line_texture(Color color) const;

    // Generated textures (cached) and their pixels
    [[nodiscard]] std::shared_ptr<Texture> circle_texture(Color color, int radius = 12, bool ring = false);
    [[nodiscard]] std::shared_ptr<Texture> glow_texture();
    [[nodiscard]] std::shared_ptr<Texture> white_texture();
    [[nodiscard]] static Image circle_image(Color color, int radius, bool ring);
    [[nodiscard]] static Image glow_image();
    [[nodiscard]] static Image noise_image(int index);
    // The backdrops' star field: made by the first backdrop, kept here for the run.
    [[nodiscard]] std::shared_ptr<Texture>& shared_star_texture() { return _star_tex; }

    // Icons
    [[nodiscard]] std::shared_ptr<Texture> icon(std::string_view icon_name);
    [[nodiscard]] std::unique_ptr<TextureRect> icon_rect(std::string_view icon_name, int px,
                                                         Color tint = INK);
    void prewarm_icons_async();
    [[nodiscard]] bool icon_cached(std::string_view icon_name) const {
        return _icons.count(std::string(icon_name)) > 0;
    }

    // Tooltips
    void bind_tip(Control* control, std::string_view text, std::string_view loc_key = {});
    [[nodiscard]] PanelContainer* tip_panel() const { return _tip_panel; }
    [[nodiscard]] Label* tip_label() const { return _tip_label; }
    [[nodiscard]] CanvasLayer* tip_layer() const { return _tip_layer; }
    // Where a tip of `size` goes for a control occupying `rect` (canvas coordinates).
    [[nodiscard]] static Vec2 tip_position(const Rect2& rect, Vec2 size, Vec2 visible);

  protected:
    void _enter_tree() override;
    void _exit_tree() override;

  private:
    void start_kit();
    void build_system_font();
    std::shared_ptr<Font> load_tech_font(std::string_view file);
    void build_theme();
    [[nodiscard]] std::shared_ptr<Theme> fallback_theme() const;
    void assign_theme();
    void build_tip_layer();
    Task prewarm_task();
    void tip_show_request(Control* control, std::string text);
    void tip_hide_request(Control* control);
    void tip_forget();
    [[nodiscard]] std::shared_ptr<Shader> load_shader(std::string_view name) const;

    Options _options;
    bool _started = false;
    bool _glass_enabled = true;
    std::shared_ptr<FontLibrary> _font_library;  // the tree's, from the start of the kit
    std::shared_ptr<Font> _cn_font;
    std::shared_ptr<Font> _font_ui, _font_display, _font_num, _font_alt, _font_label;
    std::map<std::string, std::shared_ptr<Font>, std::less<>> _fonts;
    std::shared_ptr<Theme> _theme;
    int _theme_builds = 0;
    std::shared_ptr<Shader> _text_shader, _glass_shader;

    std::map<std::tuple<uint32_t, int, bool>, std::shared_ptr<Texture>> _circle_textures;
    std::shared_ptr<Texture> _white_texture, _glow_texture;
    std::array<std::shared_ptr<Texture>, 5> _glass_noise;
    std::shared_ptr<Texture> _quorvale_noise;
    std::shared_ptr<Texture> _star_tex;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> _icons;

    CanvasLayer* _tip_layer = nullptr;
    PanelContainer* _tip_panel = nullptr;
    Label* _tip_label = nullptr;
    WeakRef<Control> _tip_control;
    uint64_t _tip_token = 0;
    WeakRef<Tween> _tip_tween;
};

}  // namespace qv
