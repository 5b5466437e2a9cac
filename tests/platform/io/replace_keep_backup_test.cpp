/*
 * Simulates a crash at each of eight steps of a replace that must not touch the backup. Afterwards
 * the backup is unchanged and the main file holds its old or new content whole.
 */
#include <gtest/gtest.h>

#include "platform/io/file_access.h"
#include "support/memory_file_system.h"

namespace qv {
namespace {

TEST(ReplaceWithoutBackup, LeavesTheGoodBackupAloneAndStillSurvivesACrash) {
    const std::string path = "/data/store.cfg";
    for (int die = 1; die <= 8; ++die) {
        SCOPED_TRACE(die);
        test::MemoryFileSystem fs;
        fs.install_as_current();
        fs.put(path, "damaged");
        fs.put(FileAccess::backup_path(path), "good");
        fs.die_at_step(die);
        (void)FileAccess::replace(path, "new", false);
        // The argument alternates with die: false for odd steps, true for even ones.
        fs.crash(die % 2 == 0);
        EXPECT_EQ(fs.content(FileAccess::backup_path(path)), "good");
        const auto main = fs.content(path);
        ASSERT_TRUE(main);
        EXPECT_TRUE(*main == "damaged" || *main == "new") << *main;
    }
}

}  // namespace
}  // namespace qv
