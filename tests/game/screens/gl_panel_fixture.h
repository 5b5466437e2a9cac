#pragma once
// A panel harness drawn offscreen with GL at 1920 x 1080 in English, for the screenshot checks of the
// menu's panels. A test's SetUp calls open_world() and skips when it answers false (no GL 3.3 context).
#include <gtest/gtest.h>

#include <memory>

#include "panel_fixture.h"
#include "platform/os/window.h"
#include "platform/render/canvas_renderer.h"
#include "support/gl_test_context.h"

namespace qv::test {

class GlPanelTest : public ::testing::Test {
  protected:
    [[nodiscard]] bool open_world() {
        ctx = std::make_unique<GlTestContext>();
        if (!ctx->open(1920, 1080)) return false;
        ctx->window()->set_content_scale({1920, 1080}, ContentAspect::Keep);
        renderer = std::make_unique<CanvasRenderer>();
        h = std::make_unique<PanelHarness>(PanelSetup{}, [this](SceneTree& tree) {
            ctx->window()->attach(tree, *renderer, *ctx->backend());
        });
        h->loc().set_language("en");
        return true;
    }
    void TearDown() override {
        h.reset();  // the controls go before the renderer and the context
        renderer.reset();
        if (ctx) ctx->close();
    }
    Image shoot() {
        h->frames(2);
        return ctx->backend()->capture();
    }

    std::unique_ptr<GlTestContext> ctx;
    std::unique_ptr<CanvasRenderer> renderer;
    std::unique_ptr<PanelHarness> h;
};

}  // namespace qv::test
