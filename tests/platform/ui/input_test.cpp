#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/canvas_layer.h"
#include "platform/ui/box_container.h"
#include "platform/ui/button.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/h_slider.h"
#include "platform/ui/panel.h"
#include "platform/ui/scroll_container.h"
#include "ui_fixture.h"

namespace qv {
namespace {

TEST(GuiService, EachTreeKeepsItsOwnGuiUntilItLeaves) {
    auto first = std::make_unique<SceneTree>();
    Gui* gui = Gui::install(*first);
    EXPECT_EQ(Gui::install(*first), gui) << "installed once per tree";
    auto* c = first->root()->make_child<Control>("C");
    EXPECT_EQ(c->gui(), gui);
    auto removed = first->root()->remove_child(gui);  // a GUI that leaves its tree no longer serves it
    EXPECT_EQ(Gui::of(first.get()), nullptr);
    EXPECT_EQ(c->gui(), nullptr);
    first.reset();
    SceneTree second;
    EXPECT_EQ(Gui::of(&second), nullptr) << "a new tree starts without one";
}

// A control that logs what reaches it.
struct Probe : Control {
    explicit Probe(std::string n, std::string* log, bool accepts = false)
        : Control(std::move(n)), _log(log), _accepts(accepts) {}
    void _gui_input(const InputEvent& e) override {
        if (e.kind != InputKind::MouseButton || !e.pressed) return;
        *_log += name() + ";";
        if (_accepts) accept_event();
    }
    std::string* _log;
    bool _accepts;
};

struct FilterCase {
    const char* what;
    MouseFilter child, parent;
    bool child_accepts;
    const char* expected_log;
    bool handled;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.what;
}

class MouseFilters : public UiTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(MouseFilters, EventsStopPassOrSkip) {
    const auto& c = GetParam();
    std::string log;
    auto* parent = add<Probe>("parent", &log);
    parent->set_rect({0, 0, 200, 200});
    parent->set_mouse_filter(c.parent);
    auto* child = parent->make_child<Probe>("child", &log, c.child_accepts);
    child->set_rect({50, 50, 50, 50});
    child->set_mouse_filter(c.child);
    const bool handled = click({60, 60}, true);
    EXPECT_EQ(log, c.expected_log) << c.what;
    EXPECT_EQ(handled, c.handled) << c.what;
    click({60, 60}, false);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MouseFilters,
    ::testing::Values(
        FilterCase{"stop child swallows", MouseFilter::Stop, MouseFilter::Stop, false, "child;", true},
        FilterCase{"pass child hands on", MouseFilter::Pass, MouseFilter::Stop, false, "child;parent;", true},
        FilterCase{"pass child that accepts", MouseFilter::Pass, MouseFilter::Stop, true, "child;", true},
        FilterCase{"ignored child is not hit", MouseFilter::Ignore, MouseFilter::Stop, false, "parent;",
                   true},
        FilterCase{"pass all the way lets it through", MouseFilter::Pass, MouseFilter::Pass, false,
                   "child;parent;", false},
        FilterCase{"both ignored", MouseFilter::Ignore, MouseFilter::Ignore, false, "", false}));

TEST_F(UiTest, TopmostWinsAndLayersStackAbove) {
    auto* below = add<Button>("below");
    below->set_rect({0, 0, 100, 100});
    auto* dimmer = add<ColorRect>(Color(0, 0, 0, 0.5f));
    dimmer->set_rect({0, 0, 800, 600});
    int presses = 0;
    below->pressed.connect_unowned([&] { ++presses; });
    EXPECT_TRUE(tap({10, 10}));
    EXPECT_EQ(presses, 0) << "the dimmer stops the pointer";
    dimmer->set_mouse_filter(MouseFilter::Ignore);  // toggled at run time, like the fade
    tap({10, 10});
    EXPECT_EQ(presses, 1);

    auto* layer = add<CanvasLayer>("overlay", 10);
    auto* top = layer->make_child<Panel>();
    top->set_rect({0, 0, 50, 50});
    tap({10, 10});
    EXPECT_EQ(presses, 1) << "a higher canvas layer is on top, even earlier in the tree";
    EXPECT_EQ(gui->control_at({10, 10}), top);
    top->hide();
    EXPECT_EQ(gui->control_at({10, 10}), below) << "hidden controls take no input";
}

TEST_F(UiTest, ScaleAndPivotApplyToHitTesting) {
    auto* c = add<Panel>();
    c->set_rect({100, 100, 100, 100});
    c->set_scale({0.5f, 0.5f});
    EXPECT_EQ(gui->control_at({140, 140}), c);
    EXPECT_EQ(gui->control_at({180, 180}), nullptr) << "scaled from the top-left";
    c->set_pivot_offset({50, 50});
    EXPECT_EQ(gui->control_at({130, 130}), c);
    EXPECT_EQ(gui->control_at({120, 120}), nullptr) << "scaled about its centre now";
    EXPECT_EQ(gui->control_at({170, 170}), c);
    EXPECT_NEAR(c->get_global_rect().size.x, 50.0f, 0.01f);

    auto* clip = add<Control>();
    clip->set_rect({400, 400, 50, 50});
    clip->set_clip_contents(true);
    clip->set_mouse_filter(MouseFilter::Ignore);
    auto* inside = clip->make_child<Panel>();
    inside->set_rect({0, 0, 200, 200});
    EXPECT_EQ(gui->control_at({420, 420}), inside);
    EXPECT_EQ(gui->control_at({500, 500}), nullptr) << "clipped away";
}

// The input layer hands pointer events over in design units, whatever the window's size: hit tests
// must not undo the window's content scaling a second time.
struct WindowCase {
    const char* what;
    Transform2D screen;  // design units -> window pixels
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.what;
}

class ContentScaled : public UiTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(ContentScaled, PointerHitsWhereControlsAreInDesignUnits) {
    const Transform2D screen = GetParam().screen;
    tree.set_screen_transform(screen);
    auto* quit = add<Button>("quit");
    quit->set_rect({500, 400, 120, 40});
    int presses = 0;
    quit->pressed.connect_unowned([&] { ++presses; });
    const Vec2 centre{560, 420};
    EXPECT_EQ(gui->control_at(centre), quit);
    tap(centre);
    EXPECT_EQ(presses, 1) << "a click where the button is drawn presses it";
    // Where a second undoing of the scale would put the point: it must miss.
    const Vec2 twice = screen.affine_inverse().xform(centre);
    EXPECT_NE(gui->control_at(twice), quit);
    tap(twice);
    EXPECT_EQ(presses, 1);

    // A shifted overlay layer: the layer's own transform still applies, and drags arrive local.
    auto* layer = add<CanvasLayer>("overlay", 5);
    layer->set_offset({100, 50});
    auto* s = layer->make_child<HSlider>();
    s->set_min(0);
    s->set_max(100);
    s->set_rect({0, 0, 216, 26});
    click({108, 63}, true);  // the grabber at the left end, in design units with the layer offset
    EXPECT_EQ(s->value(), 0.0);
    move({208, 63}, 1, {100, 0});
    EXPECT_NEAR(s->value(), 50.0, 1.0);
    click({208, 63}, false);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ContentScaled,
    ::testing::Values(WindowCase{"1280x720", {{2.0f / 3.0f, 0}, {0, 2.0f / 3.0f}, {0, 0}}},
                      WindowCase{"1194x672", {{0.621875f, 0}, {0, 0.621875f}, {0, 0}}},
                      WindowCase{"letterboxed", {{0.5f, 0}, {0, 0.5f}, {40, 0}}},
                      WindowCase{"bigger than design", {{1.5f, 0}, {0, 1.5f}, {0, 12}}}));

TEST_F(UiTest, HoverSignalsFollowThePassChain) {
    auto* card = add<Control>();
    card->set_rect({0, 0, 300, 100});
    card->set_mouse_filter(MouseFilter::Pass);
    auto* icon = card->make_child<ColorRect>();
    icon->set_rect({10, 10, 20, 20});
    icon->set_mouse_filter(MouseFilter::Ignore);
    auto* btn = card->make_child<Button>("go");
    btn->set_rect({200, 10, 80, 80});
    std::string log;
    card->mouse_entered.connect_unowned([&] { log += "card+;"; });
    card->mouse_exited.connect_unowned([&] { log += "card-;"; });
    btn->mouse_entered.connect_unowned([&] { log += "btn+;"; });
    btn->mouse_exited.connect_unowned([&] { log += "btn-;"; });
    move({15, 15});
    EXPECT_EQ(log, "card+;") << "an ignored icon does not take the hover";
    move({210, 20});
    EXPECT_EQ(log, "card+;card-;btn+;") << "a stopping button hides the card behind it";
    btn->set_default_cursor_shape(CursorShape::PointingHand);
    move({211, 20});
    EXPECT_EQ(gui->cursor_shape(), CursorShape::PointingHand);
    move({500, 500});
    EXPECT_EQ(log, "card+;card-;btn+;btn-;");
    EXPECT_EQ(gui->cursor_shape(), CursorShape::Arrow);

    move({210, 20});
    log.clear();
    btn->queue_free();
    tree.step(0.0);
    EXPECT_EQ(log, "btn-;card+;") << "a freed hovered control says goodbye; the card it covered takes over";
    move({500, 500});  // the card's exit must not reach the log after the test ends
}

TEST_F(UiTest, ButtonSignalsStatesAndKeyboard) {
    auto* b = add<Button>("Start");
    b->set_rect({0, 0, 100, 40});
    std::string log;
    b->button_down.connect_unowned([&] { log += "down;"; });
    b->button_up.connect_unowned([&] { log += "up;"; });
    b->pressed.connect_unowned([&] { log += "pressed;"; });
    b->toggled.connect_unowned([&](bool on) { log += on ? "on;" : "off;"; });

    move({10, 10});
    EXPECT_EQ(b->current_style_name(), "hover");
    click({10, 10}, true);
    EXPECT_EQ(b->current_style_name(), "pressed");
    click({10, 10}, false);
    EXPECT_EQ(log, "down;pressed;up;");
    EXPECT_TRUE(b->has_focus()) << "a click takes the focus (focus mode all)";

    log.clear();
    click({10, 10}, true);
    move({300, 300}, 1);
    click({300, 300}, false);
    EXPECT_EQ(log, "down;up;") << "released outside: no press";

    log.clear();
    EXPECT_TRUE(key(Key::ENTER));
    EXPECT_TRUE(key(Key::ENTER, false));
    key(Key::SPACE);
    key(Key::SPACE, false);
    key(Key::KP_ENTER);
    key(Key::KP_ENTER, false);
    EXPECT_EQ(log, "down;pressed;up;down;pressed;up;down;pressed;up;");

    log.clear();
    b->set_toggle_mode(true);
    tap({10, 10});
    tap({10, 10});
    EXPECT_EQ(log, "down;on;pressed;up;down;off;pressed;up;");
    b->set_pressed(true);
    EXPECT_TRUE(b->is_pressed());
    EXPECT_EQ(b->current_style_name(), "pressed");

    log.clear();
    b->set_disabled(true);
    tap({10, 10});
    key(Key::ENTER);
    EXPECT_EQ(log, "");
    EXPECT_EQ(b->current_style_name(), "disabled");
}

TEST_F(UiTest, FocusOwnershipAndNavigation) {
    auto* col = add<VBoxContainer>();
    auto* a = col->make_child<Button>("a");
    auto* b = col->make_child<Button>("b");
    auto* c = col->make_child<Button>("c");
    auto* label_like = col->make_child<Control>();
    col->set_rect({0, 0, 200, 300});
    settle();
    std::string log;
    a->focus_exited.connect_unowned([&] { log += "a-;"; });
    b->focus_entered.connect_unowned([&] { log += "b+;"; });

    label_like->grab_focus();
    EXPECT_EQ(gui->focus_owner(), nullptr) << "focus mode none never takes focus";
    a->grab_focus();
    b->grab_focus();
    EXPECT_EQ(gui->focus_owner(), b);
    EXPECT_FALSE(a->has_focus()) << "one owner at a time";
    EXPECT_EQ(log, "a-;b+;") << "the old owner hears first";

    EXPECT_TRUE(key(Key::DOWN));
    EXPECT_EQ(gui->focus_owner(), c);
    EXPECT_TRUE(key(Key::UP));
    EXPECT_EQ(gui->focus_owner(), b);
    EXPECT_TRUE(key(Key::TAB));
    EXPECT_EQ(gui->focus_owner(), c);
    EXPECT_TRUE(key(Key::TAB, true, true));
    EXPECT_EQ(gui->focus_owner(), b);
    key(Key::TAB);
    key(Key::TAB);
    EXPECT_EQ(gui->focus_owner(), a) << "Tab wraps around";

    gui->set_arrow_navigation(false);
    EXPECT_FALSE(key(Key::DOWN)) << "suppressed arrows go on to unhandled input";
    EXPECT_EQ(gui->focus_owner(), a);

    a->hide();
    EXPECT_EQ(gui->focus_owner(), nullptr) << "hiding drops the focus";
    b->grab_focus();
    b->queue_free();
    tree.step(0.0);
    EXPECT_EQ(gui->focus_owner(), nullptr) << "freeing drops the focus";
}

// An overlay over the whole viewport that stops the pointer keeps the focus among its own controls:
// Tab, Shift+Tab and the arrows never reach the buttons beneath, and one focused before it opened
// gets no keys while it is open.
TEST_F(UiTest, FocusStaysInsideAnOverlayThatCoversTheViewport) {
    auto* below = add<VBoxContainer>();
    below->set_rect({0, 0, 200, 300});
    auto* start = below->make_child<Button>("start");
    auto* quit = below->make_child<Button>("quit");
    int quits = 0;
    quit->pressed.connect_unowned([&] { ++quits; });
    auto* layer = add<CanvasLayer>();
    layer->set_layer(10);
    auto* overlay = layer->make_child<Control>("overlay");
    overlay->set_rect({0, 0, 800, 600});
    overlay->set_mouse_filter(MouseFilter::Stop);
    auto* col = overlay->make_child<VBoxContainer>();
    col->set_rect({300, 200, 200, 200});
    auto* agree = col->make_child<Button>("agree");
    auto* refuse = col->make_child<Button>("refuse");
    settle();

    quit->grab_focus();  // focused before the overlay came up
    EXPECT_FALSE(key(Key::ENTER)) << "the key goes on to unhandled input";
    EXPECT_FALSE(key(Key::ENTER, false));
    EXPECT_FALSE(key(Key::SPACE));
    EXPECT_FALSE(key(Key::SPACE, false));
    EXPECT_EQ(quits, 0) << "a button beneath the overlay is out of reach";
    EXPECT_FALSE(key(Key::DOWN));
    EXPECT_EQ(gui->focus_owner(), quit);
    EXPECT_TRUE(key(Key::TAB));
    EXPECT_EQ(gui->focus_owner(), agree) << "Tab enters the overlay";
    const Control* seen[] = {refuse, agree, refuse};
    for (const Control* c : seen) {
        key(Key::TAB);
        EXPECT_EQ(gui->focus_owner(), c) << "Tab cycles inside the overlay";
    }
    key(Key::TAB, true, true);
    EXPECT_EQ(gui->focus_owner(), agree);
    key(Key::TAB, true, true);
    EXPECT_EQ(gui->focus_owner(), refuse) << "Shift+Tab wraps inside the overlay";
    key(Key::DOWN);
    key(Key::LEFT);
    EXPECT_EQ(gui->focus_owner(), refuse) << "no arrow leads out";

    // An overlay that covers only part of the viewport, or one that lets the pointer through, is no
    // barrier.
    for (int round = 0; round < 2; ++round) {
        if (round == 0)
            overlay->set_rect({0, 0, 800, 400});
        else {
            overlay->set_rect({0, 0, 800, 600});
            overlay->set_mouse_filter(MouseFilter::Pass);
        }
        settle();
        refuse->grab_focus();
        key(Key::TAB);
        EXPECT_EQ(gui->focus_owner(), start) << "round " << round;
    }
    // Closed, it holds nothing back.
    overlay->set_mouse_filter(MouseFilter::Stop);
    overlay->hide();
    settle();
    quit->grab_focus();
    EXPECT_TRUE(key(Key::ENTER));
    key(Key::ENTER, false);
    EXPECT_EQ(quits, 1);
}

TEST_F(UiTest, SliderSnapsDragsAndSignals) {
    auto* s = add<HSlider>();
    s->set_min(-150);
    s->set_max(150);
    s->set_step(5);
    s->set_rect({0, 0, 316, 26});
    std::vector<double> values;
    s->value_changed.connect_unowned([&](double v) { values.push_back(v); });
    bool ended_changed = false;
    int ended = 0;
    s->drag_ended.connect_unowned([&](bool changed) {
        ++ended;
        ended_changed = changed;
    });
    s->set_value(12.4);
    EXPECT_EQ(s->value(), 10.0) << "snapped to the step";
    s->set_value(999);
    EXPECT_EQ(s->value(), 150.0);
    s->set_value_no_signal(0);
    EXPECT_EQ(values, (std::vector<double>{10.0, 150.0}));

    click({8, 13}, true);  // the grabber's centre at the left end (16 px grabber)
    EXPECT_EQ(s->value(), -150.0);
    move({158, 13}, 1);
    EXPECT_EQ(s->value(), 0.0);
    click({158, 13}, false);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(ended_changed);

    s->grab_focus();
    key(Key::RIGHT);
    EXPECT_EQ(s->value(), 5.0);
    wheel({100, 10}, false);
    EXPECT_EQ(s->value(), 0.0);

    auto* r = add<HSlider>();
    r->set_min(0.5);
    r->set_max(2.0);
    r->set_step(0.05);
    r->set_value(1.234);
    EXPECT_NEAR(r->value(), 1.25, 1e-9);
}

// Two fingers at once: the first one a control takes drives the controls; the other passes by, left
// for whatever lies under the interface (the play field), so it neither moves the first finger's
// slider nor releases its button. A finger the window lost track of does not lock the controls.
TEST_F(UiTest, OneFingerAtATimeDrivesTheControls) {
    auto* slider = add<HSlider>();
    slider->set_min(0);
    slider->set_max(300);
    slider->set_rect({0, 0, 316, 26});
    auto* a = add<Button>("A");
    a->set_rect({0, 100, 100, 40});
    auto* b = add<Button>("B");
    b->set_rect({200, 100, 100, 40});
    settle();
    int fired_a = 0, fired_b = 0;
    a->pressed.connect(a, [&] { ++fired_a; });
    b->pressed.connect(b, [&] { ++fired_b; });
    using K = InputKind;

    // A second finger on the slider's track while the first drags it.
    finger(0, K::ScreenTouch, {8, 13});
    finger(0, K::ScreenDrag, {108, 13});
    const double dragged = slider->value();
    EXPECT_GT(dragged, 50.0);
    EXPECT_FALSE(finger(1, K::ScreenTouch, {300, 13}));
    EXPECT_FALSE(finger(1, K::ScreenDrag, {310, 13}));
    EXPECT_EQ(slider->value(), dragged) << "the second finger does not move it";
    finger(1, K::ScreenTouch, {310, 13}, false);
    finger(0, K::ScreenDrag, {158, 13});
    EXPECT_GT(slider->value(), dragged) << "the first one still does";
    finger(0, K::ScreenTouch, {158, 13}, false);

    // A held button and a tap on another: the tap is not the held button's release.
    finger(0, K::ScreenTouch, {50, 120});
    finger(1, K::ScreenTouch, {250, 120});
    finger(1, K::ScreenTouch, {250, 120}, false);
    EXPECT_EQ(fired_a, 0);
    EXPECT_EQ(fired_b, 0);
    finger(0, K::ScreenTouch, {50, 120}, false);
    EXPECT_EQ(fired_a, 1);

    // A finger held where no control is (the play field) leaves the controls to the next one.
    EXPECT_FALSE(finger(0, K::ScreenTouch, {400, 400}));
    EXPECT_FALSE(finger(0, K::ScreenDrag, {420, 400}));
    finger(1, K::ScreenTouch, {250, 120});
    finger(1, K::ScreenTouch, {250, 120}, false);
    EXPECT_EQ(fired_b, 1);
    // A tap leaves nothing hovered: the button lifted from does not keep its hovered look.
    EXPECT_EQ(gui->hovered(), nullptr);
    EXPECT_NE(b->get_draw_mode(), DrawMode::Hover);
    EXPECT_FALSE(finger(0, K::ScreenTouch, {420, 400}, false));

    // A finger whose lift was never seen: after the window lost the focus, a new one works.
    finger(2, K::ScreenTouch, {50, 120});
    tree.root()->propagate_notification(NOTIFICATION_APPLICATION_FOCUS_OUT);
    finger(3, K::ScreenTouch, {250, 120});
    finger(3, K::ScreenTouch, {250, 120}, false);
    EXPECT_EQ(fired_b, 2);
}

// A finger held on a control when the window loses the focus sends no lift: the control lets go as
// for a release far away, so a slider does not follow the mouse hovering over it afterwards and
// reports its drag's end, a button neither fires nor keeps its pressed look, and a scroll area that
// a finger was dragging takes the next drag again.
TEST_F(UiTest, FocusLossLetsGoOfWhatAFingerHeld) {
    auto* slider = add<HSlider>();
    slider->set_min(0);
    slider->set_max(300);
    slider->set_rect({0, 0, 316, 26});
    auto* button = add<Button>("A");
    button->set_rect({0, 100, 100, 40});
    auto* sc = add<ScrollContainer>();
    sc->set_rect({400, 0, 300, 100});
    sc->set_horizontal_scroll_mode(ScrollMode::Disabled);
    sc->set_deadzone(5);
    auto* list = sc->make_child<VBoxContainer>();
    list->add_theme_constant_override("separation", 0);
    auto* row = list->make_child<Button>("Row");
    row->set_custom_minimum_size({200, 40});
    for (int i = 0; i < 8; ++i) list->make_child<Control>()->set_custom_minimum_size({50, 40});
    settle();
    int fired = 0, drag_ends = 0;
    button->pressed.connect(button, [&] { ++fired; });
    slider->drag_ended.connect(slider, [&](bool) { ++drag_ends; });
    auto lose_focus = [&] { tree.root()->propagate_notification(NOTIFICATION_APPLICATION_FOCUS_OUT); };
    using K = InputKind;

    finger(0, K::ScreenTouch, {8, 13});
    finger(0, K::ScreenDrag, {108, 13});
    lose_focus();
    EXPECT_EQ(drag_ends, 1);
    const double held = slider->value();
    move({250, 13});
    EXPECT_EQ(slider->value(), held) << "a hovering mouse does not drag it";

    finger(1, K::ScreenTouch, {50, 120});
    lose_focus();
    const DrawMode look = button->get_draw_mode();
    EXPECT_TRUE(look != DrawMode::Pressed && look != DrawMode::HoverPressed) << "not left pressed";
    EXPECT_EQ(fired, 0);

    // A slide handed to the scroll area, then the focus lost; the next slide on the row scrolls.
    auto slide = [&](int index) {
        Vec2 at{500, 20};
        finger(index, K::ScreenTouch, at);
        for (int step = 0; step < 4; ++step) {
            finger(index, K::ScreenDrag, at - Vec2(0, 10), true, {0, -10});
            at -= Vec2(0, 10);
        }
        return at;
    };
    slide(2);
    const int scrolled = sc->scroll_vertical();
    EXPECT_GT(scrolled, 0);
    lose_focus();
    sc->set_scroll_vertical(0);
    settle();
    const Vec2 end = slide(3);
    EXPECT_GT(sc->scroll_vertical(), 0) << "the area takes a drag again";
    finger(3, K::ScreenTouch, end, false);
}

// Content that moves under a still pointer takes the hover from what was there, as a motion would.
TEST_F(UiTest, HoverFollowsContentMovingUnderAStillPointer) {
    auto* sc = add<ScrollContainer>();
    sc->set_rect({0, 0, 200, 200});
    sc->set_horizontal_scroll_mode(ScrollMode::Disabled);
    auto* list = sc->make_child<VBoxContainer>();
    list->add_theme_constant_override("separation", 0);
    std::string log;
    std::vector<Control*> cards;
    for (int i = 0; i < 6; ++i) {
        auto* card = list->make_child<Control>();
        card->set_custom_minimum_size({50, 100});
        card->set_mouse_filter(MouseFilter::Stop);
        const std::string name = "c" + std::to_string(i);
        card->mouse_entered.connect_unowned([&log, name] { log += name + "+;"; });
        card->mouse_exited.connect_unowned([&log, name] { log += name + "-;"; });
        cards.push_back(card);
    }
    auto* cover = add<Control>();
    cover->set_rect({0, 0, 300, 300});
    cover->set_mouse_filter(MouseFilter::Stop);
    cover->set_visible(false);
    cover->mouse_entered.connect_unowned([&] { log += "cover+;"; });
    cover->mouse_exited.connect_unowned([&] { log += "cover-;"; });
    settle();

    move({50, 50});
    EXPECT_EQ(log, "c0+;");
    // A wheel step scrolls an eighth of the page; four bring the second card under the pointer.
    for (int i = 0; i < 4; ++i) wheel({50, 50}, false);
    ASSERT_EQ(sc->scroll_vertical(), 100);
    EXPECT_EQ(gui->hovered(), cards[1]) << "the wheel alone moves the hover";
    EXPECT_EQ(log, "c0+;c0-;c1+;");
    EXPECT_EQ(gui->hovered(), gui->control_at({50, 50})) << "hover and clicks agree";

    log.clear();
    cover->set_visible(true);
    tree.step(0.0);
    EXPECT_EQ(log, "c1-;cover+;") << "a control shown under the pointer takes the hover by the next frame";
    cover->set_visible(false);
    sc->set_scroll_vertical(250);
    tree.step(0.0);
    EXPECT_EQ(log, "c1-;cover+;cover-;c3+;") << "a scroll set by code moves the hover too";

    // While a button is held the press target keeps the pointer; the release settles the hover.
    log.clear();
    click({50, 50}, true);
    cover->set_visible(true);
    tree.step(0.0);
    EXPECT_EQ(log, "");
    click({50, 50}, false);
    EXPECT_EQ(log, "c3-;cover+;");

    // Outside the window nothing is hovered, and nothing follows until the mouse is back.
    log.clear();
    tree.notify_all(NOTIFICATION_WM_MOUSE_EXIT);
    EXPECT_EQ(log, "cover-;");
    EXPECT_EQ(gui->hovered(), nullptr);
    cover->set_visible(false);
    tree.step(0.0);
    EXPECT_EQ(log, "cover-;");
    move({50, 50});
    EXPECT_EQ(log, "cover-;c3+;");

    // A finger hovers nothing: after touch input, content moving under its last point is not hovered.
    log.clear();
    InputEvent touch;
    touch.kind = InputKind::ScreenTouch;
    touch.position = {150, 250};
    touch.pressed = true;
    send(touch);
    touch.pressed = false;
    send(touch);
    const std::string after_touch = log;
    cover->set_visible(true);
    tree.step(0.0);
    EXPECT_EQ(log, after_touch);
    EXPECT_EQ(gui->hovered(), nullptr);  // nor would any exit reach the log after the test ends
}

TEST_F(UiTest, ScrollContainerScrollsAndShowsBars) {
    auto* sc = add<ScrollContainer>();
    sc->set_rect({0, 0, 200, 100});
    sc->set_horizontal_scroll_mode(ScrollMode::Disabled);
    auto* list = sc->make_child<VBoxContainer>();
    for (int i = 0; i < 10; ++i) {
        auto* row = list->make_child<Control>();
        row->set_custom_minimum_size({50, 40});
        row->set_mouse_filter(i == 0 ? MouseFilter::Stop : MouseFilter::Pass);  // drags pass through rows
    }
    list->add_theme_constant_override("separation", 0);
    settle();
    EXPECT_TRUE(sc->v_scroll_bar()->is_visible());
    EXPECT_FALSE(sc->h_scroll_bar()->is_visible());
    EXPECT_EQ(sc->content(), list);
    EXPECT_EQ(sc->child(-1), sc->v_scroll_bar()) << "bars stay above the content";
    EXPECT_EQ(list->size().x, 200.0f - sc->v_scroll_bar()->size().x) << "fills the width beside the bar";

    EXPECT_TRUE(wheel({50, 20}, false)) << "over a stopping row the wheel still scrolls";
    EXPECT_GT(sc->scroll_vertical(), 0);
    EXPECT_EQ(list->position().y, -static_cast<float>(sc->scroll_vertical()));
    sc->set_scroll_vertical(100000);
    EXPECT_EQ(sc->scroll_vertical(), 400 - 100) << "clamped to content minus view";

    sc->set_scroll_vertical(0);
    sc->set_deadzone(5);
    click({50, 60}, true);
    move({50, 57}, 1, {0, -3});
    EXPECT_EQ(sc->scroll_vertical(), 0) << "inside the dead zone";
    move({50, 50}, 1, {0, -7});
    move({50, 30}, 1, {0, -20});
    EXPECT_EQ(sc->scroll_vertical(), 20);
    click({50, 30}, false);
}

// A finger that lands on a button or a segment inside a scrolling page and slides scrolls the page,
// as one landing between them does, and the button neither fires nor stays pressed. A slider keeps
// its drag; an area without a dead zone, or travel across an axis that does not scroll, leaves the
// press with the button.
TEST_F(UiTest, ADragStartedOnAControlInsideAScrollAreaScrollsIt) {
    struct Case {
        const char* name;
        bool slider;   // the control pressed is a slider rather than a button
        int deadzone;  // of the area
        Vec2 travel;   // of the held pointer
        bool touch;    // a finger rather than the mouse
        int scrolled;  // expected scroll position after the drag
        int fired;     // presses of the button: a release on it after a short or sideways slide taps
    };
    const Case cases[] = {
        {"button, vertical slide", false, 5, {0, -40}, false, 30, 0},
        {"button, finger slide", false, 5, {0, -40}, true, 30, 0},
        {"button, inside the dead zone", false, 5, {0, -4}, false, 0, 1},
        {"button, across the scrolling axis", false, 5, {-40, 0}, false, 0, 1},
        {"button, area without a dead zone", false, 0, {0, -40}, false, 0, 0},
        {"slider keeps its drag", true, 5, {0, -40}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* sc = add<ScrollContainer>();
        sc->set_rect({0, 0, 300, 100});
        sc->set_horizontal_scroll_mode(ScrollMode::Disabled);
        sc->set_deadzone(c.deadzone);
        auto* list = sc->make_child<VBoxContainer>();
        list->add_theme_constant_override("separation", 0);
        Button* button = nullptr;
        HSlider* slider = nullptr;
        if (c.slider) {
            slider = list->make_child<HSlider>();
            slider->set_custom_minimum_size({200, 40});
        } else {
            button = list->make_child<Button>("Pick");
            button->set_custom_minimum_size({200, 40});
        }
        for (int i = 0; i < 8; ++i) list->make_child<Control>()->set_custom_minimum_size({50, 40});
        settle();
        int fired = 0;
        if (button) button->pressed.connect(button, [&fired] { ++fired; });
        const Vec2 from{100, 60};
        auto pointer = [&](InputKind kind, Vec2 at, bool pressed, Vec2 rel) {
            InputEvent e;
            e.kind = kind;
            e.position = at;
            e.relative = rel;
            e.pressed = pressed;
            e.button = MouseButton::Left;
            e.button_mask = pressed ? 1u : 0u;
            send(e);
        };
        const InputKind press = c.touch ? InputKind::ScreenTouch : InputKind::MouseButton;
        const InputKind slide = c.touch ? InputKind::ScreenDrag : InputKind::MouseMotion;
        sc->set_scroll_vertical(0);
        list->set_position({0, 0});
        // The control pressed fills the first row; the dead zone's own travel does not scroll.
        pointer(press, from - Vec2(0, 40), true, {});
        Vec2 at = from - Vec2(0, 40);
        for (int step = 1; step <= 4; ++step) {
            const Vec2 next = from - Vec2(0, 40) + c.travel * (static_cast<float>(step) / 4.0f);
            pointer(slide, next, true, next - at);
            at = next;
        }
        EXPECT_EQ(sc->scroll_vertical(), c.scrolled);
        pointer(press, at, false, {});
        if (button) {
            EXPECT_EQ(fired, c.fired);
            const DrawMode look = button->get_draw_mode();
            EXPECT_TRUE(look != DrawMode::Pressed && look != DrawMode::HoverPressed) << "not left pressed";
        }
        // The same control still answers a plain tap afterwards.
        sc->set_scroll_vertical(0);
        settle();
        if (button) {
            tap(from - Vec2(0, 40));
            EXPECT_EQ(fired, c.fired + 1);
        }
        tree.root()->remove_child(sc);
    }
}

}  // namespace
}  // namespace qv
