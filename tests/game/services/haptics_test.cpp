/*
 * Runs the Haptics service in a scene tree against a hand-driven clock and compares the pulses it
 * sends with exact times, lengths and strengths. start() builds GameData over an in-memory file
 * system, hands it to Haptics and has to run before a test uses data or haptics. Adding to now
 * moves the clock alone, which is enough for the gap checks; the later pulses of a burst also need
 * the tree's timers, so those tests go through advance().
 */
#include "game/services/haptics.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "game/services/game_data.h"
#include "game/services/game_data_parts.h"
#include "platform/scene/scene_tree.h"
#include "support/memory_file_system.h"

namespace qv {
namespace {

struct Pulse {
    int64_t at;
    int ms;
    // Compared with a tolerance, because a computed double need not equal a literal such as 0.558
    // bit for bit.
    double strength;
    bool operator==(const Pulse& o) const {
        return at == o.at && ms == o.ms && std::abs(strength - o.strength) < 1e-9;
    }
};

// GoogleTest finds this by argument-dependent lookup and prints pulses readably on a failure, so
// it has to stay in Pulse's namespace.
std::ostream& operator<<(std::ostream& os, const Pulse& p) {
    return os << "{" << p.at << " ms: " << p.ms << " ms @" << p.strength << "}";
}

class HapticsTest : public ::testing::Test {
  protected:
    void SetUp() override { fs.install_as_current(); }

    // The save text goes into the file system before GameData is built, so that it is there to be
    // loaded. An empty save puts no file at all.
    void start(bool handheld = true, std::string save = {}) {
        if (!save.empty()) fs.put("/user/quorvale.cfg", save);
        GameDataOptions o;
        o.resource_root = "/res";
        o.save_path = "/user/quorvale.cfg";
        // Looks in the test's map when called, so a test fills env before start(). A name that is
        // not there reads as an empty string.
        o.env = [this](std::string_view name) {
            auto it = env.find(std::string(name));
            return it == env.end() ? std::string() : it->second;
        };
        o.today = [] { return std::string("2026-12-31"); };
        data = tree.add_service_of(std::make_unique<GameData>(o));
        Haptics::Options h;
        // With handheld false the hook stays empty, which stands for a desktop.
        if (handheld) h.native_handheld = [] { return true; };
        h.vibrate = [this](int ms, double strength) { pulses.push_back({now, ms, strength}); };
        h.msec_now = [this] { return now; };
        h.data = GameDataParts(data);
        haptics = tree.add_service_of(std::make_unique<Haptics>(h));
        tree.step(0.0);
    }
    // Moves the clock and the tree's timers together, one millisecond per frame.
    void advance(int ms) {
        // Small frames keep the recorded times exact: a pulse due 34 ms into a burst is stamped t0
        // + 34. One big step would fire every due timer at the same value of now.
        for (int i = 0; i < ms; ++i) {
            ++now;
            tree.step(0.001);
        }
    }

    // Declared before tree and so destroyed after it: the file system outlives the services the
    // tree holds.
    test::MemoryFileSystem fs;
    std::map<std::string, std::string> env;
    SceneTree tree;
    GameData* data = nullptr;
    Haptics* haptics = nullptr;
    int64_t now = 1000;
    std::vector<Pulse> pulses;
};

TEST_F(HapticsTest, HitPulseByLevelGradeAndCombo) {
    start();
    struct Case {
        HapticLevel level;
        // 0 means that no pulse may be sent; strength is then not compared.
        int grade, combo, ms;
        double strength;
    } cases[] = {
        {HapticLevel::Standard, 0, 49, 15, 0.62},  {HapticLevel::Standard, 0, 100, 16, 0.62},
        {HapticLevel::Standard, 0, 250, 17, 0.62}, {HapticLevel::Standard, 1, 250, 10, 0.62},
        {HapticLevel::Standard, 2, 0, 6, 0.62},    {HapticLevel::Strong, 0, 200, 26, 1.0},
        {HapticLevel::Strong, 2, 0, 10, 1.0},      {HapticLevel::Light, 0, 0, 8, 0.35},
        {HapticLevel::Light, 1, 300, 5, 0.35},     {HapticLevel::Light, 2, 0, 0, 0},
        {HapticLevel::Standard, 3, 0, 0, 0},       {HapticLevel::Standard, -1, 0, 0, 0},
        {HapticLevel::Off, 0, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.level) << " grade " << c.grade << " combo " << c.combo);
        data->settings().set_setting(SettingKey::Haptic, c.level);
        pulses.clear();
        // The service remembers its last pulse between cases, so without this pause the gap rule
        // could swallow the next hit.
        now += 100;
        haptics->hit(c.grade, c.combo);
        if (c.ms == 0) {
            EXPECT_TRUE(pulses.empty());
        } else {
            EXPECT_EQ(pulses, (std::vector<Pulse>{{now, c.ms, c.strength}}));
        }
    }
}

TEST_F(HapticsTest, PulsesCloserThanTheirGapAreDropped) {
    start();
    haptics->hit(0);
    now += 10;
    haptics->hit(0);
    EXPECT_EQ(pulses.size(), 1u) << "10 ms after the last pulse start";
    now += 20;
    haptics->hit(1);
    EXPECT_EQ(pulses.size(), 2u) << "30 ms after it";
    now += 11;
    haptics->tick();
    EXPECT_EQ(pulses.size(), 2u) << "a tick within 12 ms";
    // The last pulse started at 1030 and now is 1042: exactly 12 ms is already enough for a tick,
    // while 11 ms was not.
    now += 1;
    haptics->tick();
    ASSERT_EQ(pulses.size(), 3u);
    EXPECT_EQ(pulses.back(), (Pulse{now, 5, 0.31}));
}

TEST_F(HapticsTest, MilestoneBursts) {
    start();
    haptics->milestone(100);
    const int64_t t0 = now;
    advance(100);
    // 0.558 is 0.9 × the Standard strength of 0.62. The pulses start at 0, 34 and 60 ms, which
    // leaves pauses of 16 and 14 ms between them.
    EXPECT_EQ(pulses, (std::vector<Pulse>{{t0, 18, 0.558}, {t0 + 34, 12, 0.558}, {t0 + 60, 22, 0.558}}));
    pulses.clear();
    haptics->milestone(150);
    const int64_t t1 = now;
    advance(100);
    EXPECT_EQ(pulses, (std::vector<Pulse>{{t1, 12, 0.558}, {t1 + 30, 10, 0.558}}));
    pulses.clear();
    haptics->milestone(75);
    // 0 and -100 are multiples of 100 too, yet must stay silent, so a remainder check alone would
    // not do.
    haptics->milestone(0);
    haptics->milestone(-100);
    advance(100);
    EXPECT_TRUE(pulses.empty());
}

TEST_F(HapticsTest, OnlyTheBurstsFirstPulseCountsAsPulseStart) {
    start();
    haptics->milestone(100);
    const int64_t t0 = now;
    advance(30);
    haptics->hit(0);  // 30 ms after the burst began, while its later pulses are still to come
    advance(70);
    ASSERT_EQ(pulses.size(), 4u);
    EXPECT_EQ(pulses[1], (Pulse{t0 + 30, 15, 0.62}));
    // Sent 4 ms after the hit: the gap rule does not hold back the rest of a running burst.
    EXPECT_EQ(pulses[2].at, t0 + 34);
    EXPECT_EQ(pulses[3].at, t0 + 60);
}

TEST_F(HapticsTest, ANewBurstCancelOrLevelOffStopsTheRest) {
    start();
    struct Case {
        const char* name;
        std::function<void(Haptics&, GameData&)> interrupt;
        std::vector<int> lengths;  // every pulse sent, in order
    } cases[] = {
        {"preview", [](Haptics& h, GameData&) { h.preview(); }, {18, 15, 10}},
        {"cancel", [](Haptics& h, GameData&) { h.cancel(); }, {18}},
        {"level off",
         [](Haptics&, GameData& d) { d.settings().set_setting(SettingKey::Haptic, HapticLevel::Off); },
         {18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data->settings().set_setting(SettingKey::Haptic, HapticLevel::Standard);
        pulses.clear();
        // Waiting after the clear means that a pulse left over from the case before would show up
        // in this list and fail the comparison.
        advance(200);
        haptics->milestone(200);
        // Interrupts between the first pulse at 0 ms and the second, due at 34 ms.
        advance(10);
        c.interrupt(*haptics, *data);
        advance(200);
        std::vector<int> lengths;
        for (const Pulse& p : pulses) lengths.push_back(p.ms);
        EXPECT_EQ(lengths, c.lengths);
    }
}

TEST_F(HapticsTest, PreviewPlaysTheCurrentLevel) {
    start();
    data->settings().set_setting(SettingKey::Haptic, HapticLevel::Strong);
    haptics->preview();
    const int64_t t0 = now;
    advance(60);
    EXPECT_EQ(pulses, (std::vector<Pulse>{{t0, 24, 1.0}, {t0 + 40, 16, 1.0}}));
    pulses.clear();
    data->settings().set_setting(SettingKey::Haptic, HapticLevel::Light);
    // The last preview pulse started 20 ms ago, more than the 12 ms a tick needs, so the silence
    // comes from the level.
    haptics->tick();
    EXPECT_TRUE(pulses.empty()) << "no tick at the light level";
    data->settings().set_setting(SettingKey::Haptic, HapticLevel::Off);
    haptics->preview();
    advance(60);
    EXPECT_TRUE(pulses.empty());
    EXPECT_FALSE(haptics->enabled());
}

TEST_F(HapticsTest, UnknownStoredLevelCountsAsStandard) {
    start(true, "[settings]\nhaptic=\"振动\"\n");
    EXPECT_EQ(haptics->level(), HapticLevel::Standard);
    haptics->hit(0);
    ASSERT_EQ(pulses.size(), 1u);
    EXPECT_EQ(pulses[0].ms, 15);
}

TEST_F(HapticsTest, DesktopAndTheFakeHandheldSwitchNeverVibrate) {
    // Set before start(), because the services may read the environment while they are being
    // built.
    env["QV_FAKE_HANDHELD"] = "1";
    start(false);
    EXPECT_TRUE(data->device().is_handheld()) << "the switch makes the game look handheld";
    EXPECT_FALSE(haptics->available());
    haptics->hit(0, 100);
    haptics->milestone(100);
    haptics->tick();
    haptics->preview();
    // Long enough for a burst's last pulse at 60 ms, so a delayed pulse would be caught as well.
    advance(100);
    EXPECT_TRUE(pulses.empty());
}

}  // namespace
}  // namespace qv
