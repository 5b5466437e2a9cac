// What the player sees, rendered offscreen with GL: the boot failure screen at 1920 x 1080 and the
// portrait overlay in a 720 x 1280 window. Probes check the layout, the colours and that text is
// drawn; the pictures are written beside the build for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/screens/shell/main.h"
#include "game/services/app_services.h"
#include "game/services/boot_guard.h"
#include "game/ui_kit/ui_kit.h"
#include "main_probe.h"
#include "platform/core/log.h"
#include "platform/io/resources.h"
#include "platform/io/user_data.h"
#include "platform/render/canvas_layer.h"
#include "platform/render/canvas_renderer.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/button.h"
#include "platform/ui/gui.h"
#include "platform/ui/label.h"
#include "support/gl_test_context.h"
#include "support/scratch_dir.h"
#include "support/shot_check.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::luma;

std::string shot_path(const char* name) {
    const fs::path dir = fs::path(QV_TEST_RESOURCE_DIR).parent_path() / "shots";
    fs::create_directories(dir);
    return (dir / name).string();
}

// One offscreen window running the real services and the main scene.
struct Stage {
    LogCapture quiet;
    test::ScratchDir user{"main_shot"};
    test::GlTestContext ctx;
    std::unique_ptr<SceneTree> tree;
    std::unique_ptr<CanvasRenderer> renderer;
    Main* main = nullptr;
    Image shot;

    bool open(Vec2 size, std::string startup_failure) {
        if (!ctx.open(static_cast<int>(size.x), static_cast<int>(size.y))) return false;
        Window* w = ctx.window();
        w->set_content_scale({1920, 1080}, ContentAspect::Expand);
        set_user_data_dir(user.path().string());
        Resources::set_root(QV_TEST_RESOURCE_DIR);
        BootGuard::set_file_path((user / "boot.log").string());
        tree = std::make_unique<SceneTree>();
        renderer = std::make_unique<CanvasRenderer>();
        renderer->set_still_caching(true);  // as the game draws
        w->attach(*tree, *renderer, *ctx.backend());
        Gui::install(*tree)->set_viewport_size(w->visible_size());
        GameDataOptions o;
        o.resource_root = QV_TEST_RESOURCE_DIR;
        o.save_path = (user / "quorvale.cfg").string();
        o.env = [](std::string_view) { return std::string(); };
        o.today = [] { return std::string("2026-12-31"); };
        const GameDataParts data = AppServices::install(*tree, std::move(o)).data();
        UiKit::install(*tree, data);
        tree->set_main_scene_factory([w, data, reason = std::move(startup_failure)] {
            MainOptions mo;
            mo.data = data;
            mo.env = [](std::string_view k) { return std::string(k == "QV_SKIP_SPLASH" ? "1" : ""); };
            mo.display.visible_size = [w] { return w->visible_size(); };
            mo.display.window_size = [w] { return w->size(); };
            mo.startup_failure = [reason] { return reason; };
            return std::make_unique<Main>(std::move(mo));
        });
        tree->reload_main_scene();
        for (int i = 0; i < 40; ++i) tree->step(1.0 / 60.0);  // the icons and fades settle
        main = dynamic_cast<Main*>(tree->main_scene());
        shot = ctx.backend()->capture();
        return main != nullptr;
    }
    ~Stage() {
        tree.reset();  // the controls go before the renderer and the context
        renderer.reset();
        ctx.close();
        BootGuard::reset();
        set_user_data_dir("");
    }
    [[nodiscard]] float scale() const { return ctx.window()->canvas_scale(); }
    [[nodiscard]] Color at(float x, float y) const {
        return shot.get_pixel(static_cast<int>(x), static_cast<int>(y));
    }
    // How many pixels of a control's rect (in window pixels) are brighter than `level`.
    [[nodiscard]] int bright_in(const Control* c, float level) const {
        const Rect2 r = c->get_global_rect();
        const float s = scale();
        int n = 0;
        for (int y = static_cast<int>(r.position.y * s); y < static_cast<int>((r.position.y + r.size.y) * s);
             ++y)
            for (int x = static_cast<int>(r.position.x * s);
                 x < static_cast<int>((r.position.x + r.size.x) * s); ++x)
                if (x >= 0 && y >= 0 && x < shot.width() && y < shot.height())
                    n += luma(shot.get_pixel(x, y)) > level;
        return n;
    }
};

TEST(MainShot, BootFailureScreen) {
    Stage s;
    if (!s.open({1920, 1080}, "资源文件夹 /opt/quorvale/res 中没有可玩的谱面"))
        GTEST_SKIP() << "no GL 3.3 context";
    ASSERT_TRUE(s.shot.save_png(shot_path("boot_failure_1920x1080.png")));
    Node* layer = s.main->find_child("BootFailureLayer");
    ASSERT_NE(layer, nullptr);
    auto* panel = dynamic_cast<Control*>(layer->get_node("BootFailure/Centre/Panel"));
    auto* log = dynamic_cast<Label*>(layer->get_node("BootFailure/Centre/Panel/Column/Log"));
    auto* restart = dynamic_cast<Button*>(layer->get_node("BootFailure/Centre/Panel/Column/Buttons/Restart"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(log, nullptr);
    ASSERT_NE(restart, nullptr);
    const Rect2 pr = panel->get_global_rect();
    EXPECT_GE(pr.size.x, 880.0f);
    EXPECT_NEAR(pr.position.x + pr.size.x * 0.5f, 960.0f, 1.0f);  // centred
    EXPECT_GE(log->get_global_rect().size.y, 260.0f);
    EXPECT_EQ(restart->get_global_rect().size.x, 200.0f);
    EXPECT_GE(restart->get_global_rect().size.y, 56.0f);
    // The dimmer darkens the whole window; the panel holds drawn text.
    EXPECT_LT(luma(s.at(10, 10)), 0.05f);
    EXPECT_LT(luma(s.at(1900, 1070)), 0.05f);
    EXPECT_GT(s.bright_in(log, 0.5f), 200);
    EXPECT_GT(s.bright_in(restart, 0.5f), 50);
    EXPECT_NE(log->text().find("!! FAIL boot :: 资源文件夹 /opt/quorvale/res"), std::string::npos);
}

TEST(MainShot, PortraitOverlayAt720x1280) {
    Stage s;
    if (!s.open({720, 1280}, "")) GTEST_SKIP() << "no GL 3.3 context";
    ASSERT_TRUE(s.shot.save_png(shot_path("portrait_720x1280.png")));
    ASSERT_TRUE(MainProbe::portrait_root(*s.main)->is_visible());
    Control* card = dynamic_cast<Control*>(MainProbe::portrait_centre(*s.main)->find_child("Card"));
    ASSERT_NE(card, nullptr);
    // The card keeps its design width in window pixels, centred.
    const Rect2 r = card->get_global_rect();
    const float px = r.size.x * s.scale();
    EXPECT_NEAR(px, 520.0f, 2.0f);
    EXPECT_NEAR((r.position.x + r.size.x * 0.5f) * s.scale(), 360.0f, 2.0f);
    // Outside the card: the opaque backdrop colour, covering the menu and the consent beneath.
    const Color bg = s.at(20, 20);
    EXPECT_NEAR(bg.r, 0.006f, 0.01f);
    EXPECT_NEAR(bg.g, 0.014f, 0.01f);
    EXPECT_NEAR(bg.b, 0.03f, 0.01f);
    const Color low = s.at(700, 1260);
    EXPECT_NEAR(low.b, 0.03f, 0.01f);
    // The title's gradient shows cyan and magenta; the description is drawn.
    auto* title = dynamic_cast<Label*>(card->get_node("Column/Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->text().empty());  // bound to the text key, in the system's language
    const Rect2 t = title->get_global_rect();
    int cyan = 0, magenta = 0;
    const float k = s.scale();
    for (int y = static_cast<int>(t.position.y * k); y < static_cast<int>((t.position.y + t.size.y) * k); ++y)
        for (int x = static_cast<int>(t.position.x * k); x < static_cast<int>((t.position.x + t.size.x) * k);
             ++x) {
            const Color c = s.shot.get_pixel(x, y);
            cyan += c.g > 0.6f && c.b > 0.5f && c.r < 0.4f;
            magenta += c.r > 0.6f && c.g < 0.5f && c.b > 0.4f;
        }
    EXPECT_GT(cyan, 20);
    EXPECT_GT(magenta, 20);
}

}  // namespace
}  // namespace qv
