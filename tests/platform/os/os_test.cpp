/*
 * Covers the static OS services: command line, environment, features, locale, clocks, link opening
 * and scene control. Most of their state belongs to the process, so tests that change the
 * arguments, the locale variables or the link opener put them back. Links are checked with a stub
 * program that writes down its arguments, and the scene calls are checked against a real
 * SceneTree.
 */
#include "platform/os/os.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/core/log.h"
#include "platform/scene/scene_tree.h"
#include "support/scratch_dir.h"

namespace qv {
namespace {

TEST(OsCmdline, UserArgsFollowTheDoubleDashOrAreAll) {
    const char* argv[] = {"quorvale", "--headless", "--", "--autoplay", "--direct"};
    OS::set_cmdline(5, argv);
    // The program name is dropped from the list, while the double dash stays in it.
    EXPECT_EQ(OS::get_cmdline_args(),
              (std::vector<std::string>{"--headless", "--", "--autoplay", "--direct"}));
    EXPECT_EQ(OS::get_cmdline_user_args(), (std::vector<std::string>{"--autoplay", "--direct"}));
    EXPECT_TRUE(OS::has_user_arg("--autoplay"));
    EXPECT_FALSE(OS::has_user_arg("--headless"));
    // Without a double dash every argument counts as a user argument.
    OS::set_cmdline_args({"--mobile-layout", "--perf"});
    EXPECT_EQ(OS::get_cmdline_user_args(), (std::vector<std::string>{"--mobile-layout", "--perf"}));
    // A double dash with nothing after it means no user arguments; it does not fall back to the
    // whole list.
    OS::set_cmdline_args({"--autoplay", "--"});
    EXPECT_TRUE(OS::get_cmdline_user_args().empty());
    OS::set_cmdline_args({});
}

TEST(OsEnvironment, ReadsVariables) {
    setenv("QV_TEST_SWITCH", "1", 1);
    EXPECT_EQ(OS::get_environment("QV_TEST_SWITCH"), "1");
    EXPECT_TRUE(OS::has_environment("QV_TEST_SWITCH"));
    // An empty variable still exists, and has_environment is the call that tells it from an unset
    // one.
    setenv("QV_TEST_SWITCH", "", 1);
    EXPECT_TRUE(OS::has_environment("QV_TEST_SWITCH"));
    EXPECT_EQ(OS::get_environment("QV_TEST_SWITCH"), "");
    unsetenv("QV_TEST_SWITCH");
    EXPECT_FALSE(OS::has_environment("QV_TEST_SWITCH"));
}

TEST(OsFeatures, DesktopLinuxAndNeverHandheld) {
    // Tags match regardless of case.
    for (const char* tag : {"desktop", "pc", "linux", "Linux", "DESKTOP"})
        EXPECT_TRUE(OS::has_feature(tag)) << tag;
    for (const char* tag :
         {"android", "Android", "ios", "iOS", "web", "mobile", "web_android", "web_ios", ""})
        EXPECT_FALSE(OS::has_feature(tag)) << tag;
    EXPECT_EQ(OS::get_name(), "Linux");
    EXPECT_FALSE(OS::can_vibrate());
    OS::vibrate(24, 1.0);  // a no-op, and harmless
}

TEST(OsLocale, FromTheUsualVariables) {
    struct Case {
        const char* value;
        const char* locale;
    };
    // The encoding after the dot and the modifier after @ are cut, a hyphen becomes an underscore,
    // and case is normalised: fr-ca gives fr_CA. C, POSIX and values that name no language fall
    // back to en.
    const Case cases[] = {{"zh_TW.UTF-8", "zh_TW"}, {"pt_BR", "pt_BR"}, {"fr-ca", "fr_CA"},
                          {"de_DE@euro", "de_DE"},  {"ja", "ja"},       {"C", "en"},
                          {"POSIX", "en"},          {"C.UTF-8", "en"},  {"", "en"},
                          {"EN_us", "en_US"},       {"123", "en"},      {"sr_RS.UTF-8@latin", "sr_RS"}};
    for (const Case& c : cases) EXPECT_EQ(OS::locale_from_value(c.value), c.locale) << c.value;

    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    // Each variable names a different locale, so the result shows which one was used. LC_ALL
    // outranks LC_MESSAGES, which outranks LANG.
    setenv("LANG", "ko_KR.UTF-8", 1);
    setenv("LC_MESSAGES", "th_TH.UTF-8", 1);
    setenv("LC_ALL", "", 1);  // empty counts as unset
    EXPECT_EQ(OS::get_locale(), "th_TH");
    setenv("LC_ALL", "vi_VN", 1);
    EXPECT_EQ(OS::get_locale(), "vi_VN");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(OS::get_locale(), "ko_KR");
    unsetenv("LANG");
    EXPECT_EQ(OS::get_locale(), "en");
    for (int i = 0; i < 3; ++i) {
        // All three are unset by now, so only those that existed before need setting again.
        if (had[i]) setenv(names[i], saved[i].c_str(), 1);
    }
}

TEST(OsTime, ClocksAndDate) {
    const int64_t ms = OS::ticks_msec();
    const int64_t us = OS::ticks_usec();
    // The microseconds are read second, so they cannot lag behind; the 1 allows for rounding
    // between the two readings.
    EXPECT_GE(us / 1000, ms - 1);
    EXPECT_GE(OS::ticks_usec(), us);
    const double t = OS::unix_time();
    // 1.7e9 seconds falls in late 2023, so a clock that counts from start-up would fail.
    EXPECT_GT(t, 1.7e9);
    EXPECT_NE(t, std::floor(t))
        << "fractions of a second are kept (one in a million chance of a false alarm)";
    const std::string date = OS::local_date_text();
    // The date has the form YYYY-MM-DD, ten characters with dashes at indexes 4 and 7.
    ASSERT_EQ(date.size(), 10u) << date;
    EXPECT_EQ(date[4], '-');
    EXPECT_EQ(date[7], '-');
    const OS::Date d = OS::local_date();
    EXPECT_GE(d.year, 2024);
    EXPECT_GE(d.month, 1);
    EXPECT_LE(d.month, 12);
    EXPECT_GE(d.day, 1);
    EXPECT_LE(d.day, 31);
}

class LinkOpener : public testing::Test {
  protected:
    void SetUp() override {
        // A stub opener that records exactly the arguments it was given, one per line.
        const auto stub = _dir / "opener";
        // The stub writes args.tmp and then renames it, so a reader that sees args finds it
        // complete.
        std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                            << (_dir / "args.tmp").string() << "\"\nmv \"" << (_dir / "args.tmp").string()
                            << "\" \"" << (_dir / "args").string() << "\"\n";
        std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
        OS::set_link_opener(stub.string());
    }
    void TearDown() override { OS::set_link_opener(""); }
    std::string recorded_args() {
        const auto path = _dir / "args";
        // The opener runs as its own process and may finish after open_link returns, so this waits
        // up to 20 seconds. On a timeout the text is empty and the comparison in the test fails.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < give_up)
            std::this_thread::yield();
        std::stringstream s;
        s << std::ifstream(path).rdbuf();
        return s.str();
    }
    test::ScratchDir _scratch{"link_opener"};
    const std::filesystem::path& _dir = _scratch.path();
};

TEST_F(LinkOpener, HttpsLinkReachesTheOpenerAsOneArgumentWithoutAShell) {
    // Full of characters a shell would act on. The stub prints one line per argument, so getting
    // the exact text back on one line proves it was neither split nor expanded.
    const std::string url = "https://example.com/p?a=1;touch${IFS}/tmp/qv_pwned&b=$(id)|`id`'\"";
    ASSERT_TRUE(OS::open_link(url));
    EXPECT_EQ(recorded_args(), url + "\n");
    EXPECT_FALSE(std::filesystem::exists("/tmp/qv_pwned"));
}

TEST_F(LinkOpener, AnythingButAnHttpsLinkIsRefused) {
    const char* bad[] = {"",
                         "https://",
                         "http://example.com",
                         "HTTPS://example.com",
                         "file:///etc/passwd",
                         "javascript:alert(1)",
                         "-https://example.com",
                         " https://example.com",
                         "https://example.com/a b",
                         "https://example.com/\n--new-window",
                         "example.com"};
    for (const char* url : bad) {
        LogCapture log;
        EXPECT_FALSE(OS::open_link(url)) << url;
        EXPECT_EQ(log.warnings(), 1) << url;
    }
    EXPECT_FALSE(std::filesystem::exists(_dir / "args")) << "the opener was never started";
}

TEST(OsLink, MissingOpenerIsAFailureNotACrash) {
    OS::set_link_opener("/nonexistent/qv-opener");
    LogCapture log;
    // A program that cannot be started must show up in the return value, with one warning.
    EXPECT_FALSE(OS::open_link("https://example.com"));
    EXPECT_EQ(log.warnings(), 1);
    OS::set_link_opener("");
}

TEST(OsScene, QuitAndReloadGoThroughTheLiveTree) {
    OS::quit(3);  // no tree: nothing happens
    SceneTree tree;
    int built = 0;
    // The factory counts its calls, so a rebuild can be seen from outside the tree.
    tree.set_main_scene_factory([&built] {
        ++built;
        return std::make_unique<Node>("Main");
    });
    tree.reload_main_scene();
    tree.step(1.0 / 60.0);
    // Taken after the first build, so the comparison covers only the reload asked for through OS,
    // which finds the tree without being given it.
    const int before = built;
    OS::reload_main_scene();
    tree.step(1.0 / 60.0);
    EXPECT_EQ(built, before + 1);
    ASSERT_TRUE(tree.main_scene());
    EXPECT_FALSE(tree.quit_requested());
    OS::quit(0);
    // The request is visible at once, without another step.
    EXPECT_TRUE(tree.quit_requested());
}

}  // namespace
}  // namespace qv
