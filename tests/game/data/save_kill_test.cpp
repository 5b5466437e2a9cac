// A real process on a real disk, killed at random moments while it saves again and again: after every
// kill the save (or its backup) must read cleanly and hold one of the states the writer had reached.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "game/data/save_file.h"
#include "platform/io/file_access.h"
#include "support/scratch_dir.h"

namespace qv {
namespace {

ConfigFile state(int64_t plays) {
    VariantDict settings;
    settings.set("note_speed_scale", 2);
    std::map<std::string, BestRecord> best;
    for (int i = 0; i < 30; ++i) {
        BestRecord r;
        r.score = 500000 + plays;
        r.acc = 95.0;
        best["song" + std::to_string(i) + "|EZ"] = r;
    }
    return SaveFile::encode(settings, best, {}, plays);
}

TEST(SaveKill, KilledWritersNeverLoseTheSave) {
    test::ScratchDir dir("save_kill");
    const std::string path = (dir / "quorvale.cfg").string();
    ASSERT_TRUE(SaveFile(path).write(state(1)));
    std::mt19937 rng(15);
    int64_t floor = 1;  // the writer never goes back below what a clean read has shown
    constexpr int KILLS = 150;
    for (int round = 0; round < KILLS; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveFile save(path);
            const auto start = save.read("2026-12-31");
            int64_t plays = start ? SaveFile::decode(*start).play_count : 0;
            for (;;) (void)save.write(state(++plays));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        SaveFile save(path);
        const auto read = save.read("2026-12-31");
        ASSERT_TRUE(read.has_value()) << "the save was lost";
        const SaveContents c = SaveFile::decode(*read);
        ASSERT_EQ(c.best.size(), 30u);
        EXPECT_GE(c.play_count, floor - 1) << "more than the write under way was lost";
        floor = std::max(floor, c.play_count);
        EXPECT_FALSE(FileAccess::exists(path + ".damaged-2026-12-31")) << "a killed write looked damaged";
    }
}

}  // namespace
}  // namespace qv
