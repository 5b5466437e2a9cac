// What the game executable writes to the terminal before it opens anything: the usage in the system's
// language, and a missing or silent display reported first and alone (before any audio library speaks),
// naming the display.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/scratch_dir.h"

namespace qv {
namespace {

std::string executable() {
    return (std::filesystem::path(QV_TEST_RESOURCE_DIR).parent_path() / "quorvale").string();
}

struct Outcome {
    int exit_code = -1;
    std::string out;  // stdout and stderr together
};

// env: assignments and -u options for env(1); the display and locale variables start unset.
Outcome run(const std::string& env, const std::string& args, const test::ScratchDir& dir) {
    const std::string cmd =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER -u LC_ALL"
        " -u LC_MESSAGES -u LANGUAGE XDG_DATA_HOME=" +
        dir.path().string() + " XDG_CONFIG_HOME=" + dir.path().string() + " " + env + " " + executable() +
        " " + args + " 2>&1";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int status = pclose(p);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A display number no X server serves here.
std::string silent_display() {
    for (int n = 5000;; ++n)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
}

class TerminalE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(executable())) GTEST_SKIP() << "no executable";
    }
    test::ScratchDir dir{"e2e_terminal"};
};

TEST_F(TerminalE2eTest, HelpFollowsTheSystemLanguage) {
    struct Case {
        const char* env;
        const char* first_line;
    };
    const Case cases[] = {
        {"LANG=C.UTF-8", "Usage: quorvale [options]"},
        {"LANG=en_US.UTF-8", "Usage: quorvale [options]"},
        {"LANG=de_DE.UTF-8", "Usage: quorvale [options]"},
        {"LANG=zh_CN.UTF-8", "用法：quorvale [选项]"},
        {"LANG=C.UTF-8 LC_MESSAGES=zh_TW.UTF-8", "用法：quorvale [选项]"},
        {"LANG=zh_CN.UTF-8 LC_ALL=en_GB.UTF-8", "Usage: quorvale [options]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        const Outcome r = run(c.env, "--help", dir);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.first_line) << r.out;
    }
    const Outcome bad = run("LANG=C.UTF-8", "--bogus", dir);
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_EQ(bad.out, "unknown option: --bogus (--help shows the usage)\n");
}

// With the real audio drivers allowed, nothing but the display's message may come out: audio opens
// only once a display was found.
TEST_F(TerminalE2eTest, AMissingOrSilentDisplayIsReportedFirstAndNamed) {
    const std::string display = silent_display();
    struct Case {
        std::string env;
        std::string message;
    };
    const Case cases[] = {
        {"LANG=C.UTF-8", "No display is available (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        {"LANG=C.UTF-8 DISPLAY=" + display,
         "Cannot open the display " + display + " (DISPLAY=" + display + ")"},
        {"LANG=zh_CN.UTF-8 DISPLAY=" + display, "无法打开显示器 " + display},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        const Outcome r = run(c.env, "", dir);
        EXPECT_EQ(r.exit_code, 4) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("ALSA"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("audio"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("音频"), std::string::npos) << r.out;
    }
}

// The screenshot tool: --help answers, and an argument it does not know stops it before it writes
// anything into the folder it runs in.
TEST_F(TerminalE2eTest, ScreenShotsRefusesWhatItDoesNotKnow) {
    const std::string tool =
        (std::filesystem::path(QV_TEST_RESOURCE_DIR).parent_path() / "tools/screen_shots/screen_shots")
            .string();
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "no screen_shots";
    struct Case {
        const char* args;
        int exit_code;
        const char* in_output;
    };
    const Case cases[] = {
        {"--help", 0, "Usage: screen_shots"},
        {"-h", 0, "Usage: screen_shots"},
        {"--bogus", 2, "unknown argument: --bogus"},
        {"settings0", 2, "unknown argument: settings0"},
        {"--what nothing", 2, "unknown screen: nothing"},
        {"--size big", 2, "bad size: big"},
        {"--shot", 2, "--shot needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string cmd = "cd " + dir.path().string() + " && " + tool + " " + c.args + " 2>&1";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        const int status = pclose(p);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exit_code) << out;
        EXPECT_NE(out.find(c.in_output), std::string::npos) << out;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "it wrote into the folder";
    }
}

}  // namespace
}  // namespace qv
