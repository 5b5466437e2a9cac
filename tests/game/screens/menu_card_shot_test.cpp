// The menu's song card drawn offscreen with GL over the real catalogue in a 1280 x 720 window: it
// keeps its fixed place on desktop through song changes and a language change, so the PLAY button
// never drops below where it was drawn first.
#include <gtest/gtest.h>

#include "game/screens/menu_fixture.h"
#include "game/ui_kit/quorvale_button.h"
#include "platform/render/canvas_renderer.h"
#include "screen_fixture.h"
#include "support/gl_test_context.h"

namespace qv {
namespace {

using P = MenuScreenProbe;

TEST(MenuCardShot, TheCardKeepsItsPlaceThroughSongAndLanguageChanges) {
    auto ctx = std::make_unique<test::GlTestContext>();
    if (!ctx->open(1280, 720)) GTEST_SKIP() << "no GL 3.3 context";
    ctx->window()->set_content_scale({1920, 1080}, ContentAspect::Keep);
    auto h = std::make_unique<test::ScreenHarness>();
    if (!h->has_songs()) GTEST_SKIP() << "generated charts not built";
    auto renderer = std::make_unique<CanvasRenderer>();
    ctx->window()->attach(*h->tree, *renderer, *ctx->backend());
    h->services.locale->set_language("zh", false);
    MenuScreen* m = h->host->add(std::make_unique<MenuScreen>(h->services.data()));
    h->frames(60);
    const Rect2 card = P::card(*m)->get_global_rect();
    const float start_y = P::start_btn(*m)->get_global_rect().position.y;
    struct Step {
        const char* what;
        int song;          // -1: the next one
        const char* lang;  // nullptr: unchanged
    };
    for (const Step& s :
         {Step{"next song", -1, nullptr}, Step{"star map pick", 4, nullptr}, Step{"language", -1, "en"},
          Step{"next song in English", -1, nullptr}, Step{"German, a song further", 9, "de"}}) {
        SCOPED_TRACE(s.what);
        if (s.lang) {
            h->services.locale->set_language(s.lang, false);
            h->frames(20);
        }
        if (s.song < 0)
            P::step_song(*m, 1);
        else
            h->services.game_data->catalogue().select_song(s.song);
        h->frames(40);
        EXPECT_NEAR(P::card(*m)->get_global_rect().size.y, card.size.y, 0.5f);
        EXPECT_NEAR(P::start_btn(*m)->get_global_rect().position.y, start_y, 1.0f);
    }
    h.reset();  // the controls go before the renderer and the context
    renderer.reset();
    ctx->close();
}

}  // namespace
}  // namespace qv
