/*
 * Routes pointer, touch and key events to the controls of a scene tree and settles their layout.
 * Installing hooks it into the tree's input, input order, draw and frame steps. An event first
 * brings the layout up to date, then finds its target by drawing order or focus, and climbs from
 * there through parent controls. Focus, hover and the pressed control are kept as weak references,
 * because handlers may delete controls at any point. A control that leaves the tree has to be
 * reported through control_exiting, which drops it and its descendants from that state.
 */
#include "platform/ui/gui.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "platform/input/key.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/container.h"
#include "platform/ui/scroll_container.h"

namespace qv {
namespace {

// Only FocusMode::All passes, so a Click control can take focus from a press but is skipped by Tab
// and the arrow keys.
bool focusable(const Control* c) {
    return c && c->focus_mode() == FocusMode::All && c->is_inside_tree() && c->is_visible_in_tree() &&
           !c->is_queued_for_deletion();
}

// Counts the node itself, so a node without a parent has depth 1 and null has 0.
int depth_of(const Node* n) {
    int d = 0;
    for (; n; n = n->parent()) ++d;
    return d;
}

}  // namespace

Gui::Gui() : Node("Gui") {}

Gui::~Gui() = default;

void Gui::_exit_tree() {
    // The service slot is cleared only while it still points here, so another Gui set there since
    // stays in place.
    if (_installed_tree && _installed_tree->gui_service() == this) _installed_tree->set_gui_service(nullptr);
    _installed_tree = nullptr;
}

// Calling this again for the same tree returns the Gui already there and adds no second set of
// hooks.
Gui* Gui::install(SceneTree& tree) {
    if (Gui* existing = of(&tree)) return existing;
    auto* g = static_cast<Gui*>(tree.add_service(std::make_unique<Gui>()));
    g->_installed_tree = &tree;
    g->_default_theme = Theme::make_default(tree.fonts());
    // The new generation makes the next update_layout re-measure and redraw every control with the
    // default theme.
    Theme::bump_generation();
    tree.set_gui_service(g);
    auto& hooks = tree.hooks();
    auto previous_gui = hooks.gui_input;
    WeakRef<Gui> weak(g);
    // The hooks belong to the tree and may run after the Gui is gone, hence the weak reference.
    // The earlier hook sees only the events that this Gui did not handle.
    hooks.gui_input = [weak, previous_gui](InputEvent& e) {
        if (Gui* gui = weak.get(); gui && gui->input(e)) return true;
        return previous_gui ? previous_gui(e) : false;
    };
    hooks.input_order = [weak](Node* root, std::vector<Node*>& out) {
        Gui* gui = weak.get();
        if (!gui) {
            // Tree order, last first, as without a GUI.
            root->walk([&out](Node& n) { out.push_back(&n); });
            std::reverse(out.begin(), out.end());
            return;
        }
        // Walked from the back, so the topmost node gets the event first. Entries that are not
        // drawn are passed on too; this list does not filter by visibility.
        gui->_input_order.build(root);
        const auto entries = gui->_input_order.entries();
        for (size_t i = entries.size(); i-- > 0;) out.push_back(entries[i].node);
    };
    auto previous_draw = hooks.draw;
    // Layout runs before the earlier draw hook, so sorts queued during the frame are in place when
    // it draws.
    hooks.draw = [weak, previous_draw](SceneTree& t) {
        if (Gui* gui = weak.get()) gui->update_layout();
        if (previous_draw) previous_draw(t);
    };
    // Layout also settles at the start of each frame, so _process sees final rects.
    // Then the hover follows whatever moved under a still pointer since the last frame.
    tree.process_frame.connect(g, [weak] {
        if (Gui* gui = weak.get()) {
            gui->update_layout();
            gui->refresh_hover();
        }
    });
    return g;
}

Gui* Gui::of(const SceneTree* tree) {
    return tree ? static_cast<Gui*>(tree->gui_service()) : nullptr;
}

// Before the Gui is in a tree only the size is stored.
void Gui::set_viewport_size(Vec2 size) {
    if (size == _viewport) return;
    _viewport = size;
    if (!tree()) return;
    // Root controls anchor to the viewport; their subtrees follow through resize.
    tree()->root()->walk([](Node& n) {
        auto* c = dynamic_cast<Control*>(&n);
        if (c && !dynamic_cast<Control*>(n.parent())) c->refresh_layout();
    });
}

void Gui::set_theme(std::shared_ptr<Theme> theme) {
    _theme = std::move(theme);
    Theme::bump_generation();
}

// --- Focus -----------------------------------------------------------------------------------------

void Gui::set_focus(Control* control) {
    // Null clears the focus. A control that cannot take it is refused, and the old one then keeps
    // its focus.
    Control* old = _focus.get();
    if (old == control) return;
    if (control && (control->focus_mode() == FocusMode::None || !control->is_inside_tree())) return;
    // Stored before either notification, so a handler that asks the Gui already finds the new
    // control.
    _focus = WeakRef<Control>(control);
    if (old) old->notify_focus(false);
    if (control) control->notify_focus(true);
}

// Finds the topmost drawn Stop control that covers the whole viewport. Smaller controls above it
// are passed over, and Pass or Ignore controls do not count however large they are. On success the
// index refers to _hit_order, which stays as built here until the next hit test or overlay search
// rebuilds it.
const Control* Gui::covering_overlay(size_t* index) const {
    if (!tree()) return nullptr;
    _hit_order.build(tree()->root());
    const auto entries = _hit_order.entries();
    // A pixel of slack: an overlay anchored to the edges may round a hair inside them.
    const Rect2 view = Rect2({}, _viewport).grown(-1.0f);
    for (size_t i = entries.size(); i-- > 0;) {
        if (!entries[i].drawn) continue;
        const auto* c = dynamic_cast<const Control*>(entries[i].node);
        if (!c || c->mouse_filter() != MouseFilter::Stop || c->is_queued_for_deletion()) continue;
        const Rect2 r = c->get_global_transform_in_design().xform_rect({{}, c->size()});
        // With a 1280 x 720 viewport the control has to reach from (1, 1) to (1279, 719).
        if (r.position.x <= view.position.x && r.position.y <= view.position.y && r.end().x >= view.end().x &&
            r.end().y >= view.end().y) {
            if (index) *index = i;
            return c;
        }
    }
    return nullptr;
}

// Counts as beneath whatever is neither the overlay, nor inside it, nor drawn after it. The loop
// reads the _hit_order that covering_overlay has just built, so no control_at call may come
// between them.
bool Gui::beneath_overlay(const Control* c) const {
    size_t at = 0;
    const Control* overlay = covering_overlay(&at);
    if (!overlay || !c || c == overlay || overlay->is_ancestor_of(c)) return false;
    const auto entries = _hit_order.entries();
    for (size_t i = at + 1; i < entries.size(); ++i)
        if (entries[i].node == c) return false;
    return true;
}

void Gui::focus_candidates(std::vector<Control*>& out) const {
    out.clear();
    if (!tree()) return;
    size_t at = 0;
    const Control* overlay = covering_overlay(&at);
    std::unordered_set<const Node*> above;
    if (overlay) {
        const auto entries = _hit_order.entries();
        // Starts at the overlay itself, so an overlay that takes focus is a candidate too.
        for (size_t i = at; i < entries.size(); ++i) above.insert(entries[i].node);
    }
    // Candidates are gathered in tree order, not drawing order, and that is the order Tab follows.
    tree()->root()->walk([&](Node& n) {
        auto* c = dynamic_cast<Control*>(&n);
        if (focusable(c) && (!overlay || above.count(c) != 0)) out.push_back(c);
    });
}

bool Gui::focus_next(bool backwards) {
    std::vector<Control*> order;
    focus_candidates(order);
    if (order.empty()) return false;
    // A focus that is not among the candidates, or no focus at all, starts at the first one, or at
    // the last when going backwards.
    auto it = std::find(order.begin(), order.end(), _focus.get());
    size_t idx = 0;
    if (it == order.end())
        idx = backwards ? order.size() - 1 : 0;
    else {
        const size_t cur = static_cast<size_t>(it - order.begin());
        // Wraps at both ends. Adding the size first keeps the unsigned index from dropping below
        // zero: from 0 of 3 backwards, (0 + 3 - 1) % 3 = 2.
        idx = backwards ? (cur + order.size() - 1) % order.size() : (cur + 1) % order.size();
    }
    set_focus(order[idx]);
    return true;
}

// Picks the candidate with the lowest score, measured between the centres of the bounding boxes.
// dir has to be a unit vector for the distances to come out in pixels.
bool Gui::focus_neighbour(Vec2 dir) {
    Control* from = _focus.get();
    if (!from || !tree() || beneath_overlay(from)) return false;
    const Rect2 fr = from->get_global_transform_with_canvas().xform_rect({{}, from->size()});
    const Vec2 fc = fr.center();
    Control* best = nullptr;
    float best_score = std::numeric_limits<float>::max();
    std::vector<Control*> candidates;
    focus_candidates(candidates);
    for (Control* c : candidates) {
        if (c == from) continue;
        const Rect2 r = c->get_global_transform_with_canvas().xform_rect({{}, c->size()});
        const Vec2 d = r.center() - fc;
        const float along = d.dot(dir);
        // Drops what lies behind or level with the focused control.
        if (along <= 0.5f) continue;
        const float across = std::fabs(d.cross(dir));
        // A control 100 straight ahead scores 100 and beats one 60 ahead and 30 to the side, which
        // scores 60 + 2 * 30 = 120.
        const float score = along + across * 2.0f;  // prefer what lies straight ahead
        if (score < best_score) {
            best_score = score;
            best = c;
        }
    }
    if (!best) return false;
    set_focus(best);
    return true;
}

// --- Pointer ---------------------------------------------------------------------------------------

bool Gui::hit(const Control* c, Vec2 pos) const {
    // The point is taken into the control's own space, so rotation and scale count in the test.
    const Vec2 local = c->get_global_transform_in_design().affine_inverse().xform(pos);
    if (!c->has_point(local)) return false;
    // Clipping ancestors hide what lies outside them.
    for (const Node* n = c->parent(); n; n = n->parent()) {
        const auto* p = dynamic_cast<const Control*>(n);
        // The climb covers an unbroken chain of controls and ends at the first parent of another
        // kind.
        if (!p) break;
        if (p->is_clipping_contents()) {
            const Vec2 pl = p->get_global_transform_in_design().affine_inverse().xform(pos);
            if (!Rect2({}, p->size()).has_point(pl)) return false;
        }
    }
    return true;
}

// Rebuilds the order on each call, so the answer fits the tree as it is now. The first hit from
// the top wins, and Ignore controls let the point through to what lies below.
Control* Gui::control_at(Vec2 pos) const {
    if (!tree()) return nullptr;
    _hit_order.build(tree()->root());
    const auto entries = _hit_order.entries();
    for (size_t i = entries.size(); i-- > 0;) {
        if (!entries[i].drawn) continue;
        auto* c = dynamic_cast<Control*>(entries[i].node);
        if (!c || c->mouse_filter() == MouseFilter::Ignore) continue;
        if (hit(c, pos)) return c;
    }
    return nullptr;
}

// Reports two things. The result is true only when a control accepted the event, while handled is
// also set when a Stop control merely blocked it. Motion relies on the difference: a blocked but
// unused drag can still go to a scroll container.
bool Gui::deliver_pointer(Control* target, InputEvent& event, bool& handled) {
    // The wheel climbs past stopping controls until one uses it (a scroll container behind buttons).
    const bool wheel = event.kind == InputKind::MouseButton &&
                       (event.button == MouseButton::WheelUp || event.button == MouseButton::WheelDown);
    for (Control* c = target; c;) {
        WeakRef<Control> alive(c);
        if (c->mouse_filter() != MouseFilter::Ignore) {
            // Each control gets a fresh copy converted from the original event, so conversions do
            // not pile up on the climb. The relative motion uses the basis alone, because an
            // offset must not be moved by the control's position.
            InputEvent local = event;
            const Transform2D inv = c->get_global_transform_in_design().affine_inverse();
            local.position = inv.xform(event.position);
            local.relative = inv.basis_xform(event.relative);
            _accepted = false;
            c->dispatch_gui_input(local);
            if (_accepted) {
                handled = true;
                return true;
            }
            // The handler may have deleted the control, so this comes before c is used again.
            if (!alive.valid()) return false;
            if (c->mouse_filter() == MouseFilter::Stop) {
                handled = true;
                if (!wheel) return false;
            }
        }
        c = dynamic_cast<Control*>(c->parent());
    }
    return false;
}

// Moves a drag that began on a control to the nearest scroll container around it. The container
// decides through take_drag, given the pointer and the distance since the press in its own space.
// If it declines, the control keeps the capture and nothing has changed for it.
bool Gui::hand_drag_to_scroll(Control* captured, const InputEvent& motion) {
    ScrollContainer* area = nullptr;
    for (Node* n = captured ? captured->parent() : nullptr; n && !area; n = n->parent())
        area = dynamic_cast<ScrollContainer*>(n);
    if (!area || !area->is_visible_in_tree()) return false;
    const Transform2D inv = area->get_global_transform_in_design().affine_inverse();
    if (!area->take_drag(inv.xform(motion.position), inv.basis_xform(motion.position - _press_pos)))
        return false;
    // Released far away, so the control neither fires nor keeps its pressed look.
    WeakRef<Control> area_ref(area);
    InputEvent off = motion;
    off.kind = InputKind::MouseButton;
    off.button = MouseButton::Left;
    off.pressed = false;
    off.button_mask = 0;
    off.position = {-1e9f, -1e9f};
    off.relative = {};
    _accepted = false;
    captured->dispatch_gui_input(off);
    // Accepting the made-up release says nothing about the real motion, so the flag is cleared
    // again.
    _accepted = false;
    if (!area_ref.valid()) return false;
    // From here on the motion and the real release go to the scroll container.
    _mouse_capture = WeakRef<Control>(area_ref.get());
    return true;
}

// Compares the new chain with the old one and tells only the controls that changed, exits before
// entries. With a Pass button inside a Stop panel both are hovered, so moving from the button to
// bare panel sends one exit and no entry.
void Gui::update_hover(Control* top) {
    // The hovered control and the ancestors the event would reach through "pass".
    _hover_chain.clear();
    for (Control* c = top; c; c = dynamic_cast<Control*>(c->parent())) {
        if (c->mouse_filter() == MouseFilter::Ignore) continue;
        _hover_chain.push_back(c);
        if (c->mouse_filter() == MouseFilter::Stop) break;
    }
    // Both lists swap their buffers, so once warm this allocates nothing.
    _hover_before.swap(_hovered);
    _hovered.clear();
    for (auto& w : _hover_before) {
        Control* c = w.get();
        if (c && std::find(_hover_chain.begin(), _hover_chain.end(), c) == _hover_chain.end())
            c->notify_mouse_exited();
    }
    for (Control* c : _hover_chain) {
        bool was = false;
        for (auto& w : _hover_before) was = was || w.get() == c;
        _hovered.emplace_back(c);
        if (!was) c->notify_mouse_entered();
    }
    _hover_before.clear();
    _hover_chain.clear();
    _hover_top = WeakRef<Control>(top);
    const Control* cur = _hover_top.get();
    const CursorShape before = _cursor;
    _cursor =
        cur ? cur->get_cursor_shape(cur->get_global_transform_in_design().affine_inverse().xform(_mouse_pos))
            : CursorShape::Arrow;
    // Emitted only on a change, so a listener is not called for each motion.
    if (_cursor != before) cursor_shape_changed.emit(_cursor);
}

void Gui::refresh_hover() {
    // While a button is held the hover stays as it was, and with the pointer outside the window
    // _mouse_pos is no longer current.
    if (!_mouse_in_window || _buttons_down != 0 || _mouse_capture.valid() || !tree()) return;
    update_hover(control_at(_mouse_pos));
}

void Gui::_notification(int what) {
    // A finger lifted while the window was away sends no release: the next one starts afresh.
    if (what == NOTIFICATION_APPLICATION_FOCUS_OUT && _touch_owner >= 0) {
        _touch_owner = -1;
        _buttons_down = 0;
        _mouse_capture.reset();
    }
    if (what == NOTIFICATION_WM_MOUSE_EXIT) {
        _mouse_in_window = false;
        // A held button keeps its press target until the release, wherever that lands.
        if (_buttons_down == 0 && !_mouse_capture.valid()) update_hover(nullptr);
    }
    // On entry the hover waits for the first motion: the last position is stale.
}

std::string Gui::tooltip_text() const {
    // The first non-empty text wins, going up from the hovered control. A Stop control is still
    // asked, but its parents are not.
    for (Control* c = _hover_top.get(); c; c = dynamic_cast<Control*>(c->parent())) {
        std::string t =
            c->get_tooltip(c->get_global_transform_in_design().affine_inverse().xform(_mouse_pos));
        if (!t.empty()) return t;
        if (c->mouse_filter() == MouseFilter::Stop) break;
    }
    return {};
}

bool Gui::input(InputEvent& event) {
    // Hit tests need settled rects. The copy below can then be rewritten from touch to mouse
    // without changing the caller's event.
    update_layout();
    InputEvent e = event;
    // A drag held past the window's edge reports positions outside it, the release too.
    if (e.kind == InputKind::MouseButton || e.kind == InputKind::MouseMotion)
        _mouse_in_window = Rect2({}, _viewport).has_point(e.position);
    else if (e.kind == InputKind::ScreenTouch || e.kind == InputKind::ScreenDrag)
        _mouse_in_window = false;
    // One finger at a time drives the controls: the first whose press a control takes. The others
    // (a second finger on a slider, one holding the play field) pass by, so two never fight over a
    // control and a second finger's lift does not release the first one's press.
    const bool touch = e.kind == InputKind::ScreenTouch || e.kind == InputKind::ScreenDrag;
    const bool touch_press = e.kind == InputKind::ScreenTouch && e.pressed;
    if (touch) {
        // A press passes by when a finger already owns the controls, a button is down or no
        // control lies under it. Drags and lifts pass by unless they come from the owner.
        const bool passes = touch_press ? _touch_owner >= 0 || _buttons_down != 0 || !control_at(e.position)
                                        : e.index != _touch_owner;
        if (passes) {
            // A finger hovers nothing, not even what the mouse last left hovered.
            if (_buttons_down == 0 && !_mouse_capture.valid()) update_hover(nullptr);
            return false;
        }
    }
    // Touch arrives as the left button, so a finger and a mouse drive controls the same way.
    if (e.kind == InputKind::ScreenTouch) {
        e.kind = InputKind::MouseButton;
        e.button = MouseButton::Left;
        e.button_mask = e.pressed ? 1u : 0u;
    } else if (e.kind == InputKind::ScreenDrag) {
        e.kind = InputKind::MouseMotion;
        e.button_mask = 1u;
    }
    bool handled = false;
    switch (e.kind) {
        case InputKind::MouseButton: {
            _mouse_pos = e.position;
            const bool wheel = e.button == MouseButton::WheelUp || e.button == MouseButton::WheelDown;
            Control* target = nullptr;
            // A release goes to the control that took the press, even when the pointer has left it
            // since. A press and the wheel go to what lies under the pointer.
            if (!wheel && !e.pressed && _mouse_capture.valid()) {
                target = _mouse_capture.get();
            } else {
                target = control_at(e.position);
            }
            if (!wheel) {
                // Button n takes bit n - 1, so a button with value 3 gives 1u << 2 = 4. The wheel
                // is kept out because it has no held state.
                const uint32_t bit = 1u << (static_cast<int>(e.button) - 1);
                if (e.pressed) {
                    // Only the first button sets the capture. Another one pressed while it is held
                    // does not move it.
                    if (_buttons_down == 0) {
                        _mouse_capture = WeakRef<Control>(target);
                        _press_pos = e.position;
                    }
                    _buttons_down |= bit;
                    if (target && target->focus_mode() != FocusMode::None) set_focus(target);
                } else {
                    _buttons_down &= ~bit;
                }
            }
            if (target) deliver_pointer(target, e, handled);
            if (wheel && _buttons_down == 0) {
                // A scroll moves the content under the still pointer.
                update_layout();
                update_hover(control_at(e.position));
            }
            // Comes after the delivery, so the target gets its release while still captured. The
            // capture ends with the last button, not the first one lifted.
            if (!wheel && !e.pressed && _buttons_down == 0) {
                _mouse_capture.reset();
                // A lifted finger hovers nothing: what it tapped does not keep its hovered look.
                update_hover(touch ? nullptr : control_at(e.position));
            }
            break;
        }
        case InputKind::MouseMotion: {
            _mouse_pos = e.position;
            Control* over = control_at(e.position);
            if (_mouse_capture.valid()) {
                Control* captured = _mouse_capture.get();
                WeakRef<Control> alive(captured);
                const bool used = deliver_pointer(captured, e, handled);
                // Only a left-button drag that no control accepted is offered for scrolling. A
                // captured ScrollContainer is left out, so once it has taken a drag it is not
                // handed on to an outer one.
                if (!used && alive.valid() && _buttons_down == 1u && (e.button_mask & 1u) &&
                    !dynamic_cast<ScrollContainer*>(captured) && !dynamic_cast<ScrollBar*>(captured))
                    hand_drag_to_scroll(captured, e);
            } else {
                // Hover follows the pointer only without a capture, so dragging across other
                // controls does not light them up.
                update_hover(over);
                if (over) deliver_pointer(over, e, handled);
            }
            break;
        }
        case InputKind::Key: {
            Control* f = _focus.get();
            // A hidden control keeps its focus but gets no keys.
            if (!f || !f->is_visible_in_tree()) break;
            // A control left focused beneath an overlay is out of reach: Tab enters the overlay.
            if (beneath_overlay(f)) {
                if (e.pressed && e.keycode == Key::TAB) handled = focus_next(e.shift);
                break;
            }
            // Keys go to the focused control, then up its parents until one accepts.
            for (Control* c = f; c && !handled; c = dynamic_cast<Control*>(c->parent())) {
                WeakRef<Control> alive(c);
                _accepted = false;
                c->dispatch_gui_input(e);
                handled = _accepted;
                if (!alive.valid()) break;
            }
            // Navigation comes last, so a focused control can use Tab or the arrows itself. Key
            // releases never move the focus.
            if (handled || !e.pressed) break;
            if (e.keycode == Key::TAB) {
                handled = focus_next(e.shift);
            } else if (_arrow_nav) {
                if (e.keycode == Key::UP)
                    handled = focus_neighbour({0, -1});
                else if (e.keycode == Key::DOWN)
                    handled = focus_neighbour({0, 1});
                else if (e.keycode == Key::LEFT)
                    handled = focus_neighbour({-1, 0});
                else if (e.keycode == Key::RIGHT)
                    handled = focus_neighbour({1, 0});
            }
            break;
        }
        default:
            break;
    }
    _accepted = false;
    if (touch_press) {
        if (handled) {
            // Being blocked by a Stop control is enough here; the press need not be accepted.
            _touch_owner = e.index;
        } else {
            // No control took the finger: it leaves no press behind for the next one.
            _buttons_down = 0;
            _mouse_capture.reset();
        }
    } else if (touch && e.kind == InputKind::MouseButton) {
        // Lifts of other fingers returned early above, so this one is the owner's.
        _touch_owner = -1;
    }
    return handled;
}

// Forgets the control and everything inside it. The focus is dropped before the notification, so a
// handler that asks finds none.
void Gui::control_exiting(Control* control) {
    if (_focus.get() == control || (control && control->is_ancestor_of(_focus.get()))) {
        Control* f = _focus.get();
        _focus.reset();
        if (f) f->notify_focus(false);
    }
    for (auto& w : _hovered) {
        Control* c = w.get();
        if (c && (c == control || control->is_ancestor_of(c))) {
            // The entry is emptied, not erased, so the loop can go on. update_hover skips empty
            // entries later.
            w.reset();
            c->notify_mouse_exited();
        }
    }
    if (_hover_top.get() == control || (control && control->is_ancestor_of(_hover_top.get())))
        _hover_top.reset();
    if (_mouse_capture.get() == control || (control && control->is_ancestor_of(_mouse_capture.get()))) {
        _mouse_capture.reset();
    }
}

// --- Layout ----------------------------------------------------------------------------------------

void Gui::queue_sort(Container* container) {
    // The queue may name a container twice or outlive it; update_layout sorts that out through the
    // weak reference and the queued flag.
    _sort_queue.emplace_back(container);
}

void Gui::update_layout() {
    if (_theme_generation != Theme::generation()) {
        _theme_generation = Theme::generation();
        // Some theme changed in place: every control redraws and re-measures once.
        if (tree()) {
            tree()->root()->walk([](Node& n) {
                if (auto* c = dynamic_cast<Control*>(&n)) {
                    // Minimum sizes are marked stale across the whole tree before the second walk
                    // queues the sorts, so no container sorts with an old measurement.
                    c->_min_dirty = true;
                    c->_theme_changed_hook();
                    c->queue_redraw();
                }
            });
            tree()->root()->walk([](Node& n) {
                if (auto* c = dynamic_cast<Container*>(&n)) c->queue_sort();
            });
        }
        // Read again because a theme hook may itself have raised the generation; otherwise the
        // next call would repeat both walks.
        _theme_generation = Theme::generation();
    }
    static thread_local std::vector<std::pair<int, Container*>> batch;
    // A sort can resize children and queue more containers, which wait for the next round. The
    // limit of 16 stops containers that keep queueing each other, and what remains stays queued
    // for the next call.
    for (int round = 0; round < 16 && !_sort_queue.empty(); ++round) {
        batch.clear();
        for (auto& w : _sort_queue) {
            if (Container* c = w.get(); c && c->is_sort_queued()) batch.emplace_back(depth_of(c), c);
        }
        _sort_queue.clear();
        // Parents sort before their descendants, because a container needs its own final size
        // before it can place its children. At equal depth the queue order holds.
        std::stable_sort(batch.begin(), batch.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [d, c] : batch) {
            // Asked again because an earlier sort in this batch may have changed the flag.
            if (c->is_sort_queued()) c->sort_now();
        }
    }
}

}  // namespace qv
