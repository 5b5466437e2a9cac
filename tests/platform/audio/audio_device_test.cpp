#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio_test_util.h"
#include "platform/audio/audio_stream_player.h"

namespace qv {
namespace {

// A smoke run on the real mixing thread (ctest asks for SDL's dummy driver, which the server replaces
// with an output of its own): it opens with a buffer, mixes on its own, and finished arrives through
// poll().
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

// Without a sound card the song clock still keeps wall time: the mixer never runs ahead of the clock
// by more than the buffer it was asked for, and, unless the machine starves the thread, not behind.
// (SDL's own dummy output sleeps 10 ms per 10.7 ms buffer and ran 5.6 % fast.)
TEST(AudioDevice, WithoutASoundCardTheMixerKeepsWallTime) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioServer server;
    ASSERT_TRUE(server.is_device_open());
    EXPECT_EQ(server.get_driver_name(), "dummy");
    const double buffer = server.get_buffer_frames() / 48000.0;
    // Measured from the first mix on, over two seconds: 5.6 % is 0.11 s there, ten buffers.
    const auto first_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.get_mixed_frames() == 0 && std::chrono::steady_clock::now() < first_deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.poll();
    }
    const auto t0 = std::chrono::steady_clock::now();
    const int64_t f0 = server.get_mixed_frames();
    ASSERT_GT(f0, 0);
    double most_ahead = 0.0, behind = 0.0;
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        server.poll();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double audio = static_cast<double>(server.get_mixed_frames() - f0) / 48000.0;
        most_ahead = std::max(most_ahead, audio - wall);
        behind = wall - audio;
    }
    // One buffer is asked for ahead of time; one more covers noticing the first mix late.
    EXPECT_LE(most_ahead, 2 * buffer + 0.01) << "mixed ahead of the wall clock";
    EXPECT_LT(behind, 0.25) << "fell behind the wall clock";  // a starved thread may lag, not drift
}

}  // namespace
}  // namespace qv
