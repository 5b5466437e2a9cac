/*
 * Builds a scene tree by hand, adds the services in the order they depend on each other, writes
 * the stored answers, and then loads Main through a factory. The tree owns the services and the
 * scene; the raw pointers here merely look into it. Many callbacks capture the rig itself, so it
 * has to stay in place and outlive the tree. Stored answers and arguments are read during start(),
 * while environment lookups and the start-up failure text are read whenever the scene asks.
 * Afterwards frames() and run() move time on, and overlay(), menu() and game() look at what is
 * open.
 */
#pragma once
// The main scene on a headless tree: GameData and the local store over an in-memory file system, a
// fake environment, user arguments and display. Fill in the fields, then start().
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/menu/menu_screen.h"
#include "game/screens/play/game_screen.h"
#include "game/screens/shell/main.h"
#include "game/services/boot_guard.h"
#include "game/services/game_data.h"
#include "game/services/game_data_parts.h"
#include "game/services/local_store.h"
#include "game/services/locale.h"
#include "game/services/tutorial_service.h"
#include "game/ui_kit/ui_kit.h"
#include "main_probe.h"
#include "platform/core/log.h"
#include "platform/io/encrypted_file.h"
#include "platform/render/canvas_layer.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/gui.h"
#include "platform/ui/label.h"
#include "support/memory_file_system.h"

namespace qv::test {

struct FakeDisplay {
    bool vsync = true;
    int max_fps = 0;
    double refresh = 60.0;
    Vec2 window{1920, 1080};
    Vec2 position{0, 0};
    Rect2 safe{{0, 0}, {1920, 1080}};
    Vec2 view{1920, 1080};

    // The hooks capture this object, so it must outlive the scene that holds them. Setters write
    // back into the fields, which lets a test read vsync or max_fps after the scene has changed
    // them.
    MainDisplay hooks() {
        MainDisplay d;
        d.vsync = [this] { return vsync; };
        d.set_vsync = [this](bool on) { vsync = on; };
        d.max_fps = [this] { return max_fps; };
        d.set_max_fps = [this](int f) { max_fps = f; };
        d.refresh_rate = [this] { return refresh; };
        d.window_size = [this] { return window; };
        d.window_position = [this] { return position; };
        d.safe_area = [this] { return safe; };
        d.visible_size = [this] { return view; };
        d.measured_fps = [] { return 60.0; };
        d.process_ms = [] { return 1.25; };
        d.draw_calls = [] { return 7; };
        d.object_count = [] { return 321LL; };
        return d;
    }
};

struct MainRig {
    // As the first member it is built first and destroyed last, so it covers the set-up and the
    // teardown of everything below.
    LogCapture quiet;  // the empty catalogue's complaints stay out of the output
    MemoryFileSystem fs;
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    FakeDisplay display;
    bool handheld = false;
    // Stored before the scene starts.
    bool consented = false;
    // Empty means that nothing is written, which is how a first start looks.
    std::string age;  // in the local store
    bool setup_done = false;
    // Both factories may stay empty: they are passed on as they are, and the scene then still
    // supplies a MenuScreen and a GameScreen.
    std::function<std::unique_ptr<MenuScreen>()> make_menu;
    std::function<std::unique_ptr<GameScreen>()> make_game;
    std::string startup_failure;
    bool with_locale = false;    // a text service with an in-memory language, starting in Chinese
    bool with_tutorial = false;  // the tutorial service, which asks for the onboarding prompt
    std::string language = "zh";
    Locale* locale = nullptr;

    // Owns what the raw pointers around it refer to; they dangle once it is reset.
    std::unique_ptr<SceneTree> tree;
    GameData* gd = nullptr;
    LocalStore* store = nullptr;
    Main* main = nullptr;

    MainRig() { fs.install_as_current(); }
    // The tree goes first, while the fields its callbacks read still exist. BootGuard is static
    // and its clock captures this rig, so it is reset before the rig is gone.
    ~MainRig() {
        tree.reset();
        BootGuard::reset();
    }

    void start() {
        tree = std::make_unique<SceneTree>();
        Gui::install(*tree)->set_viewport_size({1920, 1080});
        GameDataOptions o;
        o.resource_root = "/res";
        o.save_path = "/user/quorvale.cfg";
        o.env = [this](std::string_view k) { return lookup(k); };
        o.os_is_handheld = handheld;
        o.today = [] { return std::string("2026-12-31"); };
        // UiKit needs the data's address before the tree takes ownership. Moving the unique_ptr
        // later leaves the object where it is, so the parts handed out here stay valid.
        auto data = std::make_unique<GameData>(std::move(o));
        UiKit::Options k;
        k.data = GameDataParts(data.get());
        tree->add_service_of(std::make_unique<UiKit>(std::move(k)));  // the start-up overlays build from it
        gd = tree->add_service_of(std::move(data));
        store = tree->add_service_of(std::make_unique<LocalStore>(
            LocalStore::Options{"/user/config.cfg", "test pass", KdfCost::minimum(), false, {}}));
        if (with_tutorial) tree->add_service_of(std::make_unique<TutorialService>(GameDataParts(gd)));
        if (with_locale) {
            LocaleSettings ls;
            ls.language = [this] { return language; };
            ls.language_chosen = [] { return true; };
            // Only the language is kept, in the rig's own field; any other setting the locale
            // writes is dropped.
            ls.set_setting = [this](SettingKey key, const Variant& v) {
                if (key == SettingKey::Language) language = v.as_string();
            };
            locale = tree->add_service_of(std::make_unique<Locale>(std::move(ls)));
            // Returns false for a node that is not a Label, so the locale can tell that the text
            // was not set.
            locale->set_text_setter([](Node& node, std::string_view text) {
                auto* label = node.as<Label>();
                if (label) label->set_text(text);
                return label != nullptr;
            });
        }
        // The services get one step of zero length before the stored answers are written. Those
        // writes must come before the main scene loads, because the start-up chain depends on
        // them.
        tree->step(0.0);
        if (consented) store->set_value("legal", "privacy_consented", Variant("yes"));
        if (!age.empty()) store->set_value("guardian", "age_state", Variant(age));
        if (setup_done) gd->settings().set_setting(SettingKey::OnboardSetupDone, Variant(true));
        // Boot times follow the tree's time in milliseconds, so 1.5 s of stepping reads as 1500.
        // During teardown the pointer is already null and the clock gives 0.
        BootGuard::set_clock([this] { return static_cast<int64_t>(tree ? tree->time() * 1000.0 : 0.0); });
        BootGuard::set_file_path("/user/boot.log");
        tree->set_main_scene_factory([this] {
            MainOptions mo;
            mo.data = GameDataParts(gd);
            mo.env = [this](std::string_view k) { return lookup(k); };
            mo.user_args = args;
            mo.display = display.hooks();
            mo.make_menu = make_menu;
            mo.make_game = make_game;
            mo.startup_failure = [this] { return startup_failure; };
            return std::make_unique<Main>(std::move(mo));
        });
        // One frame runs before the pointer is taken, so a test first sees the scene after its
        // start-up frame. A later reload would not refresh `main`.
        tree->reload_main_scene();
        tree->step(1.0 / 60.0);
        main = dynamic_cast<Main*>(tree->main_scene());
    }

    // An unset variable and one set to an empty string look the same to the caller.
    [[nodiscard]] std::string lookup(std::string_view k) const {
        auto it = env.find(std::string(k));
        return it == env.end() ? std::string() : it->second;
    }

    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n && !tree->quit_requested(); ++i) tree->step(dt);
    }
    // Steps until the summed time reaches `seconds`, so it can overshoot by less than one step:
    // run(1.0, 0.3) takes four steps and covers 1.2 s. A quit request ends it early.
    void run(double seconds, double dt = 1.0 / 60.0) {
        for (double t = 0; t < seconds && !tree->quit_requested(); t += dt) tree->step(dt);
    }

    // Finds the first open overlay of type T among the guardian layer's direct children. One that
    // is closing or queued for deletion counts as gone, so a caller gets null as soon as it has
    // been answered, even while its node is still there.
    template <class T>
    T* overlay() const {
        if (!main || !main->guardian_layer()) return nullptr;
        for (const auto& c : main->guardian_layer()->children())
            if (auto* t = dynamic_cast<T*>(c.get()); t && !t->is_queued_for_deletion() && !t->is_closing())
                return t;
        return nullptr;
    }
    [[nodiscard]] MenuScreen* menu() const {
        return main ? dynamic_cast<MenuScreen*>(main->current_screen()) : nullptr;
    }
    [[nodiscard]] GameScreen* game() const {
        return main ? dynamic_cast<GameScreen*>(main->current_screen()) : nullptr;
    }
    // Needs start() to have succeeded, since `main` is used without a null check.
    [[nodiscard]] int host_children() const { return MainProbe::host(*main)->child_count(); }
};

}  // namespace qv::test
