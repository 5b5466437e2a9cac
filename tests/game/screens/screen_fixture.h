#pragma once
// The play screen on a stepped tree with the real services over the generated resources: a scratch
// save and user-data folder, the Gui at the design size, the kit started. Frames run on a fake clock
// with fixed ticks at 120 per second.
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/play/game_screen.h"
#include "game/services/app_services.h"
#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/ui_kit/ui_kit.h"
#include "game_screen_probe.h"
#include "platform/audio/audio_server.h"
#include "platform/core/log.h"
#include "platform/io/resources.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/control.h"
#include "platform/ui/gui.h"
#include "support/key_event.h"
#include "support/scratch_dir.h"

namespace qv::test {

struct ScreenHarness {
    ScratchDir dir{"screens"};
    std::map<std::string, std::string> env;
    std::unique_ptr<AudioServer> audio;
    std::unique_ptr<SceneTree> tree;
    Gui* gui = nullptr;
    AppServices::Started services;
    UiKit* kit = nullptr;
    Control* host = nullptr;

    explicit ScreenHarness(std::map<std::string, std::string> environment = {}, Vec2 viewport = {1920, 1080},
                           std::vector<std::string> user_args = {})
        : env(std::move(environment)) {
        setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
        Resources::set_root(QV_TEST_RESOURCE_DIR);
        AudioServer::Options ao;
        ao.open_device = false;
        audio = std::make_unique<AudioServer>(ao);
        tree = std::make_unique<SceneTree>();
        tree->set_physics_ticks_per_second(120);
        tree->set_max_physics_steps_per_frame(8);
        gui = Gui::install(*tree);
        gui->set_viewport_size(viewport);
        GameDataOptions o;
        o.resource_root = QV_TEST_RESOURCE_DIR;
        o.save_path = (dir / "quorvale.cfg").string();
        o.env = [this](std::string_view name) {
            const auto it = env.find(std::string(name));
            return it == env.end() ? std::string() : it->second;
        };
        o.today = [] { return std::string("2026-12-31"); };
        o.user_args = std::move(user_args);
        services = AppServices::install(*tree, o);
        kit = UiKit::install(*tree, services.data());
        services.game_data->start();
        auto h = std::make_unique<Control>("Host");
        h->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        h->set_mouse_filter(MouseFilter::Ignore);
        host = tree->root()->add(std::move(h));
        tree->step(0.0);
    }
    ~ScreenHarness() {
        tree.reset();
        audio.reset();
        unsetenv("XDG_DATA_HOME");
    }

    [[nodiscard]] bool has_songs() const {
        return services.game_data && services.game_data->catalogue().song_count() > 0;
    }

    GameScreen* open(GameScreen::Options o = {}) {
        o.music = false;  // no audio device: the clock runs on judge steps
        o.data = services.data();
        return host->add(std::make_unique<GameScreen>(o));
    }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) tree->step(dt);
    }
    // Frames until the screen's song clock reaches t (or a frame limit).
    void run_to(GameScreen* s, double t, double dt = 1.0 / 60.0) {
        for (int i = 0; i < 200000 && s->song_time() < t; ++i) tree->step(dt);
    }
    // Frames until the end of the song has been noticed.
    void run_to_end(GameScreen* s, double dt = 1.0 / 60.0) {
        for (int i = 0; i < 200000 && !GameScreenProbe::ending(*s) && !s->finished(); ++i) tree->step(dt);
    }
    void build(GameScreen* s) {
        for (int i = 0; i < 20 && s->is_building(); ++i) tree->step(1.0 / 60.0);
    }
    void key(int32_t code, bool pressed = true) { tree->push_input(test::key_event(code, pressed)); }
    // Selects a song and difficulty by id the way the menu would.
    void select(std::string_view id, std::string_view diff) {
        GameData& gd = *services.game_data;
        for (int i = 0; i < gd.catalogue().song_count(); ++i)
            if (gd.catalogue().song_id(i) == id) gd.catalogue().select_song(i, false);
        gd.catalogue().select_difficulty(diff);
    }
};

}  // namespace qv::test
