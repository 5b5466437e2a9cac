// The offset calibrator: its click stream, the tap rules on a stepped clock, the result and the way
// out, and one tap-along on the real audio path (SDL's dummy driver) with taps a known 30 ms late.
#include "game/screens/guides/latency_calibrator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "game/ui_kit/quorvale_button.h"
#include "panel_fixture.h"
#include "platform/audio/audio_server.h"
#include "platform/audio/audio_stream_player.h"
#include "platform/audio/audio_stream_wav.h"
#include "platform/ui/button.h"

namespace qv {
namespace {

using test::PanelHarness;

TEST(LatencyCalibratorMath, TheClickIsOneBeatOfSineThenSilence) {
    const std::vector<int16_t> s = LatencyCalibrator::make_click_samples();
    ASSERT_EQ(s.size(), 26460u);  // 52920 bytes of 16-bit mono
    EXPECT_EQ(s[0], 0);
    int peak = 0;
    for (int i = 0; i < 2867; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(s[static_cast<size_t>(i)])));
    EXPECT_LE(peak, static_cast<int>(std::lround(0.62 * 32767)));
    EXPECT_GT(peak, static_cast<int>(0.55 * 32767));
    for (size_t i = 2867; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << i;  // the silent tail
    // Inside the attack, at the end of the attack and in the decay, the formula itself.
    for (int i : {10, 88, 500, 2000, 2866}) {
        const double v = std::sin(2.0 * 3.14159265358979323846 * 1760.0 * i / 44100.0) *
                         std::pow(1.0 - i / 2867.0, 2.6) * std::min(i / 88.0, 1.0) * 0.62;
        EXPECT_EQ(s[static_cast<size_t>(i)], static_cast<int16_t>(std::lround(v * 32767.0))) << i;
    }
    auto wav = LatencyCalibrator::make_click_stream();
    EXPECT_EQ(wav->frame_count(), 26460);
    EXPECT_EQ(wav->get_mix_rate(), 44100);
    EXPECT_EQ(wav->get_loop_mode(), AudioStreamWav::LOOP_FORWARD);
    EXPECT_EQ(wav->get_loop_end(), 26460);
}

TEST(LatencyCalibratorMath, ErrorMedianSignAndClamp) {
    struct Tap {
        double clock, error;
    };
    for (const Tap& t : {Tap{0.0, 0.0}, Tap{0.04, 0.04}, Tap{0.3, 0.3}, Tap{0.31, -0.29}, Tap{1.19, -0.01},
                         Tap{6.025, 0.025}})
        EXPECT_NEAR(LatencyCalibrator::tap_error(t.clock), t.error, 1e-9) << t.clock;
    EXPECT_DOUBLE_EQ(LatencyCalibrator::median({0.05, -0.02, 0.04, -0.01, 0.0, 0.03, 0.01, 0.02}), 0.015);
    EXPECT_DOUBLE_EQ(LatencyCalibrator::median({0.3, 0.1, 0.2}), 0.2);
    struct Rec {
        double median;
        int ms;
    };
    for (const Rec& r : {Rec{0.015, -15}, Rec{0.04, -40}, Rec{-0.04, 40}, Rec{0.023, -23}, Rec{0.2, -150},
                         Rec{-0.2, 150}, Rec{0.0, 0}, Rec{0.0025, -3}, Rec{-0.0025, 3}})
        EXPECT_EQ(LatencyCalibrator::recommend(r.median), r.ms) << r.median;
    EXPECT_EQ(LatencyCalibrator::ready_count(0.0), 3);
    EXPECT_EQ(LatencyCalibrator::ready_count(0.39), 3);
    EXPECT_EQ(LatencyCalibrator::ready_count(0.41), 2);
    EXPECT_EQ(LatencyCalibrator::ready_count(2.39), 1);
}

class CalibratorTest : public ::testing::Test {
  protected:
    std::unique_ptr<PanelHarness> h;
    LatencyCalibrator* cal = nullptr;
    double clock = 0.0;  // the heard-beat clock the test sets
    int applied = 0, closed = 0, applied_value = 99999;
    std::vector<std::string> order;

    void SetUp() override {
        h = std::make_unique<PanelHarness>();
        h->loc().set_language("en");
        auto c = std::make_unique<LatencyCalibrator>(h->s.data());
        c->set_clock([this] { return clock; });
        c->applied.connect_unowned([this](int ms) {
            ++applied;
            applied_value = ms;
            order.push_back("applied");
        });
        c->closed.connect_unowned([this] {
            ++closed;
            order.push_back("closed");
        });
        cal = h->tree->root()->add(std::move(c));
        h->frames(2);
    }
    // Runs until the lead-in is over, with the clock at a beat.
    void arm() {
        cal->press_start();
        h->frames(150);  // 2.5 s
        ASSERT_GE(cal->elapsed(), LatencyCalibrator::ARM_TIME);
    }
    void tap_at(double c) {
        clock = c;
        cal->press_pad();
        h->frames(20);  // a third of a second, past the tap gap
    }
};

TEST_F(CalibratorTest, OpensIdleSilencingTheMenuMusic) {
    EXPECT_FALSE(cal->running());
    EXPECT_EQ(cal->status_text(), h->loc().t("calib.idle_status"));
    EXPECT_TRUE(cal->pad()->is_disabled());
    EXPECT_FALSE(cal->apply_button()->is_visible());
    EXPECT_FALSE(h->s.audio_director->menu_music_wanted());
    EXPECT_TRUE(cal->action_button()->has_focus());
    EXPECT_EQ(cal->z_index(), 120);
}

TEST_F(CalibratorTest, EarlyAndCloseTapsAreDroppedWithoutAWord) {
    cal->press_start();
    EXPECT_TRUE(cal->pad()->has_focus());
    h->frames(30);  // 0.5 s into the lead-in
    cal->press_pad();
    EXPECT_TRUE(cal->taps().empty());
    EXPECT_EQ(cal->status_text(), "Ready 2");
    h->frames(120);
    EXPECT_EQ(cal->status_text(), h->loc().t("calib.follow", 8));
    clock = 6.01;
    cal->press_pad();
    ASSERT_EQ(cal->taps().size(), 1u);
    h->frames(6);  // 0.1 s: too close to the last accepted tap
    clock = 6.61;
    cal->press_pad();
    EXPECT_EQ(cal->taps().size(), 1u);
    h->frames(15);
    clock = -1.0;  // no clock: dropped as well
    cal->press_pad();
    EXPECT_EQ(cal->taps().size(), 1u);
    EXPECT_EQ(cal->status_text(), h->loc().t("calib.progress", 1, 8, 7));
}

TEST_F(CalibratorTest, TapsFarFromTheBeatAreRejectedAndHalfwayCountsAsLate) {
    arm();
    struct Case {
        double phase;
        bool accepted;
    };
    size_t count = 0;
    for (const Case& c :
         {Case{0.27, false}, Case{0.25, true}, Case{0.3, false}, Case{0.34, true}, Case{0.33, false}}) {
        tap_at(12.0 + c.phase);
        if (c.accepted) ++count;
        EXPECT_EQ(cal->taps().size(), count) << c.phase;
        if (!c.accepted) {  // held until the line has something new to say
            EXPECT_EQ(cal->status_text(), h->loc().t("calib.ignored", static_cast<int>(count), 8)) << c.phase;
        }
    }
    EXPECT_NEAR(cal->taps()[0], 0.25, 1e-9);
    EXPECT_NEAR(cal->taps()[1], -0.26, 1e-9);
}

TEST_F(CalibratorTest, EightTapsGiveTheMedianResultAndApplyStoresItBeforeClosing) {
    h->gd().settings().set_setting(SettingKey::OffsetMs, Variant(int64_t{0}));
    arm();
    const double errors[] = {-0.02, -0.01, 0.0, 0.01, 0.02, 0.03, 0.04, 0.05};
    for (double e : errors) tap_at(30.0 + e);
    EXPECT_FALSE(cal->running());
    EXPECT_EQ(cal->recommendation(), -15);
    EXPECT_EQ(cal->lit_markers(), 8);
    EXPECT_EQ(cal->result_text(), "Suggested offset  -15 ms");
    EXPECT_EQ(cal->hint_text(), h->loc().t("calib.late", 15));
    EXPECT_EQ(cal->status_text(), h->loc().t("calib.done_status"));
    EXPECT_TRUE(cal->apply_button()->is_visible());
    EXPECT_TRUE(cal->apply_button()->has_focus());
    EXPECT_EQ(cal->action_button()->variant(), "normal");
    cal->press_apply();
    EXPECT_EQ(h->gd().settings().values().offset_ms, -15);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(applied_value, -15);
    EXPECT_EQ(closed, 0);
    h->key(Key::ESCAPE);
    cal->close();
    h->frames(12);  // 0.2 s > the 0.14 s outro
    EXPECT_EQ(closed, 1);
    EXPECT_EQ((std::vector<std::string>{"applied", "closed"}), order);
    EXPECT_TRUE(h->s.audio_director->menu_music_wanted());
}

TEST_F(CalibratorTest, EscTwiceClosesOnceAndStoresNothing) {
    h->gd().settings().set_setting(SettingKey::OffsetMs, Variant(int64_t{12}));
    arm();
    for (double e : {0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01}) tap_at(3.0 + e);
    h->key(Key::ESCAPE);
    h->key(Key::ESCAPE);
    h->frames(12);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(h->gd().settings().values().offset_ms, 12);
}

TEST_F(CalibratorTest, RetryStartsAFreshRunAndZeroReadsAsAligned) {
    arm();
    for (int i = 0; i < 8; ++i) tap_at(1.2 + (i % 2 ? 0.004 : -0.004));
    EXPECT_EQ(cal->recommendation(), 0);
    EXPECT_EQ(cal->result_text(), "Suggested offset  +0 ms");
    EXPECT_EQ(cal->hint_text(), h->loc().t("calib.aligned"));
    cal->press_start();
    EXPECT_TRUE(cal->running());
    EXPECT_TRUE(cal->taps().empty());
    EXPECT_EQ(cal->lit_markers(), 0);
    EXPECT_FALSE(cal->apply_button()->is_visible());
    EXPECT_DOUBLE_EQ(cal->elapsed(), 0.0);
    cal->press_apply();  // no result yet: ignored
    EXPECT_EQ(applied, 0);
}

// The real path: the click plays through the mixer on SDL's dummy driver and the clock is read from
// the player position, the time since the last mix and the output latency. Each tap comes when that
// clock stands 30 ms past a heard beat. (The dummy driver's pace is some per cent off wall time, so the
// lateness is counted on the audio clock, not on the wall clock.)
TEST(LatencyCalibratorAudio, TapsThirtyMillisecondsLateFindMinusThirty) {
    AudioServer server;
    if (!server.is_device_open()) GTEST_SKIP() << "no audio driver at all";
    PanelHarness h;
    auto* cal = h.tree->root()->add(std::make_unique<LatencyCalibrator>(h.s.data()));
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    auto step = [&] {
        const auto now = clock::now();
        h.tree->step(std::chrono::duration<double>(now - last).count());
        server.poll();
        last = now;
    };
    auto phase_now = [&] {
        const double c = cal->raw_audio_now();
        return c < 0.0 ? -1.0 : std::fmod(c, LatencyCalibrator::BEAT_PERIOD);
    };
    step();
    cal->press_start();
    ASSERT_TRUE(cal->player()->is_playing());
    // Generous: on a loaded machine many beats go by untapped (see below).
    const auto deadline = clock::now() + std::chrono::seconds(120);
    bool tapped = false;  // in this beat; the click loop is one beat long, so the clock folds every beat
    while (cal->running() && clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        // Frames at about 60 per second; between them the loop only reads the clock, so a busy
        // machine has less to take away from it.
        if (clock::now() - last >= std::chrono::milliseconds(16)) step();
        if (cal->elapsed() < LatencyCalibrator::ARM_TIME) continue;
        const double phase = phase_now();
        if (phase < 0.0) continue;
        if (phase > 0.3) tapped = false;
        if (tapped || phase >= 0.029) continue;
        // Before the 30 ms mark: wait for it without sleeping.
        double now = phase;
        while (now >= 0.0 && now < 0.030) now = phase_now();
        tapped = true;
        // A thread put to sleep past the mark lets that beat go untapped.
        if (now > 0.0305) continue;
        cal->press_pad();
    }
    ASSERT_FALSE(cal->running()) << "taps: " << cal->taps().size();
    RecordProperty("recommendation_ms", cal->recommendation());
    EXPECT_NEAR(cal->recommendation(), -30, 2);
}

}  // namespace
}  // namespace qv
