#pragma once
// Files sealed with a passphrase (libsodium): an argon2id key from the passphrase and a random salt,
// XChaCha20-Poly1305 with a random nonce, under a magic header and a format version that are
// authenticated with the content. A wrong passphrase, a cut file or one flipped bit reads as
// CannotOpen, never as garbage. This hides a file from casual reading; a passphrase shipped in the
// program is no secret from a determined user.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io/file_access.h"

namespace qv {

// The cost of deriving the key. Stored in the header, so a file always opens with its own cost;
// readers refuse a header that asks for more than they allow.
struct KdfCost {
    uint32_t ops = 0;
    uint32_t mem_kib = 0;
    [[nodiscard]] static KdfCost interactive();  // the game's (about 65 ms, 64 MiB)
    [[nodiscard]] static KdfCost minimum();      // for tests and fuzzing (well under a millisecond)
};

// A key derived once, with the salt and cost it was derived from. Sealing with it writes that salt and
// cost into the header, so every file sealed with one key opens with it again without a new
// derivation; opening checks that the file's header asks for exactly this key.
struct SealKey {
    static constexpr size_t SALT_BYTES = 16;
    static constexpr size_t KEY_BYTES = 32;
    std::array<uint8_t, SALT_BYTES> salt{};
    KdfCost cost;
    std::array<uint8_t, KEY_BYTES> key{};

    SealKey() = default;
    SealKey(const SealKey&) = default;
    SealKey& operator=(const SealKey&) = default;
    ~SealKey();
};

class EncryptedFile {
  public:
    enum class Status {
        Ok,
        Missing,       // no such file
        ReadFailed,    // the file exists but could not be read (message holds the system's text)
        NotEncrypted,  // no magic header: some other file (a plain text from an older version)
        CannotOpen,    // wrong passphrase, damaged, cut short, or from an unknown format version
    };
    struct ReadResult {
        Status status = Status::CannotOpen;
        std::string text;     // the content, only when Ok
        std::string message;  // why not, for the log
        [[nodiscard]] bool ok() const { return status == Status::Ok; }
        explicit operator bool() const { return ok(); }
    };

    static constexpr uint8_t FORMAT_VERSION = 1;

    // The sealed bytes of a text; nothing only when the system is out of memory for the key.
    [[nodiscard]] static std::optional<std::string> seal(std::string_view text, std::string_view passphrase,
                                                         KdfCost cost = KdfCost::interactive());
    [[nodiscard]] static ReadResult open(std::string_view sealed, std::string_view passphrase,
                                         KdfCost max_cost = KdfCost::interactive());

    [[nodiscard]] static ReadResult read(const std::string& path, std::string_view passphrase,
                                         KdfCost max_cost = KdfCost::interactive());
    // Seals and writes through the crash-safe replace (name.tmp, name.bak).
    [[nodiscard]] static ReplaceResult write(const std::string& path, std::string_view text,
                                             std::string_view passphrase,
                                             KdfCost cost = KdfCost::interactive());

    // The slow part of seal and open, done once: for a fresh random salt, or for the salt and cost in a
    // sealed file's header (nothing when the header is no sealed file's or asks for more than max_cost).
    [[nodiscard]] static std::optional<SealKey> derive_key(std::string_view passphrase,
                                                           KdfCost cost = KdfCost::interactive());
    [[nodiscard]] static std::optional<SealKey> derive_key_for(std::string_view sealed, std::string_view passphrase,
                                                               KdfCost max_cost = KdfCost::interactive());
    [[nodiscard]] static std::string seal_with(std::string_view text, const SealKey& key);
    // CannotOpen when the file was sealed with another salt or cost (derive its own key then).
    [[nodiscard]] static ReadResult open_with(std::string_view sealed, const SealKey& key);
    [[nodiscard]] static bool matches(std::string_view sealed, const SealKey& key);

    [[nodiscard]] static bool looks_sealed(std::string_view data);  // starts with the magic header
    [[nodiscard]] static const char* status_text(Status status);
};

}  // namespace qv
