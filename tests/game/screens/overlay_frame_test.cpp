// The start-up overlays drawn offscreen with GL: the dimmer darkens what lies beneath, the panel sits
// in the middle, the decision buttons carry their colours and the studio card shows its name.
#include "game/screens/shell/overlay_frame.h"

#include <gtest/gtest.h>

#include "game/screens/guides/tutorial_run.h"
#include "game/screens/startup/privacy_consent.h"
#include "game/screens/startup/studio_splash.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/audio/audio_server.h"
#include "platform/io/resources.h"
#include "platform/render/canvas_layer.h"
#include "platform/render/canvas_renderer.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/gui.h"
#include "platform/video/video_stream_player.h"
#include "support/gl_test_context.h"

namespace qv {
namespace {

// Puts an overlay over a full-screen white rectangle, so that any darkening can be measured
// against a known 1.0. The window is 1280 x 720 while the tree is laid out in 1920 x 1080 design
// units, a factor of 2/3 that at() applies to the probe points.
class OverlayRenderTest : public ::testing::Test {
  protected:
    // A skip leaves tree null and the test body unrun, yet gtest still calls TearDown, so the
    // clean-up has to cope with a set-up that stopped half way.
    void SetUp() override {
        Resources::set_root(QV_TEST_RESOURCE_DIR);
        if (!ctx.open(1280, 720)) GTEST_SKIP() << "no GL 3.3 context";
        ctx.window()->set_content_scale({1920, 1080}, ContentAspect::Keep);
        tree = std::make_unique<SceneTree>();
        ctx.window()->attach(*tree, renderer, *ctx.backend());
        Gui::install(*tree)->set_viewport_size({1920, 1080});
        tree->add_service_of(std::make_unique<UiKit>());
        auto* white = tree->root()->make_child<ColorRect>(Color(1, 1, 1, 1), "Beneath");
        white->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    }
    void TearDown() override {
        // The tree goes first, so its nodes are destroyed while the GL context is still open.
        tree.reset();
        ctx.close();
    }
    // The picture is taken once, after the last of the n steps; 40 steps put it 0.67 s into an
    // overlay's life.
    Image frames(int n) {
        for (int i = 0; i < n; ++i) tree->step(1.0 / 60.0);
        return ctx.backend()->capture();
    }
    // A point in design units read from the 1280 x 720 picture.
    static Color at(const Image& img, Vec2 design) {
        // Each axis is scaled by 2/3 and cut to a whole pixel: design (20, 20) gives 13.33, so
        // pixel (13, 13).
        return img.get_pixel(static_cast<int>(design.x * 1280 / 1920),
                             static_cast<int>(design.y * 720 / 1080));
    }
    test::GlTestContext ctx;
    CanvasRenderer renderer;
    std::unique_ptr<SceneTree> tree;
    AudioServer audio{AudioServer::Options{.open_device = false}};
};

TEST_F(OverlayRenderTest, ConsentDimsTheScreenAndColoursItsDecisions) {
    auto* layer = tree->root()->make_child<CanvasLayer>("GuardianLayer");
    layer->set_layer(130);
    auto* consent = layer->add(std::make_unique<PrivacyConsent>(PrivacyConsent::Options{}));
    const Image img = frames(40);
    const Color corner = at(img, {20, 20});
    EXPECT_LT(corner.r, 0.2f) << "the white screen beneath is dimmed";
    const Rect2 agree = consent->agree_button()->get_global_rect();
    const Rect2 refuse = consent->refuse_button()->get_global_rect();
    EXPECT_LT(refuse.position.x, agree.position.x) << "refuse on the left";
    EXPECT_NEAR(agree.size.x, refuse.size.x, 1.0f);
    // Ten units inside the left edge at half height, so that the probe reads the button's fill
    // rather than its caption.
    const Color a = at(img, agree.position + Vec2(10, agree.size.y * 0.5f));
    EXPECT_GT(a.g, 0.7f);
    EXPECT_GT(a.b, 0.6f);
    EXPECT_LT(a.r, 0.3f) << "agree is filled with the cyan accent";
    const Color r = at(img, refuse.position + Vec2(10, refuse.size.y * 0.5f));
    EXPECT_GT(r.r, r.g) << "refuse is the red danger look";
    const Vec2 mid = consent->agree_button()->get_global_rect().position;
    // The agree button's left edge has to lie at least 400 units from either side of the screen,
    // as 1920 - 1520 = 400.
    EXPECT_GT(mid.x, 400);
    EXPECT_LT(mid.x, 1520);
}

TEST_F(OverlayRenderTest, TheStudioCardShowsItsMarkAndName) {
    auto* layer = tree->root()->make_child<CanvasLayer>("SplashLayer");
    layer->set_layer(120);
    StudioSplash::Options o;
    // A null player and a null logo leave the card with what it draws itself, so the test needs
    // neither a video nor an image.
    o.make_player = [] { return std::unique_ptr<VideoStreamPlayer>(); };
    o.load_logo = [] { return std::shared_ptr<Texture>(); };  // the halo and ring
    layer->add(std::make_unique<StudioSplash>(std::move(o)));
    const Image img = frames(70);
    EXPECT_LT(at(img, {20, 20}).r, 0.05f) << "the dark backdrop covers the screen";
    // Some bright pixels in the name's row below the mark, none far to the side of it.
    int bright = 0, aside = 0;
    // Samples 260 columns by 35 rows, 9100 points. A point is bright when its channels add up to
    // more than 0.9, a mean of 0.3. Counting over an area keeps the check independent of exact
    // glyph shapes.
    for (int x = 700; x < 1220; x += 2) {
        for (int y = 640; y < 710; y += 2) {
            const Color c = at(img, {static_cast<float>(x), static_cast<float>(y)});
            if (c.r + c.g + c.b > 0.9f) ++bright;
        }
    }
    for (int y = 640; y < 710; y += 2)
        if (const Color c = at(img, {200, static_cast<float>(y)}); c.r + c.g + c.b > 0.9f) ++aside;
    EXPECT_GT(bright, 40) << "the studio name";
    EXPECT_EQ(aside, 0);
    // 95 units to the right of the screen's centre at x = 960.
    const Color ring = at(img, {960 + 95, 471});
    EXPECT_GT(ring.g, 0.4f) << "the ring in the accent at the mark's edge";
}

TEST_F(OverlayRenderTest, TheTutorialDrawsItsLineBesideItsPanel) {
    auto* host = tree->root()->make_child<Control>("Menu");
    host->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    auto* tut = host->add(std::make_unique<TutorialRun>(GameDataParts()));
    const Image img = frames(40);
    EXPECT_LT(at(img, {1700, 60}).r, 0.1f) << "the backdrop hides the white menu";
    // The line core in the accent at the origin's height, across its half width either side.
    for (float x : {800.0f, 1280.0f, 1760.0f}) {
        // The points are x = 1280 and 480 units to each side of it. Green above red rules out the
        // white menu, where the two are equal, and green over 0.5 rules out the dark backdrop.
        const Color c = at(img, {x, 742});
        EXPECT_GT(c.g, 0.5f) << x;
        EXPECT_GT(c.g, c.r) << x;
    }
    EXPECT_LT(at(img, {1280, 900}).g, 0.3f) << "nothing but the backdrop below the line";
    const Rect2 side = tut->next_button()->get_global_rect();
    EXPECT_LT(side.position.x + side.size.x, 540) << "Next sits in the side panel at the left";
    // Half the width minus 0.4 of it lands a tenth of the way in, at half height: for a width of
    // 200 that is 100 - 80 = 20 units from the left edge.
    const Color next = at(img, side.position + side.size * 0.5f - Vec2(side.size.x * 0.4f, 0));
    EXPECT_GT(next.g, 0.6f) << "Next is filled with the accent";
}

}  // namespace
}  // namespace qv
