#pragma once
// Main: the root of the running game. Owns the screen host with its one current screen and every
// overlay layer; runs the start-up steps, the start-up chain (splash, consent, age, first run), the
// screen changes behind the fade, the back request, the watchdogs, the minor-mode play timer, the
// frame-rate guard, the safe inset and the portrait overlay.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/field/field_context.h"
#include "game/screens/menu/menu_screen.h"
#include "game/screens/play/game_screen.h"
#include "game/screens/shell/main_display.h"
#include "game/screens/shell/vsync_guard.h"
#include "game/services/game_data_parts.h"
#include "platform/core/object.h"
#include "platform/scene/node.h"
#include "platform/scene/task.h"

namespace qv {

class CanvasLayer;
class ColorRect;
class Control;
class TextureRect;
class Tween;

struct MainOptions {
    std::function<std::string(std::string_view)> env;  // "" when unset
    std::vector<std::string> user_args;
    MainDisplay display;
    // How the screens are made; empty: the plain constructors. A menu factory may fail (null).
    std::function<std::unique_ptr<MenuScreen>()> make_menu;
    std::function<std::unique_ptr<GameScreen>()> make_game;
    // Why start-up failed before the scene existed (from main()); empty: it did not.
    std::function<std::string()> startup_failure;
    GameDataParts data;  // handed to the screens
    [[nodiscard]] static MainOptions from_process(GameDataParts data, MainDisplay display = {});
};

class Main : public Node {
  public:
    enum class ScreenKind { None, Menu, Game };

    static constexpr double BOOT_TIMEOUT = 8.0;
    static constexpr double CHANGE_TIMEOUT = 6.0;
    static constexpr double FIRST_RUN_DELAY = 0.4;
    static constexpr double RELEASE_AFTER_SPLASH = 0.5;  // s: the splash and its video are gone by then
    static constexpr float PORTRAIT_RATIO = 1.02f;
    static constexpr int BOOT_LOG_LINES = 16;
    static constexpr int LAYER_SCREENS = 0;
    static constexpr int LAYER_FADE = 100;
    static constexpr int LAYER_SPLASH = 120;
    static constexpr int LAYER_GUARDIAN = 130;
    static constexpr int LAYER_FIRST_RUN = 140;
    static constexpr int LAYER_PORTRAIT = 150;
    static constexpr int LAYER_BOOT_FAILURE = 200;
    static constexpr std::string_view UITEST_DRIVER = "tools/ui_uitest";
    // A test build's observer: attached on every start when registered, switches or not; it watches
    // and reports, and changes nothing of the start-up. The shipped game registers none.
    static constexpr std::string_view UITEST_OBSERVER = "tools/ui_observer";

    // The timings of one screen change.
    struct Change {
        double cover;
        double hold;
        double reveal;
    };
    static constexpr Change LAUNCH = {0.32, 0.12, 0.5};
    static constexpr Change RETRY = {0.26, 0.1, 0.4};
    static constexpr Change RETURN = {0.3, 0.3, 0.45};

    explicit Main(MainOptions options);
    ~Main() override;
    [[nodiscard]] const char* class_name() const override { return "Main"; }

    // What the automation drivers and the start-up pictures read: the screen showing, whether a
    // change is under way, and the start-up chain's pieces.
    [[nodiscard]] Node* current_screen() const { return _current.get(); }
    [[nodiscard]] ScreenKind current_kind() const { return _current ? _current_kind : ScreenKind::None; }
    [[nodiscard]] bool busy() const { return _busy; }
    [[nodiscard]] Node* splash() const { return _splash.get(); }
    [[nodiscard]] Node* first_run() const { return _first_run.get(); }
    [[nodiscard]] CanvasLayer* guardian_layer() const { return _guardian_layer; }

  protected:
    void _enter_tree() override;
    void _process(double delta) override;
    void _notification(int what) override;

  private:
    friend struct MainProbe;  // tests read the fade, the overlays and the timers through it

    // Age state: the setting first, then the local store.
    [[nodiscard]] std::string _age_state() const;
    [[nodiscard]] bool _age_verified() const;
    [[nodiscard]] bool _is_minor_mode() const;

    // Screen changes.
    void _show_menu();
    void _on_start_requested(const std::string& difficulty);
    void _release_menu_start();
    void _launch_game(const std::string& difficulty);
    void _retry_game(const std::string& difficulty);
    void _return_to_menu();
    void _recover_to_menu();
    Task _fade_to(float target, double seconds);
    void _set_safe_inset(bool on);
    void _update_orientation();
    void _fit_rotate_card();
    void _on_back_request();

    // Start-up chain.
    void _maybe_show_privacy_consent();
    void _maybe_show_age_gate();
    void _maybe_show_first_run();

    [[nodiscard]] float fade_alpha() const;
    [[nodiscard]] bool fade_visible() const;
    [[nodiscard]] bool has_switch(std::string_view arg) const;
    [[nodiscard]] bool env_on(std::string_view name) const;  // exactly "1"

    void build_host_and_fade();
    void build_portrait_overlay();
    void build_guardian_layer();
    void open_boot();
    void handle_arguments();
    void attach_automation_driver();
    void tick_boot_watchdog(double delta);
    void tick_perf(double delta);
    void tick_guardian(double delta);
    void show_boot_failure();
    void end_startup_chain();  // consent, age and first-run setup are done (or ended for this launch)
    [[nodiscard]] bool guardian_occupied() const;
    void set_fade_blocks_pointer(bool on);
    void set_current(Node* screen, ScreenKind kind);
    void add_game_screen();
    [[nodiscard]] bool still_current(uint64_t generation) const;
    Task change_to_game(std::string difficulty, Change timing, bool launch, uint64_t generation);
    Task change_to_menu(uint64_t generation);
    void begin_change();
    void end_change(bool rearm_guard);

    MainOptions _options;
    // What the play views of this scene share, lent to every play screen and tutorial it makes, so a
    // texture is processed once and not again at every play.
    FieldContext _field_context;
    Control* _host = nullptr;
    TextureRect* _fade = nullptr;
    ColorRect* _sweep = nullptr;
    WeakRef<Tween> _fade_tween;
    WeakRef<Node> _current;
    ScreenKind _current_kind = ScreenKind::None;
    bool _busy = false;
    double _busy_time = 0.0;
    uint64_t _generation = 0;  // bumped by every change and recovery; a stale change stops at its next wait
    WeakRef<Node> _splash;
    CanvasLayer* _guardian_layer = nullptr;
    const Node* _consent_leaving = nullptr;  // identity only: compared, never dereferenced
    double _guardian_seconds = 0.0;
    bool _rest_pending = false;
    WeakRef<Node> _first_run;
    WeakRef<Node> _first_run_layer;
    bool _startup_chain_running = true;
    double _boot_elapsed = 0.0;
    bool _boot_failure_shown = false;
    bool _boot_over = false;  // the first screen came up: the boot watchdog has ended
    bool _perf = false;
    double _perf_seconds = 0.0;
    int _perf_frames = 0;
    bool _inset_on = false;
    CanvasLayer* _portrait_layer = nullptr;
    Control* _portrait_root = nullptr;
    Control* _portrait_centre = nullptr;
    VsyncGuard _guard;
};

}  // namespace qv
