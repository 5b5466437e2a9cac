#pragma once
// Control: the base of every UI element. A rectangle placed by anchors (fractions of the parent's
// rect) and offsets (pixels from those anchors), or by a container; a minimum size; pivot, rotation
// and scale (also used for hit-testing); mouse filter and focus; theme lookup with overrides.
//
// Theme lookup order for an item: this control's overrides, then each theme found walking up from
// this control to the window root (nearest first) — in each, the type variation and its bases, then
// the control's own types — then the Gui's root theme, then the Gui's built-in theme. A control in no
// tree with a Gui finds only its own themes (and no default font).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/cursor_shape.h"
#include "platform/render/canvas_item.h"
#include "platform/ui/theme.h"

namespace qv {

class Gui;
class Container;

enum class LayoutPreset : uint8_t {
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    CenterLeft,
    CenterTop,
    CenterRight,
    CenterBottom,
    Center,
    LeftWide,
    TopWide,
    RightWide,
    BottomWide,
    VCenterWide,
    HCenterWide,
    FullRect,
};
enum class LayoutPresetMode : uint8_t { MinSize, KeepWidth, KeepHeight, KeepSize };
enum class GrowDirection : uint8_t { Begin, End, Both };
enum SizeFlags : int {
    SIZE_SHRINK_BEGIN = 0,
    SIZE_FILL = 1,
    SIZE_EXPAND = 2,
    SIZE_EXPAND_FILL = 3,
    SIZE_SHRINK_CENTER = 4,
    SIZE_SHRINK_END = 8,
};
enum class MouseFilter : uint8_t { Stop, Pass, Ignore };
enum class FocusMode : uint8_t { None, Click, All };

class Control : public CanvasItem {
  public:
    explicit Control(std::string name = {});
    ~Control() override;
    [[nodiscard]] const char* class_name() const override { return "Control"; }

    // --- Placement -------------------------------------------------------------------------------
    void set_anchor(Side side, float anchor, bool keep_offset = false);
    [[nodiscard]] float anchor(Side side) const { return _anchor[side]; }
    void set_offset(Side side, float offset);
    [[nodiscard]] float offset(Side side) const { return _offset[side]; }
    void set_offsets(float left, float top, float right, float bottom);
    void set_anchors_preset(LayoutPreset preset, bool keep_offsets = false);
    void set_offsets_preset(LayoutPreset preset, LayoutPresetMode mode = LayoutPresetMode::MinSize,
                            int margin = 0);
    void set_anchors_and_offsets_preset(LayoutPreset preset,
                                        LayoutPresetMode mode = LayoutPresetMode::MinSize, int margin = 0);
    void set_grow_direction_h(GrowDirection d);
    void set_grow_direction_v(GrowDirection d);
    void set_grow_direction(GrowDirection d) { set_grow_direction_h(d), set_grow_direction_v(d); }

    void set_position(Vec2 position);  // keeps the size
    void set_size(Vec2 size);          // keeps the position; never below the combined minimum
    void set_rect(const Rect2& rect);
    void set_global_position(Vec2 position);
    [[nodiscard]] Vec2 position() const { return _pos; }
    [[nodiscard]] Vec2 size() const { return _size; }
    [[nodiscard]] Rect2 rect() const { return {_pos, _size}; }
    [[nodiscard]] Vec2 global_position() const { return to_global({}); }
    [[nodiscard]] Rect2 get_global_rect() const;  // bounding box in layer space, scale included
    [[nodiscard]] Rect2 parent_area() const;      // the rect the anchors refer to

    void set_pivot_offset(Vec2 pivot);
    [[nodiscard]] Vec2 pivot_offset() const { return _pivot; }
    void set_scale(Vec2 scale);
    [[nodiscard]] Vec2 scale() const { return _scale; }
    void set_rotation(float radians);
    [[nodiscard]] float rotation() const { return _rotation; }
    [[nodiscard]] Transform2D get_transform() const override;

    // --- Sizing ----------------------------------------------------------------------------------
    void set_custom_minimum_size(Vec2 size);
    [[nodiscard]] Vec2 custom_minimum_size() const { return _custom_min; }
    [[nodiscard]] Vec2 get_minimum_size() const;           // what the content needs
    [[nodiscard]] Vec2 get_combined_minimum_size() const;  // max of that and the custom minimum
    void update_minimum_size();                            // call when the content's needs change
    void set_h_size_flags(int flags);
    void set_v_size_flags(int flags);
    [[nodiscard]] int h_size_flags() const { return _h_flags; }
    [[nodiscard]] int v_size_flags() const { return _v_flags; }
    void set_stretch_ratio(float ratio);
    [[nodiscard]] float stretch_ratio() const { return _stretch_ratio; }
    void set_clip_contents(bool on);
    [[nodiscard]] bool is_clipping_contents() const { return _clip_contents; }

    // --- Input -----------------------------------------------------------------------------------
    void set_mouse_filter(MouseFilter f) { _mouse_filter = f; }
    [[nodiscard]] MouseFilter mouse_filter() const { return _mouse_filter; }
    void set_focus_mode(FocusMode m);
    [[nodiscard]] FocusMode focus_mode() const { return _focus_mode; }
    void grab_focus();
    void release_focus();
    [[nodiscard]] bool has_focus() const;
    void set_default_cursor_shape(CursorShape s) { _cursor = s; }
    [[nodiscard]] virtual CursorShape get_cursor_shape(Vec2 local) const { return _cursor; }
    void set_tooltip_text(std::string text) { _tooltip = std::move(text); }
    [[nodiscard]] const std::string& tooltip_text() const { return _tooltip; }
    [[nodiscard]] virtual std::string get_tooltip(Vec2 local) const { return _tooltip; }
    void accept_event();                                     // inside gui_input: the event stops here
    [[nodiscard]] virtual bool has_point(Vec2 local) const;  // hit-test in local space
    [[nodiscard]] Gui* gui() const;

    // --- Theme -----------------------------------------------------------------------------------
    void set_theme(std::shared_ptr<Theme> theme);
    [[nodiscard]] const std::shared_ptr<Theme>& theme() const { return _theme; }
    void set_theme_type_variation(std::string variation);

    [[nodiscard]] std::shared_ptr<StyleBox> get_theme_stylebox(std::string_view name,
                                                               std::string_view type = {}) const;
    [[nodiscard]] Color get_theme_color(std::string_view name, std::string_view type = {}) const;
    [[nodiscard]] int get_theme_constant(std::string_view name, std::string_view type = {}) const;
    [[nodiscard]] std::shared_ptr<Font> get_theme_font(std::string_view name,
                                                       std::string_view type = {}) const;
    [[nodiscard]] int get_theme_font_size(std::string_view name, std::string_view type = {}) const;
    [[nodiscard]] std::shared_ptr<Texture> get_theme_icon(std::string_view name,
                                                          std::string_view type = {}) const;
    [[nodiscard]] bool has_theme_item(ThemeDataType kind, std::string_view name,
                                      std::string_view type = {}) const;

    void add_theme_stylebox_override(std::string_view name, std::shared_ptr<StyleBox> style);
    void add_theme_color_override(std::string_view name, Color color);
    void add_theme_constant_override(std::string_view name, int value);
    void add_theme_font_override(std::string_view name, std::shared_ptr<Font> font);
    void add_theme_font_size_override(std::string_view name, int size);
    void add_theme_icon_override(std::string_view name, std::shared_ptr<Texture> icon);
    void remove_theme_override(ThemeDataType kind, std::string_view name);
    [[nodiscard]] bool has_theme_override(ThemeDataType kind, std::string_view name) const;
    void begin_bulk_theme_override() { ++_bulk_override; }
    void end_bulk_theme_override();

    // The types this control's items are looked up under, most specific first ("HSlider", "Slider").
    virtual void theme_type_chain(std::vector<std::string_view>& out) const;

    // --- Signals ---------------------------------------------------------------------------------
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    Signal<const InputEvent&> gui_input;
    Signal<> resized;
    Signal<> focus_entered;
    Signal<> focus_exited;
    Signal<> minimum_size_changed;
    Signal<> size_flags_changed;
    Signal<> theme_changed;

    // --- Called by the Gui -----------------------------------------------------------------------
    void dispatch_gui_input(const InputEvent& event);  // in local coordinates
    void notify_mouse_entered();
    void notify_mouse_exited();
    void notify_focus(bool entered);
    void notify_theme_changed();  // this subtree's lookups are stale
    void refresh_layout();        // re-applies anchors against the parent's rect (its size changed)
    [[nodiscard]] bool is_hovered() const { return _hovered; }

  protected:
    virtual Vec2 _get_minimum_size() const { return {}; }
    virtual void _gui_input(const InputEvent& event) {}
    virtual void _size_changed_hook() {}  // after the size changed
    virtual void _theme_changed_hook() {}
    virtual void _mouse_hover_changed() {}
    virtual void _focus_changed() {}
    void _enter_tree() override;
    void _exit_tree() override;
    void _visibility_changed() override;
    void _children_changed() override;

    // The rectangle as the control itself sees it.
    [[nodiscard]] Rect2 local_rect() const { return {{}, _size}; }

  private:
    friend class Gui;
    friend class Container;
    void compute_rect();  // from anchors and offsets
    void apply_rect(Vec2 pos, Vec2 size);
    void size_changed();
    void notify_parent_container();
    void invalidate_theme_cache();

    template <class T>
    const T* lookup(ThemeDataType kind, std::string_view name, std::string_view type) const;

    float _anchor[4] = {0, 0, 0, 0};
    float _offset[4] = {0, 0, 0, 0};
    GrowDirection _grow_h = GrowDirection::End;
    GrowDirection _grow_v = GrowDirection::End;
    Vec2 _pos, _size;
    Vec2 _pivot;
    Vec2 _scale{1.0f, 1.0f};
    float _rotation = 0.0f;
    Vec2 _custom_min;
    int _h_flags = SIZE_FILL;
    int _v_flags = SIZE_FILL;
    float _stretch_ratio = 1.0f;
    bool _clip_contents = false;
    MouseFilter _mouse_filter = MouseFilter::Stop;
    FocusMode _focus_mode = FocusMode::None;
    CursorShape _cursor = CursorShape::Arrow;
    std::string _tooltip;
    bool _hovered = false;
    mutable Vec2 _min_cache;
    mutable bool _min_dirty = true;
    bool _held_by_min = false;  // its offsets give less than its minimum size, which holds it larger

    std::shared_ptr<Theme> _theme;
    std::string _variation;
    struct Overrides {
        std::map<std::string, std::shared_ptr<StyleBox>, std::less<>> styles;
        std::map<std::string, Color, std::less<>> colors;
        std::map<std::string, int, std::less<>> constants;
        std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts;
        std::map<std::string, int, std::less<>> font_sizes;
        std::map<std::string, std::shared_ptr<Texture>, std::less<>> icons;
    } _overrides;
    int _bulk_override = 0;
    // Cached lookups: (kind, type, name) -> theme pointer that answered; dropped when any theme moves.
    mutable std::map<std::string, const void*, std::less<>> _theme_cache;
    mutable uint64_t _theme_cache_gen = 0;
};

}  // namespace qv
