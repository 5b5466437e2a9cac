// Content scaling (headless) and the window's display services on the offscreen driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/input/key.h"
#include "platform/os/performance_monitor.h"
#include "platform/os/window.h"
#include "platform/render/canvas_item.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/null/null_backend.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/control.h"
#include "platform/ui/gui.h"

namespace qv {
namespace {

// Keep uses the smaller of the two ratios and centres the rest: a 1600x720 window over 1280x720
// has ratios 1.25 and 1, so the scale is 1 and the 320 spare pixels become bars of 160. Expand
// uses the same scale but starts at the corner and shows more: on the 720x1600 phone the scale is
// 0.5625 and the visible height 1600 / 0.5625, about 2844. Ignore stays at scale 1 and takes the
// window size as it is.
TEST(ContentScale, MapsTheDesignSpaceOntoTheWindow) {
    struct Case {
        const char* what;
        Vec2 design;
        ContentAspect aspect;
        Vec2 window;
        float scale;
        Vec2 origin;   // where design (0,0) lands, in pixels
        Vec2 visible;  // the window's extent in design units
    };
    const Case cases[] = {
        {"same aspect", {1920, 1080}, ContentAspect::Keep, {1280, 720}, 2.0f / 3, {0, 0}, {1920, 1080}},
        {"keep, wider window: bars left and right",
         {1280, 720},
         ContentAspect::Keep,
         {1600, 720},
         1,
         {160, 0},
         {1280, 720}},
        {"keep, taller window: bars top and bottom",
         {1280, 720},
         ContentAspect::Keep,
         {1280, 1000},
         1,
         {0, 140},
         {1280, 720}},
        {"expand, wider window shows more width",
         {1280, 720},
         ContentAspect::Expand,
         {1600, 720},
         1,
         {0, 0},
         {1600, 720}},
        {"expand, portrait phone",
         {1280, 720},
         ContentAspect::Expand,
         {720, 1600},
         720.0f / 1280,
         {0, 0},
         {1280, 1600 * 1280.0f / 720}},
        {"ignore", {1280, 720}, ContentAspect::Ignore, {800, 600}, 1, {0, 0}, {800, 600}},
    };
    for (const Case& c : cases) {
        ContentScale cs(c.design, c.aspect);
        EXPECT_NEAR(cs.scale(c.window), c.scale, 1e-5) << c.what;
        const Vec2 o = cs.transform(c.window).xform({0, 0});
        EXPECT_NEAR(o.x, c.origin.x, 1e-3) << c.what;
        EXPECT_NEAR(o.y, c.origin.y, 1e-3) << c.what;
        EXPECT_NEAR(cs.visible_size(c.window).x, c.visible.x, 0.5) << c.what;
        EXPECT_NEAR(cs.visible_size(c.window).y, c.visible.y, 0.5) << c.what;
    }
    // Degenerate sizes never divide by zero.
    EXPECT_EQ(ContentScale({0, 0}, ContentAspect::Keep).scale({100, 100}), 1.0f);
    EXPECT_EQ(ContentScale({1280, 720}, ContentAspect::Keep).scale({0, 0}), 1.0f);
}

TEST(PerformanceMonitor, CountsFramesPerSecondAndLiveObjects) {
    PerformanceMonitor m;
    // The 31 calls span exactly one second, from 10.0 to 11.0, with 30 gaps between them. The
    // tolerance of 1.1 accepts a count of either the frames or the gaps.
    for (int i = 0; i <= 30; ++i) m.frame(10.0 + i / 30.0, 1500.0, 7);
    EXPECT_NEAR(m.fps(), 30.0, 1.1);
    // The time goes in as 1500 microseconds and comes out in milliseconds.
    EXPECT_EQ(m.process_ms(), 1.5);
    EXPECT_EQ(m.draw_calls(), 7);
    // Other objects may already be alive, so only the difference is checked.
    const int64_t before = m.object_count();
    {
        Node a, b;
        EXPECT_EQ(m.object_count(), before + 2);
    }
    EXPECT_EQ(m.object_count(), before);
}

TEST(Window, OffscreenWindowOffersTheDisplayServices) {
    WindowSettings ws;
    ws.width = 640;
    ws.height = 360;
    ws.visible = false;
    auto w = Window::create(ws);
    // A machine without a video driver skips the test instead of failing it.
    if (!w) GTEST_SKIP() << "no video driver";
    EXPECT_EQ(w->size(), (Vec2{640, 360}));
    EXPECT_GE(w->refresh_rate(), 30);
    w->set_vsync(false);
    EXPECT_FALSE(w->is_vsync());
    w->set_vsync(true);
    EXPECT_TRUE(w->is_vsync());
    w->set_title("Quorvale test");
    w->set_cursor_shape(CursorShape::PointingHand);
    EXPECT_EQ(w->cursor_shape(), CursorShape::PointingHand);
    w->set_position({-(640 + 80), -80});  // parked off screen, as the game does before showing
    w->set_size({1280, 720});
    EXPECT_EQ(w->size(), (Vec2{1280, 720}));
    w->set_content_scale({1920, 1080}, ContentAspect::Keep);
    // 1280 / 1920 and 720 / 1080 are both 2/3, so Keep leaves no bars and the full design width is
    // visible.
    EXPECT_NEAR(w->canvas_scale(), 2.0f / 3, 1e-4);
    EXPECT_NEAR(w->visible_size().x, 1920, 0.5);
    EXPECT_NEAR(w->safe_area().size.x, 1920, 0.5);

    // The frame cap and the content scale reach the tree; a polled frame with no events pushes nothing.
    SceneTree tree;
    CanvasRenderer renderer;
    NullBackend backend;
    // Set before attach, which must therefore pass on settings made earlier.
    w->set_max_fps(144);
    w->attach(tree, renderer, backend);
    EXPECT_EQ(tree.max_fps(), 144);
    EXPECT_NEAR(tree.screen_transform().x.x, 2.0f / 3, 1e-4);  // the renderer draws in design units
    tree.step(1.0 / 60);
    // One step of the attached tree draws exactly one frame through the backend.
    EXPECT_EQ(backend.frames(), 1);
    EXPECT_FALSE(w->close_requested());
}

TEST(Window, ItsContentScaleStaysWithItsTree) {
    {
        SceneTree scaled;
        WindowSettings ws;
        ws.width = 720;
        ws.height = 1280;
        ws.visible = false;
        auto w = Window::create(ws);
        if (!w) GTEST_SKIP() << "no video driver";
        w->set_content_scale({1920, 1080}, ContentAspect::Expand);
        // Polling alone, without attach, already gives the tree its transform. Expand takes the
        // smaller ratio, 720 / 1920 = 0.375, which is below the 0.5 checked next.
        w->poll_events(scaled);
        ASSERT_LT(scaled.screen_transform().x.x, 0.5f);
    }
    // Another tree (a headless one, built after the window closed) takes pointers in design units.
    SceneTree tree;
    Gui* gui = Gui::install(tree);
    gui->set_viewport_size({1920, 1080});
    auto c = std::make_unique<Control>("Full");
    c->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The tree takes ownership; full is only a borrowed pointer for the comparison below.
    Control* full = tree.root()->add(std::move(c));
    tree.step(0.0);
    // Hit testing needs the control's rectangle, so the layout is brought up to date first.
    gui->update_layout();
    // With the first tree's 0.375 left over, this point would map to x = 4800, far outside the
    // 1920-wide control.
    EXPECT_EQ(gui->control_at({1800, 1000}), full);
    EXPECT_EQ(full->get_global_transform_with_canvas().xform(Vec2{100, 100}), (Vec2{100, 100}));
}

TEST(Window, EitherTheWindowOrItsTreeMayGoFirst) {
    WindowSettings ws;
    ws.width = 320;
    ws.height = 180;
    ws.visible = false;
    auto w = Window::create(ws);
    if (!w) GTEST_SKIP() << "no video driver";
    CanvasRenderer renderer;
    NullBackend backend;
    {
        // Held by pointer so the tree dies at the end of this block while the window lives on,
        // after having been attached to it.
        auto gone = std::make_unique<SceneTree>();
        w->attach(*gone, renderer, backend);
        gone->step(1.0 / 60);
    }
    // The tree is gone: the window's settings reach no one (under the sanitisers, no stale write).
    w->set_max_fps(30);
    w->set_content_scale({1280, 720}, ContentAspect::Keep);
    SceneTree tree;
    // The window kept the settings made while it had no tree, and attaching hands them over: a cap
    // of 30 and a scale of 320 / 1280 = 0.25.
    w->attach(tree, renderer, backend);
    EXPECT_EQ(tree.max_fps(), 30);
    EXPECT_NEAR(tree.screen_transform().x.x, 0.25f, 1e-4);
    tree.step(1.0 / 60);
    const int frames = backend.frames();
    // Now the other order: the window goes while the tree is still attached to it.
    w.reset();
    tree.step(1.0 / 60);  // the window is gone: the tree runs on, drawing nothing
    EXPECT_EQ(backend.frames(), frames);
}

// Records notifications and input reaching the tree from the window's event pump.
class Recorder : public Node {
  public:
    std::vector<int> notes;
    std::vector<InputEvent> events;

  protected:
    void _notification(int what) override { notes.push_back(what); }
    // Stores a copy, so the events can still be examined after the call that delivered them.
    void _input(InputEvent& e) override { events.push_back(e); }
};

TEST(Window, EventPumpFeedsInputAndNotifications) {
    WindowSettings ws;
    ws.width = 640;
    ws.height = 360;
    ws.visible = false;
    auto w = Window::create(ws);
    if (!w) GTEST_SKIP() << "no video driver";
    w->set_content_scale({1280, 720}, ContentAspect::Keep);  // pointer positions come back doubled
    SceneTree tree;
    w->poll_events(tree);  // drain what the window system sent on creation (X11 sends focus and size)
    // Added only after the drain, so its lists hold nothing but what this test pushes. The tree
    // owns the node.
    auto* rec = tree.root()->make_child<Recorder>();

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.timestamp = SDL_GetTicks();
    e.key.keysym.scancode = SDL_SCANCODE_E;
    e.key.keysym.sym = SDLK_e;
    SDL_PushEvent(&e);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.timestamp = SDL_GetTicks();
    f.tfinger.fingerId = 42;
    // SDL gives finger positions as fractions of the window: 0.25 of 640 is pixel 160, and at a
    // scale of 0.5 that is 320 in design units. Likewise 0.5 of 360 is 180, which becomes 360.
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.5f;
    SDL_PushEvent(&f);
    w->poll_events(tree);
    tree.step(1.0 / 60);
    // The exact count also rejects an event that is delivered twice.
    ASSERT_EQ(rec->events.size(), 2u);
    EXPECT_EQ(rec->events[0].physical_keycode, Key::E);
    EXPECT_TRUE(w->input().is_physical_key_pressed(Key::E));
    EXPECT_EQ(rec->events[1].kind, InputKind::ScreenTouch);
    EXPECT_NEAR(rec->events[1].position.x, 320, 0.5);
    EXPECT_NEAR(rec->events[1].position.y, 360, 0.5);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    w->poll_events(tree);
    // No step runs in between, so poll_events itself must deliver these, in the order they were
    // pushed.
    EXPECT_EQ(rec->notes,
              (std::vector<int>{NOTIFICATION_APPLICATION_FOCUS_OUT, NOTIFICATION_WM_CLOSE_REQUEST}));
    // No key-up event was ever sent for E, so only the focus loss can have cleared it.
    EXPECT_FALSE(w->input().is_physical_key_pressed(Key::E));  // nothing stays held after focus loss
    // The close request sets a flag and leaves the window open for its owner to act on.
    EXPECT_TRUE(w->close_requested());
}

}  // namespace
}  // namespace qv
