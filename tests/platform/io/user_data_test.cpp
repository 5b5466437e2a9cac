/*
 * Checks where user files go: an override first, then the XDG data folder, then the one below
 * HOME, created on demand. All three settings are process-wide, so each test undoes its changes.
 */
#include "platform/io/user_data.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "support/scratch_dir.h"

namespace qv {
namespace {

// Puts one environment variable back at scope end. The value is copied since setenv may invalidate
// it, and _had tells an empty variable from an unset one. The name is kept as a bare pointer and
// must outlive the guard.
class EnvGuard {
  public:
    explicit EnvGuard(const char* name) : _name(name) {
        if (const char* v = getenv(name)) _old = v, _had = true;
    }
    ~EnvGuard() {
        if (_had)
            setenv(_name, _old.c_str(), 1);
        else
            unsetenv(_name);
    }

  private:
    const char* _name;
    std::string _old;
    bool _had = false;
};

TEST(UserData, FollowsXdgThenHomeAndIsCreated) {
    EnvGuard xdg("XDG_DATA_HOME");
    EnvGuard home("HOME");
    const test::ScratchDir scratch("user_data");
    const auto& base = scratch.path();

    setenv("XDG_DATA_HOME", (base / "xdg").c_str(), 1);
    EXPECT_EQ(user_data_dir(), (base / "xdg" / "quorvale").string());
    EXPECT_TRUE(std::filesystem::is_directory(base / "xdg" / "quorvale"));

    // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
    setenv("XDG_DATA_HOME", "relative/path", 1);
    setenv("HOME", (base / "home").c_str(), 1);
    EXPECT_EQ(user_data_path("quorvale.cfg"), (base / "home/.local/share/quorvale/quorvale.cfg").string());
    EXPECT_TRUE(std::filesystem::is_directory(base / "home/.local/share/quorvale"));

    // The override's trailing slash is dropped from the result.
    set_user_data_dir((base / "override/").string());
    EXPECT_EQ(user_data_dir(), (base / "override").string());
    set_user_data_dir("");
}

TEST(UserData, UncreatableFolderGivesNoPath) {
    const test::ScratchDir scratch("user_data_blocked");
    const auto base = scratch / "blocked";
    {
        // No folder can be created below a regular file, whatever the user's permissions.
        std::FILE* f = std::fopen(base.c_str(), "w");
        std::fclose(f);
    }  // a file where the folder goes
    set_user_data_dir((base / "sub").string());
    EXPECT_EQ(user_data_path("x.cfg"), "");
    set_user_data_dir("");
}

}  // namespace
}  // namespace qv
