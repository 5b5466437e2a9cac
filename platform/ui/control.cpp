/*
 * Keeps a control's rectangle, minimum size, focus and theme lookups in step with the scene tree.
 * Anchors and offsets are the source of a placement: compute_rect derives position and size from
 * them, enlarges the result to the combined minimum and, through apply_rect and size_changed,
 * passes a new size on to the children. Minimum sizes travel the other way, cached per control and
 * reported upward to a parent Container, which then sorts. Theme values come from the control's
 * own overrides, then from themes up the parent chain, then from the Gui's, and are cached until
 * the theme generation changes or the cache is cleared.
 */
#include "platform/ui/control.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/scene_tree.h"
#include "platform/ui/container.h"
#include "platform/ui/gui.h"

namespace qv {

Control::Control(std::string name) : CanvasItem(std::move(name)) {}
Control::~Control() = default;

Gui* Control::gui() const {
    return Gui::of(tree());
}

// --- Placement -------------------------------------------------------------------------------------

Rect2 Control::parent_area() const {
    // Positions are relative to the parent, so the area starts at zero. Under a parent that is not
    // a Control, the viewport size stands in, or a default size without a Gui.
    if (const auto* p = dynamic_cast<const Control*>(parent())) return {{}, p->_size};
    const Gui* g = gui();
    return {{}, g ? g->viewport_size() : Gui::default_viewport_size()};
}

void Control::set_anchor(Side side, float anchor, bool keep_offset) {
    const Rect2 pa = parent_area();
    const float extent = (side == SIDE_LEFT || side == SIDE_RIGHT) ? pa.size.x : pa.size.y;
    const float previous = _anchor[side];
    _anchor[side] = anchor;
    // In a parent 200 wide, moving the left anchor from 0 to 0.5 takes 100 off the offset; with
    // keep_offset the edge itself moves by 100.
    if (!keep_offset) _offset[side] -= (anchor - previous) * extent;  // the edge stays where it is
    compute_rect();
}

void Control::set_offset(Side side, float offset) {
    _offset[side] = offset;
    compute_rect();
}

void Control::set_offsets(float left, float top, float right, float bottom) {
    _offset[SIDE_LEFT] = left;
    _offset[SIDE_TOP] = top;
    _offset[SIDE_RIGHT] = right;
    _offset[SIDE_BOTTOM] = bottom;
    compute_rect();
}

namespace {

// Writes left, top, right, bottom. Callers pair these with _anchor and _offset by index, so the
// Side values must run in the same order. Equal anchors on an axis pin the control to a point; 0
// and 1 stretch it.
void preset_anchors(LayoutPreset p, float out[4]) {
    float l = 0, t = 0, r = 0, b = 0;
    switch (p) {
        case LayoutPreset::TopLeft:
            break;
        case LayoutPreset::TopRight:
            l = r = 1;
            break;
        case LayoutPreset::BottomLeft:
            t = b = 1;
            break;
        case LayoutPreset::BottomRight:
            l = r = t = b = 1;
            break;
        case LayoutPreset::CenterLeft:
            t = b = 0.5f;
            break;
        case LayoutPreset::CenterTop:
            l = r = 0.5f;
            break;
        case LayoutPreset::CenterRight:
            l = r = 1, t = b = 0.5f;
            break;
        case LayoutPreset::CenterBottom:
            l = r = 0.5f, t = b = 1;
            break;
        case LayoutPreset::Center:
            l = r = t = b = 0.5f;
            break;
        case LayoutPreset::LeftWide:
            b = 1;
            break;
        case LayoutPreset::TopWide:
            r = 1;
            break;
        case LayoutPreset::RightWide:
            l = r = b = 1;
            break;
        case LayoutPreset::BottomWide:
            t = b = r = 1;
            break;
        case LayoutPreset::VCenterWide:
            l = r = 0.5f, b = 1;
            break;
        case LayoutPreset::HCenterWide:
            t = b = 0.5f, r = 1;
            break;
        case LayoutPreset::FullRect:
            r = b = 1;
            break;
    }
    out[0] = l, out[1] = t, out[2] = r, out[3] = b;
}

}  // namespace

void Control::set_anchors_preset(LayoutPreset preset, bool keep_offsets) {
    float a[4];
    preset_anchors(preset, a);
    const Rect2 pa = parent_area();
    for (int s = 0; s < 4; ++s) {
        const float extent = (s == SIDE_LEFT || s == SIDE_RIGHT) ? pa.size.x : pa.size.y;
        // The correction needs the old anchor, so it has to come before the assignment below.
        if (!keep_offsets) _offset[s] -= (a[s] - _anchor[s]) * extent;
        _anchor[s] = a[s];
    }
    compute_rect();
}

// Works out offsets as if the control had the preset's anchors, then converts them to the anchors
// it really has; the anchors themselves are not changed.
void Control::set_offsets_preset(LayoutPreset preset, LayoutPresetMode mode, int margin) {
    float a[4];
    preset_anchors(preset, a);
    const Rect2 pa = parent_area();
    const Vec2 min = get_combined_minimum_size();
    // The minimum is the starting size on both axes; the keep modes retain the current size on
    // their axis, but never less than the minimum.
    Vec2 sz = min;
    if (mode == LayoutPresetMode::KeepWidth || mode == LayoutPresetMode::KeepSize)
        sz.x = std::max(_size.x, min.x);
    if (mode == LayoutPresetMode::KeepHeight || mode == LayoutPresetMode::KeepSize)
        sz.y = std::max(_size.y, min.y);
    const float m = static_cast<float>(margin);
    auto axis = [&](float a0, float a1, float want, float& o0, float& o1) {
        // With a margin of 8 and a wanted width of 50, anchor 0 gives 8 and 58, anchor 1 gives -58
        // and -8, and anchor 0.5 gives -25 and 25. The centred case ignores the margin.
        if (a0 != a1) {  // stretched along this axis: the margin on each side
            o0 = m;
            o1 = -m;
        } else if (a0 == 0.0f) {
            o0 = m;
            o1 = m + want;
        } else if (a0 == 1.0f) {
            o0 = -m - want;
            o1 = -m;
        } else {  // centred on the anchor
            // Only the first edge is rounded and the second is derived from it, so the size stays
            // exact: 51 gives -26 and 25.
            o0 = std::floor(-want * 0.5f);
            o1 = o0 + want;
        }
    };
    axis(a[0], a[2], sz.x, _offset[SIDE_LEFT], _offset[SIDE_RIGHT]);
    axis(a[1], a[3], sz.y, _offset[SIDE_TOP], _offset[SIDE_BOTTOM]);
    // Offsets are relative to the control's own anchors, which may differ from the preset's.
    for (int s = 0; s < 4; ++s) {
        const float extent = (s == SIDE_LEFT || s == SIDE_RIGHT) ? pa.size.x : pa.size.y;
        // If the preset anchor is 1 but the control is anchored at 0 in a parent 200 wide, an
        // offset of -8 becomes 192, which is the same edge.
        _offset[s] += (a[s] - _anchor[s]) * extent;
    }
    compute_rect();
}

void Control::set_anchors_and_offsets_preset(LayoutPreset preset, LayoutPresetMode mode, int margin) {
    float a[4];
    preset_anchors(preset, a);
    // With the anchors set first, the conversion at the end of set_offsets_preset adds zero.
    for (int s = 0; s < 4; ++s) _anchor[s] = a[s];
    set_offsets_preset(preset, mode, margin);
}

// The grow direction matters only while the anchored size is below the minimum; it picks which
// edge gives way.
void Control::set_grow_direction_h(GrowDirection d) {
    _grow_h = d;
    compute_rect();
}

void Control::set_grow_direction_v(GrowDirection d) {
    _grow_v = d;
    compute_rect();
}

void Control::set_position(Vec2 p) {
    set_rect({p, _size});
}
void Control::set_size(Vec2 s) {
    set_rect({_pos, s});
}

// The inverse of compute_rect: the anchors stay and the offsets are solved for. A right edge at
// 150 with anchor 1 in a parent 200 wide gives an offset of -50. The final size can still exceed
// the one asked for, because compute_rect applies the minimum.
void Control::set_rect(const Rect2& r) {
    const Rect2 pa = parent_area();
    _offset[SIDE_LEFT] = r.position.x - _anchor[SIDE_LEFT] * pa.size.x;
    _offset[SIDE_TOP] = r.position.y - _anchor[SIDE_TOP] * pa.size.y;
    _offset[SIDE_RIGHT] = r.end().x - _anchor[SIDE_RIGHT] * pa.size.x;
    _offset[SIDE_BOTTOM] = r.end().y - _anchor[SIDE_BOTTOM] * pa.size.y;
    compute_rect();
}

void Control::set_global_position(Vec2 p) {
    const CanvasItem* pi = parent_item();
    // The position is stored relative to the parent item, so a global point is first taken into
    // that item's space.
    set_position(pi ? pi->to_local(p) : p);
}

Rect2 Control::get_global_rect() const {
    return get_global_transform().xform_rect(local_rect());
}

// Pivot, scale and rotation feed get_transform only; the layout rectangle and the minimum size do
// not depend on them.
void Control::set_pivot_offset(Vec2 pivot) {
    _pivot = pivot;
}
void Control::set_scale(Vec2 scale) {
    _scale = scale;
}
void Control::set_rotation(float radians) {
    _rotation = radians;
}

Transform2D Control::get_transform() const {
    Transform2D t = Transform2D::make(_pos + _pivot, _rotation, _scale);
    // Taking the transformed pivot off the origin keeps the pivot point fixed under rotation and
    // scale. On one axis, position 10, pivot 5 and scale 2 give an origin of 15 - 10 = 5, and
    // local 5 still maps to 15.
    t.origin = t.origin - t.basis_xform(_pivot);
    return t;
}

void Control::compute_rect() {
    const Rect2 pa = parent_area();
    const float l = pa.position.x + _anchor[SIDE_LEFT] * pa.size.x + _offset[SIDE_LEFT];
    const float t = pa.position.y + _anchor[SIDE_TOP] * pa.size.y + _offset[SIDE_TOP];
    const float r = pa.position.x + _anchor[SIDE_RIGHT] * pa.size.x + _offset[SIDE_RIGHT];
    const float b = pa.position.y + _anchor[SIDE_BOTTOM] * pa.size.y + _offset[SIDE_BOTTOM];
    Vec2 pos{l, t}, size{r - l, b - t};
    const Vec2 min = get_combined_minimum_size();
    // Recorded before growing, while the size the offsets ask for is still known.
    // update_minimum_size uses it to decide whether a falling minimum should let the control
    // shrink back.
    _held_by_min = size.x < min.x || size.y < min.y;
    auto grow = [](float& p, float& s, float m, GrowDirection d) {
        if (s >= m) return;
        const float extra = m - s;
        // For a size of 30 and a minimum of 50, Begin moves the near edge back by 20, Both by 10,
        // and otherwise only the far edge moves out.
        if (d == GrowDirection::Begin)
            p -= extra;
        else if (d == GrowDirection::Both)
            p -= std::floor(extra * 0.5f);
        s = m;
    };
    grow(pos.x, size.x, min.x, _grow_h);
    grow(pos.y, size.y, min.y, _grow_v);
    apply_rect(pos, size);
}

void Control::apply_rect(Vec2 pos, Vec2 size) {
    // The comparison needs the old size, while the handlers reached through size_changed must
    // already see the new rectangle. A change of position alone triggers nothing here.
    const bool size_moved = size != _size;
    _pos = pos;
    _size = size;
    if (size_moved) size_changed();
}

void Control::size_changed() {
    // The clip rectangle is handed over as a value, so it has to be renewed at each new size.
    if (_clip_contents) set_clip_rect(local_rect());
    queue_redraw();
    _size_changed_hook();
    resized.emit();
    if (auto* self = dynamic_cast<Container*>(this)) self->queue_sort();
    for (const auto& ch : children()) {
        if (auto* c = dynamic_cast<Control*>(ch.get())) {
            // Children of a Container are left to the sort queued above. For other parents the
            // anchors refer to this size, so each child is recomputed; the recursion stops where a
            // child's size does not change.
            if (!dynamic_cast<Container*>(this)) c->compute_rect();
        }
    }
}

void Control::refresh_layout() {
    compute_rect();
}

// --- Sizing ----------------------------------------------------------------------------------------

void Control::set_custom_minimum_size(Vec2 size) {
    if (size == _custom_min) return;
    _custom_min = size;
    update_minimum_size();
}

Vec2 Control::get_minimum_size() const {
    // _get_minimum_size runs only while the cache is stale. Anything that alters its result must
    // go through update_minimum_size, or the old value keeps being returned.
    if (_min_dirty) {
        _min_cache = _get_minimum_size();
        _min_dirty = false;
    }
    return _min_cache;
}

Vec2 Control::get_combined_minimum_size() const {
    const Vec2 m = get_minimum_size();
    // The custom minimum can raise the computed one but not lower it: 40 by 20 with a custom 100
    // by 0 gives 100 by 20.
    return {std::max(m.x, _custom_min.x), std::max(m.y, _custom_min.y)};
}

void Control::update_minimum_size() {
    // Marked stale before the signal, so a handler that reads the minimum gets the new one.
    _min_dirty = true;
    minimum_size_changed.emit();
    const Vec2 min = get_combined_minimum_size();
    // A control its minimum held larger than its offsets goes back to them as the minimum falls
    // (inside a container the container places it).
    if (_size.x < min.x || _size.y < min.y || (_held_by_min && !dynamic_cast<Container*>(parent())))
        compute_rect();
    notify_parent_container();
}

// The parent's own update_minimum_size calls this again, so a change climbs through nested
// containers and stops at the first parent that is not a Container.
void Control::notify_parent_container() {
    if (auto* c = dynamic_cast<Container*>(parent())) {
        c->update_minimum_size();
        c->queue_sort();
    }
}

void Control::set_h_size_flags(int flags) {
    if (flags == _h_flags) return;
    _h_flags = flags;
    size_flags_changed.emit();
    notify_parent_container();
}

void Control::set_v_size_flags(int flags) {
    if (flags == _v_flags) return;
    _v_flags = flags;
    size_flags_changed.emit();
    notify_parent_container();
}

void Control::set_stretch_ratio(float ratio) {
    _stretch_ratio = ratio;
    notify_parent_container();
}

void Control::set_clip_contents(bool on) {
    _clip_contents = on;
    set_clip_rect(on ? std::optional<Rect2>(local_rect()) : std::nullopt);
}

// --- Input -----------------------------------------------------------------------------------------

void Control::set_focus_mode(FocusMode m) {
    _focus_mode = m;
    // A control that can no longer take focus must not stay the focus owner.
    if (m == FocusMode::None && has_focus()) release_focus();
}

void Control::grab_focus() {
    // The request is silently dropped when focus is disabled or the control is outside the tree.
    if (_focus_mode == FocusMode::None || !is_inside_tree()) return;
    if (Gui* g = gui()) g->set_focus(this);
}

void Control::release_focus() {
    Gui* g = gui();
    // The owner is checked first, so releasing from one control does not take focus away from
    // another.
    if (g && g->focus_owner() == this) g->set_focus(nullptr);
}

bool Control::has_focus() const {
    const Gui* g = gui();
    return g && g->focus_owner() == this;
}

void Control::accept_event() {
    if (Gui* g = gui()) g->accept_event();
}

bool Control::has_point(Vec2 local) const {
    return local_rect().has_point(local);
}

void Control::dispatch_gui_input(const InputEvent& event) {
    // The virtual handler runs before the signal's listeners, and the signal is emitted whatever
    // the handler did with the event.
    _gui_input(event);
    gui_input.emit(event);
}

void Control::notify_mouse_entered() {
    // Set before the hook and the signal, so both see the new hover state.
    _hovered = true;
    _mouse_hover_changed();
    mouse_entered.emit();
}

void Control::notify_mouse_exited() {
    _hovered = false;
    _mouse_hover_changed();
    mouse_exited.emit();
}

void Control::notify_focus(bool entered) {
    queue_redraw();
    _focus_changed();
    if (entered)
        focus_entered.emit();
    else
        focus_exited.emit();
}

// --- Tree ------------------------------------------------------------------------------------------

void Control::_enter_tree() {
    CanvasItem::_enter_tree();
    // Themes are inherited from ancestors, so lookups and minimum sizes cached under another
    // parent may be wrong here. Both are made stale before compute_rect, which reads the minimum.
    invalidate_theme_cache();
    _min_dirty = true;
    compute_rect();
    notify_parent_container();
}

void Control::_exit_tree() {
    // The Gui is found through tree(), so this relies on the tree still being reachable during the
    // exit.
    if (Gui* g = gui()) g->control_exiting(this);
    notify_parent_container();
}

void Control::_visibility_changed() {
    // Containers leave hidden children out of their minimum and their sort, so showing or hiding
    // one changes both.
    notify_parent_container();
    if (!is_visible()) {
        if (Gui* g = gui()) g->control_exiting(this);
    }
}

void Control::_children_changed() {
    // Only a Container derives its minimum size and placement from its child list; other controls
    // ignore the change.
    if (auto* self = dynamic_cast<Container*>(this)) {
        self->update_minimum_size();
        self->queue_sort();
    }
}

// --- Theme -----------------------------------------------------------------------------------------

void Control::set_theme(std::shared_ptr<Theme> theme) {
    _theme = std::move(theme);
    // Cached lookups are raw pointers into theme objects. The new generation makes them stale in
    // every control, so none reads an entry of the replaced theme.
    Theme::bump_generation();
    notify_theme_changed();
}

void Control::set_theme_type_variation(std::string variation) {
    _variation = std::move(variation);
    // The variation is not part of the cache key, so the cache must be cleared here or lookups
    // would keep answering for the previous variation.
    notify_theme_changed();
}

void Control::notify_theme_changed() {
    walk([](Node& n) {
        if (auto* c = dynamic_cast<Control*>(&n)) {
            // Cleared before the hook, so that a hook fetching theme values gets the new ones.
            c->invalidate_theme_cache();
            c->_theme_changed_hook();
            c->_min_dirty = true;
            c->queue_redraw();
            c->theme_changed.emit();
            if (auto* box = dynamic_cast<Container*>(c)) box->queue_sort();
        }
    });
    // Runs after the walk, when the minimum sizes of the controls it met are already marked stale,
    // and reports the result upward once.
    update_minimum_size();
}

void Control::invalidate_theme_cache() {
    _theme_cache.clear();
    _theme_cache_gen = Theme::generation();
}

void Control::theme_type_chain(std::vector<std::string_view>& out) const {
    // Appends without clearing, because lookup may already have put the variation types in front.
    out.push_back(class_name());
}

namespace {

template <class T>
const T* find_item(const Theme& t, ThemeDataType kind, std::string_view name, std::string_view type) {
    // The C++ type settles the kind of item except for int, which serves both font sizes and
    // constants; only there is the runtime kind consulted.
    if constexpr (std::is_same_v<T, Color>)
        return t.find_color(name, type);
    else if constexpr (std::is_same_v<T, std::shared_ptr<StyleBox>>)
        return t.find_stylebox(name, type);
    else if constexpr (std::is_same_v<T, std::shared_ptr<Font>>)
        return t.find_font(name, type);
    else if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>)
        return t.find_icon(name, type);
    else if (kind == ThemeDataType::FontSize)
        return t.find_font_size(name, type);
    else
        return t.find_constant(name, type);
}

}  // namespace

// Returns a pointer into an override map or a theme, or null if nothing matches; the getters below
// copy the value at once. T must be the type that belongs to kind, because the cache holds untyped
// pointers that are cast back to T.
template <class T>
const T* Control::lookup(ThemeDataType kind, std::string_view name, std::string_view type) const {
    // 1. This control's overrides apply to its own lookups (no explicit type).
    if (type.empty()) {
        auto pick = [&](const auto& map) -> const T* {
            auto it = map.find(name);
            return it == map.end() ? nullptr : &it->second;
        };
        const T* o = nullptr;
        if constexpr (std::is_same_v<T, std::shared_ptr<StyleBox>>)
            o = pick(_overrides.styles);
        else if constexpr (std::is_same_v<T, Color>)
            o = pick(_overrides.colors);
        else if constexpr (std::is_same_v<T, std::shared_ptr<Font>>)
            o = pick(_overrides.fonts);
        else if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>)
            o = pick(_overrides.icons);
        else
            o = pick(kind == ThemeDataType::FontSize ? _overrides.font_sizes : _overrides.constants);
        // An override holding a null pointer still counts as found, so a null style hides the
        // theme's style. Overrides are read before the cache and never stored in it.
        if (o) return o;
    }
    // Each control notices a theme change lazily, at its next lookup, by comparing generations.
    if (_theme_cache_gen != Theme::generation()) {
        _theme_cache.clear();
        _theme_cache_gen = Theme::generation();
    }
    std::string key;
    key.reserve(name.size() + type.size() + 2);
    key.push_back(static_cast<char>('0' + static_cast<int>(kind)));
    key.append(type);
    // The separator keeps type and name apart; without it "ab" with "c" and "a" with "bc" would
    // share a key.
    key.push_back('\x1f');
    key.append(name);
    if (auto it = _theme_cache.find(key); it != _theme_cache.end()) return static_cast<const T*>(it->second);

    // 2. The themes from here up to the window root, then the Gui's, then its built-in one.
    static thread_local std::vector<const Theme*> themes;
    // The vector is shared by later calls on this thread to save allocations, so it must be
    // emptied first, and theme_type_chain must not start a lookup of the same T.
    themes.clear();
    // Nearest theme first. Nodes that are not controls are passed over and do not end the climb.
    for (const Node* n = this; n; n = n->parent()) {
        if (const auto* c = dynamic_cast<const Control*>(n)) {
            if (c->_theme) themes.push_back(c->_theme.get());
        }
    }
    if (const Gui* g = gui()) {
        if (g->theme()) themes.push_back(g->theme().get());
        if (g->default_theme()) themes.push_back(g->default_theme().get());
    }

    static thread_local std::vector<std::string_view> types;
    types.clear();
    if (!type.empty()) {
        types.push_back(type);
    } else {
        if (!_variation.empty()) {
            // A variation and its bases, as any theme in the chain declares them.
            std::string_view v = _variation;
            // The limit of eight steps ends the loop if variations name each other as base.
            for (int guard = 0; !v.empty() && guard < 8; ++guard) {
                types.push_back(v);
                std::string_view base;
                for (const Theme* t : themes) {
                    base = t->type_variation_base(v);
                    if (!base.empty()) break;
                }
                v = base;
            }
        }
        theme_type_chain(types);
    }
    const T* found = nullptr;
    // Themes form the outer loop, so a nearer theme wins even with a more general type: a base
    // type's item there beats a variation's item in a theme further up.
    for (const Theme* t : themes) {
        for (std::string_view ty : types) {
            if ((found = find_item<T>(*t, kind, name, ty))) break;
        }
        if (found) break;
    }
    // A miss is stored as null, so repeated requests for an absent item skip the search as well.
    _theme_cache.emplace(std::move(key), found);
    return found;
}

std::shared_ptr<StyleBox> Control::get_theme_stylebox(std::string_view name, std::string_view type) const {
    const auto* s = lookup<std::shared_ptr<StyleBox>>(ThemeDataType::StyleBox, name, type);
    return s ? *s : nullptr;
}

Color Control::get_theme_color(std::string_view name, std::string_view type) const {
    const auto* c = lookup<Color>(ThemeDataType::Color, name, type);
    // Opaque black when no item is found.
    return c ? *c : Color(0, 0, 0, 1);
}

int Control::get_theme_constant(std::string_view name, std::string_view type) const {
    const auto* c = lookup<int>(ThemeDataType::Constant, name, type);
    // A missing constant reads as 0, the same as one set to 0; has_theme_item tells them apart.
    return c ? *c : 0;
}

std::shared_ptr<Font> Control::get_theme_font(std::string_view name, std::string_view type) const {
    // A null font counts as missing here, so a null override falls through to the default fonts.
    if (const auto* f = lookup<std::shared_ptr<Font>>(ThemeDataType::Font, name, type); f && *f) return *f;
    // No item anywhere: the nearest theme's default font.
    for (const Node* n = this; n; n = n->parent()) {
        if (const auto* c = dynamic_cast<const Control*>(n); c && c->_theme && c->_theme->default_font())
            return c->_theme->default_font();
    }
    const Gui* g = gui();
    if (!g) return nullptr;
    if (g->theme() && g->theme()->default_font()) return g->theme()->default_font();
    return g->default_theme() ? g->default_theme()->default_font() : nullptr;
}

int Control::get_theme_font_size(std::string_view name, std::string_view type) const {
    // Sizes of zero or below are treated as unset, here and in the defaults that follow; 0 is
    // returned when no source has a usable size.
    if (const auto* s = lookup<int>(ThemeDataType::FontSize, name, type); s && *s > 0) return *s;
    for (const Node* n = this; n; n = n->parent()) {
        if (const auto* c = dynamic_cast<const Control*>(n);
            c && c->_theme && c->_theme->default_font_size() > 0)
            return c->_theme->default_font_size();
    }
    const Gui* g = gui();
    if (!g) return 0;
    if (g->theme() && g->theme()->default_font_size() > 0) return g->theme()->default_font_size();
    return g->default_theme() ? g->default_theme()->default_font_size() : 0;
}

std::shared_ptr<Texture> Control::get_theme_icon(std::string_view name, std::string_view type) const {
    const auto* t = lookup<std::shared_ptr<Texture>>(ThemeDataType::Icon, name, type);
    return t ? *t : nullptr;
}

// Uses the same search as the getters, so with an empty type this control's overrides count. The
// default font and font size are not considered.
bool Control::has_theme_item(ThemeDataType kind, std::string_view name, std::string_view type) const {
    switch (kind) {
        case ThemeDataType::StyleBox:
            return lookup<std::shared_ptr<StyleBox>>(kind, name, type) != nullptr;
        case ThemeDataType::Color:
            return lookup<Color>(kind, name, type) != nullptr;
        case ThemeDataType::Constant:
        case ThemeDataType::FontSize:
            return lookup<int>(kind, name, type) != nullptr;
        case ThemeDataType::Font:
            return lookup<std::shared_ptr<Font>>(kind, name, type) != nullptr;
        case ThemeDataType::Icon:
            return lookup<std::shared_ptr<Texture>>(kind, name, type) != nullptr;
    }
    return false;
}

void Control::add_theme_stylebox_override(std::string_view name, std::shared_ptr<StyleBox> style) {
    _overrides.styles[std::string(name)] = std::move(style);
    // During a bulk change the value is stored and readable at once; only the notification waits
    // for end_bulk_theme_override.
    if (!_bulk_override) notify_theme_changed();
}
void Control::add_theme_color_override(std::string_view name, Color color) {
    _overrides.colors[std::string(name)] = color;
    if (!_bulk_override) notify_theme_changed();
}
void Control::add_theme_constant_override(std::string_view name, int value) {
    _overrides.constants[std::string(name)] = value;
    if (!_bulk_override) notify_theme_changed();
}
void Control::add_theme_font_override(std::string_view name, std::shared_ptr<Font> font) {
    _overrides.fonts[std::string(name)] = std::move(font);
    if (!_bulk_override) notify_theme_changed();
}
void Control::add_theme_font_size_override(std::string_view name, int size) {
    _overrides.font_sizes[std::string(name)] = size;
    if (!_bulk_override) notify_theme_changed();
}
void Control::add_theme_icon_override(std::string_view name, std::shared_ptr<Texture> icon) {
    _overrides.icons[std::string(name)] = std::move(icon);
    if (!_bulk_override) notify_theme_changed();
}

void Control::remove_theme_override(ThemeDataType kind, std::string_view name) {
    auto drop = [&](auto& map) {
        auto it = map.find(name);
        if (it != map.end()) map.erase(it);
    };
    switch (kind) {
        case ThemeDataType::StyleBox:
            drop(_overrides.styles);
            break;
        case ThemeDataType::Color:
            drop(_overrides.colors);
            break;
        case ThemeDataType::Constant:
            drop(_overrides.constants);
            break;
        case ThemeDataType::Font:
            drop(_overrides.fonts);
            break;
        case ThemeDataType::FontSize:
            drop(_overrides.font_sizes);
            break;
        case ThemeDataType::Icon:
            drop(_overrides.icons);
            break;
    }
    // Notifies even if there was no such override to remove.
    if (!_bulk_override) notify_theme_changed();
}

// Looks only at this control's own overrides, whereas has_theme_item also searches the themes.
bool Control::has_theme_override(ThemeDataType kind, std::string_view name) const {
    auto has = [&](const auto& map) { return map.find(name) != map.end(); };
    switch (kind) {
        case ThemeDataType::StyleBox:
            return has(_overrides.styles);
        case ThemeDataType::Color:
            return has(_overrides.colors);
        case ThemeDataType::Constant:
            return has(_overrides.constants);
        case ThemeDataType::Font:
            return has(_overrides.fonts);
        case ThemeDataType::FontSize:
            return has(_overrides.font_sizes);
        case ThemeDataType::Icon:
            return has(_overrides.icons);
    }
    return false;
}

void Control::end_bulk_theme_override() {
    // The counter lets bulk changes nest: from 2, the first call leaves 1 and stays quiet, and the
    // second reaches 0 and notifies once. A call at 0 does nothing.
    if (_bulk_override > 0 && --_bulk_override == 0) notify_theme_changed();
}

}  // namespace qv
