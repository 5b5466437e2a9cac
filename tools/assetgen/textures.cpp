/*
 * Draws the game's icons, note sprites, judgment lines, particles, glass panels, noise and studio
 * logo in code and saves them as PNG files below an output directory. Most shapes are signed
 * distance functions, negative inside, which are combined and then painted onto an Image in
 * layers, so the order of the paint calls decides what lies on top. Other textures compute a
 * strength for each pixel and blend it in directly. The write functions don't depend on each
 * other; each returns false if one of its saves failed, but still attempts the rest. Random detail
 * comes from fixed seeds, so the pictures don't vary between runs.
 */
#include "tools/assetgen/textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "game/data/palette.h"
#include "platform/core/rng.h"
#include "tools/assetgen/image.h"

namespace qv::assetgen {
namespace {

constexpr float PI_F = 3.14159265f;
const Rgba WHITE{1, 1, 1, 1};

using Sdf = std::function<float(float, float)>;

// The smaller distance wins, so a point is inside when it is inside either shape. The operands are
// captured by value, which lets the result outlive them and makes s = unite(s, trail) work without
// the new function calling itself.
Sdf unite(Sdf a, Sdf b) {
    return [a, b](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
// Negating b turns it inside out, and the maximum keeps what is inside both a and that inverse.
// With a = -5, a point at b = -3 gives max(-5, 3) = 3, removed, while one at b = 2 gives -2, kept.
// Unlike unite(), the order of the arguments matters.
Sdf cut(Sdf a, Sdf b) {
    return [a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

// Icons are drawn on a 128 px canvas, white on transparent (the game tints them).
Sdf icon_shape(const std::string& name) {
    using namespace sd;
    // The centre of the 128 px canvas. The shapes below are returned and run after this function
    // has ended, so they must capture by value; [=] also copies the string that name refers to.
    const float c = 64.0f;
    if (name == "gears" || name == "clockwork") {
        // The cosine has eight periods in a full turn, and wherever it exceeds 0.2 the radius
        // grows from 40 to 48, giving eight teeth. The factor must stay a whole number, or a tooth
        // would break at the left, where atan2 jumps from pi to -pi.
        Sdf gear = [=](float x, float y) {
            const float a = std::atan2(y - c, x - c);
            const float teeth = std::cos(a * 8.0f) > 0.2f ? 8.0f : 0.0f;
            return std::hypot(x - c, y - c) - (40.0f + teeth);
        };
        // The clockwork gets the wider hole, 30 px instead of 14, to make room for its hands.
        Sdf body =
            cut(gear, [=](float x, float y) { return circle(x, y, c, c, name == "gears" ? 14.0f : 30.0f); });
        if (name == "gears") return body;
        // The hands reach 22 px up and about 18 px to the lower right (16 across, 8 down), so both
        // end short of the 30 px hole and stay apart from the gear.
        Sdf hands = unite([=](float x, float y) { return segment(x, y, c, c, c, c - 22, 4); },
                          [=](float x, float y) { return segment(x, y, c, c, c + 16, c + 8, 4); });
        return unite(body, hands);
    }
    if (name == "metronome") {
        // A trapezoid whose half-width w grows with y: 14 at the top edge, y = 18, and about 44 at
        // the bottom, y = 112. Taking the absolute value and subtracting 4 keeps only a band
        // around its edge, so the case is an outline and the arm inside stays visible.
        Sdf body = [=](float x, float y) {
            const float w = 14.0f + (y - 18.0f) * 0.32f;
            const float dx = std::fabs(x - c) - w, dy = std::max(18.0f - y, y - 112.0f);
            const float outer = std::max(dx, dy);
            return std::fabs(outer) - 4.0f;
        };
        Sdf arm = [=](float x, float y) { return segment(x, y, c, 96, c + 26, 30, 4); };
        // The weight sits on the arm: at y = 52 the line from (64, 96) to (90, 30) passes x =
        // 81.3, and the box is centred on 81. Moving one means moving the other.
        Sdf weight = [=](float x, float y) { return box(x, y, c + 17, 52, 8, 6, 2); };
        return unite(unite(body, arm), weight);
    }
    if (name == "stopwatch") {
        Sdf face = [=](float x, float y) { return ring(x, y, c, 72, 40, 5); };
        Sdf crown = [=](float x, float y) { return box(x, y, c, 22, 10, 6, 2); };
        Sdf hand = [=](float x, float y) { return segment(x, y, c, 72, c + 16, 52, 4); };
        return unite(unite(face, crown), hand);
    }
    if (name == "falling-star") {
        Sdf s = [=](float x, float y) { return star(x, y, 84, 42, 26, 11, 5, 0.2f); };
        for (int k = 0; k < 3; ++k) {
            // The offsets -12, 0 and 12 go to x and y alike, which is at right angles to the
            // trails, so they run parallel behind the star. The bool k == 1 adds 1 to the middle
            // trail's width.
            const float o = (k - 1) * 12.0f;
            Sdf trail = [=](float x, float y) {
                return segment(x, y, 66 + o, 62 + o, 22 + o, 106 + o, 3.0f + (k == 1));
            };
            s = unite(s, trail);
        }
        return s;
    }
    if (name == "ufo") {
        Sdf saucer = [=](float x, float y) { return ellipse(x, y, c, 74, 52, 16); };
        // 66 - y is the distance function of a half-plane, negative below y = 66, so cutting it
        // leaves the upper half of the circle as the dome.
        Sdf dome = cut([=](float x, float y) { return circle(x, y, c, 66, 24); },
                       [=](float, float y) { return 66.0f - y; });
        Sdf lights = [=](float x, float y) {
            return std::min(
                {circle(x, y, c - 28, 76, 5), circle(x, y, c, 80, 5), circle(x, y, c + 28, 76, 5)});
        };
        // The lights are holes. The icon has a single flat colour, so lights joined to the hull
        // would disappear in it; they are cut last, after hull and dome are one shape.
        return cut(unite(saucer, dome), lights);
    }
    if (name == "speaker") {
        Sdf box_part = [=](float x, float y) { return box(x, y, 30, c, 12, 16, 3); };
        // The cone's half-height grows from 16 at x = 38 to 38 at x = 68; halfway, at x = 53, it
        // is 27. It starts at the half-height of the box, which reaches to x = 42, so the two join
        // without a step or a gap.
        Sdf cone = [=](float x, float y) {
            const float t = std::clamp((x - 38.0f) / 30.0f, 0.0f, 1.0f);
            const float hh = 16.0f + 22.0f * t;
            return std::max(std::max(38.0f - x, x - 68.0f), std::fabs(y - c) - hh);
        };
        // Angles are in radians from the positive x axis, so -0.8 to 0.8 opens to the right, away
        // from the cone.
        Sdf waves = unite([=](float x, float y) { return arc(x, y, 66, c, 24, 4, -0.8f, 0.8f); },
                          [=](float x, float y) { return arc(x, y, 66, c, 42, 4, -0.8f, 0.8f); });
        return unite(unite(box_part, cone), waves);
    }
    if (name == "boombox") {
        Sdf body = cut(
            [=](float x, float y) { return box(x, y, c, 74, 56, 34, 8); },
            [=](float x, float y) { return std::min(circle(x, y, 36, 78, 16), circle(x, y, 92, 78, 16)); });
        // The cones are added after the 16 px holes were cut, and at radius 7 they leave an empty
        // ring around each one. Cutting after the union would remove them again.
        Sdf cones = [=](float x, float y) {
            return std::min(circle(x, y, 36, 78, 7), circle(x, y, 92, 78, 7));
        };
        // With y growing downwards, the angles from pi to 2 pi cover the upper half of a circle,
        // hence a handle above the body.
        Sdf handle = [=](float x, float y) { return arc(x, y, c, 44, 30, 4, PI_F, 2 * PI_F); };
        return unite(unite(body, cones), handle);
    }
    if (name == "death-star") {
        Sdf ball = cut([=](float x, float y) { return circle(x, y, c, c, 46); },
                       [=](float x, float y) { return circle(x, y, 46, 46, 13); });
        Sdf dish = [=](float x, float y) { return circle(x, y, 46, 46, 5); };
        // A strip 5 px high, limited to a circle of radius 47. That is one more than the ball's
        // 46, so the cut runs clean through the outline at both sides.
        Sdf equator = [=](float x, float y) {
            return std::max(std::fabs(y - 70.0f) - 2.5f, circle(x, y, c, c, 47));
        };
        return cut(unite(ball, dish), equator);
    }
    if (name == "medal") {
        Sdf disc = cut([=](float x, float y) { return circle(x, y, c, 82, 30); },
                       [=](float x, float y) { return star(x, y, c, 82, 16, 7, 5, 0.0f); });
        // The lower ends of the ribbon lie just inside the disc, about 28.6 px from its centre
        // against a radius of 30, so they join it. They stay clear of the star, whose points reach
        // 16 px and which was cut before.
        Sdf ribbon = unite([=](float x, float y) { return segment(x, y, 40, 12, 58, 54, 7); },
                           [=](float x, float y) { return segment(x, y, 88, 12, 70, 54, 7); });
        return unite(disc, ribbon);
    }
    if (name == "musical-notes") {
        Sdf heads = [=](float x, float y) {
            return std::min(ellipse(x, y, 38, 92, 14, 10), ellipse(x, y, 90, 82, 14, 10));
        };
        // Each stem stands 2 px inside the right end of its head (50 against 38 + 14 = 52), and
        // the beam reuses the stems' upper end points. The parts overlap, so the union shows no
        // seam.
        Sdf stems = [=](float x, float y) {
            return std::min(segment(x, y, 50, 90, 50, 30, 4), segment(x, y, 102, 80, 102, 20, 4));
        };
        Sdf beam = [=](float x, float y) { return segment(x, y, 50, 30, 102, 20, 7); };
        return unite(unite(heads, stems), beam);
    }
    if (name == "podium") {
        // The three boxes share the baseline y = 112 (78 + 34, 92 + 20, 98 + 14), and their tops
        // lie at 44, 72 and 84. A change to a step's half-height needs the opposite change to its
        // centre.
        return [=](float x, float y) {
            return std::min(
                {box(x, y, c, 78, 18, 34, 2), box(x, y, 26, 92, 18, 20, 2), box(x, y, 102, 98, 18, 14, 2)});
        };
    }
    if (name == "headphones") {
        Sdf band = [=](float x, float y) { return arc(x, y, c, 66, 40, 5, PI_F, 2 * PI_F); };
        // The band ends at y = 66, at x = 24 and 104. The cups are centred 2 px further in and
        // start at y = 64, so they cover both ends.
        Sdf cups = [=](float x, float y) {
            return std::min(box(x, y, 26, 84, 10, 20, 5), box(x, y, 102, 84, 10, 20, 5));
        };
        return unite(band, cups);
    }
    // A name without a shape gives a plain disc of radius 40 and no error, so a misspelt icon name
    // shows up only in the picture.
    return [=](float x, float y) { return sd::circle(x, y, c, c, 40); };
}

// A leaf: the lens between two circles, `half_len` along `dir` and `half_wid` across, centred on (cx, cy).
float leaf(float x, float y, float cx, float cy, float dir, float half_len, float half_wid) {
    const float ux = std::cos(dir), uy = std::sin(dir);
    // Turns the point into the leaf's own axes: a runs along dir and b across it.
    const float a = (x - cx) * ux + (y - cy) * uy, b = -(x - cx) * uy + (y - cy) * ux;
    // Both circles must pass through the tips and bulge by half_wid. For half_len 4 and half_wid
    // 2, r is (16 + 4) / 4 = 5 and off is 3: the tip gives hypot(4, 3) - 5 = 0 and the side gives
    // (2 + 3) - 5 = 0. half_wid must not be zero.
    const float r = (half_len * half_len + half_wid * half_wid) / (2.0f * half_wid);
    const float off = r - half_wid;
    // The larger of the two distances is the overlap of the circles, which is the lens.
    return std::max(std::hypot(a, b - off), std::hypot(a, b + off)) - r;
}

// The icons that read as placeholders in flat white are drawn like the glass panels and halos: a
// soft halo, a translucent body, a lit rim and a highlight, all white at different strengths.
bool draw_layered_icon(const std::string& name, Image& img) {
    using namespace sd;
    // Returns true only for a name it has drawn. For other names it leaves the image untouched and
    // returns false, and write_icons() then fills the flat shape from icon_shape() instead.
    const float c = 64.0f;
    if (name == "circle") {
        // A glass bead: translucent body, full rim, a crescent of light at the top left and a spark.
        img.glow(c, c, 56, {1, 1, 1, 0.22f}, 2.2f);
        img.fill_soft([=](float x, float y) { return circle(x, y, c, c, 40); }, {1, 1, 1, 0.3f}, 2.0f);
        img.fill_soft([=](float x, float y) { return circle(x, y, c + 6, c + 8, 30); }, {1, 1, 1, 0.18f},
                      14.0f);
        img.fill_sdf([=](float x, float y) { return ring(x, y, c, c, 39, 2.5f); }, WHITE);
        img.fill_soft(
            [=](float x, float y) {
                // A disc minus the same disc moved 7 px right and 9 px down. What remains is a
                // crescent at the top left, about 11 px at its widest, since hypot(7, 9) is 11.4.
                return std::max(circle(x, y, c, c, 33), -circle(x, y, c + 7, c + 9, 33));
            },
            {1, 1, 1, 0.85f}, 2.5f);
        img.glow(c - 15, c - 17, 9, WHITE, 1.2f);
        return true;
    }
    if (name == "ring") {
        // A halo ring: glow on both sides of a solid band, a fine inner ring and twelve ticks.
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                // The half pixel moves the sample to the pixel's centre. d is negative inside the
                // 42 px circle and positive outside; since it is squared below, the glow fades
                // equally both ways, from 0.34 on the circle to about 0.125 at 6.3 px from it.
                const float d = std::hypot(x + 0.5f - c, y + 0.5f - c) - 42.0f;
                img.blend(x, y, WHITE, 0.34f * std::exp(-d * d / 40.0f));
            }
        img.fill_sdf([=](float x, float y) { return ring(x, y, c, c, 42, 4.0f); }, WHITE);
        img.fill_sdf([=](float x, float y) { return ring(x, y, c, c, 31, 1.2f); }, {1, 1, 1, 0.6f});
        img.fill_soft([=](float x, float y) { return circle(x, y, c, c, 30); }, {1, 1, 1, 0.07f}, 12.0f);
        for (int k = 0; k < 12; ++k) {
            const float a = k * PI_F / 6.0f;
            // Ticks stand 30 degrees apart and end at 36.5 px. Every third one starts 1 px further
            // in and is thicker, which marks the four quarter positions.
            const float r0 = k % 3 == 0 ? 33.5f : 34.5f;
            img.fill_sdf(
                [=](float x, float y) {
                    return segment(x, y, c + r0 * std::cos(a), c + r0 * std::sin(a), c + 36.5f * std::cos(a),
                                   c + 36.5f * std::sin(a), k % 3 == 0 ? 1.3f : 0.8f);
                },
                {1, 1, 1, 0.8f});
        }
        return true;
    }
    if (name == "laurels") {
        // Two branches of pointed leaves with a midrib, meeting under a knot, berries at the tips.
        img.glow(c, 62, 60, {1, 1, 1, 0.14f}, 2.0f);
        const float cy = 60.0f, r = 40.0f;
        for (int side = -1; side <= 1; side += 2) {
            // Angles along the branch, from its foot at the bottom to its tip at the top.
            const float a0 = side < 0 ? 1.95f : 1.19f, a1 = side < 0 ? 4.25f : -1.11f;
            // The right branch runs from 1.19 down to -1.11, so the angles are sorted for arc(),
            // while a0 and a1 keep the direction from foot to tip for the leaves.
            const float as = std::min(a0, a1), ae = std::max(a0, a1);
            img.fill_sdf([=](float x, float y) { return arc(x, y, c, cy, r, 1.6f, as, ae); }, WHITE);
            const int leaves = 7;
            for (int k = 0; k < leaves; ++k) {
                // t runs from about 0.09 to 0.94, which keeps leaves off the bare foot and off the
                // tip, where the berry goes.
                const float t = (k + 0.6f) / leaves;
                const float a = a0 + (a1 - a0) * t;
                const float px = c + r * std::cos(a), py = cy + r * std::sin(a);
                // Tangent towards the tip, then the leaf swings out to alternate sides of the stem.
                const float tan_dir = a + (a1 > a0 ? 1.0f : -1.0f) * PI_F / 2.0f;
                // The first sign alternates between the sides of the stem. The second follows the
                // direction of the branch, so that the right branch is a mirror image and not a
                // rotated copy.
                const float out = (k % 2 == 0 ? 1.0f : -1.0f) * 0.55f * (a1 > a0 ? 1.0f : -1.0f);
                const float dir = tan_dir + out;
                const float len = 11.5f - 4.0f * t, wid = 4.6f - 1.4f * t;
                // leaf() expects the centre and a half length. Moving the centre 0.85 of that
                // length along the leaf puts its base slightly behind the stem's centre line, so
                // the leaf stays attached.
                const float lx = px + std::cos(dir) * len * 0.85f, ly = py + std::sin(dir) * len * 0.85f;
                Sdf blade = [=](float x, float y) { return leaf(x, y, lx, ly, dir, len, wid); };
                Sdf rib = [=](float x, float y) {
                    return segment(x, y, lx - std::cos(dir) * len * 0.75f, ly - std::sin(dir) * len * 0.75f,
                                   lx + std::cos(dir) * len * 0.6f, ly + std::sin(dir) * len * 0.6f, 0.55f);
                };
                // The faint full blade goes down first, then the solid one with the rib cut out.
                // The midrib thus shows as a fainter line and not as a hole.
                img.fill_soft(blade, {1, 1, 1, 0.35f}, 1.0f, 2.5f, 0.25f);
                img.fill_sdf(cut(blade, rib), WHITE);
            }
            const float tx = c + (r + 1.5f) * std::cos(a1), ty = cy + (r + 1.5f) * std::sin(a1);
            img.fill_sdf([=](float x, float y) { return circle(x, y, tx, ty, 3.0f); }, WHITE);
        }
        img.fill_sdf([=](float x, float y) { return circle(x, y, c, cy + r + 2.0f, 4.5f); }, WHITE);
        // Ribbon tails under the knot.
        for (int side = -1; side <= 1; side += 2)
            img.fill_sdf(
                [=](float x, float y) {
                    // The two directions mirror each other, as 2.04 is pi - 1.1.
                    return leaf(x, y, c + side * 6.5f, cy + r + 8.0f, side > 0 ? 1.1f : 2.04f, 7.0f, 2.6f);
                },
                WHITE);
        return true;
    }
    return false;
}

// The tilt note's medal: a scalloped rosette around a disc, the note's diamond between two
// chevrons that point to the sides it tilts to.
void draw_tilt_medal(Image& img) {
    using namespace sd;
    const float c = 64.0f;
    // The radius swings between 43 and 49 px in sixteen scallops. As with the gear's teeth, the
    // whole number keeps the outline closed where atan2 jumps.
    Sdf rosette = [=](float x, float y) {
        const float a = std::atan2(y - c, x - c);
        return std::hypot(x - c, y - c) - (46.0f + 3.0f * std::cos(a * 16.0f));
    };
    img.glow(c, c, 62, {1, 1, 1, 0.2f}, 2.0f);
    img.fill_soft(rosette, {1, 1, 1, 0.32f}, 1.5f);
    // Shifting the distance by 1.5 before taking the absolute value selects values from -3 to 0, a
    // 3 px rim that lies wholly inside the scalloped edge.
    img.fill_sdf([=](float x, float y) { return std::fabs(rosette(x, y) + 1.5f) - 1.5f; }, WHITE);
    img.fill_soft([=](float x, float y) { return circle(x, y, c, c, 33); }, {1, 1, 1, 0.22f}, 10.0f);
    img.fill_sdf([=](float x, float y) { return ring(x, y, c, c, 33, 2.0f); }, WHITE);
    // The sum of the horizontal and vertical distances is constant along a diamond, so this one
    // has its corners 14 px from the centre. The smaller one is laid over it.
    img.fill_sdf([=](float x, float y) { return std::fabs(x - c) + std::fabs(y - c) - 14.0f; }, WHITE);
    img.fill_sdf([=](float x, float y) { return std::fabs(x - c) + std::fabs(y - c) - 6.0f; },
                 {1, 1, 1, 0.35f});
    for (int side = -1; side <= 1; side += 2) {
        // side mirrors the chevron: the tips lie at x = 37 and 91, the open ends at 44 and 84,
        // between the diamond and the 33 px ring.
        const float tip = c + side * 27.0f, back = c + side * 20.0f;
        img.fill_sdf(
            [=](float x, float y) {
                return std::min(segment(x, y, back, c - 7, tip, c, 2.2f),
                                segment(x, y, tip, c, back, c + 7, 2.2f));
            },
            WHITE);
    }
    // The angles 3.6 to 4.8 run from the left to just past the top, which puts this light at the
    // upper left.
    img.fill_soft([=](float x, float y) { return arc(x, y, c, c, 40.0f, 1.2f, 3.6f, 4.8f); }, {1, 1, 1, 0.6f},
                  1.5f);
}

// "white" has no case of its own: it and any unknown name fall through to plain white.
Rgba line_colour(const std::string& name) {
    if (name == "cyan") return rgba(palette::CYAN);
    if (name == "purple") return {0.55f, 0.5f, 1.0f, 1};
    if (name == "magenta") return {1.0f, 0.24f, 0.6f, 1};
    return {1, 1, 1, 1};
}

// A ring of flame tongues around a centre, drawn into one cell of a sheet; phase animates it.
void flame_ring(Image& img, float cx, float cy, float r, float phase, float grow, Rgba tint, Rng& rng) {
    const int tongues = 18;
    for (int k = 0; k < tongues; ++k) {
        // Eighteen evenly spaced directions, turned as a whole by phase.
        const float a = k * 2 * PI_F / tongues + phase * 0.8f;
        // The sine gives each tongue its own moment in the flicker, and grow scales the result.
        // One random number is drawn per tongue, so changing the number of tongues, or the order
        // in which cells are drawn, alters every later flame that shares the generator.
        const float len =
            r * (0.25f + 0.2f * std::sin(phase * 6.0f + k * 1.7f) + 0.1f * static_cast<float>(rng.randf())) *
            grow;
        const float x0 = cx + r * std::cos(a), y0 = cy + r * std::sin(a);
        const float x1 = cx + (r + len) * std::cos(a), y1 = cy + (r + len) * std::sin(a);
        // The box limits the fill to the tongue's surroundings, so a sheet of 1600 px isn't
        // scanned for each one. The 12 px margin has to exceed the stroke, r * 0.07, which is 5.25
        // at the largest radius used here, 75.
        const int bx0 = static_cast<int>(std::min(x0, x1) - 12),
                  by0 = static_cast<int>(std::min(y0, y1) - 12);
        const int bx1 = static_cast<int>(std::max(x0, x1) + 12),
                  by1 = static_cast<int>(std::max(y0, y1) + 12);
        Rgba c = tint;
        // The strength passed in with tint is replaced, here and for the ring below; callers
        // choose only the colour.
        c.a = 0.55f;
        img.fill_sdf([=](float x, float y) { return sd::segment(x, y, x0, y0, x1, y1, r * 0.07f); }, c, bx0,
                     by0, bx1, by1);
    }
    Rgba rc = tint;
    rc.a = 0.9f;
    const int b0x = static_cast<int>(cx - r - 4), b0y = static_cast<int>(cy - r - 4);
    img.fill_sdf([=](float x, float y) { return sd::ring(x, y, cx, cy, r, r * 0.06f); }, rc, b0x, b0y,
                 static_cast<int>(cx + r + 5), static_cast<int>(cy + r + 5));
}

}  // namespace

bool write_icons(const std::string& out) {
    const char* names[] = {"gears",   "metronome",     "stopwatch", "falling-star", "ufo",       "speaker",
                           "boombox", "death-star",    "ring",      "circle",       "clockwork", "medal",
                           "laurels", "musical-notes", "podium",    "headphones"};
    bool ok = true;
    for (const char* n : names) {
        Image img(128, 128);
        // A fresh image for each icon matters, because the layered drawing blends onto what is
        // there. The flat shape is built only if no layered version exists.
        if (!draw_layered_icon(n, img)) img.fill_sdf(icon_shape(n), WHITE);
        // save() stands before && ok, so it runs even after an earlier failure; the other way
        // round, the first failed file would suppress all that follow.
        ok = img.save(out + "/assets/sprites/icons/ostravine_" + n + ".png") && ok;
    }
    Image medal(128, 128);
    draw_tilt_medal(medal);
    ok = medal.save(out + "/assets/sprites/icons/vennic_medal.png") && ok;
    return ok;
}

bool write_judgment_textures(const std::string& out) {
    bool ok = true;
    for (const char* n : {"cyan", "white", "purple", "magenta"}) {
        const Rgba col = line_colour(n);
        Image line(1600, 48);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 1600; ++x) {
                const float dy = std::fabs(y + 0.5f - 24.0f);
                // Both ends fade over 160 px: at x = 80 the factor is about 0.5, and in the middle
                // the clamp holds it at 1.
                const float ends = std::clamp(std::min(x + 0.5f, 1599.5f - x) / 160.0f, 0.0f, 1.0f);
                // Four rows, 22 to 25, lie within 1.5 px of the centre and get the full value 1;
                // the next row, at 2.5 px, gets 0.
                const float core = std::clamp(2.5f - dy, 0.0f, 1.0f);
                // The glow starts at 0.55 and is practically zero at the upper and lower borders,
                // 23.5 px away, so no edge shows there.
                const float glow = std::exp(-dy * dy / 60.0f) * 0.55f;
                const float a = std::clamp(core + glow, 0.0f, 1.0f) * ends;
                Rgba c = col;
                const float w = core;  // the core burns white
                // Moves each channel towards white by w: a channel of 0.55 stays so in the glow,
                // where w is 0, and becomes 1 in the core.
                c.r = c.r + (1 - c.r) * w, c.g = c.g + (1 - c.g) * w, c.b = c.b + (1 - c.b) * w;
                line.blend(x, y, c, a);
            }
        ok = line.save(out + "/assets/sprites/judgment/line_" + n + ".png") && ok;
        Image halo(256, 256);
        halo.glow(128, 128, 128, col, 2.2f);
        // A smaller white glow over the coloured one gives the halo a bright centre.
        halo.glow(128, 128, 40, {1, 1, 1, 0.6f}, 2.0f);
        ok = halo.save(out + "/assets/sprites/judgment/halo_" + n + ".png") && ok;
    }
    return ok;
}

bool write_note_textures(const std::string& out) {
    using namespace sd;
    bool ok = true;
    const std::string dir = out + "/assets/sprites/notes/";
    {
        Image img(128, 128);
        img.glow(64, 64, 62, {1, 1, 1, 0.5f}, 1.5f);
        // A lit sphere: soft limb, a shaded rim and a highlight up and to the left.
        img.fill_soft([](float x, float y) { return circle(x, y, 64, 64, 40); }, WHITE, 9.0f, 5.0f, 0.5f);
        // The grey ring is laid over the finished disc to darken it near the limb, and the
        // highlight comes last so that the shading doesn't dull it.
        img.fill_soft([](float x, float y) { return ring(x, y, 64, 64, 35, 5); }, {0.8f, 0.8f, 0.8f, 0.45f},
                      5.0f);
        img.glow(54, 52, 18, WHITE, 1.6f);
        ok = img.save(dir + "skelby_orb.png") && ok;
    }
    {
        Image img(128, 128);
        img.fill_soft([](float x, float y) { return ring(x, y, 64, 64, 44, 9); }, WHITE, 6.0f, 6.0f, 0.45f);
        ok = img.save(dir + "skelby_ring.png") && ok;
    }
    {
        Image img(128, 128);
        img.fill_soft([](float x, float y) { return star(x, y, 64, 66, 56, 24, 5, 0.0f); }, WHITE, 6.0f, 6.0f,
                      0.4f);
        ok = img.save(dir + "skelby_star.png") && ok;
    }
    {
        Image img(128, 128);
        img.fill_soft([](float x, float y) { return star(x, y, 64, 64, 60, 9, 4, 0.0f); }, WHITE, 6.0f, 5.0f,
                      0.35f);
        img.glow(64, 64, 30, WHITE, 1.5f);
        ok = img.save(dir + "skelby_spark.png") && ok;
    }
    {
        // A teardrop flame pointing up, soft edged: the trace head.
        Image img(128, 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                // u runs from -1 to 1 across the image and v from 0 at the top to 1 at the bottom.
                const float u = (x + 0.5f - 64.0f) / 64.0f, v = (y + 0.5f) / 128.0f;
                // The root opens the flame quickly below its tip and the last factor draws it in
                // again: the half-width is 0.32 at v = 0.25, peaks near 0.39 at v = 0.6 and ends
                // at 0.34.
                const float width = 0.75f * std::sqrt(std::max(0.0f, v)) * (1.0f - v * 0.55f);
                const float d = std::fabs(u) / std::max(width, 1e-3f);
                if (d >= 1.0f) continue;
                // Three fades multiply: from the axis to the side, over the lowest quarter, and
                // over the top third. Without the second, the flame would end in a hard line at
                // the image's border, where it is still wide.
                const float a = std::pow(1.0f - d, 1.3f) * std::clamp((1.0f - v) * 4.0f, 0.0f, 1.0f) *
                                std::clamp(v * 3.0f, 0.0f, 1.0f);
                // The colour goes from nearly white at the tip to orange at the bottom.
                img.blend(x, y, {1.0f, 0.95f - 0.3f * v, 0.8f - 0.5f * v, 1.0f}, a);
            }
        ok = img.save(dir + "trace_flame.png") && ok;
    }
    {
        // The teleport sigil, four frames of one turn of its charge: the rune band steps round, a
        // sweep of light runs along the outer ring and the centre breathes.
        Image img(256, 256);
        for (int cell = 0; cell < 4; ++cell) {
            // Cells are numbered row by row: cell 2 has its centre at (64, 192). The limits x0 to
            // y1 go to each fill and glow, so that no frame paints into its neighbour.
            const float ox = (cell % 2) * 128.0f + 64, oy = (cell / 2) * 128.0f + 64;
            const int x0 = (cell % 2) * 128, y0 = (cell / 2) * 128, x1 = x0 + 128, y1 = y0 + 128;
            // The phases are 0, 0.25, 0.5 and 0.75. Phase 1 is left out, as the sines and the
            // sweep would repeat the first frame there.
            const float phase = cell / 4.0f;
            const float step = phase * PI_F / 3.0f;  // one rune slot over the four frames
            img.glow(ox, oy, 62, {1, 1, 1, 0.16f + 0.06f * std::sin(phase * 2 * PI_F)}, 2.0f, x0, y0, x1, y1);
            img.fill_sdf([=](float x, float y) { return ring(x, y, ox, oy, 57, 1.8f); }, WHITE, x0, y0, x1,
                         y1);
            img.fill_sdf([=](float x, float y) { return ring(x, y, ox, oy, 45, 1.2f); }, {1, 1, 1, 0.8f}, x0,
                         y0, x1, y1);
            // Runes between the rings: alternating bars, dots and forks, turned by the frame.
            for (int k = 0; k < 12; ++k) {
                const float a = step + k * PI_F / 6.0f;
                const float ca = std::cos(a), sa = std::sin(a);
                const float mx = ox + 51 * ca, my = oy + 51 * sa;
                Sdf rune;
                // The three kinds alternate around the band, so twelve slots hold four of each.
                if (k % 3 == 0) {
                    rune = [=](float x, float y) {
                        return segment(x, y, ox + 47 * ca, oy + 47 * sa, ox + 55 * ca, oy + 55 * sa, 1.3f);
                    };
                } else if (k % 3 == 1) {
                    rune = [=](float x, float y) { return std::fabs(circle(x, y, mx, my, 2.6f)) - 0.9f; };
                } else {
                    // Two strokes start 3 px to either side of the slot's centre and meet 3 px
                    // further out, forming a V that points away from the middle.
                    rune = [=](float x, float y) {
                        return std::min(
                            segment(x, y, mx - 3 * sa, my + 3 * ca, mx + 3 * ca, my + 3 * sa, 0.9f),
                            segment(x, y, mx + 3 * sa, my - 3 * ca, mx + 3 * ca, my + 3 * sa, 0.9f));
                    };
                }
                img.fill_sdf(rune, {1, 1, 1, 0.9f}, x0, y0, x1, y1);
            }
            // Two crossed triangles turning the other way, and the breathing core.
            for (int t = 0; t < 2; ++t) {
                // The minus sign turns the triangles against the runes at half their speed. The
                // second is offset by 60 degrees, and the quarter turn sets a corner at the top in
                // the first frame.
                const float rot = -step * 0.5f + t * PI_F / 3.0f - PI_F / 2.0f;
                Sdf tri = [=](float x, float y) {
                    // The large start value lets the first edge win the minimum. Only the three
                    // edges are measured, so the triangle is an outline.
                    float d = 1e9f;
                    for (int v = 0; v < 3; ++v) {
                        const float a = rot + v * 2 * PI_F / 3.0f, b = rot + (v + 1) * 2 * PI_F / 3.0f;
                        d = std::min(d, segment(x, y, ox + 40 * std::cos(a), oy + 40 * std::sin(a),
                                                ox + 40 * std::cos(b), oy + 40 * std::sin(b), 1.1f));
                    }
                    return d;
                };
                img.fill_sdf(tri, {1, 1, 1, 0.85f}, x0, y0, x1, y1);
            }
            // The radius over the four frames is 12, 15, 12 and 9.
            const float core = 12.0f + 3.0f * std::sin(phase * 2 * PI_F);
            img.fill_sdf([=](float x, float y) { return ring(x, y, ox, oy, core, 1.0f); }, {1, 1, 1, 0.9f},
                         x0, y0, x1, y1);
            img.glow(ox, oy, core + 6, {1, 1, 1, 0.35f}, 1.6f, x0, y0, x1, y1);
            // The sweep: a bright head on the outer ring with a fading tail behind it.
            const float head = phase * 2 * PI_F - PI_F / 2.0f;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const float dx = x + 0.5f - ox, dy = y + 0.5f - oy;
                    const float d = std::hypot(dx, dy) - 57.0f;
                    if (std::fabs(d) > 7.0f) continue;
                    // lag is how far a pixel trails the head, wrapped into 0 to 2 pi. A pixel just
                    // ahead of the head wraps to nearly 2 pi and is skipped, which gives the sweep
                    // a sharp front and a tail that fades over 1.6 radians.
                    float lag = head - std::atan2(dy, dx);
                    while (lag < 0) lag += 2 * PI_F;
                    while (lag >= 2 * PI_F) lag -= 2 * PI_F;
                    if (lag > 1.6f) continue;
                    img.blend(x, y, WHITE, (1.0f - lag / 1.6f) * std::exp(-d * d / 6.0f));
                }
        }
        ok = img.save(dir + "nocra_teleport_circle.png") && ok;
    }
    {
        // The inferno aura, four frames of a flickering crown of flame round an empty heart (the note
        // shows through it).
        Image img(128, 128);
        for (int cell = 0; cell < 4; ++cell) {
            const float ox = (cell % 2) * 64.0f + 32, oy = (cell / 2) * 64.0f + 32;
            const int x0 = (cell % 2) * 64, y0 = (cell / 2) * 64, x1 = x0 + 64, y1 = y0 + 64;
            const Rgba warm{1.0f, 0.86f, 0.62f, 1.0f};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const float dx = x + 0.5f - ox, dy = y + 0.5f - oy;
                    const float r = std::hypot(dx, dy), a = std::atan2(dy, dx);
                    // Tongues: eleven lobes whose reach flickers frame by frame.
                    float reach = 0.0f;
                    for (int k = 0; k < 11; ++k) {
                        // Each tongue sways up to 0.25 radians around its even place, by an amount
                        // that depends on the frame and the tongue.
                        const float ak = k * 2 * PI_F / 11.0f + 0.25f * std::sin(cell * 1.9f + k);
                        // The shorter way round the circle: for a = -3 and ak = 3 the plain
                        // difference is 6, but the real gap is 2 pi - 6, about 0.28. Without this,
                        // tongues would be cut off at the left side.
                        float da = std::fmod(std::fabs(a - ak), 2 * PI_F);
                        da = std::min(da, 2 * PI_F - da);
                        // Lengths lie between 5 and 14 px. With the inner radius of 17 the longest
                        // tip ends at 31, inside the cell's half width of 32.
                        const float len = 5.0f + 9.0f * (0.5f + 0.5f * std::sin(cell * 2.3f + k * 1.7f));
                        // The reach falls in a straight line to zero at 0.42 radians from the
                        // tongue's axis, and the longest reach at an angle wins, so tongues
                        // overlap without adding up.
                        reach = std::max(reach, len * std::max(0.0f, 1.0f - da / 0.42f));
                    }
                    const float inner = 17.0f;
                    if (r < inner - 4.0f) continue;
                    // The floor of 0.5 avoids a division by zero between tongues, where reach is
                    // 0.
                    const float u = (r - inner) / std::max(reach, 0.5f);
                    float a_fire = 0.0f;
                    // Inside the ring the fire ramps up from 0 at 13 px to 1 at 17; outside it
                    // falls to 0 at the tongue's tip. Both branches give 1 at 17 px, so there is
                    // no visible step.
                    if (r >= inner)
                        a_fire = u < 1.0f ? std::pow(1.0f - u, 1.4f) : 0.0f;
                    else
                        a_fire = (r - (inner - 4.0f)) / 4.0f;
                    const float band = std::exp(-(r - inner) * (r - inner) / 5.0f);
                    Rgba col = warm;
                    // u is negative inside the ring, so it is clamped to keep the base colour
                    // there; towards the tips, green and blue drop and the flame reddens.
                    col.g = warm.g - 0.15f * std::clamp(u, 0.0f, 1.0f);
                    col.b = warm.b - 0.35f * std::clamp(u, 0.0f, 1.0f);
                    const float cov = std::clamp(0.75f * a_fire + 0.6f * band, 0.0f, 1.0f);
                    img.blend(x, y, col, cov);
                    // The last factor brings the halo to zero at 30 px, before the cell ends.
                    // Below, it is scaled by 1 - cov so that it adds light mainly where the fire
                    // is thin.
                    const float halo = std::exp(-std::max(0.0f, r - inner) / 9.0f) * 0.25f *
                                       std::clamp((30.0f - r) / 6.0f, 0.0f, 1.0f);
                    img.blend(x, y, warm, halo * (1.0f - cov));
                }
        }
        ok = img.save(dir + "nocra_inferno_aura.png") && ok;
    }
    {
        Image img(128, 128);
        img.glow(64, 64, 62, WHITE, 1.2f);
        for (int k = 0; k < 6; ++k) {
            const float a = k * PI_F / 3.0f;
            img.fill_sdf(
                [=](float x, float y) {
                    return segment(x, y, 64, 64, 64 + 58 * std::cos(a), 64 + 58 * std::sin(a), 2);
                },
                {1, 1, 1, 0.8f});
        }
        ok = img.save(dir + "hit_magic.png") && ok;
    }
    {
        Image img(128, 128);
        img.fill_soft([](float x, float y) { return star(x, y, 64, 64, 58, 20, 5, 0.0f); }, WHITE, 6.0f, 6.0f,
                      0.4f);
        ok = img.save(dir + "hit_star.png") && ok;
    }
    {
        Image img(128, 128);
        img.fill_soft([](float x, float y) { return ring(x, y, 64, 64, 50, 6); }, WHITE, 5.0f, 7.0f, 0.4f);
        img.glow(64, 64, 60, {1, 1, 1, 0.35f}, 2.0f);
        ok = img.save(dir + "hit_circle.png") && ok;
    }
    return ok;
}

bool write_fire_sheets(const std::string& out) {
    bool ok = true;
    const std::string dir = out + "/assets/sprites/notes/";
    {
        Image img(1600, 1600);  // 8 x 8 cells of 200 px: a ring of fire flaring then fading
        // One generator serves the whole sheet, so the cells must be drawn in this order to get
        // the same flames again.
        Rng rng(4242);
        for (int cell = 0; cell < 64; ++cell) {
            const float cx = (cell % 8) * 200.0f + 100, cy = (cell / 8) * 200.0f + 100;
            // Dividing by 63 makes the last cell exactly 1, where grow is back at zero. The 0.4
            // added to grow below keeps short tongues in the first and last cells.
            const float life = cell / 63.0f;
            const float grow = std::sin(life * PI_F);
            Rgba tint{1.0f, 0.9f - 0.4f * life, 0.7f - 0.5f * life, 1.0f};
            flame_ring(img, cx, cy, 40.0f + 35.0f * life, life * 6.0f, 0.4f + grow, tint, rng);
            const int x0 = (cell % 8) * 200, y0 = (cell / 8) * 200;
            img.glow(cx, cy, 90, {1.0f, 0.8f, 0.5f, 0.35f * grow}, 2.0f, x0, y0, x0 + 200, y0 + 200);
        }
        ok = img.save(dir + "nocra_fire_circles.png") && ok;
    }
    {
        Image img(480, 672);  // 5 columns x 7 rows of 96 px, yellow circle flames
        Rng rng(777);
        for (int cell = 0; cell < 35; ++cell) {
            const float cx = (cell % 5) * 96.0f + 48, cy = (cell / 5) * 96.0f + 48;
            const float life = cell / 34.0f;
            // The same flame as above in smaller cells: the radius goes from 22 to 30, the colour
            // stays yellow, and the length factor rises from 0.6 to 1.6 and back.
            flame_ring(img, cx, cy, 22.0f + 8.0f * life, life * 5.0f, 0.6f + std::sin(life * PI_F),
                       {1.0f, 0.85f, 0.2f, 1.0f}, rng);
        }
        ok = img.save(dir + "nocra_circleflame_yellow.png") && ok;
    }
    return ok;
}

bool write_particles(const std::string& out) {
    using namespace sd;
    bool ok = true;
    const std::string dir = out + "/assets/particles/";
    // Works on dir and ok by reference and saves before it looks at ok, so one failure is
    // remembered without stopping the files after it.
    auto save = [&](const Image& img, const std::string& name) { ok = img.save(dir + name) && ok; };
    {
        Image img(64, 64);
        img.fill_soft([](float x, float y) { return star(x, y, 32, 32, 30, 4, 4, 0.0f); }, WHITE, 5.0f, 4.0f,
                      0.4f);
        img.glow(32, 32, 14, WHITE, 1.5f);
        save(img, "hit_spark.png");
    }
    {
        Image img(128, 128);
        img.glow(64, 64, 64, WHITE, 3.0f);
        img.fill_sdf(
            [](float x, float y) {
                // The streak thins towards its tips.
                const float w = 2.5f * (1.0f - std::fabs(x - 64) / 64.0f);
                // The maximum intersects the tapering band with a limit of 62 px to each side,
                // which ends the streak 2 px short of the border, before w reaches zero.
                return std::max(std::fabs(y - 64) - w, std::fabs(x - 64) - 62);
            },
            {1, 1, 1, 0.7f});
        img.fill_sdf(
            [](float x, float y) {
                const float w = 2.5f * (1.0f - std::fabs(y - 64) / 64.0f);
                return std::max(std::fabs(x - 64) - w, std::fabs(y - 64) - 62);
            },
            {1, 1, 1, 0.7f});
        save(img, "hit_flare.png");
    }
    {
        Image img(64, 64);
        img.fill_soft([](float x, float y) { return star(x, y, 32, 33, 30, 12, 5, 0.0f); }, WHITE, 4.0f, 4.0f,
                      0.35f);
        save(img, "hit_star.png");
    }
    {
        Image img(128, 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const float d = std::hypot(x + 0.5f - 64, y + 0.5f - 64);
                // Brightest at 48 px from the centre and below 0.01 at the middle of each border,
                // so the sprite shows no square edge.
                img.blend(x, y, WHITE, std::exp(-(d - 48) * (d - 48) / 50.0f));
            }
        save(img, "ring_soft.png");
    }
    {
        Image img(128, 128);
        img.glow(64, 64, 64, WHITE, 2.5f);
        save(img, "light_soft.png");
    }
    const std::string hit = "drovan_hit/", base = "drovan_base/";
    {
        Image img(128, 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const float u = (x + 0.5f - 64) / 40.0f, v = (y + 0.5f) / 128.0f;
                // The sine closes the flame at both ends, and the second factor shifts its widest
                // part a little above the middle.
                const float w = std::sin(v * PI_F) * (1.0f - 0.5f * v);
                const float d = std::fabs(u) / std::max(w, 1e-3f);
                if (d < 1.0f) img.blend(x, y, WHITE, (1.0f - d) * std::sin(v * PI_F));
            }
        save(img, hit + "flame_02.png");
    }
    {
        Image img(128, 128);
        img.fill_sdf(
            [](float x, float y) {
                // The centre lies low, at y = 110, so only the top of a large circle is seen, as a
                // shallow bow peaking at y = 30. The stroke thins from 3 to a tenth of that, and
                // its ends run past the sides of the canvas.
                return arc(x, y, 64, 110, 80, 3.0f * std::clamp(1.0f - std::fabs(x - 64) / 64, 0.1f, 1.0f),
                           3.6f, 5.8f);
            },
            WHITE);
        save(img, hit + "slash_02.png");
    }
    {
        Image img(64, 64);
        img.fill_soft([](float x, float y) { return segment(x, y, 8, 32, 56, 32, 2.5f); }, WHITE, 2.5f, 4.0f,
                      0.5f);
        img.glow(32, 32, 20, WHITE, 2.0f);
        save(img, hit + "spark_02.png");
    }
    {
        Image img(64, 64);
        img.fill_soft([](float x, float y) { return star(x, y, 32, 32, 30, 5, 6, 0.3f); }, WHITE, 4.0f, 4.0f,
                      0.4f);
        save(img, hit + "spark_04.png");
    }
    for (int k : {3, 5}) {
        Image img(128, 128);
        for (int j = 0; j < 3; ++j)
            img.fill_soft(
                [=](float x, float y) {
                    // Rings at 20, 38 and 56 px, fainter outwards at 0.9, 0.7 and 0.5; variant 5
                    // has strokes 1 px wider.
                    return ring(x, y, 64, 64, 20.0f + 18.0f * j, 1.5f + (k == 5) * 1.0f);
                },
                {1, 1, 1, 0.9f - 0.2f * j}, 1.5f, 3.0f, 0.35f);
        img.fill_soft(
            [=](float x, float y) {
                // The absolute value turns the filled star into an outline, with six points in
                // variant 3 and eight in variant 5.
                return std::fabs(star(x, y, 64, 64, 56, 22, k == 3 ? 6 : 8, 0.0f)) - 1.2f;
            },
            WHITE, 1.5f, 3.0f, 0.35f);
        save(img, base + "magic_0" + std::to_string(k) + ".png");
    }
    {
        Image img(128, 128);
        img.fill_soft([](float x, float y) { return star(x, y, 64, 64, 62, 10, 8, 0.0f); }, WHITE, 5.0f, 5.0f,
                      0.4f);
        img.glow(64, 64, 30, WHITE, 1.2f);
        save(img, base + "star_09.png");
    }
    // Indexed by the number in the file name; the zeros fill positions for which no file is
    // written.
    const float ring_widths[] = {0, 30.0f, 0, 4.0f, 2.0f, 8.0f};
    for (int k : {1, 3, 4, 5}) {
        Image img(128, 128);
        if (k == 1) {
            // A disc that fades from its centre instead of ending in a cut edge.
            img.fill_soft([](float x, float y) { return circle(x, y, 64, 64, 58); }, WHITE, 30.0f);
        } else {
            const float w = ring_widths[k];
            // The radius shrinks as the width grows: widths 4, 2 and 8 give radii 52, 54 and 48.
            // The softness follows too, at 3.2, 1.6 and 6.4, so thin rings stay crisp.
            img.fill_soft([=](float x, float y) { return ring(x, y, 64, 64, 56 - w, w); }, WHITE,
                          std::max(1.5f, 0.8f * w), 4.0f, 0.35f);
        }
        save(img, base + "circle_0" + std::to_string(k) + ".png");
    }
    {
        Image img(128, 128);
        img.glow(64, 64, 64, WHITE, 4.0f);
        img.glow(64, 64, 16, WHITE, 1.0f);
        save(img, base + "light_02.png");
    }
    return ok;
}

namespace {

// Tileable gradient noise on a period-p lattice, summed in octaves.
float lattice_grad(int ix, int iy, uint32_t seed, float dx, float dy) {
    // Mixes the lattice point and the seed into a repeatable number. The arithmetic is unsigned,
    // so overflow wraps in a defined way, and negative coordinates convert cleanly.
    uint32_t h =
        static_cast<uint32_t>(ix) * 374761393u + static_cast<uint32_t>(iy) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits select a direction; the result is the dot product of that unit vector with
    // the offset from the lattice point. It is zero at the point itself.
    const float a = (h & 0xffff) / 65536.0f * 2 * PI_F;
    return std::cos(a) * dx + std::sin(a) * dy;
}

float periodic_noise(float x, float y, int period, uint32_t seed) {
    // floor() and not a bare cast, which would round negative coordinates towards zero and put
    // them in the wrong cell.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    // Goes from 0 to 1 with zero slope at both ends, which hides the lattice lines.
    auto fade = [](float t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    auto g = [&](int i, int j) {
        // The remainder is taken twice because % keeps the sign: for period 4, -1 gives -1, then
        // 3. The point at index period becomes 0, so the right edge meets the left one seamlessly.
        return lattice_grad(((x0 + i) % period + period) % period, ((y0 + j) % period + period) % period,
                            seed, fx - i, fy - j);
    };
    const float u = fade(fx), v = fade(fy);
    const float a = g(0, 0) + u * (g(1, 0) - g(0, 0));
    const float b = g(0, 1) + u * (g(1, 1) - g(0, 1));
    return a + v * (b - a);
}

Image noise_image(int size, uint32_t seed, float freq, int octaves, float gain) {
    Image img(size, size);
    // The number of lattice cells across the image, rounded to a whole number so that it can tile:
    // 512 * 0.12 gives 61, and 256 * 0.12 gives 31. At least 1, since the noise divides by it.
    const int period = std::max(1, static_cast<int>(std::lround(size * freq)));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float sum = 0.0f, amp = 1.0f, norm = 0.0f;
            int p = period;
            for (int o = 0; o < octaves; ++o) {
                // Scales the coordinates so that the image spans exactly p cells. p doubles with
                // each octave and stays whole, so each octave tiles by itself and so does their
                // sum.
                const float s = static_cast<float>(p) / size;
                sum += amp * periodic_noise(x * s, y * s, p, seed + o);
                norm += amp;
                amp *= gain;
                p *= 2;
            }
            // Dividing by the summed amplitudes keeps the contrast independent of the number of
            // octaves. The noise is centred on zero, so 0 becomes mid grey, 0.2 becomes 0.65, and
            // extremes are clamped.
            const float v = std::clamp(0.5f + 0.75f * sum / norm, 0.0f, 1.0f);
            img.at(x, y) = {v, v, v, 1.0f};
        }
    return img;
}

// Frosted glass: a fine grain in the body, a rim lit from above, and one soft diagonal streak of
// reflected light, so the panel reads as a pane rather than a flat fill.
void glass_panel(Image& img, float radius, uint32_t seed) {
    const float w = static_cast<float>(img.width()), h = static_cast<float>(img.height());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // The pane is inset by 2 px on each side, which leaves room for its smoothed edge
            // within the image.
            const float d = sd::box(x + 0.5f, y + 0.5f, w / 2, h / 2, w / 2 - 2, h / 2 - 2, radius);
            if (d > 0.5f) continue;
            const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            // One pixel of smoothing: no coverage at d = 0.5, full coverage from d = -0.5 inwards.
            const float cov = std::clamp(0.5f - d, 0.0f, 1.0f);
            // Strongest 2 px inside the edge, and weighted from 1.15 at the top down to 0.65 at
            // the bottom.
            const float rim = std::exp(-(d + 2.0f) * (d + 2.0f) / 6.0f) * (1.15f - 0.5f * v);
            const float sheen = 0.25f * (1.0f - v);
            // Zero along the line u = 0.12 + 0.55 v, which starts at 12 % of the width at the top
            // and crosses the middle at about 40 %. The streak follows this line and fades out
            // towards the bottom.
            const float s = u - 0.55f * v - 0.12f;
            const float streak = 0.1f * std::exp(-s * s / 0.006f) * (1.0f - v);
            // Two grain sizes, 3 and 11 px per cell. The panels don't need to tile, and the period
            // of 4096 is far beyond the cells of even the widest panel, so no repeat appears.
            const float frost = 0.5f * periodic_noise(x / 3.0f, y / 3.0f, 4096, seed) +
                                0.5f * periodic_noise(x / 11.0f, y / 11.0f, 4096, seed + 1);
            const float body = 0.35f + sheen + streak + 0.07f * frost;
            img.blend(x, y, WHITE, cov * std::clamp(body + 0.65f * rim, 0.0f, 1.0f));
        }
}

}  // namespace

bool write_glass_and_noise(const std::string& out) {
    bool ok = true;
    struct Panel {
        const char* name;
        int w, h;
        float r;
    };
    for (const Panel& p : {Panel{"panel_lg", 512, 384, 36}, Panel{"panel_md", 320, 224, 28},
                           Panel{"panel_results", 640, 480, 40}, Panel{"combo_plate", 256, 128, 24}}) {
        Image img(p.w, p.h);
        // The grain's seed comes from the size, 512 * 31 + 384 = 16256 for the first panel, so
        // each panel has its own grain and resizing one changes it.
        glass_panel(img, p.r, static_cast<uint32_t>(p.w * 31 + p.h));
        ok = img.save(out + "/assets/sprites/glass/" + p.name + ".png") && ok;
    }
    const char* names[] = {"nocra_noise_texture_noise512", "nocra_noise_texture_cover_111",
                           "nocra_noise_texture_cover_52", "nocra_noise_texture_demo1_7",
                           "nocra_noise_texture_demo_1_8"};
    for (int i = 0; i < 5; ++i) {
        const int size = i == 0 ? 512 : 256;
        // The first texture is 512 px and the others 256; each has its own seed, from 17 to 21.
        ok =
            noise_image(size, 17u + i, 0.12f, 2, 0.45f).save(out + "/assets/textures/" + names[i] + ".png") &&
            ok;
    }
    return ok;
}

// Coordinates are fixed for a 512 px canvas centred on 256, with no scaling. It paints over what
// the image already holds, and the star comes last, on top.
void draw_studio_mark(Image& img) {
    img.fill_sdf([](float x, float y) { return sd::ring(x, y, 256, 256, 150, 14); }, WHITE);
    img.fill_sdf([](float x, float y) { return sd::segment(x, y, 300, 300, 400, 400, 14); }, WHITE);
    img.fill_sdf([](float x, float y) { return sd::star(x, y, 256, 256, 70, 26, 4, 0.0f); },
                 rgba(palette::CYAN));
}

bool write_studio_logo(const std::string& out) {
    // The studio mark: a ring pierced by a rising line, a quarter moon of light above it.
    Image img(512, 512);
    // The glow goes down first so that it stays behind the mark.
    img.glow(256, 256, 250, rgba(palette::CYAN, 0.35f), 2.0f);
    draw_studio_mark(img);
    img.fill_sdf([](float x, float y) { return sd::ring(x, y, 256, 256, 190, 3); }, {1, 1, 1, 0.6f});
    return img.save(out + "/assets/icons/studio_logo.png");
}

}  // namespace qv::assetgen
