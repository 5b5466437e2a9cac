#include "game/services/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/services/startup_check.h"
#include "support/scratch_dir.h"

namespace qv {
namespace {

TEST(CommandLine, KnownFlagsRunAndAnythingElseStopsWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        bool run;
        int exit_code;
        std::string resource_dir;
        bool headless;
        const char* in_message;
    };
    const Case cases[] = {
        {{}, true, 0, "", false, ""},
        {{"--headless", "--resource-dir", "/r"}, true, 0, "/r", true, ""},
        {{"--resource-dir=/x y", "--", "--mobile-layout", "--perf"}, true, 0, "/x y", false, ""},
        {{"--help"}, false, 0, "", false, "--resource-dir"},
        {{"--headless", "-h"}, false, 0, "", false, "用法"},
        {{"--hedless"}, false, 2, "", false, "--hedless"},
        {{"-x"}, false, 2, "", false, "-x"},
        {{"song.json"}, false, 2, "", false, "song.json"},
        {{"--resource-dir"}, false, 2, "", false, "--resource-dir"},
        {{"--resource-dir", "--headless"}, false, 2, "", false, "--resource-dir"},
        {{"--resource-dir="}, false, 2, "", false, "--resource-dir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CommandLine::Result r = CommandLine::parse(c.args);
        EXPECT_EQ(r.run, c.run);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_NE(r.message.find(c.in_message), std::string::npos) << r.message;
        if (r.run) {
            EXPECT_EQ(r.resource_dir, c.resource_dir);
            EXPECT_EQ(r.headless, c.headless);
            EXPECT_TRUE(r.message.empty());
        } else if (r.exit_code != 0) {
            // One line, so a script's log shows it whole.
            EXPECT_EQ(r.message.find('\n'), r.message.size() - 1) << r.message;
        }
    }
}

TEST(StartupCheck, ResourceFolderProblemsNameTheFolder) {
    test::ScratchDir dir("startup_check");
    const std::string empty = (dir / "empty").string();
    const std::string file = (dir / "file").string();
    const std::string full = (dir / "full").string();
    const std::string missing = (dir / "missing").string();
    std::filesystem::create_directories(empty);
    std::filesystem::create_directories(full + "/assets");
    { std::FILE* f = std::fopen(file.c_str(), "w"); ASSERT_TRUE(f); std::fclose(f); }
    for (const std::string& bad : {empty, file, missing}) {
        const std::string p = StartupCheck::resource_folder_problem(bad);
        EXPECT_NE(p.find(bad), std::string::npos) << p;
    }
    EXPECT_FALSE(StartupCheck::resource_folder_problem("").empty());
    EXPECT_EQ(StartupCheck::resource_folder_problem(full), "");
    EXPECT_NE(StartupCheck::catalogue_problem(full, 0).find(full), std::string::npos);
    EXPECT_EQ(StartupCheck::catalogue_problem(full, 1), "");
}

TEST(StartupCheck, OnlyAnUnaskedOffscreenDriverIsADisplayProblem) {
    EXPECT_FALSE(StartupCheck::display_problem("offscreen", "").empty());
    EXPECT_FALSE(StartupCheck::display_problem("offscreen", "x11").empty());
    EXPECT_EQ(StartupCheck::display_problem("offscreen", "offscreen"), "");
    EXPECT_EQ(StartupCheck::display_problem("x11", ""), "");
    EXPECT_EQ(StartupCheck::display_problem("wayland", ""), "");
}

TEST(StartupCheck, TheFirstFailureReasonIsKept) {
    StartupCheck::record_failure("first");
    StartupCheck::record_failure("second");
    EXPECT_EQ(StartupCheck::failure_reason(), "first");
}

}  // namespace
}  // namespace qv
