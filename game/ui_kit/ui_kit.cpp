// The service itself: start-up, fonts, the shared theme and the interface font switch.
#include "game/ui_kit/ui_kit.h"

#include "game/data/settings_table.h"
#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/io/resources.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "platform/scene/scene_tree.h"
#include "platform/text/font_file.h"
#include "platform/text/system_font.h"
#include "platform/ui/gui.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/theme.h"
#include "platform/ui/theme_file.h"

namespace qv {

namespace {

// Sets up the single live UI service and keeps its theme current. Construction only fills in the
// option hooks and records the kit in g_kit, a pointer that owns nothing. The fonts, shaders and
// theme wait for the first entry into a tree, whose font library they need. From then on an
// interface font change swaps _font_ui, builds a whole new theme and hands it to the Gui. The
// settings' own hooks find the kit through get() each time they run.
UiKit* g_kit = nullptr;

// Fills just the hooks left empty, so a test can replace one and keep the rest. Afterwards the kit
// calls any of them without a null check. `o.data` must already be set, because the settings and
// accent hooks copy it here; install() sets it before constructing the kit.
UiKit::Options with_defaults(UiKit::Options o) {
    if (!o.exists) o.exists = [](std::string_view name) { return Resources::exists(name); };
    if (!o.load_texture) {
        o.load_texture = [](std::string_view name) -> std::shared_ptr<Texture> {
            const auto path = Resources::path_of(name);
            if (!path) return nullptr;
            Image img = Image::load_png(*path);
            if (img.is_empty()) return nullptr;
            // The GPU keeps the picture; the file gives it again should a new GPU context need it.
            auto texture = std::make_shared<Texture>(std::move(img));
            texture->set_pixel_source([file = *path] { return Image::load_png(file); });
            return texture;
        };
    }
    if (!o.load_font) {
        o.load_font = [](const std::shared_ptr<FontLibrary>& fonts,
                         std::string_view name) -> std::shared_ptr<Font> {
            const auto path = Resources::path_of(name);
            if (!path) return nullptr;
            return FontFile::load(fonts, *path);
        };
    }
    if (!o.load_theme) {
        o.load_theme = [](const std::shared_ptr<FontLibrary>& fonts,
                          std::string_view name) -> std::shared_ptr<Theme> {
            if (!Resources::exists(name)) return nullptr;
            const auto path = Resources::path_of(name);
            return path ? ThemeFile::load(*path, fonts) : nullptr;
        };
    }
    if (!o.settings) {
        // Captures a copy of the data parts, since `o` itself is about to be moved away. The store
        // is looked up on each call, so a later call sees later settings; with no store the
        // table's defaults are read instead.
        o.settings = [data = o.data]() -> Settings {
            const SettingsStore* settings = data.settings();
            return settings ? settings->values() : SettingsTable::read(SettingsTable::defaults());
        };
    }
    if (!o.translate) {
        o.translate = [](std::string_view key) {
            // Without a Locale the key itself comes back, so a label still shows some text.
            const Locale* l = Locale::get();
            return l ? l->t(key) : std::string(key);
        };
    }
    if (!o.play_ui) {
        o.play_ui = [] {
            if (AudioDirector* a = AudioDirector::get()) a->play_ui();
        };
    }
    if (!o.song_accent) {
        o.song_accent = [data = o.data] {
            const SongCatalogue* catalogue = data.catalogue();
            return catalogue ? catalogue->song_accent() : UiKit::CYAN;
        };
    }
    return o;
}

std::shared_ptr<StyleBoxFlat> flat_box(Color bg, int radius, Color border, int width) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = bg;
    s->set_corner_radius_all(radius);
    s->border_color = border;
    s->set_border_width_all(width);
    s->set_content_margin(SIDE_LEFT, 24);
    s->set_content_margin(SIDE_RIGHT, 24);
    s->set_content_margin(SIDE_TOP, 14);
    s->set_content_margin(SIDE_BOTTOM, 14);
    s->anti_aliasing = true;
    return s;
}

// Margins go across the bar, not along it: left and right for a vertical bar, top and bottom for a
// horizontal one, 2 + 2 = 4 px in total.
std::shared_ptr<StyleBoxFlat> scroll_box(Color bg, bool vertical) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = bg;
    s->set_corner_radius_all(3);
    s->set_border_width_all(0);
    s->set_content_margin(vertical ? SIDE_LEFT : SIDE_TOP, 2);
    s->set_content_margin(vertical ? SIDE_RIGHT : SIDE_BOTTOM, 2);
    return s;
}

}  // namespace

// The newest kit takes over g_kit. Nothing here may touch the tree, as the node has not been added
// to one yet.
UiKit::UiKit(Options options) : Node("UiKit"), _options(with_defaults(std::move(options))) {
    g_kit = this;
}

UiKit::~UiKit() {
    // Clears the pointer only when it still names this kit. If a second kit was built before the
    // first is destroyed, the second stays reachable.
    if (g_kit == this) g_kit = nullptr;
}

UiKit* UiKit::get() {
    return g_kit;
}

// The `data` argument replaces whatever `options.data` held. Hooks that are already set on the
// game data are left alone, and the new kit's ownership passes to the tree.
UiKit* UiKit::install(SceneTree& tree, GameDataParts data, Options options) {
    options.data = data;
    if (GameData* gd = data.game_data()) {
        // GameData was built before the kit: its hooks look the kit up when they run.
        PlatformApplier& a = gd->settings().applier();
        if (!a.ui_ready) {
            a.ui_ready = [] {
                const UiKit* k = UiKit::get();
                // A kit that exists but has not entered the tree has no theme yet, so it does not
                // count as ready.
                return k && k->theme() != nullptr;
            };
        }
        if (!a.apply_ui_font) {
            a.apply_ui_font = [](std::string_view key) {
                if (UiKit* k = UiKit::get()) k->apply_ui_font(key);
            };
        }
        if (!gd->options().theme_color) gd->options().theme_color = &UiKit::theme_color;
    }
    return tree.add_service_of(std::make_unique<UiKit>(std::move(options)));
}

// An empty result covers both "follow the song" and an unknown value; the caller picks the colour
// then.
std::optional<Color> UiKit::theme_color(std::string_view value) {
    for (const palette::ThemeColor& e : THEME_COLORS)
        if (e.value == value) return e.color;
    return std::nullopt;
}

int UiKit::label_font_size(std::string_view text, int size) {
    int chars = 0;
    // In UTF-8 a continuation byte has the form 10xxxxxx, so counting the other bytes counts
    // characters: "锁定" is 6 bytes but 2 code points. At size 10 it is raised to MIN_FONT, 14,
    // while a single glyph such as "A", or empty text, stays at 10.
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;  // code points, not bytes
    return chars > 1 ? std::max(size, MIN_FONT) : size;
}

Settings UiKit::settings() const {
    return _options.settings();
}

std::string UiKit::translate(std::string_view key) const {
    return _options.translate(key);
}

void UiKit::play_ui() const {
    _options.play_ui();
}

Color UiKit::song_accent() const {
    return _options.song_accent();
}

Vec2 UiKit::visible_size() const {
    const Gui* g = tree() ? Gui::of(tree()) : nullptr;
    return g ? g->viewport_size() : Gui::default_viewport_size();
}

void UiKit::_enter_tree() {
    // A kit that leaves the tree and enters again keeps its fonts and theme; `_started` is never
    // reset.
    if (!_started) start_kit();
}

void UiKit::_exit_tree() {}

// The order matters. The system font must exist before the first load_tech_font, which uses it
// both as fallback and as replacement, and build_theme needs _font_ui. The stored font choice
// comes after the theme, so a stored "Exo 2" with its file loaded gives two theme builds, while
// the default gives one.
void UiKit::start_kit() {
    _started = true;
    _font_library = tree()->fonts();
    // One record serves both the glass switch and the font choice below.
    const Settings now = settings();
    _glass_enabled = now.glass;
    build_system_font();
    _font_ui = load_tech_font("Rajdhani-Regular.ttf");
    _font_display = load_tech_font("Audiowide-Regular.ttf");
    _font_num = load_tech_font("Exo2.ttf");
    _font_alt = load_tech_font("ChakraPetch-Regular.ttf");
    _font_label = load_tech_font("Michroma-Regular.ttf");
    _text_shader = load_shader(TEXT_SHADER);
    _glass_shader = load_shader(GLASS_SHADER);
    build_theme();
    apply_ui_font(now.ui_font);
    build_tip_layer();
}

void UiKit::build_system_font() {
    std::vector<std::string> names(SYSTEM_FAMILIES.begin(), SYSTEM_FAMILIES.end());
    auto f = std::make_shared<SystemFont>(_font_library, std::move(names), 400);
    FontSettings s;
    s.antialiased = true;
    s.subpixel = SubpixelPositioning::OneHalf;
    s.hinting = FontHinting::Normal;
    s.oversampling = 2.0f;
    s.mipmaps = true;
    f->set_settings(s);
    f->set_system_fallback(true);
    _cn_font = std::move(f);
}

// Never fails outright: a missing or unreadable file yields the system font. Only a font that
// really loaded enters `_fonts`, which is how has_font_file and apply_ui_font tell the two cases
// apart.
std::shared_ptr<Font> UiKit::load_tech_font(std::string_view file) {
    const std::string name = std::string(FONT_DIR) + std::string(file);
    if (!_options.exists(name)) return _cn_font;
    std::shared_ptr<Font> f = _options.load_font(_font_library, name);
    if (!f) return _cn_font;
    // Characters the file has no glyph for, such as Chinese text in a Latin font, are then looked
    // up in the system font.
    f->set_fallbacks({_cn_font});
    _fonts[std::string(file)] = f;
    return f;
}

std::shared_ptr<Shader> UiKit::load_shader(std::string_view name) const {
    return Shader::load(std::string(name) + ".glsl");
}

// Starts from a fresh theme each time instead of editing the current one, then lays the kit's
// fonts, scroll bars and sizes over it. These steps run for the shared and the inline theme alike,
// so a value set here wins over the same entry in the theme file.
void UiKit::build_theme() {
    std::shared_ptr<Theme> t;
    std::shared_ptr<Theme> shared = _options.load_theme(_font_library, SHARED_THEME_PATH);
    if (!shared) {
        log_warning(format_text("共享主题缺失，回退到代码内联主题：%s", std::string(SHARED_THEME_PATH)));
        t = fallback_theme();
    } else {
        t = shared->duplicate();  // the loaded resource itself is never changed
    }
    t->set_default_font(_font_ui);
    // Named entries as well as the default font, because an entry the theme file makes for one of
    // these types would otherwise win over the default.
    t->set_font("font", "Label", _font_ui);
    t->set_font("font", "Button", _font_ui);
    t->set_font("font", "RichTextLabel", _font_ui);
    t->set_font("normal_font", "RichTextLabel", _font_ui);
    for (const char* v : {"Title", "Number", "Caption", "Faint"}) {
        // A base the theme file already gives the variation is kept; only a missing one becomes
        // Label.
        if (t->type_variation_base(v).empty()) t->set_type_variation(v, "Label");
        t->set_font("font", v, _font_ui);
    }
    for (const bool vertical : {true, false}) {
        const char* type = vertical ? "VScrollBar" : "HScrollBar";
        t->set_stylebox("scroll", type, scroll_box(Color(1, 1, 1, 0.02f), vertical));
        t->set_stylebox("scroll_focus", type, scroll_box(Color(1, 1, 1, 0.02f), vertical));
        t->set_stylebox("grabber", type, scroll_box(Color(1, 1, 1, 0.06f), vertical));
        t->set_stylebox("grabber_highlight", type, scroll_box(Color(1, 1, 1, 0.1f), vertical));
        t->set_stylebox("grabber_pressed", type, scroll_box(Color(1, 1, 1, 0.14f), vertical));
    }
    t->set_font("bold_font", "RichTextLabel", _font_alt);
    t->set_font_size("normal_font_size", "RichTextLabel", 22);
    t->set_font_size("font_size", "Button", 22);
    _theme = std::move(t);
    ++_theme_builds;
    assign_theme();
}

// Holds boxes, colours and the label size only. build_theme adds the fonts and scroll bars
// afterwards, so they need no entry here.
std::shared_ptr<Theme> UiKit::fallback_theme() const {
    auto t = std::make_shared<Theme>();
    auto panel = flat_box(PANEL_BG, 10, Color(1, 1, 1, 0.07f), 1);
    t->set_stylebox("panel", "Panel", panel);
    // A copy, so that changing the box of one type later leaves the other as it was.
    t->set_stylebox("panel", "PanelContainer", panel->duplicate());
    t->set_stylebox("normal", "Button",
                    flat_box({0.06f, 0.09f, 0.17f, 0.92f}, 6, {0.45f, 0.9f, 1.0f, 0.25f}, 1));
    t->set_stylebox("hover", "Button", flat_box({0.09f, 0.16f, 0.25f, 0.96f}, 6, CYAN, 2));
    t->set_stylebox("pressed", "Button", flat_box({0.025f, 0.07f, 0.13f, 0.98f}, 6, CYAN, 2));
    t->set_stylebox("disabled", "Button", flat_box({0.04f, 0.05f, 0.08f, 0.6f}, 6, Color(1, 1, 1, 0.08f), 1));
    t->set_stylebox("focus", "Button", flat_box({0, 0, 0, 0}, 6, CYAN.with_alpha(0.85f), 2));
    t->set_color("font_color", "Label", INK);
    t->set_font_size("font_size", "Label", 24);
    t->set_color("font_color", "Button", INK);
    t->set_color("font_hover_color", "Button", Color(1, 1, 1));
    t->set_color("font_pressed_color", "Button", CYAN);
    t->set_color("font_focus_color", "Button", Color(1, 1, 1));
    t->set_color("font_disabled_color", "Button", DIM);
    t->set_color("default_color", "RichTextLabel", INK);
    auto rule = std::make_shared<StyleBoxFlat>();
    rule->bg_color = Color(1, 1, 1, 0.09f);
    rule->set_content_margin(SIDE_TOP, 1);
    rule->set_content_margin(SIDE_BOTTOM, 1);
    t->set_stylebox("separator", "HSeparator", rule);
    return t;
}

void UiKit::assign_theme() {
    // Outside a tree there is no Gui to tell; the theme simply stays in `_theme`.
    if (!tree()) return;
    if (Gui* g = Gui::of(tree())) g->set_theme(_theme);
}

// An unknown or empty key selects the first choice. The new font reaches controls through the
// rebuilt theme, so a control with its own font override keeps that font.
void UiKit::apply_ui_font(std::string_view key) {
    std::string_view file = FONT_CHOICES[0].file;
    for (const FontChoice& c : FONT_CHOICES)
        if (c.value == key) file = c.file;
    const auto it = _fonts.find(file);
    if (it == _fonts.end()) {
        // Ends the recursion: the retry below asks for the first choice, and if that is missing
        // too it stops here with the current font unchanged. With "Exo 2" missing but Rajdhani
        // loaded, the retry finds Rajdhani.
        if (file == FONT_CHOICES[0].file || _fonts.empty()) return;
        apply_ui_font(FONT_CHOICES[0].value);
        return;
    }
    if (it->second == _font_ui) return;  // the common case: a setting change that is not the font
    _font_ui = it->second;
    if (!_theme) return;
    build_theme();
}

}  // namespace qv
