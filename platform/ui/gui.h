#pragma once
// Gui: the control layer of one scene tree. It takes the tree's GUI input pass (pointer events to
// the topmost control under the pointer, honouring mouse filters; keys to the focused control;
// focus navigation), tracks hover, focus and the cursor shape, and runs layout once per frame for
// the containers that asked for it. Install it once the window has set its hooks.
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/scene/node.h"
#include "platform/ui/control.h"
#include "platform/ui/draw_order.h"

namespace qv {

class Container;

class Gui : public Node {
  public:
    Gui();
    ~Gui() override;
    [[nodiscard]] const char* class_name() const override { return "Gui"; }

    // Adds the Gui under the tree's top node and takes the GUI input hook, the layout step and the
    // order of the first input pass (drawing order, topmost first).
    static Gui* install(SceneTree& tree);
    [[nodiscard]] static Gui* of(const SceneTree* tree);  // null when none was installed

    // The window area root controls anchor to, in layer units.
    void set_viewport_size(Vec2 size);
    [[nodiscard]] Vec2 viewport_size() const { return _viewport; }
    [[nodiscard]] static Vec2 default_viewport_size() { return {1280.0f, 720.0f}; }

    // The window root's theme, inherited by every control that has no nearer one.
    void set_theme(std::shared_ptr<Theme> theme);
    [[nodiscard]] const std::shared_ptr<Theme>& theme() const { return _theme; }
    // The built-in theme every lookup of this tree's controls ends in, made at install with its faces
    // from the tree's font library (so they are the faces the tree's other fonts already hold).
    [[nodiscard]] const std::shared_ptr<Theme>& default_theme() const { return _default_theme; }

    // Focus
    [[nodiscard]] Control* focus_owner() const { return _focus.get(); }
    void set_focus(Control* control);                        // null releases
    void set_arrow_navigation(bool on) { _arrow_nav = on; }  // arrow keys move the focus
    // Both move only among the controls the pointer could reach: beneath an overlay that covers the
    // whole viewport and stops the pointer, nothing takes the focus, and a control focused there
    // gets no keys while the overlay is open.
    bool focus_next(bool backwards = false);  // Tab order (tree order)
    bool focus_neighbour(Vec2 direction);     // the nearest focusable control that way

    // Pointer
    [[nodiscard]] Control* hovered() const { return _hover_top.get(); }
    // The topmost control under the point that its filter lets be hit, in drawing order (canvas
    // layer, z index, tree order, behind-parent). Pointer positions here and in events are in design
    // units, as the input layer delivers them.
    [[nodiscard]] Control* control_at(Vec2 pos) const;
    [[nodiscard]] CursorShape cursor_shape() const { return _cursor; }
    Signal<CursorShape> cursor_shape_changed;  // the window applies it
    [[nodiscard]] Vec2 mouse_position() const { return _mouse_pos; }
    [[nodiscard]] std::string tooltip_text() const;  // of the hovered control, where the pointer is
    // Hovers what now lies under the last mouse position, for content that moved under a still
    // pointer (a scroll, a layout change, a control shown or hidden). Runs after every wheel step and
    // once a frame after layout; does nothing while a button is held, after touch input (a finger
    // hovers nothing) or while the pointer is outside the window.
    void refresh_hover();

    // The GUI pass for one event; true when a control handled it.
    bool input(InputEvent& event);
    void accept_event() { _accepted = true; }

    // Layout
    void queue_sort(Container* container);
    void update_layout();  // runs the queued sorts (parents first) and theme refreshes

    // Called by controls
    void control_exiting(Control* control);

  protected:
    void _exit_tree() override;  // a GUI that leaves its tree no longer serves it
    void _notification(int what) override;

  private:
    // True when a control accepted the event (a stopping control that ignores it only handles it).
    bool deliver_pointer(Control* target, InputEvent& event, bool& handled);
    // A held press that travels past a scroll area's dead zone without its control using the motion
    // becomes that area's drag: the control's press is called off, the area takes the pointer.
    bool hand_drag_to_scroll(Control* captured, const InputEvent& motion);
    void update_hover(Control* top);
    [[nodiscard]] bool hit(const Control* c, Vec2 pos) const;
    // The focusable controls in tree order, those beneath the topmost covering overlay left out.
    void focus_candidates(std::vector<Control*>& out) const;
    [[nodiscard]] bool beneath_overlay(const Control* c) const;
    [[nodiscard]] const Control* covering_overlay(size_t* index) const;

    Vec2 _viewport = default_viewport_size();
    std::shared_ptr<Theme> _theme;
    std::shared_ptr<Theme> _default_theme;
    WeakRef<Control> _focus;
    WeakRef<Control> _mouse_capture;  // gets motion and the release after a press
    uint32_t _buttons_down = 0;
    Vec2 _press_pos;        // where the first button of the current press went down
    int _touch_owner = -1;  // the finger that drives the controls, -1 for none
    WeakRef<Control> _hover_top;
    std::vector<WeakRef<Control>> _hovered;
    // Scratch of update_hover, kept so the per-frame refresh allocates nothing.
    std::vector<Control*> _hover_chain;
    std::vector<WeakRef<Control>> _hover_before;
    bool _mouse_in_window = false;  // a mouse (not a finger) last reported a position inside
    CursorShape _cursor = CursorShape::Arrow;
    Vec2 _mouse_pos{-1e9f, -1e9f};
    bool _arrow_nav = true;
    bool _accepted = false;
    std::vector<WeakRef<Container>> _sort_queue;
    uint64_t _theme_generation = 0;
    SceneTree* _installed_tree = nullptr;
    mutable DrawOrder _hit_order;
    DrawOrder _input_order;
};

}  // namespace qv
