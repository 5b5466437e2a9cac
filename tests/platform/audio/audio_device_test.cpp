#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio_test_util.h"
#include "platform/audio/audio_stream_player.h"

namespace qv {
namespace {

// A smoke run on the real callback thread (ctest selects SDL's dummy driver): the device opens with a
// granted buffer, mixes on its own, and finished arrives through poll(). No clock assertions here:
// the dummy driver's pace is off wall time.
TEST(AudioDevice, MixesOnTheCallbackAndDeliversFinished) {
    AudioServer server;
    if (!server.is_device_open()) GTEST_SKIP() << "no audio driver at all";
    EXPECT_FALSE(server.get_driver_name().empty());
    EXPECT_GE(server.get_buffer_frames(), 64);
    EXPECT_NEAR(server.get_output_latency(), server.get_buffer_frames() / 48000.0, 1e-9);
    AudioStreamPlayer player;
    player.set_stream(test::wav_from(test::sine(440.0f, 0.2f, 2400)));  // 50 ms
    int finished = 0;
    player.finished.connect_unowned([&] { ++finished; });
    player.play();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);  // a loaded CI machine
    double last = 0.0;
    while (finished == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        server.poll();
        if (player.is_playing()) {
            const double pos = player.get_playback_position();
            EXPECT_GE(pos, last);
            last = pos;
        }
    }
    EXPECT_EQ(finished, 1);
    EXPECT_GT(server.get_mixed_frames(), 2400);
}

}  // namespace
}  // namespace qv
