#include "platform/io/file_access.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/memory_file_system.h"
#include "support/scratch_dir.h"

namespace qv {
namespace {

const std::string SAVE = "/data/quorvale.cfg";
const std::string OLD = "[settings]\nfps = 60\n";
const std::string NEW = "[settings]\nfps = 144\nvsync = true\n" + std::string(200, 'x') + "\n";

// A save already on disk, with the backup of the save before it.
void put_old_save(test::MemoryFileSystem& fs) {
    fs.put(SAVE, OLD);
    fs.put(FileAccess::backup_path(SAVE), "older");
}

// Steps a clean replace takes, counted once so every crash point below is really visited.
int steps_of_a_replace(bool with_old) {
    test::MemoryFileSystem fs;
    fs.install_as_current();
    if (with_old) {
        put_old_save(fs);
    }
    EXPECT_TRUE(FileAccess::replace(SAVE, NEW).ok());
    return fs.steps();
}

TEST(MemoryFileSystemInstall, OneGoingBeforeALaterOneIsNeverBroughtBack) {
    auto first = std::make_unique<test::MemoryFileSystem>();
    first->install_as_current();
    {
        test::MemoryFileSystem second;
        second.install_as_current();
        first.reset();  // goes while the later one is still installed
        EXPECT_EQ(&FileSystem::current(), &second);
    }
    EXPECT_EQ(&FileSystem::current(), &FileSystem::os()) << "the one below both, not the first";
}

TEST(Replace, CleanRunLeavesNewFileAndOldAsBackup) {
    test::MemoryFileSystem fs;
    fs.install_as_current();
    fs.put(SAVE, OLD);
    fs.put(FileAccess::backup_path(SAVE), "older");
    const ReplaceResult r = FileAccess::replace(SAVE, NEW);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_FALSE(r.backup_failed);
    EXPECT_EQ(fs.content(SAVE), NEW);
    EXPECT_EQ(fs.content(FileAccess::backup_path(SAVE)), OLD);
    EXPECT_FALSE(fs.has(FileAccess::temp_path(SAVE)));
}

// The process dies at every step in turn, then the power goes. The save must be whole: the old
// content or the new one, never missing, never a mix.
TEST(Replace, DyingAtAnyStepNeverLosesOrTearsTheSave) {
    const int total = steps_of_a_replace(true);
    ASSERT_GE(total, 7);
    for (bool keep_folder : {false, true}) {
        for (int die = 1; die <= total; ++die) {
            SCOPED_TRACE(testing::Message() << "die at step " << die << ", folder kept " << keep_folder);
            test::MemoryFileSystem fs;
            fs.install_as_current();
            put_old_save(fs);
            fs.die_at_step(die);
            const ReplaceResult r = FileAccess::replace(SAVE, NEW);
            if (r.ok()) {
                EXPECT_TRUE(r.dir_sync_failed) << "a dead process reported a clean replace";
            }
            fs.crash(keep_folder);
            const auto main = fs.content(SAVE);
            ASSERT_TRUE(main.has_value());
            EXPECT_TRUE(*main == OLD || *main == NEW) << *main;
        }
    }
}

// Once replace() says it worked, the new content must survive a power cut right after.
TEST(Replace, SuccessSurvivesAPowerCut) {
    for (bool keep_folder : {false, true}) {
        test::MemoryFileSystem fs;
        fs.install_as_current();
        fs.put(SAVE, OLD);
        ASSERT_TRUE(FileAccess::replace(SAVE, NEW).ok());
        fs.crash(keep_folder);
        EXPECT_EQ(fs.content(SAVE), NEW) << "folder kept " << keep_folder;
    }
}

// One step fails and the process goes on: a failure report must mean the old save is untouched, a
// success must mean the new one is in place, and either way a later power cut loses nothing.
TEST(Replace, FailingAnyStepReportsHonestly) {
    const int total = steps_of_a_replace(true);
    for (int fail = 1; fail <= total; ++fail) {
        SCOPED_TRACE(testing::Message() << "fail step " << fail);
        test::MemoryFileSystem fs;
        fs.install_as_current();
        put_old_save(fs);
        fs.fail_step(fail);
        const ReplaceResult r = FileAccess::replace(SAVE, NEW);
        if (r.ok()) {
            EXPECT_EQ(fs.content(SAVE), NEW);
            // A failed step is either reported or made good (a copy for the backup link).
            EXPECT_TRUE(r.backup_failed || r.dir_sync_failed ||
                        fs.content(FileAccess::backup_path(SAVE)) == OLD)
                << "a failed step went unreported";
        } else {
            EXPECT_FALSE(r.error.empty());
            EXPECT_EQ(fs.content(SAVE), OLD);
            EXPECT_FALSE(fs.has(FileAccess::temp_path(SAVE))) << "a half-written .tmp was left behind";
        }
        fs.crash(false);
        const auto main = fs.content(SAVE);
        ASSERT_TRUE(main.has_value());
        EXPECT_TRUE(*main == OLD || *main == NEW);
        if (r.ok() && !r.dir_sync_failed) {
            EXPECT_EQ(*main, NEW);
        }
    }
}

TEST(Replace, FirstSaveDyingAnywhereLeavesNothingOrTheWholeFile) {
    const int total = steps_of_a_replace(false);
    for (int die = 1; die <= total; ++die) {
        test::MemoryFileSystem fs;
        fs.install_as_current();
        fs.die_at_step(die);
        (void)FileAccess::replace(SAVE, NEW);
        fs.crash(true);
        const auto main = fs.content(SAVE);
        if (main) {
            EXPECT_EQ(*main, NEW) << "die at step " << die;
        }
    }
}

// A kill (and then a power cut) at any step, above all between making the new backup and dropping the
// old one, must leave some backup: the one before or the one just made.
TEST(Replace, DyingAtAnyStepLeavesABackup) {
    const int total = steps_of_a_replace(true);
    for (bool keep_folder : {false, true}) {
        for (int die = 1; die <= total; ++die) {
            SCOPED_TRACE(testing::Message() << "die at step " << die << ", folder kept " << keep_folder);
            test::MemoryFileSystem fs;
            fs.install_as_current();
            put_old_save(fs);
            fs.die_at_step(die);
            (void)FileAccess::replace(SAVE, NEW);
            fs.crash(keep_folder);
            const auto bak = fs.content(FileAccess::backup_path(SAVE));
            ASSERT_TRUE(bak.has_value()) << "the backup was lost";
            EXPECT_TRUE(*bak == "older" || *bak == OLD) << *bak;
            // What a kill leaves beside the backup is cleared by the next replace.
            fs.die_at_step(0);
            ASSERT_TRUE(FileAccess::replace(SAVE, NEW).ok());
            EXPECT_FALSE(fs.has(FileAccess::backup_next_path(SAVE)));
        }
    }
}

TEST(Replace, WithoutHardLinksTheBackupIsACopy) {
    test::MemoryFileSystem fs;
    fs.install_as_current();
    fs.put(SAVE, OLD);
    fs.fail_step(5);  // open, write, sync, close of the .tmp, then the link
    const ReplaceResult r = FileAccess::replace(SAVE, NEW);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_FALSE(r.backup_failed);
    EXPECT_EQ(fs.content(SAVE), NEW);
    EXPECT_EQ(fs.content(FileAccess::backup_path(SAVE)), OLD);
    fs.crash(false);
    EXPECT_EQ(fs.content(FileAccess::backup_path(SAVE)), OLD) << "the copy was pushed to disk";
}

TEST(Replace, UnwritableTempFileChangesNothing) {
    test::MemoryFileSystem fs;
    fs.install_as_current();
    fs.put(SAVE, OLD);
    fs.fail_step(1);  // opening the .tmp
    const ReplaceResult r = FileAccess::replace(SAVE, NEW);
    EXPECT_EQ(r.status, ReplaceResult::Status::WriteFailed);
    EXPECT_EQ(r.error, "Input/output error");
    EXPECT_EQ(fs.content(SAVE), OLD);
    EXPECT_FALSE(fs.has(FileAccess::backup_path(SAVE)));
}

class RealFolder : public testing::Test {
  protected:
    [[nodiscard]] std::string path(const char* name) const { return (_scratch / name).string(); }
    test::ScratchDir _scratch{"file_access"};
    const std::filesystem::path& _dir = _scratch.path();
};

TEST_F(RealFolder, ReplaceOnDisk) {
    const std::string save = path("save.cfg");
    ASSERT_TRUE(FileAccess::replace(save, OLD).ok());
    ASSERT_TRUE(FileAccess::replace(save, NEW).ok());
    EXPECT_EQ(FileAccess::read_text(save), NEW);
    EXPECT_EQ(FileAccess::read_text(FileAccess::backup_path(save)), OLD);
    EXPECT_FALSE(FileAccess::exists(FileAccess::temp_path(save)));
}

TEST_F(RealFolder, ErrorsCarryTheSystemText) {
    std::string error;
    EXPECT_FALSE(FileAccess::read_text(path("missing"), &error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(FileAccess::write(path("no/such/folder/f"), "x", false, &error));
    EXPECT_EQ(error, "No such file or directory");
    const ReplaceResult r = FileAccess::replace(path("no/such/folder/f"), "x");
    EXPECT_EQ(r.status, ReplaceResult::Status::WriteFailed);
    EXPECT_EQ(r.error, "No such file or directory");
    EXPECT_FALSE(FileAccess::read_text(_dir.string(), &error)) << "a folder is not a file";
}

// With no user data folder the path comes back empty: nothing may land in, or vanish from, the
// working folder, whose ".tmp" and ".bak" are a user's own files.
TEST_F(RealFolder, UnusablePathsTouchNothing) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(_dir);
    ASSERT_TRUE(FileAccess::write(path(".tmp"), "mine"));
    ASSERT_TRUE(FileAccess::write(path(".bak"), "mine too"));
    ASSERT_TRUE(FileAccess::write(path("x.tmp"), "also mine"));
    for (const std::string& bad : {std::string(), std::string("folder/"), std::string("a\0b", 3)}) {
        SCOPED_TRACE(bad);
        const ReplaceResult r = FileAccess::replace(bad, "data");
        EXPECT_EQ(r.status, ReplaceResult::Status::WriteFailed);
        EXPECT_FALSE(r.error.empty());
        std::string error;
        EXPECT_FALSE(FileAccess::write(bad, "data", true, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(FileAccess::read_text(bad));
        EXPECT_FALSE(FileAccess::remove(bad));
        EXPECT_FALSE(FileAccess::rename(bad, path("x")));
        EXPECT_FALSE(FileAccess::rename(path("x.tmp"), bad));
        EXPECT_FALSE(FileAccess::exists(bad));
    }
    std::filesystem::current_path(before);
    EXPECT_EQ(FileAccess::read_text(path(".tmp")), "mine");
    EXPECT_EQ(FileAccess::read_text(path(".bak")), "mine too");
    EXPECT_EQ(FileAccess::read_text(path("x.tmp")), "also mine");
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(_dir)) ++files;
    EXPECT_EQ(files, 3u);
}

TEST_F(RealFolder, WriteTruncatesAndBytesRoundTrip) {
    const std::string f = path("log.txt");
    ASSERT_TRUE(FileAccess::write(f, "a long first version\n"));
    ASSERT_TRUE(FileAccess::write(f, std::string("b\0c", 3), true));
    EXPECT_EQ(FileAccess::read_bytes(f), (std::vector<uint8_t>{'b', 0, 'c'}));
    ASSERT_TRUE(FileAccess::rename(f, path("moved.txt")));
    EXPECT_FALSE(FileAccess::exists(f));
    EXPECT_TRUE(FileAccess::remove(path("moved.txt")));
    EXPECT_FALSE(FileAccess::remove(path("moved.txt")));
}

}  // namespace
}  // namespace qv
