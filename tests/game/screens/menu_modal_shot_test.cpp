// The menu's own modals rendered offscreen over the menu: the new-or-returning prompt, the credits
// panel and the legal panel on each tab, in Chinese and English. Probes: the panel sits inside the
// window and centred, text is drawn in it, and the headings take the accent. With QV_SHOT_DIR set the
// pictures are written there to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "menu_flow_fixture.h"
#include "platform/render/canvas_renderer.h"
#include "platform/ui/panel_container.h"
#include "support/gl_test_context.h"
#include "support/shot_check.h"

namespace qv {
namespace {

using P = MenuFlowProbe;

// Owns the context, renderer and menu world for one picture size. A caller must check ok first:
// when the context cannot be opened the constructor returns early, and renderer, world and menu
// stay null.
struct ModalShot {
    std::unique_ptr<test::GlTestContext> ctx = std::make_unique<test::GlTestContext>();
    std::unique_ptr<CanvasRenderer> renderer;
    std::unique_ptr<test::FlowWorld> world;
    MenuScreen* menu = nullptr;
    bool ok = false;

    ModalShot(Vec2 size, const char* lang) {
        if (!ctx->open(static_cast<int>(size.x), static_cast<int>(size.y))) return;
        // The same size serves as window and as content base, so the scale is 1 and a control's
        // global rectangle can be used directly as pixel coordinates in the captured image.
        ctx->window()->set_content_scale(size, ContentAspect::Keep);
        renderer = std::make_unique<CanvasRenderer>();
        renderer->set_still_caching(true);  // as the game draws
        world = std::make_unique<test::FlowWorld>(lang, size);
        ctx->window()->attach(*world->tree, *renderer, *ctx->backend());
        menu = world->open_menu();
        // The menu runs for 60 frames before ok is set, so each modal opens over a menu that is
        // already up.
        world->frames(60);
        ok = true;
    }
    // Order matters: the tree in the world is attached to the renderer, and the renderer needs the
    // GL context, so they go in that order. After an early return the resets act on null pointers
    // and do nothing.
    ~ModalShot() {
        world.reset();
        renderer.reset();
        if (ctx) ctx->close();
    }
    Image capture(const std::string& name) {
        // One more frame is drawn before reading back, so the picture holds the latest state. It
        // also moves time on, so callers read control rectangles after the capture, not before.
        world->frames(1);
        Image img = ctx->backend()->capture();
        test::keep_shot(img, name);
        return img;
    }
};

using test::luma;

// Share of pixels in a rectangle that are bright text-like pixels.
float bright_share(const Image& img, Rect2 r, float above = 0.7f) {
    int n = 0, lit = 0;
    // Stepping by 2 on both axes looks at a quarter of the pixels. The share is unaffected because
    // n counts samples: a 100 x 40 rectangle gives 50 x 20 = 1000.
    for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.position.y + r.size.y); y += 2)
        for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.position.x + r.size.x); x += 2) {
            ++n;
            lit += luma(img.get_pixel(x, y)) > above ? 1 : 0;
        }
    // An empty rectangle gives 0 instead of a division by zero, and so fails the "greater than"
    // checks.
    return n ? static_cast<float>(lit) / static_cast<float>(n) : 0.0f;
}

// Visits every pixel and returns a plain count, not a share, so each threshold depends on the size
// of the rectangle passed in.
int near_colour(const Image& img, Rect2 r, Color want) {
    int hits = 0;
    for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.position.y + r.size.y); ++y)
        for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.position.x + r.size.x); ++x) {
            const Color c = img.get_pixel(x, y);
            // Each channel may be off by just under 0.12, about 30 steps of 255, and alpha is
            // ignored.
            if (std::abs(c.r - want.r) < 0.12f && std::abs(c.g - want.g) < 0.12f &&
                std::abs(c.b - want.b) < 0.12f)
                ++hits;
        }
    return hits;
}

// Both axes are bounded by the window, with 1 px of slack on the far edges, but only the
// horizontal centre is checked. A panel 760 wide in a 1920 window should start near x = 580, since
// 580 + 380 = 960.
void expect_centred_inside(const Control* panel, Vec2 win) {
    const Rect2 r = panel->get_global_rect();
    EXPECT_GE(r.position.x, 0.0f);
    EXPECT_GE(r.position.y, 0.0f);
    EXPECT_LE(r.position.x + r.size.x * panel->scale().x, win.x + 1.0f);
    EXPECT_LE(r.position.y + r.size.y * panel->scale().y, win.y + 1.0f);
    EXPECT_NEAR(r.position.x + r.size.x * 0.5f, win.x * 0.5f, 4.0f);
}

// The parameter is the language code. It builds the world and also ends each picture name, so one
// language's run does not overwrite another's.
class MenuModalShot : public testing::TestWithParam<const char*> {};

TEST_P(MenuModalShot, PromptCreditsAndLegalTabs) {
    const Vec2 win{1920, 1080};
    ModalShot s(win, GetParam());
    if (!s.ok) GTEST_SKIP() << "no GL 3.3 context";
    const std::string lang = GetParam();
    MenuScreen& m = *s.menu;

    P::ask_prompt(m);
    s.world->seconds(0.8);
    // Fatal on purpose: the block below dereferences the prompt.
    ASSERT_NE(P::prompt(m), nullptr);
    {
        const Image img = s.capture("prompt_" + lang);
        const Control* panel = P::prompt(m)->panel();
        expect_centred_inside(panel, win);
        EXPECT_GE(panel->size().x, 760.0f);
        const Rect2 nb = P::prompt(m)->new_button()->get_global_rect();
        EXPECT_GE(nb.size.y, 196.0f);
        EXPECT_NEAR(nb.size.x, P::prompt(m)->old_button()->get_global_rect().size.x, 1.0f);
        // A button of 700 x 196 would give 350 x 98 = 34300 samples, so at least 35 of them must
        // be bright.
        EXPECT_GT(bright_share(img, nb), 0.001f) << "option texts drawn";
        EXPECT_GT(near_colour(img, nb, P::prompt(m)->accent()), 20) << "the new option in the accent";
    }
    // Each modal is closed through the back action, which must return true, and gets time to go
    // before the next one opens.
    EXPECT_TRUE(m.handle_back());
    s.world->seconds(0.4);

    P::open_credits(m);
    s.world->seconds(0.6);
    ASSERT_NE(P::credits(m), nullptr);
    {
        const Image img = s.capture("credits_" + lang);
        const DocumentPanel* c = P::credits(m);
        expect_centred_inside(c->panel(), win);
        const Rect2 doc = c->scroll()->get_global_rect();
        EXPECT_GE(doc.size.x, 808.0f);
        // Body text has a lower brightness bar than the option texts, 0.6 against 0.7, but must
        // fill ten times the share.
        EXPECT_GT(bright_share(img, doc, 0.6f), 0.01f) << "body text drawn";
        EXPECT_GT(near_colour(img, doc, c->accent()), 30) << "headings in the accent";
    }
    EXPECT_TRUE(m.handle_back());
    s.world->seconds(0.4);

    P::open_legal(m);
    s.world->seconds(0.6);
    LegalModal* legal = P::legal(m);
    ASSERT_NE(legal, nullptr);
    for (const auto& tab : LegalModal::LEGAL_TABS) {
        // The index comes from the element's address, which works only while tab is a reference
        // into the array; a copy would break it. Tab buttons must follow the order of LEGAL_TABS.
        int i = static_cast<int>(&tab - LegalModal::LEGAL_TABS.data());
        // Chosen as a click does: the tab keeps the focus afterwards.
        legal->tab_button(i)->grab_focus();
        s.world->tap(Key::ENTER);
        s.world->frames(2);
        const Image img = s.capture("legal_" + std::string(tab.id) + "_" + lang);
        expect_centred_inside(legal->panel(), win);
        const Rect2 doc = legal->scroll()->get_global_rect();
        EXPECT_GE(doc.size.x, 848.0f);
        EXPECT_GT(bright_share(img, doc, 0.6f), 0.01f) << tab.id;
        EXPECT_GT(near_colour(img, doc, legal->accent()), 20) << "title in the accent: " << tab.id;
        // The active tab is filled with the accent and its label stays drawn on it in dark ink.
        const Rect2 tr = legal->tab_button(i)->get_global_rect();
        EXPECT_EQ(legal->active_tab(), tab.id);
        EXPECT_GT(near_colour(img, tr, legal->accent()), 400) << tab.id;
        // With the 0.12 tolerance even pure black matches this ink, so the count proves a label
        // only together with the accent fill checked just above.
        EXPECT_GT(near_colour(img, tr, Color::rgb8(0x04, 0x15, 0x1A)), 40) << "label drawn: " << tab.id;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuModalShot, testing::Values("zh", "en"));

// In a small window each panel is scaled down about the centre and stays whole inside it.
TEST(MenuModalShotSmall, PanelsFitA1280x720Window) {
    const Vec2 win{1280, 720};
    ModalShot s(win, "en");
    if (!s.ok) GTEST_SKIP() << "no GL 3.3 context";
    MenuScreen& m = *s.menu;
    // The kit scales the panel's full-window host about its centre.
    auto inside = [&](const Control* panel, bool taller_than_window) {
        // The cast is unchecked, so the panel's direct parent must be a Control.
        const auto* host = static_cast<const Control*>(panel->parent());
        // Host and panel scales multiply. Only x is read, so the height check below relies on
        // uniform scaling: at 0.8, a panel 900 tall takes exactly 720.
        const float f = host->scale().x * panel->scale().x;
        if (taller_than_window) {
            EXPECT_LT(f, 1.0f) << "scaled down";
        }
        EXPECT_LE(panel->size().x * f, win.x);
        EXPECT_LE(panel->size().y * f, win.y);
        const Rect2 r = panel->get_global_rect();
        EXPECT_NEAR(r.position.x + r.size.x * 0.5f, win.x * 0.5f, 4.0f);
        EXPECT_NEAR(r.position.y + r.size.y * 0.5f, win.y * 0.5f, 4.0f);
    };
    P::ask_prompt(m);
    s.world->seconds(0.8);
    ASSERT_NE(P::prompt(m), nullptr);
    // The picture is only kept for viewing; the checks in this test use geometry alone.
    s.capture("prompt_en_1280x720");
    // The prompt need not be scaled down, unlike the credits and legal panels, which pass true and
    // must have a factor below 1.
    inside(P::prompt(m)->panel(), false);
    EXPECT_TRUE(m.handle_back());
    s.world->seconds(0.4);
    P::open_credits(m);
    s.world->seconds(0.6);
    ASSERT_NE(P::credits(m), nullptr);
    s.capture("credits_en_1280x720");
    inside(P::credits(m)->panel(), true);
    EXPECT_TRUE(m.handle_back());
    s.world->seconds(0.4);
    P::open_legal(m);
    s.world->seconds(0.6);
    ASSERT_NE(P::legal(m), nullptr);
    s.capture("legal_privacy_en_1280x720");
    inside(P::legal(m)->panel(), true);
}

}  // namespace
}  // namespace qv
