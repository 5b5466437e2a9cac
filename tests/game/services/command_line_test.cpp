/*
 * Checks how arguments become a run-or-stop decision with an exit code and message, and how the
 * start-up checks describe a bad resource folder, an empty catalogue or an unusable display. Most
 * tests walk a table of inputs and look for a fragment of the expected text, so wording around the
 * fragment may change freely. The language tests pass Chinese and English explicitly and compare
 * the two outputs of the same call.
 */
#include "game/services/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        // A fragment that must occur in the message. An empty one is found in every string, so
        // rows that run rely on the separate check that the message is empty.
        const char* in_message;
    };
    // Help stops with code 0 and a wrong argument with code 2, so a script can tell them apart.
    // `--resource-dir` takes its value from the next argument or after `=`. A following flag such
    // as `--headless` does not count as a folder, and neither does nothing after the `=`.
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
        // No language is passed here, and the `-h` row looks for 用法, so this call has to produce
        // the Chinese texts.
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
    // The `assets` subfolder is what sets this folder apart from `empty`, which exists too but is
    // reported as a problem.
    std::filesystem::create_directories(full + "/assets");
    {
        // Creates an ordinary file, to cover a path that exists but is not a folder.
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_TRUE(f);
        std::fclose(f);
    }
    for (const std::string& bad : {empty, file, missing}) {
        const std::string p = StartupCheck::resource_folder_problem(bad);
        EXPECT_NE(p.find(bad), std::string::npos) << p;
    }
    EXPECT_FALSE(StartupCheck::resource_folder_problem("").empty());
    EXPECT_EQ(StartupCheck::resource_folder_problem(full), "");
    // The second argument is the number of songs: 0 is a problem that names the folder, and 1 is
    // already enough.
    EXPECT_NE(StartupCheck::catalogue_problem(full, 0).find(full), std::string::npos);
    EXPECT_EQ(StartupCheck::catalogue_problem(full, 1), "");
}

// No display driver, or the offscreen one without having asked for it, is a display problem; the text
// says which display could not be opened, or that no variable names one.
TEST(StartupCheck, DisplayProblemsNameTheDisplay) {
    using Env = StartupCheck::DisplayEnvironment;
    struct Case {
        std::string driver;
        // The texts are, in order, the driver asked for, DISPLAY and WAYLAND_DISPLAY.
        Env env;
        const char* english;  // "" for no problem
        const char* chinese;
    };
    // Offscreen is accepted when it was asked for, and a problem when it is merely what was ended
    // up with. Asking for x11 and getting offscreen is therefore reported. When both display
    // variables are set, the message names DISPLAY: `otherhost:3.0` is expected and not
    // `wayland-9`.
    const Case cases[] = {
        {"offscreen", {"", "", ""}, "neither DISPLAY nor WAYLAND_DISPLAY is set", "均未设置"},
        {"", {"", "", ""}, "neither DISPLAY nor WAYLAND_DISPLAY is set", "均未设置"},
        {"offscreen", {"x11", "", ""}, "neither DISPLAY nor WAYLAND_DISPLAY is set", "均未设置"},
        {"offscreen", {"", ":37", ""}, "Cannot open the display :37 (DISPLAY=:37)", "无法打开显示器 :37"},
        {"", {"", "otherhost:3.0", "wayland-9"}, "display otherhost:3.0", "显示器 otherhost:3.0"},
        {"offscreen",
         {"", "", "wayland-9"},
         "the display wayland-9 (WAYLAND_DISPLAY=wayland-9)",
         "wayland-9"},
        {"offscreen", {"offscreen", "", ""}, "", ""},
        {"dummy", {"dummy", ":37", ""}, "", ""},
        {"x11", {"", ":0", ""}, "", ""},
        {"wayland", {"", "", "wayland-0"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver + " DISPLAY=" + c.env.display + " WAYLAND_DISPLAY=" + c.env.wayland_display);
        const std::string en = StartupCheck::display_problem(c.driver, c.env, TerminalLanguage::English);
        const std::string zh = StartupCheck::display_problem(c.driver, c.env, TerminalLanguage::Chinese);
        // Ties the rows without a problem to an empty text. The search for the fragment below
        // cannot do that, because an empty fragment is found in any message.
        EXPECT_EQ(en.empty(), std::string_view(c.english).empty());
        EXPECT_NE(en.find(c.english), std::string::npos) << en;
        EXPECT_NE(zh.find(c.chinese), std::string::npos) << zh;
        if (!en.empty()) {
            EXPECT_NE(en.find("--headless"), std::string::npos) << "says what to do";
        }
    }
}

// The terminal follows the system language: Chinese under a Chinese locale, English otherwise, for
// the usage, the one-line errors and the start-up checks alike.
TEST(CommandLine, TextsFollowTheTerminalLanguage) {
    EXPECT_EQ(terminal_language("zh_CN"), TerminalLanguage::Chinese);
    EXPECT_EQ(terminal_language("zh_TW"), TerminalLanguage::Chinese);
    EXPECT_EQ(terminal_language("en_US"), TerminalLanguage::English);
    EXPECT_EQ(terminal_language("de_DE"), TerminalLanguage::English);
    EXPECT_EQ(terminal_language("en"), TerminalLanguage::English);
    // The English texts are plain ASCII.
    const auto has_han = [](const std::string& s) {
        return std::any_of(s.begin(), s.end(),
                           [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
    };
    struct Case {
        std::vector<std::string> args;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {{"--help"}, "Usage: quorvale [options]", "用法：quorvale [选项]"},
        {{"--bogus"}, "unknown option: --bogus (--help shows the usage)", "未知的选项：--bogus"},
        {{"--resource-dir"}, "--resource-dir needs a folder", "--resource-dir 缺少文件夹"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        const std::string en = CommandLine::parse(c.args, TerminalLanguage::English).message;
        const std::string zh = CommandLine::parse(c.args, TerminalLanguage::Chinese).message;
        EXPECT_NE(en.find(c.english), std::string::npos) << en;
        EXPECT_FALSE(has_han(en)) << en;
        EXPECT_NE(zh.find(c.chinese), std::string::npos) << zh;
    }
    const std::string usage = CommandLine::usage(TerminalLanguage::English);
    for (const char* flag : {"--headless", "--autoplay", "--resource-dir", "--perf"})
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
    EXPECT_FALSE(has_han(StartupCheck::resource_folder_problem("", TerminalLanguage::English)));
    EXPECT_FALSE(has_han(StartupCheck::catalogue_problem("/r", 0, TerminalLanguage::English)));
}

// A later failure is often a consequence of the first one, so record() must not overwrite a reason
// that is already set.
TEST(StartupCheck, TheFirstFailureReasonIsKept) {
    StartupCheck::Failure failure;
    EXPECT_EQ(failure.reason(), "");
    failure.record("first");
    failure.record("second");
    EXPECT_EQ(failure.reason(), "first");
}

}  // namespace
}  // namespace qv
