/*
 * Drives ResourceLoader over a scratch folder of small files, with decoders written for the test.
 * A request is decoded on a worker, finished on the main thread and handed over once by get, after
 * which its name is Invalid again. The fixture's settle polls the status until a load is done, and
 * its gate can hold a decode open so that the state in between can be checked.
 */
#include "platform/io/resource_loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/log.h"
#include "platform/io/resources.h"
#include "support/scratch_dir.h"

namespace qv {
namespace {

// Carries evidence of the path a load took: decoded_on is set by the decoder, and finished stays
// false unless the finishing step ran.
struct TextResource : Resource {
    std::string text;
    bool finished = false;
    std::thread::id decoded_on;
};

// A decoder that holds every decode until the test opens the gate, so "in progress" is observable.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    void release() {
        {
            // Changing open under the mutex means a waiter cannot test it, miss the change and
            // then sleep through the notification.
            std::lock_guard lock(mutex);
            open = true;
        }
        cv.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        // The predicate handles spurious wake-ups and a release that came before the wait. The
        // gate never closes again, so later decodes pass straight through.
        cv.wait(lock, [this] { return open; });
    }
};

class Loader : public testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(_root / "assets");
        for (int i = 0; i < 20; ++i)
            std::ofstream(_root / ("assets/t" + std::to_string(i) + ".txt")) << "text " << i;
        std::ofstream(_root / "assets/broken.txt") << "BROKEN";
        std::ofstream(_root / "assets/late.slow") << "slow";
        Resources::set_root(_root.string());

        ResourceLoader::Decoder text;
        // A decoder reports failure with a null pointer plus a text in error, which the loader is
        // expected to log.
        text.decode = [](std::span<const uint8_t> bytes, const std::string&, std::string& error) {
            std::string s(bytes.begin(), bytes.end());
            if (s == "BROKEN") {
                error = "bad header";
                return std::shared_ptr<Resource>();
            }
            auto r = std::make_shared<TextResource>();
            r->text = std::move(s);
            r->decoded_on = std::this_thread::get_id();
            return std::shared_ptr<Resource>(r);
        };
        // The capture runs during SetUp and so stores the test thread's id. The cast below holds
        // because the text decoder makes nothing but TextResource objects.
        text.finish = [main = std::this_thread::get_id()](std::shared_ptr<Resource> decoded,
                                                          const std::string&, std::string& error) {
            EXPECT_EQ(std::this_thread::get_id(), main) << "the finishing step runs on the main thread";
            static_cast<TextResource&>(*decoded).finished = true;
            return decoded;
        };
        // The two registrations use different forms, upper case with a dot and lower case without
        // one, and both must match the files' lower-case extensions.
        _loader.register_decoder(".TXT", text);
        ResourceLoader::Decoder slow;
        slow.decode = [this](std::span<const uint8_t>, const std::string&, std::string&) {
            _gate.wait();
            return std::shared_ptr<Resource>(std::make_shared<TextResource>());
        };
        _loader.register_decoder("slow", slow);
    }
    void TearDown() override {
        // A worker may still be blocked in the slow decoder, and the loader is destroyed after
        // this. Without the release that decode would never return.
        _gate.release();
        Resources::set_root("");
    }

    // Polls like a frame loop would, without sleeping a fixed time: until the load settles.
    ResourceLoader::Status settle(const std::string& name) {
        for (;;) {
            const auto s = _loader.status(name);
            // Invalid ends the loop too, so a refused name returns at once.
            if (s != ResourceLoader::Status::InProgress) return s;
            std::this_thread::yield();
        }
    }

    test::ScratchDir _scratch{"loader"};
    // Members are destroyed in reverse order, so their order matters: _loader goes first, while
    // the gate its slow decoder uses still exists. _root refers into _scratch and must come after
    // it.
    const std::filesystem::path& _root = _scratch.path();
    Gate _gate;
    ResourceLoader _loader{3};
};

TEST_F(Loader, ThreadedLoadsAreCollectedOnTheMainThread) {
    // All twenty are requested before the first is collected, so loads can overlap and results
    // must not be mixed up.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(_loader.request("assets/t" + std::to_string(i) + ".txt"));
    for (int i = 0; i < 20; ++i) {
        const std::string name = "assets/t" + std::to_string(i) + ".txt";
        ASSERT_EQ(settle(name), ResourceLoader::Status::Loaded);
        auto r = _loader.get_as<TextResource>(name);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text, "text " + std::to_string(i));
        EXPECT_TRUE(r->finished);
        EXPECT_NE(r->decoded_on, std::this_thread::get_id()) << "decoding runs on a worker";
        // Handing over forgets the name, so it reads the same as one that was never requested.
        EXPECT_EQ(_loader.status(name), ResourceLoader::Status::Invalid) << "handed over once";
        EXPECT_FALSE(_loader.get(name));
    }
    EXPECT_EQ(_loader.in_progress(), 0);
}

TEST_F(Loader, InProgressUntilDoneAndRequestedOnce) {
    ASSERT_TRUE(_loader.request("assets/late.slow"));
    // The second request succeeds but joins the first, so the count below is 1 and not 2.
    ASSERT_TRUE(_loader.request("assets/late.slow"));
    // The gate is still closed, so this cannot race with a fast worker.
    EXPECT_EQ(_loader.status("assets/late.slow"), ResourceLoader::Status::InProgress);
    EXPECT_EQ(_loader.in_progress(), 1);
    EXPECT_FALSE(_loader.get("assets/late.slow")) << "nothing to hand over while loading";
    EXPECT_EQ(_loader.status("assets/late.slow"), ResourceLoader::Status::InProgress);
    _gate.release();
    EXPECT_EQ(settle("assets/late.slow"), ResourceLoader::Status::Loaded);
}

// An accepted request can still end as Failed, while a refused one never starts and stays Invalid.
// Unlike a loaded result, a failure is not used up by asking for it.
TEST_F(Loader, FailuresAndRefusalsAreNeverReportedLoaded) {
    LogCapture log;
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {
        {"assets/broken.txt", true},                                 // the decoder rejects it
        {"assets/missing.txt", true},                                // no such file
        {"assets/t1.unknown", false},                                // no decoder for the extension
        {"assets/noextension", false}, {"../assets/t1.txt", false},  // leaves the root
        {"/etc/hostname.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing per case makes the count of 1 below cover the request, the polling and the
        // failed get together.
        log.clear();
        EXPECT_EQ(_loader.request(c.name), c.accepted);
        const auto s = settle(c.name);
        EXPECT_EQ(s, c.accepted ? ResourceLoader::Status::Failed : ResourceLoader::Status::Invalid);
        EXPECT_EQ(_loader.status(c.name), s) << "the status stays";
        EXPECT_FALSE(_loader.get(c.name));
        EXPECT_EQ(log.warnings(), 1) << "every failure or refusal is logged once";
        if (std::string_view(c.name) == "assets/broken.txt") {
            EXPECT_TRUE(log.contains("bad header"));
        }
    }
}

// The synchronous path decodes on the calling thread, yet still runs the finishing step.
TEST_F(Loader, SynchronousLoad) {
    auto r = _loader.load_as<TextResource>("assets/t3.txt");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "text 3");
    EXPECT_TRUE(r->finished);
    EXPECT_EQ(r->decoded_on, std::this_thread::get_id());
    LogCapture log;
    EXPECT_FALSE(_loader.load("assets/broken.txt"));
    EXPECT_FALSE(_loader.load("assets/x.unknown"));
    EXPECT_FALSE(_loader.load("../x.txt"));
    // One warning each for the decoder's rejection, the unknown extension and the name that leaves
    // the root.
    EXPECT_EQ(log.warnings(), 3);
    EXPECT_TRUE(_loader.has_decoder_for("a/b.TxT"));
    // The dot belongs to the folder, so the file b has no extension.
    EXPECT_FALSE(_loader.has_decoder_for("a.txt/b"));
}

TEST_F(Loader, DestroyedWithLoadsUnderWay) {
    // A separate loader lets the destructor run inside the test, right after twenty requests, when
    // some are likely still waiting.
    auto loader = std::make_unique<ResourceLoader>(1);
    ResourceLoader::Decoder d;
    d.decode = [](std::span<const uint8_t>, const std::string&, std::string&) {
        return std::shared_ptr<Resource>(std::make_shared<TextResource>());
    };
    loader->register_decoder(".txt", d);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(loader->request("assets/t" + std::to_string(i) + ".txt"));
    loader.reset();  // must not hang or touch freed state (ASan/TSan builds check)
}

}  // namespace
}  // namespace qv
