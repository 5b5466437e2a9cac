#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/app_shell.h"
#include "platform/audio/audio_server.h"
#include "platform/io/resources.h"
#include "platform/os/window.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/ui/gui.h"

namespace qv {
namespace {

class AppShellTest : public ::testing::Test {
  protected:
    void TearDown() override { Resources::set_root(""); }
};

TEST_F(AppShellTest, HeadlessTwinHasTheTreeGuiAndAudioWithoutAWindow) {
    AppShellOptions o;
    o.headless = true;
    o.physics_ticks_per_second = 120;
    auto app = AppShell::create(o);
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(app->is_headless());
    EXPECT_EQ(app->window(), nullptr);
    EXPECT_EQ(app->backend(), nullptr);
    EXPECT_FALSE(app->audio().is_device_open());
    EXPECT_EQ(AudioServer::get(), &app->audio());
    ASSERT_NE(app->gui(), nullptr);
    EXPECT_EQ(Gui::of(&app->tree()), app->gui());
    // The viewport is the design size, not the Gui's own default.
    EXPECT_EQ(app->gui()->viewport_size().x, 1920.0f);
    EXPECT_EQ(app->gui()->viewport_size().y, 1080.0f);

    int frames = 0;
    app->tree().process_frame.connect_unowned([&] {
        if (++frames == 2) app->tree().quit();
    });
    app->step_frames(5);
    EXPECT_EQ(frames, 2) << "fixed steps stop once the tree is asked to quit";
}

TEST_F(AppShellTest, ArgumentsChooseTheResourceRoot) {
    AppShellOptions o;
    o.headless = true;
    o.install_gui = false;
    const std::vector<std::string> args{"--resource-dir=/somewhere/res"};
    auto app = AppShell::create(o, args);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->gui(), nullptr);
    EXPECT_EQ(Resources::root(), "/somewhere/res");
}

// On the offscreen video driver: the Gui follows the window in design units, and a close request ends
// the run.
TEST_F(AppShellTest, WindowedShellFollowsTheWindowAndEndsOnCloseRequest) {
    AppShellOptions o;
    o.visible = false;
    o.window_width = 640;
    o.window_height = 360;
    auto app = AppShell::create(o);
    if (!app) GTEST_SKIP() << "no window or GL 3.3 context on this machine";
    ASSERT_NE(app->window(), nullptr);
    ASSERT_NE(app->backend(), nullptr);
    const Vec2 visible = app->window()->visible_size();
    EXPECT_EQ(app->gui()->viewport_size().x, visible.x);
    EXPECT_EQ(app->gui()->viewport_size().y, visible.y);
    EXPECT_GE(visible.x, 1920.0f - 0.5f) << "design units, not pixels";

    app->window()->set_size({800.0f, 360.0f});
    app->tree().step(1.0 / 60.0);  // the resize arrives through the event poll
    const Vec2 wider = app->window()->visible_size();
    EXPECT_EQ(app->gui()->viewport_size().x, wider.x);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(app->run(), 0);
}

// A new design size on a window that keeps its size (the touch layout's 1280 x 720 base on a window
// that is already 1280 x 720) changes what the window shows in design units: the Gui and the layouts
// must hear of it without any resize event.
TEST_F(AppShellTest, NewContentScaleOnAnUnchangedWindowReachesTheGui) {
    AppShellOptions o;
    o.visible = false;
    o.window_width = 1280;
    o.window_height = 720;
    auto app = AppShell::create(o);
    if (!app) GTEST_SKIP() << "no window or GL 3.3 context on this machine";
    ASSERT_EQ(app->gui()->viewport_size(), Vec2(1920, 1080));
    int heard = 0;
    app->window()->size_changed.connect_unowned([&] { ++heard; });

    app->window()->set_content_scale({1280, 720}, ContentAspect::Expand);
    EXPECT_EQ(app->gui()->viewport_size(), Vec2(1280, 720));
    EXPECT_EQ(heard, 1);
    app->tree().step(1.0 / 60.0);
    EXPECT_EQ(app->gui()->viewport_size(), Vec2(1280, 720)) << "no later event takes it back";

    app->window()->set_content_scale({1280, 720}, ContentAspect::Expand);
    EXPECT_EQ(heard, 1) << "the same scale again is no change";
}

}  // namespace
}  // namespace qv
