#pragma once
// ScrollContainer: shows part of one child (the content) and scrolls it with the wheel, a drag
// past a dead zone, or its two themed scroll bars (shown as the modes say). Clips its content.
#include "platform/ui/container.h"
#include "platform/ui/scroll_bar.h"

namespace qv {

enum class ScrollMode : uint8_t { Disabled, Auto, ShowAlways, ShowNever };

class ScrollContainer : public Container {
  public:
    explicit ScrollContainer(std::string name = {});
    [[nodiscard]] const char* class_name() const override { return "ScrollContainer"; }

    void set_horizontal_scroll_mode(ScrollMode m);
    void set_vertical_scroll_mode(ScrollMode m);
    void set_scroll_horizontal(int px);
    void set_scroll_vertical(int px);
    [[nodiscard]] int scroll_horizontal() const;
    [[nodiscard]] int scroll_vertical() const;
    void set_deadzone(int px) { _deadzone = px; }
    [[nodiscard]] int deadzone() const { return _deadzone; }
    // Offered a press held on a control inside, at `at` after `travel` since the press (both local):
    // with a dead zone set and content to scroll, travel past it along a scrolling axis starts this
    // area's drag. Returns whether it did.
    bool take_drag(Vec2 at, Vec2 travel);
    [[nodiscard]] ScrollBar* h_scroll_bar() const { return _h_bar; }
    [[nodiscard]] ScrollBar* v_scroll_bar() const { return _v_bar; }
    [[nodiscard]] Control* content() const;  // the first child that is not a scroll bar

    Signal<> scroll_started;
    Signal<> scroll_ended;

  protected:
    Vec2 _get_minimum_size() const override;
    void _sort_children() override;
    void _draw(DrawList& list) override;
    void _gui_input(const InputEvent& event) override;
    void _children_changed() override;

  private:
    void place_content();

    ScrollBar* _h_bar = nullptr;
    ScrollBar* _v_bar = nullptr;
    ScrollMode _h_mode = ScrollMode::Auto;
    ScrollMode _v_mode = ScrollMode::Auto;
    int _deadzone = 0;
    bool _drag_armed = false;
    bool _drag_active = false;
    Vec2 _drag_from;
    Vec2 _drag_accum;
    bool _reordering = false;
};

}  // namespace qv
