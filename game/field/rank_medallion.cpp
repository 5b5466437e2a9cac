/*
 * Draws the rank badge from two separate values: a reveal amount that a tween carries to 1, and a
 * clock that _process() advances. reveal() sets the amount to 0, waits out the delay on a tree
 * timer, and start_reveal() then creates the tween, which writes through set_reveal_amount().
 * _draw() takes size and fade from the amount and turning and pulsing from the clock. configure()
 * changes only the rank and its colours, so it can be called before, during or after a reveal.
 */
#include "game/field/rank_medallion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/field/field_ui.h"
#include "platform/scene/scene_tree.h"
#include "platform/scene/scene_tree_timer.h"
#include "platform/scene/tween.h"
#include "platform/ui/text_draw.h"

namespace qv {

namespace {
constexpr float PI = std::numbers::pi_v<float>;
constexpr float DEG = PI / 180.0f;
constexpr Color WHITE{1, 1, 1, 1};
}  // namespace

RankMedallion::RankMedallion(const FieldUi& ui) : _ui(&ui) {
    set_mouse_filter(MouseFilter::Ignore);
    set_process(true);
}

RankMedallion::~RankMedallion() {
    _delay.disconnect();
}

void RankMedallion::_enter_tree() {
    Control::_enter_tree();
    set_custom_minimum_size({BASE_SIZE, BASE_SIZE});
    set_process(true);
}

void RankMedallion::configure(std::string_view p_rank, Color p_color, Color p_accent) {
    _rank = std::string(p_rank);
    _rank_color = p_color;
    _accent = p_accent;
    queue_redraw();
}

void RankMedallion::set_reveal_amount(double v) {
    // Non-finite values become 0, but values outside 0..1 are kept: the tween overshoots, and the
    // drawing code clamps for itself.
    _reveal = std::isfinite(v) ? v : 0.0;
    queue_redraw();
}

void RankMedallion::reveal(double delay) {
    // The pending timer and the running tween must both go before the amount is reset, or an
    // earlier reveal would go on writing to it.
    _delay.disconnect();
    if (Tween* t = _tween.get()) t->kill();
    _tween.reset();
    set_reveal_amount(0.0);
    if (delay > 0.0 && tree()) {
        // Bound to this medallion: a medallion freed meanwhile never hears the timer.
        _delay = tree()->create_timer(delay)->timeout.connect(this, [this] {
            // If the timer fires outside the tree, the amount stays 0 and the badge stays
            // transparent until the next reveal() or set_reveal_amount().
            if (is_inside_tree()) start_reveal();
        });
        return;
    }
    start_reveal();
}

void RankMedallion::start_reveal() {
    Tween* t = create_tween();
    if (!t) return;
    // Back with Ease::Out runs past 1 before it settles there, so _reveal can exceed 1 for a
    // while.
    t->tween_property<double>([this] { return _reveal; }, [this](double v) { set_reveal_amount(v); }, 1.0,
                              REVEAL_TIME)
        .set_trans(Trans::Back)
        .set_ease(Ease::Out);
    _tween = t;
}

void RankMedallion::_process(double delta) {
    // One non-finite delta added here would leave the clock, and with it all the angles,
    // non-finite for good.
    if (std::isfinite(delta) && delta > 0.0) _clock += delta;
    queue_redraw();
}

float RankMedallion::draw_scale() const {
    // A control of 200 x 124 gives 124 / 248 = 0.5, so the badge fits the shorter side.
    return std::min(size().x, size().y) / BASE_SIZE;
}

int RankMedallion::letter_size() const {
    const double r = std::clamp(_reveal, 0.0, 1.0);
    // The size starts at 82% and grows quickly at first: at half reveal the factor is already
    // about 0.97. At scale 1 and reveal 0, 112 x 0.82 = 91.84 is cut to 91.
    const double grow = 0.82 + 0.18 * (1.0 - std::pow(1.0 - r, 2.5));
    return static_cast<int>(112.0 * draw_scale() * grow);
}

void RankMedallion::_draw(DrawList& list) {
    // Cleared first, so that the return for a missing font leaves both flags false.
    _letter_drawn = false;
    _letter_as_text = false;
    const float s = draw_scale();
    const float r = static_cast<float>(std::clamp(_reveal, 0.0, 1.0));
    const float grow = 0.82f + 0.18f * (1.0f - std::pow(1.0f - r, 2.5f));
    // The fade is complete at a reveal of about 0.71 (1 / 1.4), before the growth ends.
    const float a = std::clamp(1.4f * static_cast<float>(_reveal), 0.0f, 1.0f);
    const float T = static_cast<float>(_clock);
    const float beat = 0.5f + 0.5f * std::sin(2.0f * T);
    const Vec2 c = size() * 0.5f;
    // Radii follow the growth, while line widths use s alone and keep their thickness during the
    // reveal.
    const float k = s * grow;  // radii
    auto col = [&](Color base, float alpha) { return base.with_alpha(alpha * a); };
    auto polar = [&](float ang, float rad) { return c + Vec2{std::cos(ang), std::sin(ang)} * (rad * k); };

    list.draw_circle(c, 108 * k, col(_accent, 0.028f));
    list.draw_circle(c, 80 * k, col(_accent, 0.045f));
    list.draw_circle(c, 58 * k, col(_rank_color, 0.055f));
    for (int i = 0; i < 6; ++i) {
        const float ang = 0.18f * T + static_cast<float>(i) * 60.0f * DEG;
        list.draw_line(polar(ang, 50), polar(ang, 118), col(_accent, 0.05f), 8 * s, true);
    }
    for (int i = 0; i < 36; ++i) {
        const float ang = 0.12f * T + static_cast<float>(i) * 10.0f * DEG;
        // Every third tick is long and brighter, which makes 12 long ones, 30 degrees apart.
        const bool lng = i % 3 == 0;
        list.draw_line(polar(ang, 104), polar(ang, lng ? 116 : 111), col(_rank_color, lng ? 0.28f : 0.13f),
                       1.2f * s, true);
    }
    for (int j = 0; j < 3; ++j) {
        // The arcs start 120 degrees apart but turn at 0.16, 0.21 and 0.26 radians per second, so
        // their spacing keeps changing.
        const float start = (0.16f + 0.05f * j) * T + static_cast<float>(j) * 120.0f * DEG;
        list.draw_arc(c, (88 + 4 * j) * k, start, start + 0.9f, 42, col(_rank_color, 0.45f - 0.1f * j), 2 * s,
                      true);
    }
    list.draw_circle(c, 70 * k, col(Color{0.012f, 0.025f, 0.055f, 1}, 0.9f));
    list.draw_arc(c, 70 * k, 0, 2 * PI, 65, col(_rank_color, 0.35f), 1.4f * s, true);
    list.draw_arc(c, 59 * k, 0, 2 * PI, 65, col(_accent, 0.15f), 1.0f * s, true);
    // The fractional part runs from 0 to 1 in about 2.9 s. The ring widens from 74 to 118
    // meanwhile and its alpha falls to 0, which hides the jump back.
    const float phase = 0.35f * T - std::floor(0.35f * T);
    list.draw_arc(c, (74 + 44 * phase) * k, 0, 2 * PI, 73, col(_rank_color, 0.18f * (1 - phase)), 1.2f * s,
                  true);

    const auto font = _ui->font_display();
    if (!font) return;
    const float F = static_cast<float>(letter_size());
    const Color bright = _rank_color.lerp(WHITE, 0.15f + 0.08f * beat).with_alpha(a);
    _letter_drawn = true;
    if (_rank == "Λ") {
        const float h = 0.62f * F;
        const Vec2 pts[3] = {c + Vec2{-0.3f * F, 0.42f * h}, c + Vec2{0, -0.42f * h},
                             c + Vec2{0.3f * F, 0.42f * h}};
        // The 4 px minimum takes over below a letter size of about 35. The two wide, faint strokes
        // go first, so the bright one lies on top of its glow.
        const float stroke = std::max(0.115f * F, 4.0f);
        list.draw_polyline(pts, col(_rank_color, 0.18f), 2.6f * stroke, true);
        list.draw_polyline(pts, col(_rank_color, 0.3f), 1.7f * stroke, true);
        list.draw_polyline(pts, bright, stroke, true);
    } else {
        _letter_as_text = true;
        const float w = size().x;
        const Vec2 at{0, c.y + 0.35f * F};
        draw_string_outline(list, *font, at, _rank, HorizontalAlignment::Center, w, F, std::floor(14 * s),
                            col(_rank_color, 0.15f));
        draw_string(list, *font, at, _rank, HorizontalAlignment::Center, w, F, bright);
    }
    // Placed and sized by s without the growth factor, so the caption fades in but does not move
    // or grow.
    draw_string(list, *font, {0, c.y + 52 * s}, "RANK", HorizontalAlignment::Center, size().x,
                std::floor(10 * s), col(WHITE, 0.38f));
}

}  // namespace qv
