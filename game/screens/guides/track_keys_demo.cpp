/*
 * Draws a row of lane key caps and reports left-button presses and releases on them. Held state
 * has two inputs: _gui_input changes it and emits a signal, while set_key changes it silently for
 * an owner that has already seen the key. A new press also starts a flash, which _process fades
 * and _draw shows as a ring. Drawing and hit testing both take their geometry from cap_rect, so
 * the caps and their pointer areas move together.
 */
#include "game/data/lane_math.h"
#include "game/screens/guides/track_keys_demo.h"

#include <cmath>
#include <numbers>
#include <string>

#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/input/input_event.h"
#include "platform/render/draw_list.h"
#include "platform/text/font.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/text_draw.h"

namespace qv {

namespace {

constexpr std::string_view LANE_NUMBERS[TrackKeysDemo::CAPS] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};

std::shared_ptr<StyleBoxFlat> cap_style(Color fill, Color border, int width) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = fill;
    s->border_color = border;
    s->set_border_width_all(width);
    s->set_corner_radius_all(8);
    s->anti_aliasing = true;
    return s;
}

}  // namespace

TrackKeysDemo::TrackKeysDemo() : Control("TrackKeysDemo"), _accent(UiKit::CYAN) {
    set_mouse_filter(MouseFilter::Stop);
    set_default_cursor_shape(CursorShape::PointingHand);
}

TrackKeysDemo::~TrackKeysDemo() = default;

void TrackKeysDemo::build_styles() {
    _normal = cap_style(Color(1, 1, 1, 0.035f), Color(1, 1, 1, 0.16f), 1);
    _hovered = cap_style(_accent.with_alpha(0.1f), _accent.with_alpha(0.7f), 2);
    _down = cap_style(_accent.with_alpha(0.94f), Color(1, 1, 1, 0.92f), 2);
}

// The setup runs on the first entry only, so entering the tree again keeps the held caps and
// running flashes.
void TrackKeysDemo::_enter_tree() {
    Control::_enter_tree();
    if (_entered) return;
    _entered = true;
    build_styles();
    _held = {};
    _flash = {};
    _flash_color.fill(_accent);
}

// Before the first entry only the colour is stored, because _enter_tree builds the styles from it.
// Afterwards the styles are rebuilt at once, and flash colours still equal to UiKit::CYAN take the
// accent too.
void TrackKeysDemo::set_accent(Color accent) {
    _accent = accent;
    if (!_entered) return;
    build_styles();
    for (Color& c : _flash_color)
        if (c.is_equal_approx(UiKit::CYAN)) c = accent;
    queue_redraw();
}

// A repeated state returns early, so a key that stays down does not restart its flash. No signal
// is emitted here; a caller that wants a reaction must trigger it itself.
void TrackKeysDemo::set_key(int index, bool down) {
    if (!valid(index) || _held[static_cast<size_t>(index)] == down) return;
    const auto i = static_cast<size_t>(index);
    _held[i] = down;
    if (down) {
        _flash[i] = 1.0f;
        _flash_color[i] = UiKit::CYAN;
    }
    queue_redraw();
}

// Flashes are left to fade out and no demo_released is emitted for the caps let go.
void TrackKeysDemo::reset() {
    _held = {};
    queue_redraw();
}

// The row is centred in the control. At the minimum width of 532 the left edge is (532 - 512) / 2
// = 10, and cap 3 starts at 10 + 3 * 58 = 184.
Rect2 TrackKeysDemo::cap_rect(int index) const {
    const float left = (size().x - ROW_WIDTH) / 2.0f;
    return {{left + static_cast<float>(index) * (CAP + GAP), 0.0f}, {CAP, CAP}};
}

// Each cap is grown by HIT_MARGIN on all sides. With a gap of 10 and 3 taken from each side, a
// strip 4 wide between neighbours hits nothing, so two caps can never both match.
int TrackKeysDemo::hit_cap(Vec2 local) const {
    for (int i = 0; i < CAPS; ++i) {
        const Rect2 r = cap_rect(i);
        if (local.x >= r.position.x - HIT_MARGIN && local.x <= r.position.x + r.size.x + HIT_MARGIN &&
            local.y >= r.position.y - HIT_MARGIN && local.y <= r.position.y + r.size.y + HIT_MARGIN)
            return i;
    }
    return -1;
}

void TrackKeysDemo::_gui_input(const InputEvent& event) {
    if (event.kind == InputKind::MouseMotion) {
        const int h = hit_cap(event.position);
        if (h != _hover) {
            _hover = h;
            queue_redraw();
        }
        return;
    }
    if (event.kind != InputKind::MouseButton || event.button != MouseButton::Left) return;
    const int i = hit_cap(event.position);
    if (i < 0) return;
    accept_event();
    const auto k = static_cast<size_t>(i);
    if (event.pressed) {
        if (_held[k]) return;
        _held[k] = true;
        _flash[k] = 1.0f;
        _flash_color[k] = UiKit::CYAN;
        demo_pressed.emit(i);
    } else {
        if (!_held[k]) return;
        _held[k] = false;
        demo_released.emit(i);
    }
    queue_redraw();
}

void TrackKeysDemo::_mouse_hover_changed() {
    // Leaving over an edge keeps the last cap lit until the pointer moves over the row again.
}

// The flag is taken before the subtraction, so the step that brings a flash to zero still redraws
// and removes its ring. A full flash lasts 1 / 3.2, about 0.31 seconds.
void TrackKeysDemo::_process(double delta) {
    bool any = false;
    for (float& f : _flash) {
        if (f > 0.0f) {
            any = true;
            f = std::max(0.0f, f - FLASH_FALL * static_cast<float>(delta));
        }
    }
    if (any) queue_redraw();
}

void TrackKeysDemo::_draw(DrawList& list) {
    const UiKit* kit = UiKit::get();
    // Covers a draw that comes before _enter_tree has built the styles.
    if (!_normal) build_styles();
    const Font* display = kit && kit->font_display() ? kit->font_display().get() : nullptr;
    const Font* ui = kit && kit->font_ui() ? kit->font_ui().get() : nullptr;
    for (int i = 0; i < CAPS; ++i) {
        const auto k = static_cast<size_t>(i);
        const Rect2 r = cap_rect(i);
        const StyleBoxFlat* style = _normal.get();
        Color letter = UiKit::INK.with_alpha(0.82f);
        // Held wins over hovered, and the letter turns dark to stay readable on the nearly solid
        // accent fill.
        if (_held[k]) {
            style = _down.get();
            letter = LETTER_DOWN;
        } else if (i == _hover) {
            style = _hovered.get();
            letter = UiKit::INK;
        }
        style->draw(list, r);
        // The radius of 27 exceeds half a cap (24), so the ring shows 3 units beyond each edge.
        // Its alpha follows the flash: 0.5 gives 0.2.
        if (_flash[k] > 0.001f) {
            const Vec2 c = r.position + r.size * 0.5f;
            list.draw_arc(c, RING_RADIUS, 0.0f, 2.0f * std::numbers::pi_v<float>, 25,
                          _flash_color[k].with_alpha(0.4f * _flash[k]), 1.6f, true);
        }
        if (display)
            draw_string(list, *display, {r.position.x, 33.0f}, LANE_KEYS[k],
                        HorizontalAlignment::Center, CAP, 22.0f, letter);
        if (ui)
            draw_string(list, *ui, {r.position.x, INDEX_Y}, LANE_NUMBERS[k], HorizontalAlignment::Center, CAP,
                        9.0f, UiKit::DIM.with_alpha(0.8f));
    }
    if (ui) {
        const Locale* loc = Locale::get();
        const std::string left = loc ? loc->t("game.left") : std::string("LEFT");
        const std::string right = loc ? loc->t("game.right") : std::string("RIGHT");
        draw_string(list, *ui, {0.0f, INDEX_Y}, left, HorizontalAlignment::Left, -1.0f, 9.0f,
                    UiKit::DIM.with_alpha(0.6f));
        draw_string(list, *ui, {0.0f, INDEX_Y}, right, HorizontalAlignment::Right, size().x, 9.0f,
                    UiKit::DIM.with_alpha(0.6f));
    }
}

}  // namespace qv
