/*
 * Runs the game's root node: it builds the layers, walks the player through splash, consent, age
 * step and first-run setup, and swaps the menu and the play inside one host control. A swap is a
 * coroutine that fades a cover in, frees the old screen, builds the next one and fades out again.
 * `_busy` keeps swaps from overlapping, and `_generation` tells a suspended swap that it has been
 * superseded. Each frame, watchdogs look for a start-up without a screen, a swap that takes too
 * long and an empty host; the last two rebuild the menu.
 */
#include "game/screens/shell/main.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "game/data/difficulty_chart.h"
#include "game/field/fx_layer.h"
#include "game/field/judgment_line.h"
#include "game/screens/menu/menu_screen.h"
#include "game/screens/play/game_screen.h"
#include "game/screens/shell/field_wiring.h"
#include "game/screens/shell/uitest_registry.h"
#include "game/screens/startup/age_gate.h"
#include "game/screens/startup/first_run_setup.h"
#include "game/screens/startup/privacy_consent.h"
#include "game/screens/startup/rest_notice.h"
#include "game/screens/startup/studio_splash.h"
#include "game/services/audio_director.h"
#include "game/services/boot_guard.h"
#include "game/services/game_data.h"
#include "game/services/local_store.h"
#include "game/services/locale.h"
#include "game/services/tex_stream.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/core/format.h"
#include "platform/core/heap_policy.h"
#include "platform/core/log.h"
#include "platform/os/os.h"
#include "platform/render/canvas_layer.h"
#include "platform/render/image.h"
#include "platform/render/texture.h"
#include "platform/scene/scene_tree.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_helpers.h"
#include "platform/ui/box_container.h"
#include "platform/ui/button.h"
#include "platform/ui/center_container.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv {

namespace {

constexpr const char* CHANGE_TIMEOUT_WARNING = "Quorvale: 页面切换超时，自动恢复主菜单";
constexpr const char* EMPTY_HOST_WARNING = "Quorvale: 场景为空，自动重建主菜单";
constexpr const char* BOOT_FAILURE_REASON = "主菜单未能在 %.0f 秒内建立";
// The conversions must match the arguments of tick_perf in order and type, which is why the object
// count is narrowed to int there.
constexpr const char* PERF_FORMAT =
    "PERF real=%.1f fps=%d process=%.2fms draws=%d nodes=%d maxfps=%d refresh=%.1f vsync=%d";

constexpr Color FADE_TOP{0.004f, 0.009f, 0.024f, 1.0f};
constexpr Color FADE_BOTTOM{0.024f, 0.043f, 0.086f, 1.0f};
// Holds until the first fade with a duration, when _fade_to recolours the sweep with the song's
// accent at the same 0.65 alpha.
constexpr Color SWEEP_START = UiKit::CYAN.with_alpha(0.65f);
constexpr Color PORTRAIT_BG{0.006f, 0.014f, 0.03f, 1.0f};
constexpr Color PORTRAIT_CARD_BG{0.02f, 0.04f, 0.07f, 0.96f};
constexpr Color BOOT_DIMMER{0.004f, 0.009f, 0.024f, 0.92f};
constexpr float DESIGN_CENTRE_X = 960.0f;

void fill(Control* c) {
    c->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
}

// A vertical ramp, one colour per row: dividing by 255 makes row 0 exactly FADE_TOP and row 255
// exactly FADE_BOTTOM. The fade rect stretches it over the screen, so a narrow image is enough.
std::shared_ptr<Texture> gradient_texture() {
    Image image(8, 256);
    for (int y = 0; y < 256; ++y) {
        const Color c = FADE_TOP.lerp(FADE_BOTTOM, static_cast<float>(y) / 255.0f);
        for (int x = 0; x < 8; ++x) image.set_pixel(x, y, c);
    }
    return Texture::create_from_image(image);
}

std::unique_ptr<Label> plain_label(std::string text, int size) {
    auto l = std::make_unique<Label>(std::move(text));
    l->add_theme_font_size_override("font_size", size);
    return l;
}

template <class T>
T* screen_as(Node* n) {
    return n ? dynamic_cast<T*>(n) : nullptr;
}

}  // namespace

// Leaves make_menu, make_game and startup_failure at their defaults; without the two factories the
// real screens are built, and the start-up code fills in the failure afterwards.
MainOptions MainOptions::from_process(GameDataParts data, MainDisplay display) {
    MainOptions o;
    o.data = std::move(data);
    o.env = [](std::string_view name) { return OS::get_environment(name); };
    o.user_args = OS::get_cmdline_user_args();
    o.display = std::move(display);
    return o;
}

// `_field_context` is built from `_options.data`, and members are initialised in the order of
// their declaration, so `_options` has to be declared before it.
Main::Main(MainOptions options)
    : Node("Main"), _options(std::move(options)), _field_context(FieldWiring::field_env(_options.data)) {
    VsyncGuard::Port port;
    const MainDisplay& d = _options.display;
    port.set_vsync = d.set_vsync;
    port.set_max_fps = d.set_max_fps;
    port.max_fps = d.max_fps;
    port.refresh_rate = d.refresh_rate;
    // The port's readers look the values up at each call rather than once here, so a changed
    // setting is seen by the guard. They capture their own copy of the data parts.
    port.is_handheld = [data = _options.data] {
        const DeviceMode* device = data.device();
        return device && device->is_handheld();
    };
    // Without a settings store the guard is told vsync on and an fps setting of 0.
    port.setting_vsync = [data = _options.data] {
        const SettingsStore* settings = data.settings();
        return !settings || settings->values().vsync;
    };
    port.setting_fps = [data = _options.data] {
        const SettingsStore* settings = data.settings();
        return settings ? settings->values().fps : 0;
    };
    _guard = VsyncGuard(std::move(port));
}

Main::~Main() = default;

// Compares whole arguments: "--perf" matches, "--perf=1" does not.
bool Main::has_switch(std::string_view arg) const {
    return std::find(_options.user_args.begin(), _options.user_args.end(), arg) != _options.user_args.end();
}

// Only the exact value "1" switches a flag on; "true" or "0" counts as off, as does a missing
// reader.
bool Main::env_on(std::string_view name) const {
    return _options.env && _options.env(name) == "1";
}

// ---- Age state --------------------------------------------------------------------------------

std::string Main::_age_state() const {
    if (const GameDataParts& gd = _options.data) {
        std::string s = gd.settings()->values().guardian_state;
        if (!s.empty()) return s;
    }
    if (LocalStore* store = LocalStore::get())
        return store->get_value("guardian", "age_state", Variant("")).as_string();
    return {};
}

// The skip flag counts as verified without giving a state, so _is_minor_mode still follows the
// stored one and the rest rounds keep running for a minor.
bool Main::_age_verified() const {
    if (env_on("QV_SKIP_AGEGATE")) return true;
    const std::string s = _age_state();
    return s == "adult" || s == "minor";
}

bool Main::_is_minor_mode() const {
    return _age_state() == "minor";
}

// ---- Start-up ---------------------------------------------------------------------------------

void Main::_enter_tree() {
    if (Locale* locale = Locale::get()) locale->follow_system_locale();
    BootGuard::begin();
    BootGuard::mark("main._enter_tree enter");
    const MainDisplay& d = _options.display;
    if (env_on("QV_NOVSYNC")) {
        if (d.set_vsync) d.set_vsync(false);
        if (d.set_max_fps) d.set_max_fps(0);
    }
    if (env_on("QV_RECORD_MODE")) {
        if (d.set_always_on_top) d.set_always_on_top(true);
        if (d.set_fullscreen) d.set_fullscreen(true);
    }
    build_host_and_fade();
    BootGuard::mark("main: 遮罩与宿主层");
    build_portrait_overlay();
    BootGuard::mark("main: 竖屏提示层");
    build_guardian_layer();
    BootGuard::mark("main: 未成年人保护层");
    // The portrait texts are built once and outlive the screen changes, so a language switch has
    // to retranslate them here.
    if (Locale* locale = Locale::get()) {
        locale->language_changed.connect(this, [this](const std::string&) {
            if (Locale* l = Locale::get(); l && _portrait_root) l->retranslate_tree(_portrait_root);
        });
    }
    _update_orientation();  // window size changes arrive as notifications
    _perf = has_switch("--perf");
    open_boot();
    if (UiKit* kit = UiKit::get()) kit->prewarm_icons_async();
    _guard.init(env_on("QV_NOVSYNC"));
    // These requests only queue work; _process polls the streamer each frame. Asking before the
    // menu is built gives the decoding a head start on the first play.
    FxLayer::prewarm(FieldWiring::fx_env(_options.data, _field_context));
    TexStream::request_all(JudgmentLine::LINE_TEX);
    TexStream::request_all(JudgmentLine::HALO_TEX);
    BootGuard::mark("main: 贴图预热已排队");
    _show_menu();
    BootGuard::mark("main: 主菜单已建立");
    handle_arguments();
    // With a splash, consent waits for its `finished` signal, connected in open_boot; without one
    // nothing would emit it, so the chain is started directly.
    if (auto* splash = screen_as<StudioSplash>(_splash.get())) {
        splash->release();
    } else {
        _maybe_show_privacy_consent();
    }
    // A start-up check that failed before the scene existed (no usable resources) is shown at once.
    const std::string reason = _options.startup_failure ? _options.startup_failure() : std::string();
    if (!reason.empty()) {
        BootGuard::fail("boot", reason);
        show_boot_failure();
    }
}

// The fade and its sweep live on a layer of their own, so replacing the host's children does not
// touch them. Both start hidden and let the pointer through; begin_change is what makes the cover
// take input.
void Main::build_host_and_fade() {
    auto screens = std::make_unique<CanvasLayer>("ScreenLayer", LAYER_SCREENS);
    auto host = std::make_unique<Control>("ScreenHost");
    fill(host.get());
    host->set_mouse_filter(MouseFilter::Ignore);
    _host = screens->add(std::move(host));
    add_child(std::move(screens));

    auto fade_layer = std::make_unique<CanvasLayer>("FadeLayer", LAYER_FADE);
    auto fade = std::make_unique<TextureRect>();
    fade->set_name("Fade");
    fade->set_texture(gradient_texture());
    fade->set_expand_mode(ExpandMode::IgnoreSize);
    fade->set_stretch_mode(StretchMode::Scale);
    fill(fade.get());
    fade->set_mouse_filter(MouseFilter::Ignore);
    fade->set_modulate(Color(1, 1, 1, 0));
    fade->hide();
    _fade = fade_layer->add(std::move(fade));
    auto sweep = std::make_unique<ColorRect>(SWEEP_START, "Sweep");
    sweep->set_anchor(SIDE_LEFT, 0.0f);
    sweep->set_anchor(SIDE_RIGHT, 1.0f);
    sweep->set_anchor(SIDE_TOP, 0.5f);
    sweep->set_anchor(SIDE_BOTTOM, 0.5f);
    sweep->set_offsets(0, -1, 0, 1);
    sweep->set_pivot_offset({DESIGN_CENTRE_X, 1.0f});
    sweep->set_mouse_filter(MouseFilter::Ignore);
    sweep->hide();
    _sweep = fade_layer->add(std::move(sweep));
    add_child(std::move(fade_layer));
}

void Main::build_guardian_layer() {
    auto layer = std::make_unique<CanvasLayer>("GuardianLayer", LAYER_GUARDIAN);
    _guardian_layer = static_cast<CanvasLayer*>(add_child(std::move(layer)));
    // The consent overlay frees itself after its close; the age step follows once it has gone.
    _guardian_layer->child_exiting_tree.connect(this, [this](Node* child) {
        // Age gates and rest notices leave this layer too; only a consent that was agreed to,
        // marked in _maybe_show_privacy_consent, may lead on. The deferred call lets the removal
        // finish before the next overlay is added to the same layer.
        if (!_consent_leaving || child != _consent_leaving) return;
        _consent_leaving = nullptr;
        call_deferred([this] { _maybe_show_age_gate(); });
    });
}

// Built once and hidden; _update_orientation shows it. The root stops the pointer so that nothing
// underneath can be pressed while it is up. Kit and locale are both optional: without them the
// labels are plain and the texts fixed.
void Main::build_portrait_overlay() {
    auto layer = std::make_unique<CanvasLayer>("PortraitLayer", LAYER_PORTRAIT);
    auto root = std::make_unique<Control>("PortraitOverlay");
    fill(root.get());
    root->set_mouse_filter(MouseFilter::Stop);
    root->hide();
    auto* bg = root->make_child<ColorRect>(PORTRAIT_BG);
    fill(bg);
    bg->set_mouse_filter(MouseFilter::Ignore);
    auto* centre = root->make_child<CenterContainer>("Centre");
    fill(centre);
    centre->set_mouse_filter(MouseFilter::Ignore);
    auto* card = centre->make_child<PanelContainer>("Card");
    card->set_custom_minimum_size({520, 300});
    auto style = std::make_shared<StyleBoxFlat>();
    style->bg_color = PORTRAIT_CARD_BG;
    style->border_color = UiKit::CYAN.with_alpha(0.32f);
    style->set_border_width_all(1);
    style->set_corner_radius_all(20);
    style->set_content_margin(SIDE_LEFT, 40);
    style->set_content_margin(SIDE_RIGHT, 40);
    style->set_content_margin(SIDE_TOP, 34);
    style->set_content_margin(SIDE_BOTTOM, 30);
    card->add_theme_stylebox_override("panel", style);
    auto* column = card->make_child<VBoxContainer>("Column");
    column->add_theme_constant_override("separation", 14);
    UiKit* kit = UiKit::get();
    const Locale* locale = Locale::get();
    if (kit) {
        auto icon = kit->icon_rect("ring", 26, UiKit::CYAN);
        icon->set_h_size_flags(SIZE_SHRINK_CENTER);
        column->add_child(std::move(icon));
    }
    auto title = kit ? kit->gradient_label("", 30, UiKit::CYAN, UiKit::MAGENTA) : plain_label("", 30);
    title->set_name("Title");
    title->set_horizontal_alignment(HorizontalAlignment::Center);
    Label* title_ptr = column->add(std::move(title));
    auto desc = kit ? kit->label("", 14, UiKit::MUTED) : plain_label("", 14);
    desc->set_name("Desc");
    desc->set_horizontal_alignment(HorizontalAlignment::Center);
    desc->set_autowrap_mode(AutowrapMode::Word);
    // Wrapped text needs a width: the card's 520 less its side margins of 40 each leaves 440.
    desc->set_custom_minimum_size({520 - 2 * 40, 0});
    Label* desc_ptr = column->add(std::move(desc));
    if (locale) {
        locale->bind_label(title_ptr, "portrait.title");
        locale->bind_label(desc_ptr, "portrait.desc");
    } else {
        title_ptr->set_text("请横屏游玩");
        desc_ptr->set_text("旋转设备以进入横屏模式；界面与判定线会自动适配。");
    }
    _portrait_centre = centre;
    _portrait_root = layer->add(std::move(root));
    _portrait_layer = static_cast<CanvasLayer*>(add_child(std::move(layer)));
}

// Each of the automated launch switches skips the splash, as does the environment flag. `_splash`
// then stays unset, which _enter_tree and _on_back_request both test.
void Main::open_boot() {
    const bool skip = env_on("QV_SKIP_SPLASH") || has_switch("--uitest") || has_switch("--direct") ||
                      has_switch("--autoplay");
    if (!skip) {
        auto layer = std::make_unique<CanvasLayer>("SplashLayer", LAYER_SPLASH);
        StudioSplash::Options so;
        so.data = _options.data;
        auto* splash = layer->make_child<StudioSplash>(std::move(so));
        splash->finished.connect(this, [this] {
            // The video's buffers leave with the splash at the end of this frame; their pages go
            // back once it is gone.
            after(RELEASE_AFTER_SPLASH, [] { HeapPolicy::release_free_pages(); });
            _maybe_show_privacy_consent();
        });
        _splash = splash;
        add_child(std::move(layer));
    }
    BootGuard::mark("main: 品牌标牌");
}

void Main::handle_arguments() {
    const bool uitest = has_switch("--uitest");
    const bool direct = has_switch("--direct");
    const bool autoplay = has_switch("--autoplay");
    // Under --uitest only --direct starts a play, so --uitest with --autoplay stays on the menu.
    // Without --uitest either switch is enough.
    if (uitest ? direct : (direct || autoplay)) {
        const GameDataParts& gd = _options.data;
        std::string difficulty =
            gd ? gd.catalogue()->selected_difficulty() : std::string(FALLBACK_DIFFICULTY);
        // Deferred so that the rest of _enter_tree has run before the launch begins; the launch
        // still passes the age check like one from the menu.
        call_deferred([this, difficulty = std::move(difficulty)] { _on_start_requested(difficulty); });
    }
    if (uitest) attach_automation_driver();
    // Not tied to --uitest: the observer is added whenever the registry can create one.
    if (std::unique_ptr<Node> observer = UitestRegistry::create(UITEST_OBSERVER))
        add_child(std::move(observer));
}

void Main::attach_automation_driver() {
    std::unique_ptr<Node> driver = UitestRegistry::create(UITEST_DRIVER);
    if (!driver) {
        log_info("uitest: no automation driver in this build");
        return;
    }
    add_child(std::move(driver));
}

// ---- Start-up chain ---------------------------------------------------------------------------

bool Main::guardian_occupied() const {
    if (!_guardian_layer) return false;
    for (const auto& c : _guardian_layer->children())
        if (!c->is_queued_for_deletion()) return true;
    return false;
}

void Main::_maybe_show_privacy_consent() {
    if (PrivacyConsent::has_consented()) {
        _maybe_show_age_gate();
        return;
    }
    PrivacyConsent::Options po;
    po.data = _options.data;
    auto* consent = _guardian_layer->make_child<PrivacyConsent>(std::move(po));
    // Agreement only marks the overlay; the age step is started by the guardian layer's handler
    // once this node has left the tree.
    consent->resolved.connect(this, [this, consent](bool agreed) {
        if (agreed) _consent_leaving = consent;  // refusal: the overlay quits the game itself
    });
}

// Reached from the start-up chain and from a play start without a verified age. The skip flag is
// tested first and so wins over QV_FORCE_AGEGATE, which shows the gate even when a state is
// already stored.
void Main::_maybe_show_age_gate() {
    if (env_on("QV_SKIP_AGEGATE")) {
        _maybe_show_first_run();
        return;
    }
    // Overlays on this layer are not stacked. The chain is ended here so that the menu is not left
    // waiting for a step that will not come by itself.
    if (guardian_occupied()) {  // a play start asks again
        end_startup_chain();
        return;
    }
    const std::string state = _age_state();
    if ((state == "adult" || state == "minor") && !env_on("QV_FORCE_AGEGATE")) {
        _maybe_show_first_run();
        return;
    }
    AgeGate::Options ao;
    ao.data = _options.data;
    auto gate = std::make_unique<AgeGate>(std::move(ao));
    gate->initial_state = state;
    auto* g = _guardian_layer->add(std::move(gate));
    g->resolved.connect(this, [this](const std::string&) {
        // A rest notice still owed under the earlier state is dropped with the new answer.
        _rest_pending = false;
        if (is_inside_tree()) after(FIRST_RUN_DELAY, [this] { _maybe_show_first_run(); });
    });
}

void Main::_maybe_show_first_run() {
    // Several paths lead here, among them an age gate opened later by a play start; an open wizard
    // must not get a second one beside it.
    if (_first_run) return;
    const GameDataParts& gd = _options.data;
    // Without data there is no record that the setup was done, so the wizard is shown unless one
    // of the three launch switches is present.
    if ((gd && gd.settings()->values().onboard_setup_done && !env_on("QV_FORCE_FIRST_RUN")) ||
        has_switch("--uitest") || has_switch("--direct") || has_switch("--autoplay")) {
        end_startup_chain();
        return;
    }
    auto layer = std::make_unique<CanvasLayer>("FirstRunLayer", LAYER_FIRST_RUN);
    auto* wizard = layer->make_child<FirstRunSetup>(_options.data);
    _first_run = wizard;
    wizard->finished.connect(this, [this] {
        // Both references are cleared before the chain ends, so a later call does not take the
        // closed wizard for an open one.
        _first_run.reset();
        if (Node* l = _first_run_layer.get()) l->queue_free();
        _first_run_layer.reset();
        end_startup_chain();
    });
    _first_run_layer = add_child(std::move(layer));
}

// Takes effect once; later calls return at the flag. A menu built afterwards gets the flag's value
// in _show_menu, so it makes no difference which of the two happens first.
void Main::end_startup_chain() {
    if (!_startup_chain_running) return;
    _startup_chain_running = false;
    if (auto* menu = screen_as<MenuScreen>(_current.get())) menu->set_startup_chain_running(false);
}

// ---- Per frame --------------------------------------------------------------------------------

void Main::_process(double delta) {
    TexStream::poll();
    tick_boot_watchdog(delta);
    if (_perf) tick_perf(delta);
    _guard.tick(delta, _busy);
    tick_guardian(delta);
    if (_busy) {
        _busy_time += delta;
        // `_busy_time` covers the whole swap, fades and screen build included, so CHANGE_TIMEOUT
        // has to exceed the slowest build plus its fades.
        if (_busy_time > CHANGE_TIMEOUT) {
            log_warning(CHANGE_TIMEOUT_WARNING);
            _recover_to_menu();
        }
        return;
    }
    if (_host && _host->child_count() == 0) {
        log_warning(EMPTY_HOST_WARNING);
        _recover_to_menu();
    }
}

void Main::tick_boot_watchdog(double delta) {
    _boot_elapsed += delta;
    if (_boot_failure_shown || _boot_over) return;
    // Start-up is over once the first screen is up; later screen changes pass through "no screen"
    // and are the change watchdog's to guard.
    if (_current) {
        _boot_over = true;
        return;
    }
    if (_boot_elapsed < BOOT_TIMEOUT) return;
    BootGuard::fail("boot", format_text(BOOT_FAILURE_REASON, BOOT_TIMEOUT));
    show_boot_failure();
}

// Averages over at least a second, then starts afresh: 61 frames in 1.02 s print real=59.8. The
// display's own figures are printed beside it, with 0 for each hook that is missing.
void Main::tick_perf(double delta) {
    _perf_seconds += delta;
    ++_perf_frames;
    if (_perf_seconds < 1.0) return;
    const MainDisplay& d = _options.display;
    const double real = _perf_frames / std::max(_perf_seconds, 0.001);
    const int fps = d.measured_fps ? static_cast<int>(std::lround(d.measured_fps())) : 0;
    const double process = d.process_ms ? d.process_ms() : 0.0;
    const int draws = d.draw_calls ? d.draw_calls() : 0;
    const int nodes = d.object_count ? static_cast<int>(d.object_count()) : 0;
    const int maxfps = d.max_fps ? d.max_fps() : 0;
    const double refresh = d.refresh_rate ? d.refresh_rate() : 0.0;
    const int vsync = d.vsync && d.vsync() ? 1 : 0;
    log_warning(format_text(PERF_FORMAT, real, fps, process, draws, nodes, maxfps, refresh, vsync));
    _perf_seconds = 0.0;
    _perf_frames = 0;
}

// Counts play time for minors only. The seconds are not cleared on return to the menu, so two
// plays of half a round each add up to one. A finished round is only noted here; the notice waits
// for the menu, with no swap running and no other overlay open.
void Main::tick_guardian(double delta) {
    if (!_is_minor_mode()) return;
    if (current_kind() == ScreenKind::Game) {
        _guardian_seconds += delta;
        if (_guardian_seconds >= RestNotice::MINUTES_PER_ROUND * 60.0) {
            _rest_pending = true;
            _guardian_seconds = 0.0;
        }
    }
    if (!_rest_pending || _busy) return;
    if (current_kind() == ScreenKind::Menu && !guardian_occupied()) {
        _rest_pending = false;
        _guardian_layer->make_child<RestNotice>(_options.data);
    }
}

// ---- Screens ----------------------------------------------------------------------------------

void Main::set_current(Node* screen, ScreenKind kind) {
    _current = screen;
    _current_kind = screen ? kind : ScreenKind::None;
}

// Needs an empty host, which both change_to_menu and _recover_to_menu provide. The inset is set
// first, so the menu is added to a host that already has its final offsets.
void Main::_show_menu() {
    _set_safe_inset(true);
    std::unique_ptr<MenuScreen> made = _options.make_menu
                                           ? _options.make_menu()
                                           : std::make_unique<MenuScreen>(_options.data, &_field_context);
    // Leaves no current screen; if the host is empty too, _process notices it on a later frame.
    if (!made) return;
    auto* menu = _host->add(std::move(made));
    set_current(menu, ScreenKind::Menu);
    menu->set_startup_chain_running(_startup_chain_running);
    menu->start_requested.connect(this, [this](const std::string& diff) { _on_start_requested(diff); });
    menu->quit_requested.connect(this, [this] {
        if (tree()) tree()->quit();
    });
    if (AudioDirector* audio = AudioDirector::get()) audio->start_menu_music();
}

void Main::_on_start_requested(const std::string& difficulty) {
    if (_busy) {
        // The menu has already begun its start, so a refused request must be cancelled or the menu
        // would go on waiting for a play.
        _release_menu_start();
        return;
    }
    _launch_game(difficulty);
}

void Main::_release_menu_start() {
    if (auto* menu = screen_as<MenuScreen>(_current.get())) menu->cancel_start();
}

// Runs before the coroutine is started, so a second request in the same frame already finds
// `_busy` set. Clearing the time gives each swap the full CHANGE_TIMEOUT.
void Main::begin_change() {
    _busy = true;
    _busy_time = 0.0;
    set_fade_blocks_pointer(true);
}

void Main::end_change(bool rearm_guard) {
    set_fade_blocks_pointer(false);
    _busy = false;
    _busy_time = 0.0;
    if (rearm_guard) _guard.rearm();
}

// Asked after each wait in a swap. If swap 4 is suspended when _recover_to_menu raises the number
// to 5, swap 4 finds 4 != 5 on waking and returns without touching `_busy` or the screen, which by
// then belong to someone else.
bool Main::still_current(uint64_t generation) const {
    return is_inside_tree() && generation == _generation;
}

void Main::_launch_game(const std::string& difficulty) {
    if (_busy) return;
    // The gate does not resume the launch once it is answered: the start is cancelled and the
    // player presses again.
    if (!_age_verified()) {
        _maybe_show_age_gate();
        _release_menu_start();
        return;
    }
    begin_change();
    start(change_to_game(difficulty, LAUNCH, true, ++_generation));
}

// Has no age check of its own, because the request comes from a play screen that a launch has
// already let through. Passing false for `launch` leaves the music alone.
void Main::_retry_game(const std::string& difficulty) {
    if (_busy) return;
    begin_change();
    start(change_to_game(difficulty, RETRY, false, ++_generation));
}

void Main::_return_to_menu() {
    if (_busy) return;
    begin_change();
    start(change_to_menu(++_generation));
}

void Main::add_game_screen() {
    std::unique_ptr<GameScreen> made;
    if (_options.make_game) {
        made = _options.make_game();
    } else {
        GameScreen::Options o = GameScreen::Options::from_process();
        o.data = _options.data;
        o.field = &_field_context;
        const MainDisplay& d = _options.display;
        // The rects are offered only when all three hooks exist, because the callable uses them
        // without testing. It holds its own copy of the display, so it does not depend on this
        // function's reference.
        if (d.window_position && d.window_size && d.safe_area)
            o.display_rects = [d] {
                return GameScreen::DisplayRects{{d.window_position(), d.window_size()}, d.safe_area()};
            };
        made = std::make_unique<GameScreen>(std::move(o));
    }
    // The swap then runs on without a screen: it reveals an empty host, ends, and _process
    // rebuilds the menu.
    if (!made) return;
    auto* game = _host->add(std::move(made));
    set_current(game, ScreenKind::Game);
    game->exit_to_menu.connect(this, [this] { _return_to_menu(); });
    game->retry_requested.connect(this, [this](const std::string& diff) { _retry_game(diff); });
}

// The difficulty is taken by value because the coroutine goes on after its caller has returned,
// when the string behind the signal's reference may be gone.
Task Main::change_to_game(std::string difficulty, Change timing, bool launch, uint64_t generation) {
    // Decoded on the loader's thread while the cover fades in, not on this one at the build.
    const SettingsStore* settings = _options.data.settings();
    FieldWiring::request_prebake(_field_context,
                                 settings ? settings->values().note_style : NoteStyle::Standard);
    co_await _fade_to(1.0f, timing.cover);
    if (!still_current(generation)) co_return;
    if (launch) {
        if (AudioDirector* audio = AudioDirector::get()) audio->stop_menu_music(0.15);
    }
    if (Node* old = _current.get()) old->queue_free();
    // Cleared together with the queued deletion, so that nothing reaches the leaving screen
    // through `_current` during the wait.
    set_current(nullptr, ScreenKind::None);
    // The queued deletion needs the frame to end; waiting for the next one lets the old screen go
    // before the new one is built, so the two do not hold their memory at the same time.
    co_await next_frame();
    if (!still_current(generation)) co_return;
    // Selected before the game screen is built and not after, so the build finds the catalogue
    // already on the requested difficulty.
    if (SongCatalogue* catalogue = _options.data.catalogue()) catalogue->set_selected_difficulty(difficulty);
    _set_safe_inset(false);
    add_game_screen();
    // The signal is awaited only while a build is running; waiting on a screen that is already
    // finished could miss it and hang until the watchdog steps in.
    if (auto* game = screen_as<GameScreen>(_current.get()); game && game->is_building()) {
        co_await game->ready_to_play;
        if (!still_current(generation)) co_return;
    }
    // Behind the cover: what the menu and the build left free goes back before the play starts.
    HeapPolicy::release_free_pages();
    co_await seconds(timing.hold);
    if (!still_current(generation)) co_return;
    co_await _fade_to(0.0f, timing.reveal);
    if (!still_current(generation)) co_return;
    end_change(true);
}

// Follows the same steps as change_to_game, with nothing to prebake or wait for, and does not
// rearm the vsync guard at the end.
Task Main::change_to_menu(uint64_t generation) {
    co_await _fade_to(1.0f, RETURN.cover);
    if (!still_current(generation)) co_return;
    if (Node* old = _current.get()) old->queue_free();
    set_current(nullptr, ScreenKind::None);
    co_await next_frame();
    if (!still_current(generation)) co_return;
    _show_menu();
    HeapPolicy::release_free_pages();  // the play's memory, behind the cover
    co_await seconds(RETURN.hold);
    if (!still_current(generation)) co_return;
    co_await _fade_to(0.0f, RETURN.reveal);
    if (!still_current(generation)) co_return;
    end_change(false);
}

// Puts everything a swap may have left half done back to rest: the tween, the busy state, the
// host's children and the cover. It works without waits, since it is called from _process when the
// waiting itself has failed.
void Main::_recover_to_menu() {
    ++_generation;  // a change still suspended stops at its next wait
    // A tween left running would go on writing the cover's alpha after it is reset below.
    if (Tween* t = _fade_tween.get()) t->kill();
    _fade_tween.reset();
    _busy = false;
    _busy_time = 0.0;
    for (const auto& c : _host->children()) c->queue_free();
    // Freed children leave at the end of the frame; take them out of the host now so the new menu
    // is the only screen it holds.
    while (_host->child_count() > 0) {
        std::unique_ptr<Node> gone = _host->remove_child(_host->child(0));
        // remove_child hands over ownership; the empty deferred call holds the node until the tree
        // runs it, instead of destroying it inside this loop. Without a tree it goes at the end of
        // the iteration.
        if (gone && tree()) tree()->call_deferred([keep = std::shared_ptr<Node>(std::move(gone))] {});
    }
    set_current(nullptr, ScreenKind::None);
    _fade->set_modulate(Color(1, 1, 1, 0));
    _fade->hide();
    _sweep->hide();
    set_fade_blocks_pointer(false);
    _show_menu();
}

float Main::fade_alpha() const {
    return _fade ? _fade->modulate().a : 0.0f;
}

bool Main::fade_visible() const {
    return _fade && _fade->is_visible();
}

void Main::set_fade_blocks_pointer(bool on) {
    if (_fade) _fade->set_mouse_filter(on ? MouseFilter::Stop : MouseFilter::Ignore);
}

// Covers for a target above 0.001 and reveals otherwise. The sweep accompanies the cover only. A
// caller must check still_current after awaiting this, because the wait can outlast its swap.
Task Main::_fade_to(float target, double seconds_) {
    const bool cover = target > 0.001f;
    // Already at the target: no tween is made and no time passes, but visibility is still set,
    // since a cover at alpha 0 may not have been hidden.
    if (std::fabs(fade_alpha() - target) < 1e-5f) {
        _fade->set_visible(cover);
        _sweep->hide();
        co_return;
    }
    _fade->show();
    const GameDataParts& gd = _options.data;
    const Color accent = gd ? gd.catalogue()->song_accent() : UiKit::CYAN;
    _sweep->set_color(accent.with_alpha(0.65f));
    Tween* t = create_tween();
    _fade_tween = t;
    if (cover) {
        _sweep->show();
        _sweep->set_modulate(Color(1, 1, 1, 1));
        _sweep->set_scale({0.001f, 1.0f});
        t->set_parallel(true);
        tween_alpha(*t, static_cast<Control*>(_fade), target, seconds_)
            .set_trans(Trans::Cubic)
            .set_ease(Ease::InOut);
        tween_scale(*t, static_cast<Control*>(_sweep), Vec2{1.0f, 1.0f}, 0.7 * seconds_)
            .set_trans(Trans::Quart)
            .set_ease(Ease::Out);
        // With a duration of 1 s the line spreads until 0.7 s and fades from 0.35 s to 1.0 s: the
        // delay and the length add up to the whole, so it is gone just as the cover is full.
        tween_alpha(*t, static_cast<Control*>(_sweep), 0.0f, 0.65 * seconds_)
            .set_delay(0.35 * seconds_)
            .set_trans(Trans::Cubic)
            .set_ease(Ease::InOut);
    } else {
        _sweep->hide();
        tween_alpha(*t, static_cast<Control*>(_fade), target, seconds_)
            .set_trans(Trans::Cubic)
            .set_ease(Ease::InOut);
    }
    co_await t->finished;
    // Sets the exact end value, so the comparison at the top holds for the next call and does not
    // rest on the tween's last step.
    _fade->set_modulate(Color(1, 1, 1, target));
    _fade->set_visible(cover);
    _sweep->hide();
}

// ---- Back request, safe inset, orientation -----------------------------------------------------

void Main::_notification(int what) {
    if (what == NOTIFICATION_WM_GO_BACK_REQUEST) {
        _on_back_request();
    } else if (what == NOTIFICATION_WM_SIZE_CHANGED) {
        _update_orientation();
        // The inset depends on the window's size, so it is worked out again for the menu. A play
        // runs without one, and during a swap _show_menu sets it anyway.
        if (_inset_on && current_kind() == ScreenKind::Menu) _set_safe_inset(true);
    }
}

// Offers the request from front to back: a splash is skipped, then the current screen may use it
// up by returning true, and an unused request quits the game. During a swap it is dropped, because
// the current screen may be on its way out.
void Main::_on_back_request() {
    if (_busy) return;
    if (auto* splash = screen_as<StudioSplash>(_splash.get())) {
        splash->skip();
        return;
    }
    if (auto* menu = screen_as<MenuScreen>(_current.get())) {
        if (menu->handle_back()) return;
    } else if (auto* game = screen_as<GameScreen>(_current.get())) {
        if (game->handle_back()) return;
    }
    if (tree()) tree()->quit();
}

void Main::_set_safe_inset(bool on) {
    _inset_on = on;
    // Cleared first, so each early return below leaves the host filling the whole view.
    _host->set_offsets(0, 0, 0, 0);
    if (!on) return;
    const GameDataParts& gd = _options.data;
    if (!gd || !gd.device()->is_handheld()) return;
    const MainDisplay& d = _options.display;
    if (!d.window_size || !d.safe_area || !d.window_position || !d.visible_size) return;
    const Vec2 win = d.window_size();
    if (win.x <= 0 || win.y <= 0) return;
    const Rect2 safe = d.safe_area();
    const Vec2 pos = d.window_position();
    const Vec2 view = d.visible_size();
    // Each margin is turned from window units into view units: 100 of a 2400-wide window in a
    // 1920-wide view gives 100 / 2400 * 1920 = 80. Negative gaps count as 0.
    float left = std::max(safe.position.x - pos.x, 0.0f) / win.x * view.x;
    float right = std::max((pos.x + win.x) - (safe.position.x + safe.size.x), 0.0f) / win.x * view.x;
    float top = std::max(safe.position.y - pos.y, 0.0f) / win.y * view.y;
    float bottom = std::max((pos.y + win.y) - (safe.position.y + safe.size.y), 0.0f) / win.y * view.y;
    // Capped first, then raised to the minimum, so the minimum wins. In a 1920-wide view the cap
    // is 192: a side of 240 becomes 192, 80 stays, and 0 becomes 22.
    left = std::max(std::min(left, view.x * 0.10f), 22.0f);
    right = std::max(std::min(right, view.x * 0.10f), 22.0f);
    top = std::max(std::min(top, view.y * 0.06f), 16.0f);
    bottom = std::max(std::min(bottom, view.y * 0.06f), 16.0f);
    // Offsets count from the host's own anchors at the view's edges, so the right and bottom ones
    // must be negative to move inwards.
    _host->set_offsets(left, top, -right, -bottom);
}

void Main::_update_orientation() {
    const MainDisplay& d = _options.display;
    if (!_portrait_root || !d.visible_size) return;
    const Vec2 view = d.visible_size();
    // Written as a product, so a view of zero width needs no division.
    const bool portrait = view.y > PORTRAIT_RATIO * view.x;
    _portrait_root->set_visible(portrait);
    if (portrait) call_deferred([this] { _fit_rotate_card(); });
}

void Main::_fit_rotate_card() {
    const MainDisplay& d = _options.display;
    if (!_portrait_root || !_portrait_root->is_visible() || !d.visible_size || !d.window_size) return;
    const Vec2 view = d.visible_size();
    const Vec2 win = d.window_size();
    if (view.x <= 1 || view.y <= 1 || win.x <= 1) return;
    // `s` is how many window units one view unit covers, and 1 / s undoes it, so the card keeps
    // its designed size in a small window. For 1080 x 2340 showing 1920 x 4160, s is 0.5625 and k
    // about 1.78: 520 * 0.5625 * 1.78 is about 520 again.
    const float s = std::clamp(std::min(win.x / view.x, win.y / view.y), 0.01f, 4.0f);
    float k = std::clamp(1.0f / s, 1.0f, 8.0f);
    // Keeps the 520-wide card within 88% of the window. In a 400-wide window with a 1920-wide
    // view, 1 / s would be 4.8, but the cap is 352 / 108.3, about 3.25, which makes the card 352
    // wide. A cap below 1 is raised to 1, so the card is not shrunk.
    const float cap = std::max(win.x * 0.88f / std::max(520.0f * s, 1.0f), 1.0f);
    k = std::min(k, cap);
    // Scales about the middle of the view, so the centred card stays centred as it grows.
    _portrait_centre->set_pivot_offset(view * 0.5f);
    _portrait_centre->set_scale({k, k});
}

// ---- Boot failure -----------------------------------------------------------------------------

void Main::show_boot_failure() {
    if (find_child("BootFailureLayer")) return;
    _boot_failure_shown = true;
    auto layer = std::make_unique<CanvasLayer>("BootFailureLayer", LAYER_BOOT_FAILURE);
    auto* root = layer->make_child<Control>("BootFailure");
    fill(root);
    root->set_mouse_filter(MouseFilter::Stop);
    auto* dim = root->make_child<ColorRect>(BOOT_DIMMER);
    fill(dim);
    dim->set_mouse_filter(MouseFilter::Ignore);
    auto* centre = root->make_child<CenterContainer>("Centre");
    fill(centre);
    centre->set_mouse_filter(MouseFilter::Ignore);
    auto* panel = centre->make_child<PanelContainer>("Panel");
    panel->set_custom_minimum_size({880, 0});
    auto style = std::make_shared<StyleBoxFlat>();
    style->bg_color = Color(0.035f, 0.055f, 0.11f, 0.96f);
    style->set_corner_radius_all(12);
    style->set_content_margin_all(28);
    panel->add_theme_stylebox_override("panel", style);
    auto* column = panel->make_child<VBoxContainer>("Column");
    column->add_theme_constant_override("separation", 16);
    // Uses plain labels and fixed texts in place of the kit and the locale, so the panel can still
    // be built when start-up stopped before those were ready.
    column->add(plain_label("启动未完成", 34));
    auto* desc =
        column->add(plain_label("游戏在启动阶段没有走到主菜单。下面是本次启动的日志，可截图反馈。", 18));
    desc->set_autowrap_mode(AutowrapMode::Word);
    // Wrapped text needs a width to measure its height at; the panel's inner width.
    desc->set_custom_minimum_size({880 - 2 * 28, 0});
    std::string tail = BootGuard::tail(BOOT_LOG_LINES);
    while (!tail.empty() && tail.back() == '\n') tail.pop_back();
    auto* log = column->add(plain_label(tail, 15));
    log->set_name("Log");
    log->set_autowrap_mode(AutowrapMode::Word);
    log->set_vertical_alignment(VerticalAlignment::Top);
    log->set_custom_minimum_size({880 - 2 * 28, 260});
    auto* row = column->make_child<HBoxContainer>("Buttons");
    row->add_theme_constant_override("separation", 16);
    auto* restart = row->make_child<Button>("重新启动");
    restart->set_name("Restart");
    restart->set_custom_minimum_size({200, 56});
    // A reload runs the tree's main scene factory again, so the whole start-up sequence of this
    // node is repeated; the services installed before it are not set up anew by this.
    restart->pressed.connect(this, [this] {
        if (tree()) tree()->reload_main_scene();
    });
    auto* quit = row->make_child<Button>("退出");
    quit->set_name("Quit");
    quit->set_custom_minimum_size({200, 56});
    quit->pressed.connect(this, [this] {
        if (tree()) tree()->quit();
    });
    add_child(std::move(layer));
}

}  // namespace qv
