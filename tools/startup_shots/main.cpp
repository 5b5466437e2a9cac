// startup_shots: a first launch on an empty user folder, offscreen, as pictures. The real main scene
// runs its start-up chain (studio splash, privacy consent, age gate, first-run steps); the tutorial is
// then opened over the menu as the menu opens it, and the rest reminder is shown last. Options:
// --out <folder> (default /tmp/startup_shots), --lang <code> (any offered code, "mixed" too),
// --size WxH (default 1920x1080), --minor (answer the age gate as 6 to 11, through the guardian's consent).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/screens/guides/tutorial_run.h"
#include "game/screens/shell/game_startup.h"
#include "game/screens/shell/main.h"
#include "game/screens/startup/age_gate.h"
#include "game/screens/startup/first_run_setup.h"
#include "game/screens/startup/privacy_consent.h"
#include "game/screens/startup/rest_notice.h"
#include "game/screens/startup/studio_splash.h"
#include "game/services/app_services.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/app/app_shell.h"
#include "platform/io/user_data.h"
#include "platform/os/window.h"
#include "platform/render/canvas_layer.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/scene/scene_tree.h"
#include "platform/video/video_stream_player.h"

namespace {

using namespace qv;

struct Shots {
    AppShell& app;
    std::string out;
    std::string prefix;
    int count = 0;
    void frames(double seconds) { app.step_frames(static_cast<int>(seconds * 60.0 + 0.5)); }
    // Steps frames until `done` holds, at most `limit` seconds; false when it never did.
    bool until(const std::function<bool()>& done, double limit = 10.0) {
        for (int i = 0; i < static_cast<int>(limit * 60.0); ++i) {
            if (done()) return true;
            app.step_frames(1);
        }
        return done();
    }
    void take(const std::string& name) {
        Image img = app.backend()->capture();
        ++count;
        const std::string path =
            out + "/" + prefix + "_" + (count < 10 ? "0" : "") + std::to_string(count) + "_" + name + ".png";
        std::printf("%s %s\n", path.c_str(), img.save_png(path) ? "ok" : "FAILED");
    }
};

template <class T>
T* on_layer(const CanvasLayer* layer) {
    if (!layer) return nullptr;
    for (const auto& c : layer->children())
        if (auto* t = dynamic_cast<T*>(c.get()); t && !t->is_queued_for_deletion() && !t->is_closing())
            return t;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = "/tmp/startup_shots", lang = "zh";
    int width = 1920, height = 1080;
    bool minor = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--minor") minor = true;
        if (i + 1 >= argc) continue;
        if (a == "--out")
            out = argv[++i];
        else if (a == "--lang")
            lang = argv[++i];
        else if (a == "--size")
            std::sscanf(argv[++i], "%dx%d", &width, &height);
    }
    std::filesystem::create_directories(out);
    const std::string prefix = lang + "_" + std::to_string(width);
    const std::string user = out + "/user_" + prefix;
    std::filesystem::remove_all(user);  // an empty user folder: a first launch
    set_user_data_dir(user);
    // Nothing chosen yet: the game follows the system language.
    // The bilingual mode has no system locale of its own: it starts from Chinese and is picked below.
    setenv("LC_ALL", lang == "mixed" ? "zh_CN.UTF-8" : (lang + "_XX.UTF-8").c_str(), 1);

    AppShellOptions options;
    options.visible = false;
    options.window_width = width;
    options.window_height = height;
    options.physics_ticks_per_second = 120;
    auto app = AppShell::create(options);
    if (!app || !app->window()) return 1;
    SceneTree& tree = app->tree();
    // As the game starts, without the checks that stop a launch and with the window as it was made.
    const AppServices::Started services = GameStartup::start_services(tree, GameDataOptions::from_process());
    GameStartup::open_main_scene(tree, services.data(), GameStartup::display_of(app->window()));
    app->step_frames(1);
    if (lang == "mixed")
        if (Locale* l = Locale::get()) l->set_language(lang, false);
    auto* main = dynamic_cast<Main*>(tree.main_scene());
    if (!main) return 1;
    Shots shots{*app, out, prefix};
    bool ok = true;
    auto need = [&ok](bool got, const char* what) {
        if (!got) std::printf("did not reach: %s\n", what);
        ok = ok && got;
        return got;
    };

    shots.frames(1.1);
    shots.take("splash");
    if (auto* splash = dynamic_cast<StudioSplash*>(main->splash()); splash && splash->on_video_path()) {
        WeakRef<StudioSplash> s(splash);
        shots.until([&] { return !s.valid() || s->is_closing(); }, 14.0);
        shots.take("splash_end");
    }
    CanvasLayer* guardian = main->guardian_layer();
    if (need(shots.until([&] { return on_layer<PrivacyConsent>(guardian) != nullptr; }), "consent")) {
        shots.frames(0.6);
        shots.take("consent");
        on_layer<PrivacyConsent>(guardian)->agree_button()->pressed.emit();
    }
    if (need(shots.until([&] { return on_layer<AgeGate>(guardian) != nullptr; }), "age gate")) {
        shots.frames(0.6);
        shots.take("age_pick");
        AgeGate* gate = on_layer<AgeGate>(guardian);
        if (minor) {
            gate->buttons().at(1)->pressed.emit();
            shots.frames(0.4);
            shots.take("age_consent");
        }
        gate->buttons().at(0)->pressed.emit();  // 12 or older, or the guardian agrees
    }
    if (need(shots.until([&] { return main->first_run() != nullptr; }), "first-run setup")) {
        auto* wizard = dynamic_cast<FirstRunSetup*>(main->first_run());
        const char* names[] = {"setup_lang", "setup_note", "setup_feel", "setup_haptic"};
        for (size_t i = 0; i < wizard->steps().size(); ++i) {
            shots.frames(0.7);
            shots.take(names[std::min<size_t>(i, 3)]);
            wizard->next_button()->pressed.emit();
            shots.frames(0.05);
        }
        need(shots.until([&] { return main->first_run() == nullptr; }), "first-run finish");
    }
    shots.frames(0.4);
    Node* menu = main->current_screen();
    if (need(menu != nullptr, "menu")) {
        auto* tut = menu->add(std::make_unique<TutorialRun>(services.data()));
        WeakRef<TutorialRun> alive(tut);
        shots.frames(1.6);
        shots.take("tutorial_intro");
        tut->next_button()->pressed.emit();
        shots.frames(2.0);
        shots.take("tutorial_notes");
        tut->next_button()->pressed.emit();
        shots.frames(1.5);
        shots.take("tutorial_tap");
        tut->next_button()->pressed.emit();
        shots.frames(1.5);
        shots.take("tutorial_drag");
        tut->next_button()->pressed.emit();
        tut->next_button()->pressed.emit();
        shots.frames(0.5);
        shots.take("tutorial_done");
        tut->next_button()->pressed.emit();
        need(shots.until([&] { return !alive.valid(); }), "tutorial finish");
        shots.frames(0.3);
        shots.take("menu");
    }
    if (guardian) {
        auto* rest = guardian->add(std::make_unique<RestNotice>(services.data()));
        shots.frames(0.8);
        shots.take("rest_notice");
        rest->ok_button()->pressed.emit();
        shots.frames(0.5);
    }
    {  // the studio card, as a build without the intro video shows it
        auto* layer = main->make_child<CanvasLayer>("CardShot");
        layer->set_layer(120);
        StudioSplash::Options card;
        card.make_player = [] { return std::unique_ptr<VideoStreamPlayer>(); };
        card.data = services.data();
        layer->add(std::make_unique<StudioSplash>(std::move(card)));
        shots.frames(1.2);
        shots.take("splash_card");
    }
    return ok ? 0 : 2;
}
