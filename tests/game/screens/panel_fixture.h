/*
 * Builds a headless tree whose services get an in-memory disk, a fixed day and stubbed loaders, so
 * a test depends on neither the machine nor its calendar. The constructor works in a set order:
 * file system, tree, optional window, Gui, services, optional haptics, UI kit, then the start of
 * the game data and a first step of zero length. Tests then send input, one event and one frame
 * per call, or let time pass without any. The raw pointers into the tree hold until the destructor
 * resets it.
 */
#pragma once
// The global services and the UI kit on a headless tree with a Gui, over an in-memory file system,
// for driving the settings panel, the calibrator and the guide on a stepped clock.
#include <functional>
#include <memory>
#include <string>

#include "game/services/app_services.h"
#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/game_data_parts.h"
#include "game/services/haptics.h"
#include "game/services/local_store.h"
#include "game/services/locale.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/core/log.h"
#include "platform/input/input_event.h"
#include "platform/input/key.h"
#include "platform/scene/scene_tree.h"
#include "platform/text/font.h"
#include "platform/ui/gui.h"
#include "support/key_event.h"
#include "support/memory_file_system.h"

namespace qv::test {

// Stands in for whatever font the kit asks for: it is built from the library alone, and the loader
// below ignores the path, so no font file is needed.
struct PanelFont : Font {
    using Font::Font;
};

struct PanelSetup {
    bool handheld = false;       // QV_FAKE_HANDHELD=1
    bool mobile_layout = false;  // --mobile-layout
    bool vibration = false;      // a device that can vibrate
    Vec2 viewport = {1920, 1080};
};

struct PanelHarness {
    MemoryFileSystem fs;
    LogCapture quiet;  // missing charts, icons and fonts are expected here
    std::unique_ptr<SceneTree> tree_owner;
    SceneTree* tree = nullptr;
    Gui* gui = nullptr;
    AppServices::Started s;
    // Stays null unless the set-up asks for vibration.
    Haptics* haptics = nullptr;
    UiKit* kit = nullptr;
    int pulses = 0;

    // `attach` links a window for drawn tests, before any service is added.
    explicit PanelHarness(PanelSetup setup = {}, const std::function<void(SceneTree&)>& attach = {}) {
        fs.install_as_current();
        fs.put("/res/assets/chart/quorvale_drift.json",
               R"({"accent": "#00F5D4", "difficulties": {"EZ": {"notes": [{"t": 1}]}}})");
        tree_owner = std::make_unique<SceneTree>();
        tree = tree_owner.get();
        if (attach) attach(*tree);
        gui = Gui::install(*tree);
        gui->set_viewport_size(setup.viewport);
        GameDataOptions o;
        o.resource_root = "/res";
        o.save_path = "/user/quorvale.cfg";
        // Copied into a local so that the callback captures the value; setup is a constructor
        // parameter and is gone once the harness is built.
        const bool handheld = setup.handheld;
        o.env = [handheld](std::string_view key) {
            return key == "QV_FAKE_HANDHELD" && handheld ? std::string("1") : std::string();
        };
        o.today = [] { return std::string("2026-12-31"); };
        if (setup.mobile_layout) o.user_args = {"--mobile-layout"};
        s = AppServices::install(*tree, std::move(o));
        if (setup.vibration) {
            Haptics::Options h;
            h.native_handheld = [] { return true; };
            // Captures this, which needs a fixed address: the unique_ptr member and the declared
            // destructor leave the harness neither copyable nor movable.
            h.vibrate = [this](int, double) { ++pulses; };
            h.msec_now = [] { return int64_t{0}; };
            h.data = GameDataParts(s.game_data);
            haptics = tree->add_service_of(std::make_unique<Haptics>(std::move(h)));
        }
        UiKit::Options k;
        k.exists = [](std::string_view) { return false; };
        k.load_texture = [](std::string_view) { return std::shared_ptr<Texture>(); };
        k.load_font = [](const std::shared_ptr<FontLibrary>& fonts,
                         std::string_view) -> std::shared_ptr<Font> {
            return std::make_shared<PanelFont>(fonts);
        };
        k.load_theme = [](const std::shared_ptr<FontLibrary>&, std::string_view) {
            return std::shared_ptr<Theme>();
        };
        kit = UiKit::install(*tree, s.data(), std::move(k));
        s.game_data->start();
        tree->step(0.0);
    }
    // Members are destroyed in reverse order, which would take s before the tree. The explicit
    // reset destroys the tree first, while s, the log capture and the file system still exist.
    ~PanelHarness() { tree_owner.reset(); }

    GameData& gd() { return *s.game_data; }
    Locale& loc() { return *s.locale; }

    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) tree->step(dt);
    }
    void key(int32_t code, bool pressed = true, bool echo = false) {
        // A press and its release need two calls, so they fall in separate frames.
        tree->push_input(test::key_event(code, pressed, echo));
        tree->step(1.0 / 60.0);
    }
    void mouse(Vec2 at, bool pressed) {
        InputEvent e;
        e.kind = InputKind::MouseButton;
        e.button = MouseButton::Left;
        e.pressed = pressed;
        e.position = at;
        tree->push_input(e);
        tree->step(1.0 / 60.0);
    }
};

}  // namespace qv::test
