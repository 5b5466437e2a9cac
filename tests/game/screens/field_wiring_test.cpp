// The field wiring points the play views at the effects scale and input mode of the live data service.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/field/field_context.h"
#include "game/field/field_ui.h"
#include "game/field/fx_layer.h"
#include "game/screens/shell/field_wiring.h"
#include "game/services/game_data.h"
#include "platform/scene/scene_tree.h"
#include "support/memory_file_system.h"

namespace qv {
namespace {

TEST(FieldWiring, ViewsReadTheEffectsScaleAndModeOfTheLiveService) {
    test::MemoryFileSystem fs;
    fs.install_as_current();
    std::map<std::string, std::string> env = {{"QV_FAKE_HANDHELD", "1"}};
    FieldContext field;  // the note views', as the main scene builds it
    FieldUi ui;          // the HUD's, as a play screen builds it
    FxLayer::Env fx;     // the hit effects', likewise
    {
        SceneTree tree;
        GameDataOptions o;
        o.resource_root = "/res";
        o.save_path = "/user/quorvale.cfg";
        o.env = [&env](std::string_view name) {
            const auto it = env.find(std::string(name));
            return it == env.end() ? std::string() : it->second;
        };
        o.today = [] { return std::string("2026-12-31"); };
        GameData* gd = tree.add_service_of(std::make_unique<GameData>(std::move(o)));
        tree.step(0.0);
        EXPECT_TRUE(field.desktop()) << "before the wiring, the field knows no service";
        field.env = FieldWiring::field_env(GameDataParts(gd));
        ui = FieldWiring::field_ui(GameDataParts(gd));
        fx = FieldWiring::fx_env(GameDataParts(gd), field);
        EXPECT_FALSE(field.desktop());
        EXPECT_FALSE(ui.desktop());
        EXPECT_DOUBLE_EQ(field.fx_scale(), 0.55);  // a handheld starts at the low level
        gd->settings().set_setting(SettingKey::FxLevel, EffectLevel::High);
        EXPECT_DOUBLE_EQ(field.fx_scale(), 1.35);
        EXPECT_DOUBLE_EQ(fx.fx_scale(), 1.35);
        gd->settings().set_session_quality(0.4, false);
        EXPECT_DOUBLE_EQ(fx.fx_scale(), 0.4);
    }
    // With the service gone the views fall back to the full scale on the desktop.
    EXPECT_DOUBLE_EQ(field.fx_scale(), 1.0);
    EXPECT_TRUE(field.desktop());
    EXPECT_TRUE(ui.desktop());
    EXPECT_DOUBLE_EQ(fx.fx_scale(), 1.0);
}

}  // namespace
}  // namespace qv
