/*
 * Drives the static BootGuard with a hand-set clock and a scratch file, and checks the stored
 * lines, the file and the tail text. Time moves only when a test changes `now`, so the millisecond
 * prefixes are exact. BootGuard keeps its state between tests, so the fixture clears it on both
 * sides of each one.
 */
#include "game/services/boot_guard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/io/file_access.h"
#include "support/scratch_dir.h"

namespace qv {
namespace {

class BootGuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BootGuard::reset();
        // The callback reads the fixture's `now` through `this`, so it must not outlive the
        // fixture. TearDown replaces it with an empty one for that reason.
        BootGuard::set_clock([this] { return now; });
        BootGuard::set_file_path(path);
    }
    void TearDown() override {
        BootGuard::reset();
        BootGuard::set_clock({});
        BootGuard::set_file_path({});
    }
    [[nodiscard]] std::string file() const { return FileAccess::read_text(path).value_or("<none>"); }

    test::ScratchDir dir{"boot_guard"};
    // Built from `dir`, which therefore has to be declared first.
    std::string path = (dir / "boot.log").string();
    int64_t now = 5000;
};

TEST_F(BootGuardTest, LinesAreRightAlignedMillisecondsSinceBegin) {
    BootGuard::begin();
    now += 1234;
    BootGuard::mark("main.layers");
    now += 9998766;  // eight digits: the width is a minimum, nothing is cut
    BootGuard::mark("late");
    ASSERT_EQ(BootGuard::lines().size(), 3u);
    EXPECT_EQ(BootGuard::lines()[0], "[      0 ms] boot.begin");
    EXPECT_EQ(BootGuard::lines()[1], "[   1234 ms] main.layers");
    // 1234 + 9998766 = 10000000, one digit more than the seven-character field holds.
    EXPECT_EQ(BootGuard::lines()[2], "[10000000 ms] late");
}

TEST_F(BootGuardTest, FileIsRewrittenInFullAtEveryLine) {
    // The old text is longer than the first new line, so a write that did not truncate would leave
    // its end behind.
    ASSERT_TRUE(FileAccess::write(path, "an older run's log that is much longer than the new one\n"));
    BootGuard::begin();
    EXPECT_EQ(file(), "[      0 ms] boot.begin\n");
    now += 7;
    BootGuard::mark("splash");
    EXPECT_EQ(file(), "[      0 ms] boot.begin\n[      7 ms] splash\n");
    now += 3;
    BootGuard::fail("boot", "no screen after 8 s");
    EXPECT_EQ(
        file(),
        "[      0 ms] boot.begin\n[      7 ms] splash\n[     10 ms] !! FAIL boot :: no screen after 8 s\n");
}

TEST_F(BootGuardTest, KeepsTheLast240Lines) {
    BootGuard::begin();
    for (int i = 2; i <= 241; ++i) BootGuard::mark(format_text("stage %d", i));
    const auto& lines = BootGuard::lines();
    ASSERT_EQ(lines.size(), 240u);
    EXPECT_EQ(lines.front(), "[      0 ms] stage 2") << "boot.begin is gone";
    EXPECT_EQ(lines.back(), "[      0 ms] stage 241");
    const std::string text = file();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 240);
    EXPECT_EQ(text.find("boot.begin"), std::string::npos);
}

TEST_F(BootGuardTest, MarkBeforeBeginStartsTheClockAndBeginRestartsIt) {
    now = 0;  // a clock that reads 0 must still count as started
    BootGuard::mark("early");
    now = 40;
    BootGuard::mark("next");
    EXPECT_EQ(BootGuard::lines()[0], "[      0 ms] early");
    EXPECT_EQ(BootGuard::lines()[1], "[     40 ms] next");
    now = 900;
    BootGuard::begin();  // a reload of the main scene
    ASSERT_EQ(BootGuard::lines().size(), 1u);
    EXPECT_EQ(BootGuard::lines()[0], "[      0 ms] boot.begin");
}

TEST_F(BootGuardTest, TailTakesAtLeastOneLine) {
    EXPECT_EQ(BootGuard::tail(), "");
    BootGuard::begin();
    for (int i = 1; i <= 8; ++i) BootGuard::mark(format_text("s%d", i));
    const std::string all = BootGuard::tail(16);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 9) << "fewer lines than asked: all of them";
    EXPECT_EQ(all.substr(0, 24), "[      0 ms] boot.begin\n");
    // Zero and negative counts are raised to one line. Without any lines the result is still
    // empty, as checked at the start.
    EXPECT_EQ(BootGuard::tail(0), "[      0 ms] s8\n");
    EXPECT_EQ(BootGuard::tail(-3), "[      0 ms] s8\n");
    EXPECT_EQ(BootGuard::tail(2), "[      0 ms] s7\n[      0 ms] s8\n");
}

TEST_F(BootGuardTest, UnwritableFileIsSkippedSilently) {
    // The parent folder does not exist, so the write fails. Lines must still collect in memory,
    // and the folder must not be created as a side effect.
    BootGuard::set_file_path((dir / "missing_folder" / "boot.log").string());
    LogCapture log;
    BootGuard::begin();
    BootGuard::mark("still counted");
    EXPECT_EQ(BootGuard::lines().size(), 2u);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing_folder"));
}

}  // namespace
}  // namespace qv
