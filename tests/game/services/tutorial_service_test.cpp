/*
 * Runs the onboarding service against a data service on an in-memory file system and checks when
 * it prompts, which flags it changes and whether a save falls due. A test can first write a save
 * through earlier_run; start_run then reads it in a scene tree and steps two frames, by which time
 * the decision has been made. Signals are counted in prompts and changes, and the flags are read
 * back from the data service. earlier_run has to come before start_run, since only the save file
 * links the two.
 */
#include "game/services/tutorial_service.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/services/game_data.h"
#include "game/services/game_data_parts.h"
#include "platform/scene/scene_tree.h"
#include "support/memory_file_system.h"

namespace qv {
namespace {

const std::string ROOT = "/res";
const std::string SAVE = "/user/quorvale.cfg";

class TutorialServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs.install_as_current();
        fs.put(ROOT + "/assets/chart/quorvale_drift.json",
               R"({"difficulties": {"EZ": {"notes": [{"t": 1}]}}})");
    }

    // The empty environment and the fixed date keep results independent of the machine the test
    // runs on.
    GameDataOptions options() {
        GameDataOptions o;
        o.resource_root = ROOT;
        o.save_path = SAVE;
        o.env = [](std::string_view) { return std::string(); };
        o.today = [] { return std::string("2026-12-31"); };
        return o;
    }

    // A save from an earlier run with the given flags and, when asked, one best record.
    void earlier_run(bool asked, bool seen, bool record) {
        GameData d(options());
        d.start();
        if (asked) d.settings().set_setting(SettingKey::OnboardAsked, true);
        if (seen) d.settings().set_setting(SettingKey::TutorialSeen, true);
        if (record) {
            PlayResult r;
            r.score = 812345;
            r.rank = "B";
            ASSERT_TRUE(d.records().save_best("EZ", r));
        }
        // Written at once, because d ends with this function and only the file carries its state
        // to the next run.
        ASSERT_TRUE(d.records().save_now());
    }

    // This run: the data service, then the onboarding service, then two frames.
    void start_run() {
        tree = std::make_unique<SceneTree>();
        // The data service goes in first, as the onboarding service is built from the pointer this
        // returns.
        data = tree->add_service_of(std::make_unique<GameData>(options()));
        service = tree->add_service_of(std::make_unique<TutorialService>(GameDataParts(data)));
        service->prompt_required.connect_unowned([this] { ++prompts; });
        service->state_changed.connect_unowned([this] { ++changes; });
        tree->step(0.0);  // evaluate runs among the deferred calls at the end of this frame
        tree->step(1.0 / 60.0);
    }

    // Declared before the tree, so it is destroyed after it and outlives the services that use its
    // files.
    test::MemoryFileSystem fs;
    std::unique_ptr<SceneTree> tree;
    // The tree owns both services; these pointers are stale once it is reset, until start_run sets
    // them again.
    GameData* data = nullptr;
    TutorialService* service = nullptr;
    int prompts = 0;
    int changes = 0;
};

TEST_F(TutorialServiceTest, DecisionTable) {
    struct Case {
        const char* name;
        bool asked, seen, record;
        int prompts;
        // A new player gets one prompt and no changed flag, so no save is pending. A returning
        // player, known by the record, gets no prompt, but tutorial_seen turns true and that
        // change leaves a save pending.
        bool asked_after, seen_after, prompted, save_pending;
    } cases[] = {
        {"new player", false, false, false, 1, false, false, true, false},
        {"returning player", false, false, true, 0, false, true, true, true},
        {"already asked", true, false, false, 0, true, false, true, false},
        {"already asked, with a record", true, false, true, 0, true, false, true, false},
        {"tutorial seen", false, true, false, 0, false, true, false, false},
        {"tutorial seen, asked, with a record", true, true, true, 0, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the old services, the save with its side files and the
        // counters are cleared by hand before each case.
        tree.reset();
        for (const char* suffix : {"", ".bak", ".tmp"}) fs.remove(SAVE + suffix, nullptr);
        prompts = changes = 0;
        earlier_run(c.asked, c.seen, c.record);
        start_run();
        EXPECT_EQ(prompts, c.prompts);
        EXPECT_EQ(data->settings().values().onboard_asked, c.asked_after);
        EXPECT_EQ(data->settings().values().tutorial_seen, c.seen_after);
        EXPECT_EQ(service->prompted_this_run(), c.prompted);
        EXPECT_EQ(service->prompt_pending(), c.prompts == 1);
        EXPECT_EQ(data->records().save_pending(), c.save_pending) << "only a changed flag schedules a save";
    }
}

TEST_F(TutorialServiceTest, PromptIsConsumedOnceAndNeverComesTwice) {
    start_run();
    ASSERT_EQ(prompts, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(service->consume_prompt());
    EXPECT_FALSE(service->consume_prompt());
    service->evaluate();
    EXPECT_EQ(prompts, 1) << "decided once per run";
}

TEST_F(TutorialServiceTest, ReturningAnswerSetsBothFlagsAndSignalsTwice) {
    start_run();
    // Drops the signal that the decision itself sent, so that only those of the answer are
    // counted.
    changes = 0;
    service->skip_as_returning();
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(data->settings().values().onboard_asked);
    EXPECT_TRUE(data->settings().values().tutorial_seen);
    EXPECT_FALSE(service->consume_prompt()) << "an answer clears the pending prompt";
}

TEST_F(TutorialServiceTest, CompletingAgainChangesNoSettingButSignals) {
    earlier_run(false, true, false);
    start_run();
    int settings_changes = 0;
    data->settings().settings_changed.connect_unowned([&](SettingKey) { ++settings_changes; });
    service->complete();
    // The counter was not reset: for a player who has seen the tutorial the decision sends no
    // signal, so this one comes from complete().
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(settings_changes, 0);
    EXPECT_FALSE(data->records().save_pending());
}

TEST_F(TutorialServiceTest, OutsideTheTreeNothingIsDecided) {
    GameData d(options());
    d.start();
    TutorialService loose{GameDataParts(&d)};
    int n = 0;
    loose.prompt_required.connect_unowned([&] { ++n; });
    loose.evaluate();
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(loose.prompted_this_run());
}

}  // namespace
}  // namespace qv
