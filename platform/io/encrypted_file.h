#pragma once
// Files sealed with a passphrase (libsodium): an argon2id key from the passphrase and a random salt,
// XChaCha20-Poly1305 with a random nonce, under a magic header and a format version that are
// authenticated with the content. A wrong passphrase, a cut file or one flipped bit reads as
// CannotOpen, never as garbage. This hides a file from casual reading; a passphrase shipped in the
// program is no secret from a determined user.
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

    [[nodiscard]] static bool looks_sealed(std::string_view data);  // starts with the magic header
    [[nodiscard]] static const char* status_text(Status status);
};

}  // namespace qv
