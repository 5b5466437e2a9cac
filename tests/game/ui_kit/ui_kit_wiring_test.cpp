// The kit joined to GameData: the interface font and the theme colours reach GameData's hooks.
#include <gtest/gtest.h>

#include "game/services/game_data.h"
#include "game/ui_kit/quorvale_background.h"
#include "game/ui_kit/ui_kit.h"
#include "kit_fixture.h"
#include "platform/scene/scene_tree.h"
#include "support/memory_file_system.h"

namespace qv {
namespace {

TEST(UiKitWiring, GameDataAppliesTheFontThroughTheKitAndReadsItsThemeColours) {
    test::MemoryFileSystem fs;
    fs.install_as_current();
    SceneTree tree;
    GameDataOptions o;
    o.resource_root = "/res";
    o.save_path = "/user/quorvale.cfg";
    o.env = [](std::string_view) { return std::string(); };
    o.today = [] { return std::string("2026-12-31"); };
    GameData* gd = tree.add_service_of(std::make_unique<GameData>(std::move(o)));
    tree.step(0.0);
    test::KitFiles files;
    test::add_all_fonts(files);
    UiKit::Options ko = test::kit_options(files);
    ko.settings = [gd] { return gd->settings().values(); };
    UiKit* kit = UiKit::install(tree, GameDataParts(gd), std::move(ko));
    ASSERT_TRUE(gd->settings().applier().ui_ready);
    EXPECT_TRUE(gd->settings().applier().ui_ready());
    EXPECT_NE(kit->font_ui(), kit->font_alt());
    gd->settings().set_setting(SettingKey::UiFont, Variant("Chakra Petch"));
    EXPECT_EQ(kit->font_ui(), kit->font_alt());
    const int builds = kit->theme_builds();
    gd->settings().set_setting(SettingKey::MusicVolume, Variant(0.5));
    EXPECT_EQ(kit->theme_builds(), builds);  // another setting: no rebuild
    gd->settings().set_setting(SettingKey::ThemeColor, Variant("琥珀"));
    EXPECT_EQ(gd->catalogue().song_accent(), UiKit::GOLD);

    // The backdrop re-reads brightness and low power on every settings change.
    auto* bg = tree.root()->add(std::make_unique<QuorvaleBackground>(GameDataParts(gd)));
    EXPECT_FALSE(bg->low_power());
    gd->settings().set_setting(SettingKey::FxLevel, EffectLevel::Low);
    EXPECT_TRUE(bg->low_power());
    bg->set_low_power(false);  // forced by the play screen ...
    gd->settings().set_setting(SettingKey::BgBrightness, Variant(0.5));
    EXPECT_TRUE(bg->low_power());  // ... and re-derived by the next change of any setting
    EXPECT_DOUBLE_EQ(bg->brightness(), 0.5);
}

}  // namespace
}  // namespace qv
