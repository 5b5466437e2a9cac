/*
 * Checks that sealed text opens again with the right passphrase and that anything else yields a
 * status and no text. seal() and open() work on strings in memory, while write() and read() add
 * the file, its backup and the Missing status. Most tests start from sealed_text(), then change
 * the passphrase, the bytes or the cost limit and look at the status. NotEncrypted means the data
 * does not start as a sealed file does; CannotOpen means it does but could not be opened.
 */
#include "platform/io/encrypted_file.h"

#include <gtest/gtest.h>

#include "platform/io/config_file.h"
#include "support/memory_file_system.h"

namespace qv {
namespace {

const std::string PASS = "a-salt-of-twenty-four-ch::abcde";
const std::string TEXT = "[legal]\nprivacy_consented = \"yes\"\n[guardian]\nage_state = \"adult\"\n";
// Each open may derive a key, and the bit-flip test opens the data eight times per byte, so the
// lowest cost keeps the run short.
const KdfCost FAST = KdfCost::minimum();

std::string sealed_text() {
    auto sealed = EncryptedFile::seal(TEXT, PASS, FAST);
    EXPECT_TRUE(sealed.has_value());
    // If sealing fails, the check above reports it and an empty string is returned, where value()
    // would throw.
    return sealed.value_or("");
}

TEST(EncryptedFile, RoundTripsAndHidesTheText) {
    const std::string sealed = sealed_text();
    EXPECT_EQ(sealed.find("privacy"), std::string::npos);
    EXPECT_TRUE(EncryptedFile::looks_sealed(sealed));
    const auto r = EncryptedFile::open(sealed, PASS, FAST);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.text, TEXT);
    EXPECT_NE(sealed_text(), sealed) << "salt and nonce must be fresh for every seal";
    const auto empty = EncryptedFile::open(EncryptedFile::seal("", PASS, FAST).value(), PASS, FAST);
    // Empty text is valid content. A caller has to look at ok(), since an empty result text alone
    // does not mean failure.
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.text, "");
}

TEST(EncryptedFile, WrongPassphraseCannotOpen) {
    const std::string sealed = sealed_text();
    // The wrong ones are empty, one character longer, one shorter, and changed in the first
    // character, so both ends and the length of the passphrase must count.
    for (const std::string& wrong :
         {std::string(""), PASS + "x", PASS.substr(0, PASS.size() - 1), std::string("A") + PASS.substr(1)}) {
        const auto r = EncryptedFile::open(sealed, wrong, FAST);
        EXPECT_EQ(r.status, EncryptedFile::Status::CannotOpen) << wrong;
        EXPECT_TRUE(r.text.empty());
        EXPECT_NE(r.message.find("cannot open"), std::string::npos) << r.message;
    }
}

TEST(EncryptedFile, EveryCutAndEveryFlippedBitCannotOpen) {
    const std::string sealed = sealed_text();
    // Starts at 4 because a shorter cut no longer holds the whole four-byte magic and would be
    // reported as NotEncrypted instead.
    for (size_t length = 4; length < sealed.size(); ++length) {
        const auto r = EncryptedFile::open(std::string_view(sealed).substr(0, length), PASS, FAST);
        ASSERT_EQ(r.status, EncryptedFile::Status::CannotOpen) << "cut to " << length;
        ASSERT_TRUE(r.text.empty());
    }
    EXPECT_EQ(EncryptedFile::open(sealed + "x", PASS, FAST).status, EncryptedFile::Status::CannotOpen);
    for (size_t byte = 4; byte < sealed.size(); ++byte) {  // the magic itself is covered below
        for (int bit = 0; bit < 8; ++bit) {
            std::string tampered = sealed;
            // The exclusive or flips exactly one bit. Header bytes after the magic are covered as
            // well as the encrypted text, so a change in either has to be noticed.
            tampered[byte] = static_cast<char>(tampered[byte] ^ (1 << bit));
            const auto r = EncryptedFile::open(tampered, PASS, FAST);
            ASSERT_EQ(r.status, EncryptedFile::Status::CannotOpen) << "byte " << byte << " bit " << bit;
            ASSERT_TRUE(r.text.empty());
        }
    }
}

TEST(EncryptedFile, OtherFilesAreToldApart) {
    EXPECT_EQ(EncryptedFile::open(TEXT, PASS, FAST).status, EncryptedFile::Status::NotEncrypted);
    EXPECT_EQ(EncryptedFile::open("", PASS, FAST).status, EncryptedFile::Status::NotEncrypted);
    // The magic alone is enough to count as a sealed file, here one cut short, so the status is
    // CannotOpen and not NotEncrypted.
    EXPECT_EQ(EncryptedFile::open("QVEF", PASS, FAST).status, EncryptedFile::Status::CannotOpen);
    std::string future = sealed_text();
    future[4] = 2;  // a newer format version
    const auto r = EncryptedFile::open(future, PASS, FAST);
    EXPECT_EQ(r.status, EncryptedFile::Status::CannotOpen);
    // The version is the byte right after the magic. The message names it so that a file from a
    // newer format can be told from a wrong passphrase.
    EXPECT_NE(r.message.find("version"), std::string::npos);
    // A plain configuration is not mistaken for a sealed one, and a sealed one is no configuration.
    ConfigFile c;
    EXPECT_FALSE(c.parse(sealed_text()).ok);
}

TEST(EncryptedFile, CostAboveTheReadersLimitIsRefusedBeforeDerivingAKey) {
    // Just the operation count is raised, by one, so the refusal below comes from the limit given
    // to open() and not from the passphrase. The same data opens once that limit is raised to
    // match.
    const auto costly = EncryptedFile::seal(TEXT, PASS, KdfCost{FAST.ops + 1, FAST.mem_kib});
    ASSERT_TRUE(costly);
    EXPECT_EQ(EncryptedFile::open(*costly, PASS, FAST).status, EncryptedFile::Status::CannotOpen);
    EXPECT_TRUE(EncryptedFile::open(*costly, PASS, KdfCost{FAST.ops + 1, FAST.mem_kib}).ok());
}

TEST(EncryptedFile, ReadAndWriteThroughTheUserFolder) {
    test::MemoryFileSystem fs;
    fs.install_as_current();
    const std::string path = "/u/config.cfg";
    EXPECT_EQ(EncryptedFile::read(path, PASS, FAST).status, EncryptedFile::Status::Missing);
    ASSERT_TRUE(EncryptedFile::write(path, "first", PASS, FAST).ok());
    ASSERT_TRUE(EncryptedFile::write(path, TEXT, PASS, FAST).ok());
    const auto r = EncryptedFile::read(path, PASS, FAST);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.text, TEXT);
    // The second write keeps the first as a backup. It is still sealed, so it needs the same
    // passphrase.
    const auto backup = EncryptedFile::read(FileAccess::backup_path(path), PASS, FAST);
    ASSERT_TRUE(backup.ok());
    EXPECT_EQ(backup.text, "first");
    const auto wrong = EncryptedFile::read(path, "nope", FAST);
    EXPECT_EQ(wrong.status, EncryptedFile::Status::CannotOpen);
    // open() sees bytes without a name, so read() has to add the path to the message.
    EXPECT_NE(wrong.message.find(path), std::string::npos);
}

TEST(EncryptedFile, TheGamesCostWorks) {
    // No cost is passed to seal() or open() here, so this is the one test that runs with their
    // defaults and shows that the default limit admits the default cost.
    const auto sealed = EncryptedFile::seal(TEXT, PASS);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(EncryptedFile::open(*sealed, PASS).text, TEXT);
}

}  // namespace
}  // namespace qv
