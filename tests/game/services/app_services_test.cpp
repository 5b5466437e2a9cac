/*
 * Builds the game's services in a scene tree over a file system held in memory and checks what
 * they do for each other: the language choice that passes from the text service into the settings
 * and the save, the order of the nodes, and the texts of bound widgets. The pointers returned by
 * install() are used only while their tree lives, and the file system outlives the trees, since
 * the pending save is written when the services leave. A last test reads a chart from a real
 * folder through the shared resource root.
 */
#include "game/services/app_services.h"

#include <gtest/gtest.h>

#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/haptics.h"
#include "game/services/local_store.h"
#include "game/services/locale.h"
#include "game/services/tutorial_service.h"
#include "platform/core/log.h"
#include "platform/io/resources.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "support/memory_file_system.h"
#include "support/scratch_dir.h"

#include <filesystem>
#include <fstream>

namespace qv {
namespace {

class AppServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs.install_as_current();
        fs.put("/res/assets/chart/quorvale_drift.json", R"({"difficulties": {"EZ": {"notes": [{"t": 1}]}}})");
    }
    GameDataOptions options() {
        GameDataOptions o;
        o.resource_root = "/res";
        o.save_path = "/user/quorvale.cfg";
        // env and today are fixed, so the options carry neither the machine's environment nor its
        // date into the result.
        o.env = [](std::string_view) { return std::string(); };
        o.today = [] { return std::string("2026-12-31"); };
        return o;
    }
    test::MemoryFileSystem fs;
    LogCapture quiet;  // missing charts and a missing save are expected here
};

TEST_F(AppServicesTest, TheChosenLanguageTravelsThroughTheSaveFile) {
    {
        // Leaving this block destroys the tree with its services, while fs, a member of the
        // fixture, carries the save over to the second install.
        SceneTree tree;
        auto s = AppServices::install(tree, options());
        ASSERT_NE(s.game_data, nullptr);
        ASSERT_EQ(Locale::get(), s.locale);
        s.locale->set_language("en");
        EXPECT_EQ(s.game_data->settings().values().language, "en");
        EXPECT_TRUE(s.game_data->settings().values().language_chosen);
        // GameData's own texts come from the text service.
        EXPECT_EQ(s.game_data->catalogue().song_title(), "Quorvale");  // the chart has no title
    }
    SceneTree tree;  // a restart: the pending save was written when the services left the tree
    auto s = AppServices::install(tree, options());
    EXPECT_EQ(s.locale->code(), "en");
    s.locale->follow_system_locale();  // chosen: the system language no longer applies
    EXPECT_EQ(s.locale->code(), "en");
}

TEST_F(AppServicesTest, ServicesStartInTheirFixedOrder) {
    SceneTree tree;
    auto s = AppServices::install(tree, options());
    ASSERT_EQ(AudioDirector::get(), s.audio_director);
    ASSERT_EQ(Haptics::get(), s.haptics);
    ASSERT_EQ(TutorialService::get(), s.tutorial_service);
    const std::vector<Node*> order = {s.game_data, s.locale,      s.audio_director,
                                      s.haptics,   s.local_store, s.tutorial_service};
    // Compares neighbours only, so other nodes may stand between the services without failing the
    // test.
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1]->index_in_parent(), order[i]->index_in_parent()) << order[i]->name();
    tree.step(0.0);
    EXPECT_TRUE(s.tutorial_service->prompt_pending()) << "an empty save: the onboarding prompt is due";
}

TEST_F(AppServicesTest, BoundLabelsAndButtonsRetranslateOnALanguageSwitch) {
    SceneTree tree;
    auto s = AppServices::install(tree, options());
    s.locale->set_language("zh");
    Node* screen = tree.root()->make_child<Node>("Screen");
    auto* label = s.locale->bind_label(screen->make_child<Label>(), "menu.start");
    auto* button = s.locale->bind_button(screen->make_child<Button>(), "menu.start");
    // The Chinese text is copied because the label is about to change. The test calls
    // retranslate_tree() on the screen after the switch and before it reads the new texts.
    const std::string zh = label->text();
    EXPECT_FALSE(zh.empty());
    EXPECT_EQ(button->text(), zh);
    s.locale->set_language("en");
    s.locale->retranslate_tree(screen);
    EXPECT_EQ(label->text(), s.locale->t("menu.start"));
    EXPECT_NE(label->text(), zh);
    EXPECT_EQ(button->text(), label->text());
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(GameDataResources, TheGameReadsChartsFromThePackagedResourceRoot) {
    test::ScratchDir res("res");
    std::filesystem::create_directories(res / "assets/chart");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before GameData reads it.
    std::ofstream(res / "assets/chart/quorvale_drift.json")
        << R"({"title": "Drift", "difficulties": {"EZ": {"notes": [{"t": 1}]}}})";
    Resources::set_root(res.path().string());
    test::MemoryFileSystem user_files;  // the save goes to a fake folder; resources stay on disk
    user_files.install_as_current();
    LogCapture quiet;
    GameDataOptions o;  // no resource root given: the game's own root is used
    o.save_path = "/user/quorvale.cfg";
    o.env = [](std::string_view) { return std::string(); };
    GameData data(o);
    data.start();
    // The root is global, so it is put back before the checks: a failed ASSERT leaves the function
    // at once and would pass the test folder on to later tests.
    Resources::set_root("");
    ASSERT_EQ(data.catalogue().song_count(), 1);
    EXPECT_EQ(data.catalogue().song_title(), "Drift");
}

}  // namespace
}  // namespace qv
