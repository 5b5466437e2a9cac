// VideoRect: the player's pictures reach three plane textures once per new picture, and the GL
// backend's shader turns them into the same colours as the CPU conversion.
#include "platform/video/video_rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "platform/io/resources.h"
#include "platform/os/window.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/scene/scene_tree.h"
#include "platform/video/video_stream_player.h"
#include "platform/video/video_stream_theora.h"
#include "support/gl_test_context.h"
#include "support/media_encode.h"

namespace qv {
namespace {

// Distinct video-range colours: red, green, blue, light grey, yellow, dark cyan.
const std::vector<test::YCbCr> COLOURS = {{81, 90, 240},   {145, 54, 34},  {41, 240, 110},
                                          {180, 128, 128}, {210, 16, 146}, {90, 150, 60}};

// 50x30 keeps the rows narrower than the decoder's stride and the chroma planes odd (25x15).
constexpr int CLIP_W = 50;
constexpr int CLIP_H = 30;

std::shared_ptr<VideoStreamTheora> solid_clip(int width = CLIP_W, int height = CLIP_H) {
    return VideoStreamTheora::load_from_memory(test::encode_theora_solid(width, height, 10, COLOURS));
}

class VideoRectTest : public ::testing::Test {
  protected:
    void SetUp() override { Resources::set_root(QV_TEST_RESOURCE_DIR); }
    void TearDown() override { Resources::set_root(""); }
};

// Each case plays the whole clip at a speed and display rate; every new picture is uploaded exactly
// once, repeated display frames upload nothing, and skipped pictures are never uploaded.
TEST_F(VideoRectTest, UploadsOncePerNewPictureAndKeepsItsTextures) {
    struct Case {
        const char* what;
        float speed;
        double delta;
    };
    const Case cases[] = {
        {"three display frames per picture", 1.0f, 1.0 / 30.0},
        {"the splash's speed at 60 Hz", 1.9f, 1.0 / 60.0},
        {"faster than the display: pictures skipped", 3.0f, 1.0 / 15.0},
    };
    auto clip = solid_clip();
    ASSERT_NE(clip, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoStreamPlayer player;
        player.set_stream(clip);
        player.set_speed_scale(c.speed);
        VideoRect rect;
        rect.set_player(&player);
        EXPECT_EQ(rect.upload_count(), 0);
        EXPECT_EQ(rect.plane(0), nullptr);
        player.play();
        ASSERT_EQ(rect.upload_count(), 1);
        const Texture* planes[3] = {rect.plane(0).get(), rect.plane(1).get(), rect.plane(2).get()};
        const uint64_t first = player.frame_serial();
        int steps = 0;
        while (player.is_playing()) {
            player.advance(c.delta);
            ++steps;
            EXPECT_EQ(rect.upload_count(), static_cast<int64_t>(player.frame_serial() - first) + 1);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(rect.plane(i).get(), planes[i]) << "plane " << i;
        }
        const int64_t pictures = static_cast<int64_t>(player.frame_serial() - first) + 1;
        if (c.speed * c.delta * 10.0 < 1.0) {
            EXPECT_LT(pictures, steps);
        } else {
            EXPECT_LT(pictures, static_cast<int64_t>(COLOURS.size()));
        }
    }
}

TEST_F(VideoRectTest, PlanesHoldThePictureAtItsOwnSize) {
    VideoStreamPlayer player;
    player.set_stream(solid_clip());
    VideoRect rect;
    player.play();
    rect.set_player(&player);  // a player already showing a picture is picked up at once
    ASSERT_EQ(rect.upload_count(), 1);
    player.advance(0.25);  // to the third picture
    const VideoFrame& f = player.get_frame();
    ASSERT_EQ(f.index, 2);
    const int sizes[3][2] = {{CLIP_W, CLIP_H}, {25, 15}, {25, 15}};
    for (int i = 0; i < 3; ++i) {
        const Image& img = rect.plane(i)->image();
        ASSERT_EQ(img.width(), sizes[i][0]);
        ASSERT_EQ(img.height(), sizes[i][1]);
        ASSERT_GT(f.strides[i], sizes[i][0]);  // the rows really are padded
        // Every row is the frame's row, not a neighbour's: a stride mix-up shifts rows.
        for (int y = 0; y < sizes[i][1]; ++y)
            for (int x = 0; x < sizes[i][0]; x += 6)
                ASSERT_EQ(img.data()[static_cast<size_t>(y) * sizes[i][0] + x],
                          f.planes[i][static_cast<size_t>(y) * f.strides[i] + x])
                    << "plane " << i << " at " << x << "," << y;
    }
}

TEST_F(VideoRectTest, NewTexturesOnlyWhenThePictureSizeChanges) {
    VideoStreamPlayer player;
    VideoRect rect;
    rect.set_player(&player);
    player.set_stream(solid_clip());
    player.play();
    const auto y_plane = rect.plane(0);
    player.set_stream(solid_clip());  // another clip of the same size
    player.play();
    EXPECT_EQ(rect.plane(0), y_plane);
    player.set_stream(solid_clip(64, 48));
    player.play();
    ASSERT_NE(rect.plane(0), y_plane);
    EXPECT_EQ(rect.plane(0)->width(), 64);
    EXPECT_EQ(rect.plane(1)->width(), 32);
    EXPECT_EQ(rect.plane(2)->height(), 24);
    EXPECT_EQ(rect.upload_count(), 3);
}

TEST_F(VideoRectTest, DrawsNothingWithoutAPictureAndOutlivesItsPlayer) {
    VideoRect rect;
    rect.set_size({100, 60});
    EXPECT_TRUE(rect.update_draw_list().is_empty());
    ASSERT_NE(rect.material(), nullptr) << "the video shader did not load from the resources";
    {
        VideoStreamPlayer player;
        player.set_stream(solid_clip());
        rect.set_player(&player);
        player.play();
        rect.queue_redraw();
        EXPECT_FALSE(rect.update_draw_list().is_empty());
    }
    EXPECT_EQ(rect.player(), nullptr);
    rect.queue_redraw();
    EXPECT_FALSE(rect.update_draw_list().is_empty());  // the last picture stays
    rect.set_size({0, 60});
    EXPECT_TRUE(rect.update_draw_list().is_empty());
}

class VideoRectGlTest : public VideoRectTest {
  protected:
    static constexpr int W = 160;
    static constexpr int H = 100;
    static void SetUpTestSuite() { gl.open(W, H); }
    static void TearDownTestSuite() { gl.close(); }
    void SetUp() override {
        VideoRectTest::SetUp();
        if (!gl.ready()) GTEST_SKIP() << "no GL 3.3 context";
        window = gl.window();
        backend = gl.backend();
        window->set_content_scale({W, H}, ContentAspect::Keep);
    }
    static inline test::GlTestContext gl;
    Window* window = nullptr;
    GlBackend* backend = nullptr;
};

// Played in a tree at half a picture per display frame: every screenshot shows the current picture in
// the rectangle (stretched 2x) as the CPU conversion computes it, and nothing outside it.
TEST_F(VideoRectGlTest, ScreenshotsMatchTheCpuConversion) {
    SceneTree tree;
    CanvasRenderer renderer;
    window->attach(tree, renderer, *backend);
    auto* player = tree.root()->make_child<VideoStreamPlayer>();
    player->set_stream(solid_clip());
    auto* rect = tree.root()->make_child<VideoRect>();
    const Vec2 origin{20, 10};
    rect->set_position(origin);
    rect->set_size({2.0f * CLIP_W, 2.0f * CLIP_H});
    rect->set_player(player);
    player->play();

    const int source_probes[][2] = {{1, 1}, {25, 15}, {48, 28}, {10, 22}};
    const int outside_probes[][2] = {{5, 5}, {125, 40}, {60, 75}, {19, 40}};
    std::vector<uint8_t> reference;
    std::vector<int64_t> shown;
    std::map<int64_t, Color> centres;
    for (int step = 0; step < 2 * static_cast<int>(COLOURS.size()) - 1; ++step) {
        tree.step(step == 0 ? 0.001 : 0.05);
        const VideoFrame& f = player->get_frame();
        ASSERT_TRUE(f.valid());
        if (shown.empty() || shown.back() != f.index) shown.push_back(f.index);
        f.to_rgba(reference);
        const Image shot = backend->capture();
        ASSERT_EQ(shot.width(), W);
        for (const auto& p : source_probes) {
            const int px = static_cast<int>(origin.x) + 2 * p[0] + 1,
                      py = static_cast<int>(origin.y) + 2 * p[1] + 1;
            const Color got = shot.get_pixel(px, py);
            const uint8_t* want = &reference[(static_cast<size_t>(p[1]) * CLIP_W + p[0]) * 4];
            for (int ch = 0; ch < 3; ++ch) {
                const float g = ch == 0 ? got.r : ch == 1 ? got.g : got.b;
                EXPECT_NEAR(g * 255.0f, want[ch], 3.0f)
                    << "picture " << f.index << " channel " << ch << " at " << px << "," << py;
            }
        }
        for (const auto& p : outside_probes) {
            const Color got = shot.get_pixel(p[0], p[1]);
            EXPECT_LT(got.r + got.g + got.b, 0.02f) << "outside the rectangle at " << p[0] << "," << p[1];
        }
        if (step == 0) {
            EXPECT_TRUE(shot.save_png(::testing::TempDir() + "video_rect_test.png"));
        }
        centres[f.index] =
            shot.get_pixel(static_cast<int>(origin.x) + CLIP_W, static_cast<int>(origin.y) + CLIP_H);
    }
    // Each new picture is a new colour: a stale texture would fail here even where the probes match.
    for (size_t i = 1; i < shown.size(); ++i) {
        const Color a = centres[shown[i - 1]], b = centres[shown[i]];
        EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 0.2f)
            << "picture " << shown[i];
    }
    EXPECT_GE(shown.size(), COLOURS.size() - 1);
    EXPECT_EQ(rect->upload_count(), static_cast<int64_t>(shown.size()));
    tree.set_hooks({});
}

}  // namespace
}  // namespace qv
