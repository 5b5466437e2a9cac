// The game executable end to end, offscreen (SDL offscreen video, dummy audio): "--autoplay" plays a
// whole generated song to its results, all Perfect, and stores nothing; "--autoshot" plays the same
// and stores the record. The result is read from the line the play screen logs.
//
// The runs use the robot's build of the game with its time seam: the music, and with it the song
// clock every note is judged on, plays twice as fast, so a 108 s song takes 54 s. The player robot
// keeps the one real-time play.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scratch_dir.h"

namespace qv {
namespace {

constexpr const char* SONG = "grassy_world";  // the shortest generated song, 108 s

// The game sits beside its resource folder in the build tree.
std::string executable() {
    return (std::filesystem::path(QV_TEST_RESOURCE_DIR).parent_path() / "quorvale_robot").string();
}

struct Outcome {
    std::string result;  // the RESULT line, empty when none came
    std::string save;    // the save file afterwards
};

Outcome run_game(const std::string& flag, const test::ScratchDir& dir) {
    // The game runs until its result line appears (it does not quit by itself), then it is stopped.
    const std::filesystem::path out = dir / "out.txt";
    std::ostringstream cmd;
    cmd << "cd " << dir.path() << " && (XDG_DATA_HOME=" << dir.path() << " SDL_VIDEODRIVER=offscreen"
        << " SDL_AUDIODRIVER=dummy QV_ROBOT_TIME_SCALE=2 QV_SKIP_AGEGATE=1 QV_SONG_ID=" << SONG
        << " QV_DIFFICULTY=EZ " << executable() << " " << flag << " > " << out << " 2>&1 & pid=$!;"
        << " for i in $(seq 1 250); do grep -q 'RESULT score=' " << out << " && break; sleep 1; done;"
        << " sleep 1; kill $pid; wait $pid) > /dev/null 2>&1";
    Outcome r;
    if (std::system(cmd.str().c_str()) == -1) return r;
    std::ifstream f(out);
    std::string line;
    while (std::getline(f, line)) {
        const size_t at = line.find("RESULT score=");
        if (at != std::string::npos) r.result = line.substr(at) + " ";
    }
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        if (e.path().filename() == "quorvale.cfg") {
            std::ifstream s(e.path());
            r.save.assign(std::istreambuf_iterator<char>(s), {});
        }
    return r;
}

class AutoplayE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(executable())) GTEST_SKIP() << "no executable";
    }
};

TEST_F(AutoplayE2eTest, AutoplayPlaysToAllPerfectAndStoresNothing) {
    test::ScratchDir dir("e2e_autoplay");
    const Outcome r = run_game("--autoplay", dir);
    ASSERT_FALSE(r.result.empty());
    EXPECT_NE(r.result.find("score=1000000 "), std::string::npos) << r.result;
    EXPECT_NE(r.result.find("rank=Λ "), std::string::npos) << r.result;
    EXPECT_NE(r.result.find("miss=0 "), std::string::npos) << r.result;
    EXPECT_EQ(r.save.find(SONG + std::string("|EZ")), std::string::npos);
    EXPECT_EQ(r.save.find("first_clear"), std::string::npos);
}

TEST_F(AutoplayE2eTest, AutoshotStoresTheRecord) {
    test::ScratchDir dir("e2e_autoshot");
    const Outcome r = run_game("--autoplay --autoshot", dir);
    ASSERT_FALSE(r.result.empty());
    EXPECT_NE(r.result.find("score=1000000 "), std::string::npos) << r.result;
    EXPECT_NE(r.save.find(SONG), std::string::npos);
    EXPECT_NE(r.save.find("first_clear"), std::string::npos);
}

}  // namespace
}  // namespace qv
