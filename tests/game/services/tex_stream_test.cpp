#include "game/services/tex_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/core/format.h"
#include "platform/io/file_access.h"
#include "platform/io/resource_loader.h"
#include "platform/io/resources.h"
#include "platform/render/image.h"
#include "platform/render/texture_loader.h"
#include "support/scratch_dir.h"

namespace qv {
namespace {

struct Marker : Resource {};

// Textures in a temporary resource root, loaded by a private loader whose ".gate" files wait until
// the test opens the gate, so that a load can be held "in progress".
class TexStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Resources::set_root(root.path().string());
        TextureLoader::install(loader);
        ResourceLoader::Decoder gate;
        gate.decode = [this](std::span<const uint8_t>, const std::string&,
                             std::string&) -> std::shared_ptr<Resource> {
            while (!gate_open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return std::make_shared<Marker>();
        };
        gate.finish = [](std::shared_ptr<Resource>, const std::string&,
                         std::string&) -> std::shared_ptr<Resource> { return Texture::create(4, 4); };
        loader.register_decoder(".gate", gate);
        TexStream::reset();
        TexStream::set_loader(&loader);
        TexStream::set_clock([this] { return clock_usec += step_usec; });
    }
    void TearDown() override {
        gate_open = true;
        TexStream::reset();
        TexStream::set_loader(nullptr);
        TexStream::set_clock({});
        Resources::set_root("");
    }

    std::string put_png(const std::string& name, int size = 8) {
        Image img = Image::create(size, size);
        std::filesystem::create_directories((root / name).parent_path());
        EXPECT_TRUE(img.save_png((root / name).string()));
        return name;
    }
    void put_file(const std::string& name, std::string_view bytes) {
        std::filesystem::create_directories((root / name).parent_path());
        ASSERT_TRUE(FileAccess::write((root / name).string(), bytes));
    }
    // Waits for the loader's threads, not for TexStream: collecting stays the test's own step.
    void wait_for_workers() {
        for (int i = 0; i < 5000 && loader.in_progress() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(loader.in_progress(), 0);
    }

    void wait_for(const std::string& path) {
        for (int i = 0; i < 5000 && loader.status(path) == ResourceLoader::Status::InProgress; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    test::ScratchDir root{"tex_stream"};
    std::atomic<bool> gate_open{false};  // before the loader: its threads read it until they stop
    ResourceLoader loader{2};
    int64_t clock_usec = 0;
    int64_t step_usec = 0;  // how far the fake clock moves at every reading
};

TEST_F(TexStreamTest, CollectsWithinTheBudgetPerFrame) {
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i) paths.push_back(put_png(format_text("assets/textures/t%d.png", i)));
    TexStream::request_all(paths);
    EXPECT_EQ(TexStream::pending_count(), 10);
    wait_for_workers();

    // Every path costs 0.3 ms: after the third one 0.9 ms have passed, beyond the 0.8 ms budget.
    step_usec = 300;
    std::vector<int> per_frame;
    while (TexStream::pending_count() > 0 && per_frame.size() < 20) per_frame.push_back(TexStream::poll());
    EXPECT_EQ(per_frame, (std::vector<int>{3, 3, 3, 1}));
    for (const std::string& p : paths) EXPECT_TRUE(TexStream::has(p)) << p;
    EXPECT_EQ(TexStream::get_tex(paths[0])->width(), 8);

    // A larger budget takes more per call; the overrun is at most the cost of one path.
    TexStream::reset();
    for (int i = 0; i < 10; ++i) paths[i] = put_png(format_text("assets/textures/u%d.png", i));
    TexStream::request_all(paths);
    wait_for_workers();
    EXPECT_EQ(TexStream::poll(2.0), 7);
    EXPECT_EQ(TexStream::pending_count(), 3);
}

TEST_F(TexStreamTest, AnUnfinishedLoadIsSkippedAndTheWalkGoesOn) {
    put_file("assets/a.gate", "x");
    const std::string b = put_png("assets/b.png");
    TexStream::request("assets/a.gate");
    TexStream::request(b);
    wait_for(b);  // a waits at its gate
    EXPECT_EQ(TexStream::poll(), 1);
    EXPECT_TRUE(TexStream::has(b));
    EXPECT_EQ(TexStream::get_tex("assets/a.gate"), nullptr) << "still loading reads as none";
    EXPECT_EQ(TexStream::pending_count(), 1);
    gate_open = true;
    wait_for_workers();
    EXPECT_EQ(TexStream::poll(), 1);
    EXPECT_TRUE(TexStream::has("assets/a.gate"));
    EXPECT_EQ(TexStream::pending_count(), 0);
    EXPECT_EQ(TexStream::poll(), 0);
}

TEST_F(TexStreamTest, FailuresAreCachedAsNoneAndReported) {
    put_file("assets/broken.png", "not a png at all");
    TexStream::request("assets/missing.png");
    EXPECT_EQ(TexStream::pending_count(), 0) << "no packaged file: none at once";
    EXPECT_EQ(TexStream::failed_count(), 1);
    TexStream::request("assets/broken.png");
    EXPECT_EQ(TexStream::pending_count(), 1);
    wait_for_workers();
    EXPECT_EQ(TexStream::poll(), 1);
    EXPECT_FALSE(TexStream::has("assets/broken.png"));
    EXPECT_EQ(TexStream::get_tex("assets/broken.png"), nullptr);
    EXPECT_EQ(TexStream::failed_count(), 2);
    // Never retried: a later request of either path starts nothing.
    TexStream::request("assets/broken.png");
    TexStream::request("assets/missing.png");
    EXPECT_EQ(TexStream::pending_count(), 0);
    EXPECT_EQ(loader.status("assets/broken.png"), ResourceLoader::Status::Invalid);
}

TEST_F(TexStreamTest, ARequestIsMadeOnceAndARefusedOneLoadsAtOnce) {
    const std::string a = put_png("assets/a.png");
    TexStream::request(a);
    TexStream::request(a);
    EXPECT_EQ(TexStream::pending_count(), 1);
    // No decoder for the extension: the loader refuses, the load happens at once (and fails).
    put_file("assets/odd.bmp", "x");
    TexStream::request("assets/odd.bmp");
    EXPECT_EQ(TexStream::pending_count(), 1);
    EXPECT_EQ(TexStream::failed_count(), 1);
    // Elements of a variant list are taken as text.
    VariantArray list;
    list.push_back(Variant(a));
    list.push_back(Variant(std::string(put_png("assets/c.png"))));
    TexStream::request_all(list);
    EXPECT_EQ(TexStream::pending_count(), 2);
}

TEST_F(TexStreamTest, HandingOverThePixelsKeepsTheTextureCachedWithoutItsCopy) {
    Image img = Image::create(6, 3);
    for (int x = 0; x < 6; ++x) img.set_pixel(x, 1, Color{x / 5.0f, 0.5f, 1.0f - x / 5.0f, 1.0f});
    std::filesystem::create_directories((root / "assets").string());
    ASSERT_TRUE(img.save_png((root / "assets/line.png").string()));
    EXPECT_TRUE(TexStream::take_image("assets/line.png").is_empty()) << "not requested yet";
    EXPECT_FALSE(TexStream::is_pending("assets/line.png"));
    TexStream::request("assets/line.png");
    EXPECT_TRUE(TexStream::is_pending("assets/line.png"));
    EXPECT_TRUE(TexStream::take_image("assets/line.png").is_empty()) << "still loading";
    wait_for_workers();
    EXPECT_TRUE(TexStream::is_pending("assets/line.png")) << "until the main thread collects it";
    ASSERT_EQ(TexStream::poll(100.0), 1);
    EXPECT_FALSE(TexStream::is_pending("assets/line.png"));
    const auto tex = TexStream::get_tex("assets/line.png");
    ASSERT_NE(tex, nullptr);

    // A copy leaves the cached texture its pixels, for its own upload.
    const Image copied = TexStream::copy_image("assets/line.png");
    EXPECT_TRUE(tex->has_pixels());
    const Image taken = TexStream::take_image("assets/line.png");
    EXPECT_TRUE(std::ranges::equal(copied.data(), taken.data()));
    ASSERT_EQ(taken.width(), 6);
    ASSERT_EQ(taken.height(), 3);
    EXPECT_TRUE(
        std::ranges::equal(taken.data(), Image::load_png((root / "assets/line.png").string()).data()));
    // The cache keeps the texture; only its CPU copy went, and its file still gives the picture.
    EXPECT_EQ(TexStream::get_tex("assets/line.png"), tex);
    EXPECT_FALSE(tex->has_pixels());
    EXPECT_TRUE(TexStream::take_image("assets/line.png").is_empty()) << "handed over once";
    EXPECT_TRUE(TexStream::copy_image("assets/line.png").is_empty());
    EXPECT_TRUE(std::ranges::equal(tex->pixels().data(), taken.data()));
    TexStream::request("assets/line.png");
    EXPECT_EQ(TexStream::pending_count(), 0) << "never loaded again by a request";
}

// A picture given up while it is still loading drops its CPU copy as it is collected; one given up
// once collected drops it at once. Either way the texture stays cached and its file gives it again.
TEST_F(TexStreamTest, AForgoneImageKeepsNoCopyOnceCollected) {
    const std::string late = put_png("assets/late.png", 6), done = put_png("assets/done.png", 6);
    const std::string kept = put_png("assets/kept.png", 6);
    for (const std::string& p : {late, done, kept}) TexStream::request(p);
    TexStream::forgo_image(late);  // still loading
    wait_for_workers();
    ASSERT_EQ(TexStream::poll(100.0), 3);
    const auto late_tex = TexStream::get_tex(late), done_tex = TexStream::get_tex(done);
    ASSERT_NE(late_tex, nullptr);
    ASSERT_NE(done_tex, nullptr);
    EXPECT_FALSE(late_tex->has_pixels());
    EXPECT_TRUE(done_tex->has_pixels());
    EXPECT_TRUE(TexStream::get_tex(kept)->has_pixels());
    TexStream::forgo_image(done);
    EXPECT_FALSE(done_tex->has_pixels());
    EXPECT_TRUE(TexStream::get_tex(kept)->has_pixels()) << "only the ones given up";
    EXPECT_EQ(late_tex->pixels().width(), 6) << "made again from the file";
    TexStream::forgo_image("assets/never_asked.png");  // nothing to give up
    EXPECT_EQ(TexStream::pending_count(), 0);
}

}  // namespace
}  // namespace qv
