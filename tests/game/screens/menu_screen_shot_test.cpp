// The menu rendered offscreen with GL on a frozen clock: what a player sees at 1920 x 1080 on a desktop
// and 1280 x 720 in touch mode, during a travel, and with a fixed theme colour. Pixel probes check the
// places that matter; with QV_SHOT_DIR set the pictures are also written there to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/data/palette.h"
#include "game/data/result_format.h"
#include "game/screens/menu_fixture.h"
#include "game/screens/star_map_probe.h"
#include "game/ui_kit/quorvale_button.h"
#include "platform/render/canvas_renderer.h"
#include "support/gl_test_context.h"
#include "support/shot_check.h"

namespace qv {
namespace {

using P = MenuScreenProbe;
using test::MenuWorld;

struct Shot {
    std::unique_ptr<test::GlTestContext> ctx = std::make_unique<test::GlTestContext>();
    std::unique_ptr<CanvasRenderer> renderer;
    std::unique_ptr<MenuWorld> world;
    MenuScreen* menu = nullptr;
    bool ok = false;

    Shot(Vec2 size, bool touch, int songs = 25) {
        if (!ctx->open(static_cast<int>(size.x), static_cast<int>(size.y))) return;
        ctx->window()->set_content_scale(size, ContentAspect::Keep);
        renderer = std::make_unique<CanvasRenderer>();
        renderer->set_still_caching(true);  // as the game draws
        world = std::make_unique<MenuWorld>(songs, size, touch);
        ctx->window()->attach(*world->tree, *renderer, *ctx->backend());
        for (int i : {0, 3, 7, 12})
            world->data->records().save_best("HD", world->result(930000 - i * 1000, 96.5, true, i == 0, "S"),
                                             i);
        world->data->records().save_best("EZ", world->result(720000, 84.2, false, false, "B"), 18);
        ok = true;
    }
    ~Shot() {
        world.reset();  // the controls go before the renderer and the context
        renderer.reset();
        if (ctx) ctx->close();
    }
    Image capture(const char* name) {
        Image img = ctx->backend()->capture();
        test::keep_shot(img, name);
        return img;
    }
};

using test::luma;

// The brightest pixel of a square around a point.
Color brightest(const Image& img, Vec2 at, int r) {
    Color best{0, 0, 0, 0};
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            const Color c = img.get_pixel(static_cast<int>(at.x) + x, static_cast<int>(at.y) + y);
            if (luma(c) > luma(best)) best = c;
        }
    return best;
}

// How close the best-matching pixel of a square around a point comes to a colour (sum of channel
// differences).
float nearest(const Image& img, Vec2 at, int r, Color want) {
    float best = 3.0f;
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            const Color c = img.get_pixel(static_cast<int>(at.x) + x, static_cast<int>(at.y) + y);
            best = std::min(best, std::abs(c.r - want.r) + std::abs(c.g - want.g) + std::abs(c.b - want.b));
        }
    return best;
}

TEST(MenuScreenShot, DesktopShowsAllNodesCardAndRail) {
    Shot s({1920, 1080}, false);
    if (!s.ok) GTEST_SKIP() << "no GL 3.3 context";
    MenuScreen& m = *s.world->open_menu();
    s.world->data->catalogue().select_song(7);
    s.world->frames(90);  // 1.5 s on the fixed clock: the travel and the rail glide have ended
    const Image img = s.capture("menu_desktop_1920x1080");
    std::vector<Vec2> nodes;
    P::map(m)->projected_nodes(nodes);
    ASSERT_EQ(nodes.size(), 25u);
    // Every node's bright core shows, except where the card covers the map.
    const Rect2 card = P::card(m)->get_global_rect();
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (card.has_point(nodes[i])) continue;
        EXPECT_GT(luma(brightest(img, nodes[i], 3)), 0.55f) << "node " << i;
    }
    // Ranked nodes carry their badge above right of the node, the letter in the rank's colour; the
    // unranked ones (orange and pale nodes here) show nothing of that colour there.
    const Color s_rank = ResultFormat::rank_color("S");
    for (int i : {0, 3, 12})
        EXPECT_LT(nearest(img, nodes[static_cast<size_t>(i)] + Vec2(20, -18), 6, s_rank), 0.2f)
            << "node " << i;
    for (int i : {4, 5})
        EXPECT_GT(nearest(img, nodes[static_cast<size_t>(i)] + Vec2(20, -18), 6, s_rank), 0.2f)
            << "node " << i;
    // The selected node's orbit (76 px) and crosshair (23..47 px) carry the accent.
    const Vec2 sel = nodes[7];
    EXPECT_GT(luma(brightest(img, sel + Vec2(35, 0), 2)), 0.12f);
    EXPECT_LT(luma(img.get_pixel(static_cast<int>(sel.x + 100), static_cast<int>(sel.y + 100))), 0.35f);
    // The card is a dark panel; Start is filled with the accent.
    EXPECT_LT(
        luma(img.get_pixel(static_cast<int>(card.position.x + 300), static_cast<int>(card.position.y + 420))),
        0.25f);
    const Color start = img.get_pixel(static_cast<int>(MenuWorld::center_of(P::start_btn(m)).x - 200),
                                      static_cast<int>(MenuWorld::center_of(P::start_btn(m)).y));
    const Color accent = s.world->data->catalogue().song_accent();
    EXPECT_LT(std::abs(start.r - accent.r) + std::abs(start.g - accent.g) + std::abs(start.b - accent.b),
              0.45f);
}

TEST(MenuScreenShot, TouchLayoutAtSmallSize) {
    Shot s({1280, 720}, true);
    if (!s.ok) GTEST_SKIP() << "no GL 3.3 context";
    MenuScreen& m = *s.world->open_menu();
    s.world->frames(60);
    const Image img = s.capture("menu_touch_1280x720");
    const Rect2 card = P::card(m)->get_global_rect();
    EXPECT_LE(card.position.x + card.size.x, 1280 - 76 + 1);
    EXPECT_GE(card.position.y, 95.0f);
    EXPECT_LE(card.position.y + card.size.y, 720 - 17);
    // The rail ends before the card's visible edge.
    EXPECT_LE(P::rail_scroll(m)->get_global_rect().position.x + P::rail_scroll(m)->get_global_rect().size.x,
              card.position.x - 25);
    EXPECT_LT(
        luma(img.get_pixel(static_cast<int>(card.position.x + 40), static_cast<int>(card.position.y + 200))),
        0.3f);
}

// The touch layout as the game shows it: a window of the simulated or handheld size, the 1280 x 720
// design base stretched over it, and the menu built a frame before the window settles its size. The
// rail's tiles, the whole card and every node number must be on the picture.
TEST(MenuScreenShot, TouchLayoutAtTheSimulatedSizes) {
    for (Vec2 px : {Vec2{1600, 720}, Vec2{1280, 720}, Vec2{2400, 1080}}) {
        test::GlTestContext ctx;
        if (!ctx.open(static_cast<int>(px.x), static_cast<int>(px.y))) GTEST_SKIP() << "no GL 3.3 context";
        Window* win = ctx.window();
        win->set_content_scale({1280, 720}, ContentAspect::Expand);
        const Vec2 view = win->visible_size();
        const float k = win->canvas_scale();
        CanvasRenderer renderer;
        {
            MenuWorld world(25, {1920, 1080}, true);
            win->attach(*world.tree, renderer, *ctx.backend());
            MenuScreen& m = *world.open_menu();
            world.resize(view);
            world.frames(65);  // past the intro's last slide (0.98 s)
            const Image img = ctx.backend()->capture();
            const std::string name = std::to_string(int(px.x)) + "x" + std::to_string(int(px.y));
            test::keep_shot(img, "menu_touch_" + name);
            auto at = [&](Vec2 design) { return design * k; };

            // The card lies whole inside the window, its Start in the accent.
            const Rect2 card = P::card(m)->get_global_rect();
            EXPECT_LE(at(card.end()).x, px.x) << name;
            EXPECT_LE(at(card.end()).y, px.y) << name;
            const Color accent = world.data->catalogue().song_accent();
            EXPECT_LT(nearest(img, at(MenuWorld::center_of(P::start_btn(m))), 4, accent), 0.3f) << name;

            // Every tile inside the rail's view shows its number in its accent.
            const Rect2 rail = P::rail_scroll(m)->get_global_rect();
            ASSERT_LE(at(rail.end()).y, px.y) << name;
            int shown = 0;
            for (size_t index = 0; index < P::tiles(m).size(); ++index) {
                const Rect2 t = P::tiles(m)[index]->get_global_rect();
                if (t.position.x < rail.position.x || t.end().x > rail.end().x) continue;
                ++shown;
                // Other tiles draw their number at 0.72 over the near-black backdrop.
                const Color a = world.data->catalogue().song_accent(static_cast<int>(index));
                const float f =
                    static_cast<int>(index) == world.data->catalogue().selected_song() ? 1.0f : 0.72f;
                const Color tint{a.r * f, a.g * f, a.b * f, 1.0f};
                EXPECT_LT(nearest(img, at(t.position + Vec2(24, 24)), static_cast<int>(12 * k), tint), 0.35f)
                    << name << " tile " << index;
            }
            EXPECT_GE(shown, 3) << name;

            // Every node number off the card is drawn where the map puts it.
            const StarMap& map = *P::map(m);
            std::vector<Vec2> nodes;
            map.projected_nodes(nodes);
            for (size_t i = 0; i < nodes.size(); ++i) {
                const Rect2 box =
                    StarMapProbe::number_rect(nodes[i], StarMapProbe::design_scale(map),
                                              static_cast<int>(i) == StarMapProbe::selected_index(map),
                                              StarMapProbe::number_place(map));
                if (box.intersects(card)) continue;
                EXPECT_GT(luma(brightest(img, at(box.position + box.size * 0.5f),
                                         static_cast<int>(box.size.x * k / 2))),
                          0.2f)
                    << name << " number of node " << i;
            }
            world.tree.reset();  // the controls go before the renderer
        }
        ctx.close();
    }
}

TEST(MenuScreenShot, MidTravelShowsTheMovingLight) {
    Shot s({1920, 1080}, false);
    if (!s.ok) GTEST_SKIP() << "no GL 3.3 context";
    MenuScreen& m = *s.world->open_menu();
    s.world->frames(30);
    s.world->data->catalogue().select_song(3);
    s.world->frames(9);  // 0.15 s into a 0.476 s travel
    const Image img = s.capture("menu_mid_travel");
    ASSERT_GT(StarMapProbe::travel_from(*P::map(m)), -1);
    std::vector<Vec2> nodes;
    P::map(m)->projected_nodes(nodes);
    const float t = StarMapProbe::travel_t(*P::map(m)), inv = 1 - t, e = 1 - inv * inv * inv;
    const Vec2 head = nodes[0] + (nodes[3] - nodes[0]) * e;
    EXPECT_GT(luma(brightest(img, head, 3)), 0.7f);
}

TEST(MenuScreenShot, FixedThemeColourAgainstFollowTheSong) {
    Shot s({1920, 1080}, false);
    if (!s.ok) GTEST_SKIP() << "no GL 3.3 context";
    MenuScreen& m = *s.world->open_menu();
    s.world->data->catalogue().select_song(1);
    s.world->frames(60);
    const Image follow = s.capture("menu_follow_song");
    s.world->data->settings().set_setting(SettingKey::ThemeColor, "霓虹紫");
    s.world->frames(60);
    const Image fixed = s.capture("menu_fixed_purple");
    const Vec2 start = MenuWorld::center_of(P::start_btn(m)) - Vec2(200, 0);
    const Color a = follow.get_pixel(static_cast<int>(start.x), static_cast<int>(start.y));
    const Color b = fixed.get_pixel(static_cast<int>(start.x), static_cast<int>(start.y));
    const Color purple = palette::PURPLE;
    EXPECT_LT(std::abs(b.r - purple.r) + std::abs(b.g - purple.g) + std::abs(b.b - purple.b), 0.45f);
    EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 0.2f);
}

TEST(MenuScreenShot, TheBrandNoteTakesANewThemeColour) {
    Shot s({1920, 1080}, false);
    if (!s.ok) GTEST_SKIP() << "no GL 3.3 context";
    MenuScreen& m = *s.world->open_menu();
    s.world->frames(30);
    s.world->data->settings().set_setting(SettingKey::ThemeColor, "洋红");
    s.world->frames(60);
    const Image img = s.capture("menu_brand_note_magenta");
    const Rect2 r = P::tag_badge(m)->get_global_rect();
    // Its most saturated pixel is magenta: red well over blue over green. Magenta laid over the
    // cyan the note was built in would come out navy.
    Color best;
    float best_sat = -1.0f;
    for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.position.y + r.size.y); ++y)
        for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.position.x + r.size.x); ++x) {
            const Color c = img.get_pixel(x, y);
            const float sat = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
            if (sat > best_sat) best_sat = sat, best = c;
        }
    EXPECT_GT(best.r, 0.6f) << best.to_html();
    EXPECT_GT(best.r, best.b + 0.1f) << best.to_html();
    EXPECT_LT(best.g, best.b) << best.to_html();
}

}  // namespace
}  // namespace qv
