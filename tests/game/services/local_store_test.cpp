#include "game/services/local_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/io/config_file.h"
#include "platform/io/encrypted_file.h"
#include "platform/io/file_access.h"
#include "platform/scene/scene_tree.h"
#include "support/memory_file_system.h"
#include "support/variant_printer.h"

namespace qv {
namespace {

const std::string STORE = "/user/config.cfg";
const std::string BAK = STORE + ".bak";
const std::string PASS = "test-passphrase-for-the-store";

class LocalStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { fs.install_as_current(); }

    // Deferred writes on the test's own thread: the in-memory file system serves one thread.
    LocalStore::Options options() const {
        return {STORE, PASS, KdfCost::minimum(), false, [] { return std::string("2026-12-31"); }};
    }

    // A store living in a scene tree, as in the game.
    LocalStore& start() {
        if (!tree) tree = std::make_unique<SceneTree>();
        store = tree->add_service_of(std::make_unique<LocalStore>(options()));
        tree->step(0.0);
        // The load runs once the key's worker is done, a frame or so later.
        for (int i = 0; i < 5000 && !store->loaded(); ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            tree->step(0.0);
        }
        EXPECT_TRUE(store->loaded());
        return *store;
    }
    void restart() {
        tree.reset();  // the service leaves: its exit write
        store = nullptr;
    }
    std::string sealed(const std::string& text, const std::string& pass = PASS) const {
        return *EncryptedFile::seal(text, pass, KdfCost::minimum());
    }
    [[nodiscard]] std::optional<ConfigFile> open(const std::string& path) const {
        auto content = fs.content(path);
        if (!content) return std::nullopt;
        auto r = EncryptedFile::open(*content, PASS, KdfCost::minimum());
        if (!r) return std::nullopt;
        ConfigFile c;
        if (!c.parse(r.text)) return std::nullopt;
        return c;
    }
    test::MemoryFileSystem fs;
    std::unique_ptr<SceneTree> tree;
    LocalStore* store = nullptr;
};

TEST_F(LocalStoreTest, ValuesSurviveARestartWithTheirTypes) {
    LocalStore& s = start();
    EXPECT_EQ(s.get_value("legal", "privacy_consented"), Variant());
    EXPECT_EQ(s.get_value("legal", "privacy_consented", "no"), Variant("no"));
    s.set_value("legal", "privacy_consented", "yes");
    s.set_value("guardian", "age_state", "minor");
    s.set_value("guide", "key_table_seen", true);
    restart();
    EXPECT_FALSE(EncryptedFile::open(*fs.content(STORE), "another passphrase", KdfCost::minimum()).ok());
    LocalStore& again = start();
    EXPECT_EQ(again.get_value("legal", "privacy_consented"), Variant("yes"));
    EXPECT_EQ(again.get_value("guardian", "age_state"), Variant("minor"));
    EXPECT_EQ(again.get_value("guide", "key_table_seen"), Variant(true));
    EXPECT_FALSE(fs.content(STORE)->find("privacy_consented") != std::string::npos);  // sealed on disk
}

TEST_F(LocalStoreTest, ChangesWithinAQuarterSecondWriteOnce) {
    LocalStore& s = start();
    s.set_value("legal", "privacy_consented", "yes");
    s.set_value("legal", "privacy_consented", "yes");
    s.set_value("guardian", "age_state", "adult");
    s.set_value("guardian", "age_state", "");
    EXPECT_TRUE(s.flush_queued());
    tree->step(0.2);
    EXPECT_FALSE(fs.has(STORE));
    const int before = fs.steps();
    tree->step(0.1);
    EXPECT_FALSE(s.dirty());
    const int one_write = fs.steps() - before;
    EXPECT_GT(one_write, 0);
    auto c = open(STORE);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->get_value("guardian", "age_state"), Variant(""));
    // Storing the same value again writes nothing.
    s.set_value("legal", "privacy_consented", "yes");
    EXPECT_FALSE(s.flush_queued());
    tree->step(1.0);
    EXPECT_EQ(fs.steps() - before, one_write);
    // A value of another type is a change.
    s.set_value("guide", "key_table_seen", true);
    s.set_value("guide", "key_table_seen", "true");
    tree->step(0.3);
    EXPECT_EQ(open(STORE)->get_value("guide", "key_table_seen"), Variant("true"));
}

TEST_F(LocalStoreTest, EraseSection) {
    LocalStore& s = start();
    s.erase_section("guardian");  // missing: nothing
    EXPECT_FALSE(s.dirty());
    s.set_value("guardian", "age_state", "child");
    tree->step(0.3);
    s.erase_section("guardian");
    EXPECT_TRUE(s.dirty());
    tree->step(0.3);
    EXPECT_FALSE(open(STORE)->has_section("guardian"));
}

TEST_F(LocalStoreTest, UntrustedFilesAreNotRead) {
    ConfigFile good;
    good.set_value("legal", "privacy_consented", "yes");
    const std::string file = sealed(good.encode_to_text());
    std::string flipped = file;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x01);
    const std::string cases[] = {
        flipped,                                     // tampered
        file.substr(0, file.size() - 5),             // truncated
        file.substr(0, 10),                          // cut inside the header
        sealed(good.encode_to_text(), "other-key"),  // keyed with another passphrase
        sealed(""),                                  // opens but holds nothing
    };
    for (const std::string& bad : cases) {
        SCOPED_TRACE(bad.size());
        fs.put(STORE, bad);
        LogCapture log;
        LocalStore& s = start();
        EXPECT_EQ(s.get_value("legal", "privacy_consented"), Variant());
        EXPECT_TRUE(log.contains("config.cfg 无法读取，已按空配置重建"));
        restart();
    }
}

TEST_F(LocalStoreTest, SealedGarbageCountsAsDamaged) {
    fs.put(STORE, sealed("\x01\x02 not a configuration \xff"));
    LogCapture log;
    LocalStore& s = start();
    EXPECT_EQ(s.get_value("legal", "privacy_consented"), Variant());
    EXPECT_TRUE(log.contains("/user/config.cfg 内容损坏，已按空配置处理"));
}

TEST_F(LocalStoreTest, DamagedStoreFallsBackToTheBackupWhichStaysGood) {
    ConfigFile good;
    good.set_value("legal", "privacy_consented", "yes");
    const std::string good_file = sealed(good.encode_to_text());
    fs.put(STORE, "damaged bytes");
    fs.put(BAK, good_file);
    LogCapture log;
    LocalStore& s = start();
    EXPECT_TRUE(log.contains("config.cfg 主档不可用，已回退到 .bak"));
    EXPECT_EQ(s.get_value("legal", "privacy_consented"), Variant("yes"));
    s.set_value("guardian", "age_state", "adult");
    tree->step(0.3);
    auto main = open(STORE);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->get_value("legal", "privacy_consented"), Variant("yes"));
    EXPECT_EQ(main->get_value("guardian", "age_state"), Variant("adult"));
    EXPECT_EQ(fs.content(BAK), good_file);  // the damaged file never became the backup
    // From now on the main file is good and rotates as usual.
    s.set_value("guardian", "age_state", "minor");
    tree->step(0.3);
    EXPECT_EQ(open(BAK)->get_value("guardian", "age_state"), Variant("adult"));
}

// A file the store cannot use may still be readable by another build (another key) or by hand, and the
// writes that follow would replace it: the main file at the first write, the backup at the second.
// Whatever the load tried and could not use is kept byte for byte beside first.
TEST_F(LocalStoreTest, FilesItCannotReadAreKeptBesideBeforeAnyWrite) {
    ConfigFile good;
    good.set_value("legal", "privacy_consented", "yes");
    const std::string good_file = sealed(good.encode_to_text());
    const std::string other_key = sealed(good.encode_to_text(), "other-key");
    const std::string cut = good_file.substr(0, good_file.size() - 5);
    const std::string plain = "[legal]\nprivacy_consented = \"yes\"\n";
    struct Case {
        const char* what;
        std::optional<std::string> main, backup;
        bool consented;                   // the values came through
        std::vector<std::string> unused;  // files the load could not use
    };
    const Case cases[] = {
        {"main of another key, no backup", other_key, std::nullopt, false, {other_key}},
        {"main and backup damaged", cut, "garbage", false, {cut, "garbage"}},
        {"main of another key, good backup", other_key, good_file, true, {other_key}},
        {"plain main beside a good backup", plain, good_file, true, {plain}},
        {"lone backup of another key", std::nullopt, other_key, false, {other_key}},
        {"plain main beside a backup of another key", plain, other_key, true, {other_key}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MemoryFileSystem local;
        local.install_as_current();
        if (c.main) local.put(STORE, *c.main);
        if (c.backup) local.put(BAK, *c.backup);
        LogCapture log;
        LocalStore& s = start();
        EXPECT_EQ(s.get_value("legal", "privacy_consented") == Variant("yes"), c.consented);
        s.set_value("guardian", "age_state", "adult");
        tree->step(0.3);
        s.set_value("guardian", "age_state", "minor");
        tree->step(0.3);
        restart();
        const auto reopened =
            EncryptedFile::open(local.content(STORE).value_or(""), PASS, KdfCost::minimum());
        EXPECT_NE(reopened.text.find("minor"), std::string::npos) << "the writes landed";
        for (const std::string& bytes : c.unused) {
            EXPECT_TRUE(local.holds(bytes)) << "overwritten without a copy: " << bytes.size() << " bytes";
        }
        EXPECT_EQ(log.count(LogLevel::Error), 0);
    }
    // The main file of another key, kept under the day's name; when even that copy fails, nothing is
    // written over it. (The fixture's file system is current again once the loop's are gone.)
    fs.put(STORE, other_key);
    {
        LocalStore& s = start();
        EXPECT_EQ(fs.content(STORE + ".damaged-2026-12-31"), other_key);
        restart();
        (void)s;
    }
    test::MemoryFileSystem failing;
    failing.install_as_current();
    failing.put(STORE, other_key);
    failing.fail_step(1);
    LogCapture log;
    LocalStore& s = start();
    s.set_value("legal", "privacy_consented", "yes");
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(s.get_value("legal", "privacy_consented"), Variant("yes")) << "memory stays authoritative";
    restart();
    EXPECT_EQ(failing.content(STORE), other_key);
    EXPECT_GE(log.count(LogLevel::Error), 1);
}

TEST_F(LocalStoreTest, MissingStoreReadsALoneBackup) {
    ConfigFile good;
    good.set_value("guardian", "age_state", "adult");
    fs.put(BAK, sealed(good.encode_to_text()));
    LogCapture log;
    LocalStore& s = start();
    EXPECT_TRUE(log.contains("config.cfg 主档不可用，已回退到 .bak"));
    EXPECT_EQ(s.get_value("guardian", "age_state"), Variant("adult"));
}

TEST_F(LocalStoreTest, FirstLaunchIsQuietAndEmpty) {
    LogCapture log;
    LocalStore& s = start();
    EXPECT_EQ(s.get_value("legal", "privacy_consented"), Variant());
    EXPECT_EQ(log.warnings(), 0);
    restart();
    EXPECT_FALSE(fs.has(STORE));  // nothing to write
}

TEST_F(LocalStoreTest, PlainStoreFromAnOlderVersionIsMigrated) {
    const std::string plain = "[legal]\nprivacy_consented = \"yes\"\n[guide]\nkey_table_seen = true\n";
    fs.put(STORE, plain);
    LocalStore& s = start();
    EXPECT_EQ(s.get_value("legal", "privacy_consented"), Variant("yes"));
    EXPECT_EQ(s.get_value("guide", "key_table_seen"), Variant(true));
    EXPECT_FALSE(s.dirty());  // written back during the load
    EXPECT_TRUE(EncryptedFile::looks_sealed(*fs.content(STORE)));
    EXPECT_EQ(fs.content(BAK), plain);  // until the next write
    s.set_value("guardian", "age_state", "adult");
    tree->step(0.3);
    EXPECT_TRUE(EncryptedFile::looks_sealed(*fs.content(BAK)));
}

TEST_F(LocalStoreTest, FailedFlushesRetryUntilThreeRetriesAreUsed) {
    LocalStore& s = start();
    fs.die_at_step(fs.steps() + 1);  // every write fails
    LogCapture log;
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        s.set_value("round", "n", round);
        tree->step(0.26);  // the deferred flush fails
        const int errors = log.errors();
        tree->step(1.01);  // its single retry, while retries remain
        EXPECT_EQ(log.errors() - errors, round <= 3 ? 1 : 0);
        EXPECT_EQ(s.flush_retries(), std::min(round, 3));
        EXPECT_TRUE(s.dirty());
    }
    EXPECT_TRUE(log.contains("config.cfg 写入失败："));
    fs.die_at_step(0);
    s.set_value("round", "n", 5);
    tree->step(0.26);
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(s.flush_retries(), 0);  // a successful write restores all three
    EXPECT_EQ(open(STORE)->get_value("round", "n"), Variant(5));
}

TEST_F(LocalStoreTest, ExitWritesWhatIsPending) {
    LocalStore& s = start();
    s.set_value("legal", "privacy_consented", "yes");
    restart();  // before the quarter second is up
    EXPECT_EQ(open(STORE)->get_value("legal", "privacy_consented"), Variant("yes"));
}

// The key is derived once per run: rewrites keep the file's salt, so the cached key keeps opening the
// store, and a new run derives it again from the file it finds.
TEST_F(LocalStoreTest, RewritesKeepTheSaltAndReopenWithTheCachedKey) {
    auto salt_of = [this](const std::string& path) { return fs.content(path)->substr(16, 16); };
    {
        LocalStore& s = start();
        s.set_value("legal", "privacy_consented", "yes");
        tree->step(0.3);
        s.set_value("guardian", "age_state", "adult");
        tree->step(0.3);
        EXPECT_EQ(salt_of(STORE), salt_of(BAK));
        EXPECT_NE(fs.content(STORE)->substr(32, 24), fs.content(BAK)->substr(32, 24)) << "a nonce was reused";
    }
    const std::string salt = salt_of(STORE);
    restart();
    LocalStore& s = start();
    EXPECT_EQ(s.get_value("guardian", "age_state"), Variant("adult"));
    s.set_value("guardian", "age_state", "minor");
    tree->step(0.3);
    EXPECT_EQ(salt_of(STORE), salt);
    EXPECT_EQ(open(STORE)->get_value("guardian", "age_state"), Variant("minor"));
}

// As in the game: deferred writes go to the worker and land a few frames later, in order, and a
// change made while one is under way is written by the next.
TEST_F(LocalStoreTest, DeferredWritesOnTheWorkerLandAndKeepTheBatching) {
    auto opts = options();
    opts.write_on_worker = true;
    tree = std::make_unique<SceneTree>();
    LocalStore& s = *tree->add_service_of(std::make_unique<LocalStore>(opts));
    tree->step(0.0);
    (void)s.get_value("legal", "privacy_consented");
    auto settle = [&] {
        for (int i = 0; i < 2000 && s.writing(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            tree->step(0.001);
        }
        ASSERT_FALSE(s.writing());
    };
    s.set_value("legal", "privacy_consented", "yes");
    s.set_value("guardian", "age_state", "adult");
    tree->step(0.26);
    settle();
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(open(STORE)->get_value("guardian", "age_state"), Variant("adult"));
    EXPECT_FALSE(fs.has(BAK)) << "two changes within the delay are one write";
    s.set_value("guardian", "age_state", "minor");
    tree->step(0.26);
    s.set_value("guardian", "age_state", "child");  // while the write may still be under way
    EXPECT_TRUE(s.dirty());
    tree->step(0.26);
    settle();
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(open(STORE)->get_value("guardian", "age_state"), Variant("child"));
    // A failing worker write is reported on the main thread and retried once.
    LogCapture log;
    fs.die_at_step(fs.steps() + 1);
    s.set_value("guardian", "age_state", "");
    tree->step(0.26);
    settle();
    EXPECT_TRUE(log.contains("config.cfg 写入失败："));
    EXPECT_EQ(s.flush_retries(), 1);
    fs.die_at_step(0);
    tree->step(1.01);
    settle();
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(open(STORE)->get_value("guardian", "age_state"), Variant(""));
    tree.reset();
}

TEST(SealKey, OpensOnlyFilesOfItsOwnSaltAndCost) {
    const auto key = EncryptedFile::derive_key(PASS, KdfCost::minimum());
    ASSERT_TRUE(key);
    const std::string a = EncryptedFile::seal_with("a = 1\n", *key);
    EXPECT_EQ(EncryptedFile::open_with(a, *key).text, "a = 1\n");
    EXPECT_EQ(EncryptedFile::open(a, PASS, KdfCost::minimum()).text, "a = 1\n");  // an ordinary sealed file
    const auto again = EncryptedFile::derive_key_for(a, PASS, KdfCost::minimum());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->key, key->key);
    const std::string other = *EncryptedFile::seal("b = 2\n", PASS, KdfCost::minimum());
    EXPECT_FALSE(EncryptedFile::matches(other, *key));
    EXPECT_EQ(EncryptedFile::open_with(other, *key).status, EncryptedFile::Status::CannotOpen);
    std::string flipped = a;
    flipped.back() = static_cast<char>(flipped.back() ^ 1);
    EXPECT_EQ(EncryptedFile::open_with(flipped, *key).status, EncryptedFile::Status::CannotOpen);
    const auto wrong = EncryptedFile::derive_key_for(a, "another passphrase", KdfCost::minimum());
    ASSERT_TRUE(wrong);
    EXPECT_EQ(EncryptedFile::open_with(a, *wrong).status, EncryptedFile::Status::CannotOpen);
    EXPECT_FALSE(EncryptedFile::derive_key_for("not sealed", PASS, KdfCost::minimum()));
    EXPECT_FALSE(EncryptedFile::derive_key_for(*EncryptedFile::seal("x", PASS, KdfCost::interactive()), PASS,
                                               KdfCost::minimum()))
        << "a header asking for more than allowed";
}

TEST(LocalStorePassphrase, HasTheBuildsForm) {
    const std::string p = LocalStore::build_passphrase();
    ASSERT_EQ(p.size(), 24u + 2u + 5u);
    for (char c : p.substr(26)) EXPECT_TRUE(c >= 'a' && c <= 'z');
}

}  // namespace
}  // namespace qv
