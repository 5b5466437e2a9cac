// Icons (looked up once per name, misses included) and the one game-wide hover tip.
#include <algorithm>

#include "game/ui_kit/ui_kit.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/render/canvas_layer.h"
#include "platform/render/texture.h"
#include "platform/scene/task.h"
#include "platform/scene/tween.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv {

// ---- icons ----

std::shared_ptr<Texture> UiKit::icon(std::string_view icon_name) {
    // A cached null is returned as well, so a name that failed once never touches the disk again.
    if (const auto it = _icons.find(icon_name); it != _icons.end()) return it->second;
    std::shared_ptr<Texture> found;
    // For "sword" the order is sword.png, svg/sword.png, sword.svg, svg/sword.svg, and then the
    // same four with each prefix. A plain name therefore wins over a prefixed one, and png over
    // svg.
    for (const std::string_view prefix : {"", "vennic_", "ostravine_"}) {
        const std::string candidate = std::string(prefix) + std::string(icon_name);
        for (const std::string_view ext : {"png", "svg"}) {
            const std::string file = candidate + "." + std::string(ext);
            std::string path = std::string(ICON_DIR) + file;
            if (!_options.exists(path)) path = std::string(ICON_DIR) + "svg/" + file;
            if (!_options.exists(path)) continue;
            found = _options.load_texture(path);
            // A file that exists but does not decode leaves `found` null, so the search moves on
            // to the next prefix, not to the other extension.
            if (!found) log_warning(format_text("无法解码图标文件：%s", path));
            break;  // the first path that exists ends this candidate's search
        }
        if (found) break;
    }
    // Stored even when null, which also limits the warning below to one per name.
    _icons.emplace(std::string(icon_name), found);
    if (!found) log_warning(format_text("缺少图标资源：%s", std::string(icon_name)));
    return found;
}

std::unique_ptr<TextureRect> UiKit::icon_rect(std::string_view icon_name, int px, Color tint) {
    auto r = std::make_unique<TextureRect>();
    r->set_texture(icon(icon_name));
    // The texture's own size must not count towards the minimum, so that `px` alone decides how
    // large the icon is laid out.
    r->set_expand_mode(ExpandMode::IgnoreSize);
    r->set_stretch_mode(StretchMode::KeepAspectCentered);
    r->set_texture_filter(TextureFilter::Linear);
    r->set_custom_minimum_size({static_cast<float>(px), static_cast<float>(px)});
    r->set_self_modulate(tint);
    r->set_mouse_filter(MouseFilter::Ignore);
    return r;
}

void UiKit::prewarm_icons_async() {
    start(prewarm_task());
}

Task UiKit::prewarm_task() {
    // Owned by the kit: freeing the kit cancels the remaining loads.
    for (const std::string_view name : ICON_PREWARM) {
        (void)icon(name);
        // One name per frame spreads the decoding out instead of stalling a single frame; the
        // textures stay behind in the icon cache.
        co_await next_frame();
    }
}

// ---- tooltips ----

void UiKit::build_tip_layer() {
    // The layer is owned by the kit as a child; the `_tip_*` pointers only refer into that
    // subtree.
    auto layer = std::make_unique<CanvasLayer>("TooltipLayer", TOOLTIP_LAYER);
    _tip_layer = static_cast<CanvasLayer*>(add_child(std::move(layer)));
    auto box = std::make_shared<StyleBoxFlat>();
    box->bg_color = Color(0.012f, 0.028f, 0.06f, 0.97f);
    box->border_color = CYAN.with_alpha(0.34f);
    box->set_border_width_all(1);
    box->set_corner_radius_all(9);
    box->set_content_margin(SIDE_LEFT, 12);
    box->set_content_margin(SIDE_RIGHT, 12);
    box->set_content_margin(SIDE_TOP, 6);
    box->set_content_margin(SIDE_BOTTOM, 7);
    box->shadow_color = Color(0, 0, 0, 0.45f);
    box->shadow_size = 8;
    _tip_panel = _tip_layer->make_child<PanelContainer>("TipPanel");
    _tip_panel->add_theme_stylebox_override("panel", box);
    // The tip must not take the pointer, or appearing under it could end the hover that opened it.
    _tip_panel->set_mouse_filter(MouseFilter::Ignore);
    _tip_panel->hide();
    _tip_label = _tip_panel->add(label("", 11, INK));
    _tip_label->set_mouse_filter(MouseFilter::Ignore);
}

// Centres the tip above `rect`, or below it when there is no room. A 120x30 tip for a 40x40 rect
// at (100, 200) lands at (60, 160); with the rect at y = 20, the first y is -20, so it flips to 20
// + 40 + 10 = 70.
Vec2 UiKit::tip_position(const Rect2& rect, Vec2 size, Vec2 visible) {
    float x = rect.position.x + rect.size.x * 0.5f - size.x * 0.5f;
    // The inner max keeps the upper bound from dropping below 8, since std::clamp needs low <=
    // high. A tip wider than the view is pinned to the left margin.
    x = std::clamp(x, 8.0f, std::max(visible.x - size.x - 8.0f, 8.0f));
    float y = rect.position.y - size.y - 10.0f;
    if (y < 8.0f) y = rect.position.y + rect.size.y + 10.0f;
    y = std::clamp(y, 8.0f, std::max(visible.y - size.y - 8.0f, 8.0f));
    return {x, y};
}

void UiKit::bind_tip(Control* control, std::string_view text, std::string_view loc_key) {
    if (!control) return;
    control->set_tooltip_text({});
    // Only the key is kept, and it is translated when the tip shows, so the text follows the
    // language in use at that moment.
    if (!loc_key.empty()) control->set_meta("loc_tip_key", std::string(loc_key));
    WeakRef<Control> weak(control);
    // Copied because the view may be gone by the time the control is hovered.
    const std::string fixed(text);
    control->mouse_entered.connect(this, [this, weak, fixed] {
        if (Control* c = weak.get()) tip_show_request(c, fixed);
    });
    control->mouse_exited.connect(this, [this, weak] {
        if (Control* c = weak.get()) tip_hide_request(c);
    });
    control->tree_exiting.connect(this, [this] { tip_forget(); });
}

void UiKit::tip_show_request(Control* control, std::string text) {
    // Every show, hide or forget raises the token, which cancels callbacks still waiting. Entering
    // A gives 1, leaving it 2, entering B 3; when A's delay ends, 1 no longer matches and nothing
    // is shown.
    const uint64_t token = ++_tip_token;
    _tip_control = control;
    WeakRef<Control> weak(control);
    after(TIP_DELAY, [this, token, weak, text = std::move(text)] {
        Control* c = weak.get();
        // During the delay the control may have been freed, hidden or replaced as the hover
        // target.
        if (token != _tip_token || !c || _tip_control.get() != c || !c->is_visible_in_tree()) return;
        if (!_tip_panel || !_tip_label) return;
        const Variant key = c->get_meta("loc_tip_key");
        _tip_label->set_text(key.type() == Variant::Type::String ? translate(key.as_string()) : text);
        // Measured after the text is set, because both the size and the position depend on it.
        const Vec2 size = _tip_panel->get_combined_minimum_size();
        _tip_panel->set_size(size);
        _tip_panel->set_position(tip_position(c->get_global_rect(), size, visible_size()));
        // The pivot at the centre makes the tip grow from its middle rather than from its top left
        // corner.
        _tip_panel->set_pivot_offset(size * 0.5f);
        _tip_panel->set_modulate(Color(1, 1, 1, 0));
        _tip_panel->set_scale({0.96f, 0.96f});
        _tip_panel->show();
        // A fade-out still running would end in hide() and take the new tip with it.
        if (Tween* old = _tip_tween.get()) old->kill();
        Tween* t = _tip_panel->create_tween();
        t->set_parallel(true);
        PanelContainer* p = _tip_panel;
        t->tween_property<Color>([p] { return p->modulate(); }, [p](Color v) { p->set_modulate(v); },
                                 Color(1, 1, 1, 1), 0.12)
            .set_trans(Trans::Linear);
        t->tween_property<Vec2>([p] { return p->scale(); }, [p](Vec2 v) { p->set_scale(v); }, Vec2{1, 1},
                                0.16)
            .set_trans(Trans::Quad)
            .set_ease(Ease::Out);
        _tip_tween = t;
    });
}

void UiKit::tip_hide_request(Control* control) {
    // A late exit from a control that has already lost the tip to another must not cancel the
    // newer request.
    if (_tip_control.get() != control) return;
    ++_tip_token;
    _tip_control.reset();
    // With nothing on screen, the raised token has already cancelled the waiting tip, so no fade
    // is needed.
    if (!_tip_panel || !_tip_panel->is_visible()) return;
    if (Tween* old = _tip_tween.get()) old->kill();
    PanelContainer* p = _tip_panel;
    Tween* t = _tip_panel->create_tween();
    t->tween_property<Color>([p] { return p->modulate(); }, [p](Color v) { p->set_modulate(v); },
                             Color(1, 1, 1, 0), 0.1)
        .set_trans(Trans::Linear);
    // Runs after the fade, as this tween is not set to parallel.
    t->tween_callback([p] { p->hide(); });
    _tip_tween = t;
}

// Drops both the waiting request and the visible tip at once, without a fade, for when a bound
// control leaves the tree.
void UiKit::tip_forget() {
    ++_tip_token;
    _tip_control.reset();
    if (Tween* old = _tip_tween.get()) old->kill();
    if (_tip_panel) _tip_panel->hide();
}

}  // namespace qv
