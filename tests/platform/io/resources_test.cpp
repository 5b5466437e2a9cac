/*
 * Checks that Resources reads and lists only below its root, and how find_root chooses that root.
 * The root is shared by the whole process, so the fixture points it at a small scratch tree before
 * each test and resets it afterwards. Bad names and missing files give empty results and a warning
 * instead of an exception.
 */
#include "platform/io/resources.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "support/scratch_dir.h"

namespace qv {
namespace {

class ResourceFolder : public testing::Test {
  protected:
    void SetUp() override {
        put("assets/chart/x.json", "{\"id\": 1}");
        // 02 is written before 01, so the sorted listing expected later cannot come from creation
        // order alone.
        put("assets/particles/drovan_hit/drovan_hit_02.png", "b");
        put("assets/particles/drovan_hit/drovan_hit_01.png", "a");
        put("assets/particles/drovan_hit/notes.txt", "n");
        // A subfolder among the files, which list_files must leave out.
        std::filesystem::create_directories(_root / "assets/particles/drovan_hit/sub");
        put("outside.txt", "root file");
        Resources::set_root(_root.string());
    }
    void TearDown() override { Resources::set_root(""); }
    void put(const std::string& name, const std::string& data) {
        std::filesystem::create_directories((_root / name).parent_path());
        std::ofstream(_root / name, std::ios::binary) << data;
    }
    test::ScratchDir _scratch{"resources"};
    // The root sits one level below the scratch folder, so ../escape.txt lands outside the root
    // but still inside the scratch area. It is built from _scratch and must be declared after it.
    const std::filesystem::path _root = _scratch / "res";
};

TEST_F(ResourceFolder, ReadsAndListsUnderTheRoot) {
    EXPECT_TRUE(Resources::exists("assets/chart/x.json"));
    EXPECT_FALSE(Resources::exists("assets/chart"));  // a folder is not a resource
    EXPECT_FALSE(Resources::exists("assets/chart/y.json"));
    EXPECT_EQ(Resources::read_text("assets/chart/x.json"), "{\"id\": 1}");
    EXPECT_EQ(Resources::read_bytes("assets/particles/drovan_hit/drovan_hit_01.png"),
              std::vector<uint8_t>{'a'});
    // Names come back sorted and without their folder.
    EXPECT_EQ(Resources::list_files("assets/particles/drovan_hit"),
              (std::vector<std::string>{"drovan_hit_01.png", "drovan_hit_02.png", "notes.txt"}));
    EXPECT_EQ(Resources::list_files(""), std::vector<std::string>{"outside.txt"});
    EXPECT_TRUE(Resources::list_files("assets/missing").empty());
    // The capture starts after the listing of the missing folder, so the count covers just the
    // failed read.
    LogCapture log;
    EXPECT_FALSE(Resources::read_text("assets/chart/missing.json"));
    EXPECT_EQ(log.warnings(), 1);
}

TEST_F(ResourceFolder, NamesThatWouldLeaveTheRootAreRefused) {
    // The target really exists, so a false result below means the name was refused and not that
    // the file was absent.
    put("../escape.txt", "secret");
    const char* bad[] = {"/etc/passwd",
                         "../escape.txt",
                         "assets/../../escape.txt",
                         "assets/..",
                         "..",
                         "./assets/chart/x.json",
                         "assets//chart/x.json",
                         "assets/chart/x.json/",
                         "res://assets/chart/x.json",
                         "file:///etc/passwd",
                         "user://quorvale.cfg",
                         "C:\\windows",
                         "assets\\..\\..\\x",
                         ""};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_FALSE(Resources::is_valid_name(name));
        EXPECT_FALSE(Resources::exists(name));
        EXPECT_FALSE(Resources::read_text(name));
        EXPECT_FALSE(Resources::path_of(name));
        // Four calls share this capture, and the test does not fix how many of them log.
        EXPECT_GE(log.warnings(), 1) << "a refusal is logged";
    }
    LogCapture log;
    EXPECT_TRUE(Resources::list_files("..").empty());
    EXPECT_TRUE(Resources::list_files("/").empty());
    // Listing applies the same name check, with one warning per call.
    EXPECT_EQ(log.warnings(), 2);
    EXPECT_TRUE(Resources::is_valid_name("assets/chart/x.json"));
    // Two dots matter only as a whole path segment; inside a name, or as a single leading dot,
    // they are allowed.
    EXPECT_TRUE(Resources::is_valid_name("a..b/.hidden"));
}

TEST(ResourceRoot, FlagThenEnvironmentThenBesideTheExecutable) {
    const char* old = getenv("QV_RESOURCE_DIR");
    // Copied because later setenv and unsetenv calls may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("QV_RESOURCE_DIR", "/from/env", 1);
    // The variable is set during both flag checks, which shows that the flag outranks it in either
    // spelling.
    const std::vector<std::string> with_flag{"--autoplay", "--resource-dir=/from/flag"};
    EXPECT_EQ(Resources::find_root(with_flag), "/from/flag");
    const std::vector<std::string> split_flag{"--resource-dir", "/from/split"};
    EXPECT_EQ(Resources::find_root(split_flag), "/from/split");
    EXPECT_EQ(Resources::find_root({}), "/from/env");
    unsetenv("QV_RESOURCE_DIR");
    const std::string found = Resources::find_root({});
    EXPECT_FALSE(found.empty());
    // The exact place depends on where the test binary lies, so only the /res part is checked.
    EXPECT_NE(found.find("/res"), std::string::npos) << found;
    // If the variable was not set at the start, the unsetenv above has already restored that
    // state.
    if (old) setenv("QV_RESOURCE_DIR", saved.c_str(), 1);
}

}  // namespace
}  // namespace qv
