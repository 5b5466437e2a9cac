/*
 * Seals a text into one byte string, a clear header followed by ciphertext and tag, and opens it
 * again. Sealing fills the header first, derives the key from the passphrase and the header's
 * salt, then encrypts with the whole header as associated data. Opening goes the other way: it
 * checks the header's form and cost before the slow derivation, and decryption comes last. A
 * SealKey lets callers skip the derivation; it fits only files that carry its salt and cost.
 */
#include "platform/io/encrypted_file.h"

#include <sodium.h>

#include <array>
#include <cstring>

namespace qv {
namespace {

// Layout: magic(4) version(1) kdf(1) reserved(2) ops(4, LE) mem_kib(4, LE) salt(16) nonce(24)
//         ciphertext with its 16-byte tag. The whole header is the AEAD's associated data.
constexpr char MAGIC[4] = {'Q', 'V', 'E', 'F'};
// Stored in byte 5 and compared on opening, so a file made with another derivation is refused
// before any key is computed.
constexpr uint8_t KDF_ARGON2ID = 1;
constexpr size_t SALT_BYTES = crypto_pwhash_SALTBYTES;
constexpr size_t NONCE_BYTES = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t TAG_BYTES = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr size_t KEY_BYTES = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
// 16 fixed bytes, 16 of salt and 24 of nonce make 56, so the salt starts at offset 16, the nonce
// at 32 and the ciphertext at 56. An empty text seals to 72 bytes, the shortest length that can be
// opened.
constexpr size_t HEADER_BYTES = 16 + SALT_BYTES + NONCE_BYTES;
constexpr size_t MAX_FILE_BYTES = size_t{64} << 20;  // our files are small; refuse a huge one early
// The sizes come from libsodium but are part of the stored layout, so a differing library value
// must stop the build rather than shift the offsets.
static_assert(SALT_BYTES == 16 && NONCE_BYTES == 24);
static_assert(SealKey::SALT_BYTES == SALT_BYTES && SealKey::KEY_BYTES == KEY_BYTES);

// Starts libsodium once, on the first call, and remembers the outcome; sodium_init returns 1 when
// it was already started, which counts as success too.
bool ready() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// Writes the lowest byte first whatever the machine's byte order: 65536 becomes 0, 0, 1, 0.
void put_u32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get_u32(const uint8_t* p) {
    uint32_t v = 0;
    // The cast comes before the shift because a plain byte would be promoted to signed int, where
    // a high byte of 128 or more shifted by 24 reaches the sign bit.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

// Holds a key for the length of one call. The destructor wipes it on every return path, with
// sodium_memzero because an ordinary memset before destruction may be optimized away.
class Key {
  public:
    ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
    std::array<uint8_t, KEY_BYTES> bytes{};
};

// Deterministic: the same passphrase, salt and cost give the same key, which is why the header has
// to carry salt and cost. mem_kib is widened before the multiplication, since 4194304 KiB times
// 1024 no longer fits 32 bits.
bool derive(Key& key, std::string_view passphrase, const uint8_t* salt, KdfCost cost) {
    return crypto_pwhash(key.bytes.data(), key.bytes.size(), passphrase.data(), passphrase.size(), salt,
                         cost.ops, static_cast<size_t>(cost.mem_kib) * 1024,
                         crypto_pwhash_ALG_ARGON2ID13) == 0;
}

EncryptedFile::ReadResult fail(EncryptedFile::Status status, std::string message) {
    EncryptedFile::ReadResult r;
    r.status = status;
    r.message = std::move(message);
    return r;
}

// Checks the tag and decrypts the body of a file whose header is already validated.
EncryptedFile::ReadResult open_body(std::string_view sealed, const uint8_t* key) {
    const auto* header = reinterpret_cast<const uint8_t*>(sealed.data());
    // Callers must have checked that sealed holds at least header and tag; both subtractions are
    // unsigned and would wrap on less. A 77-byte file has a body of 21 bytes and a text of 5.
    const size_t body = sealed.size() - HEADER_BYTES;
    std::string text(body - TAG_BYTES, '\0');
    unsigned long long text_len = 0;
    // The header goes in as associated data exactly as stored, so a change to any of its bytes,
    // the reserved ones included, fails the tag check just as changed ciphertext does.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<uint8_t*>(text.data()), &text_len,
                                                   nullptr, header + HEADER_BYTES, body, header, HEADER_BYTES,
                                                   header + 16 + SALT_BYTES, key) != 0)
        return fail(EncryptedFile::Status::CannotOpen, "cannot open: wrong passphrase or damaged file");
    text.resize(static_cast<size_t>(text_len));
    EncryptedFile::ReadResult r;
    r.status = EncryptedFile::Status::Ok;
    r.text = std::move(text);
    return r;
}

}  // namespace

KdfCost KdfCost::interactive() {
    return {static_cast<uint32_t>(crypto_pwhash_OPSLIMIT_INTERACTIVE),
            static_cast<uint32_t>(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024)};
}

KdfCost KdfCost::minimum() {
    // Rounds up to whole KiB, so the result never falls below the library's minimum: 8193 bytes
    // would give 9 KiB, not 8.
    return {static_cast<uint32_t>(crypto_pwhash_OPSLIMIT_MIN),
            static_cast<uint32_t>((crypto_pwhash_MEMLIMIT_MIN + 1023) / 1024)};
}

// Tests the first four bytes only. A file cut right after them still counts as sealed, so code
// that reads further into the header checks the length itself.
bool EncryptedFile::looks_sealed(std::string_view data) {
    return data.size() >= sizeof MAGIC && std::memcmp(data.data(), MAGIC, sizeof MAGIC) == 0;
}

std::optional<std::string> EncryptedFile::seal(std::string_view text, std::string_view passphrase,
                                               KdfCost cost) {
    if (!ready()) return std::nullopt;
    // The zero fill also sets the reserved bytes 6 and 7, which are not written separately.
    std::string out(HEADER_BYTES + text.size() + TAG_BYTES, '\0');
    auto* header = reinterpret_cast<uint8_t*>(out.data());
    std::memcpy(header, MAGIC, sizeof MAGIC);
    header[4] = FORMAT_VERSION;
    header[5] = KDF_ARGON2ID;
    put_u32(header + 8, cost.ops);
    put_u32(header + 12, cost.mem_kib);
    uint8_t* salt = header + 16;
    uint8_t* nonce = salt + SALT_BYTES;
    // Salt and nonce must be in place before the next steps: the key is derived from the salt, and
    // the encryption authenticates the header as it stands at that moment.
    randombytes_buf(salt, SALT_BYTES);
    randombytes_buf(nonce, NONCE_BYTES);

    Key key;
    if (!derive(key, passphrase, salt, cost)) return std::nullopt;
    unsigned long long sealed_len = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(header + HEADER_BYTES, &sealed_len,
                                               reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                               header, HEADER_BYTES, nullptr, nonce, key.bytes.data());
    out.resize(HEADER_BYTES + static_cast<size_t>(sealed_len));
    return out;
}

EncryptedFile::ReadResult EncryptedFile::open(std::string_view sealed, std::string_view passphrase,
                                              KdfCost max_cost) {
    // Comes first so that a plain file is reported as NotEncrypted, which callers can tell from a
    // sealed file that fails to open.
    if (!looks_sealed(sealed)) return fail(Status::NotEncrypted, "not an encrypted file");
    if (!ready()) return fail(Status::CannotOpen, "cannot open: the cryptography library did not start");
    if (sealed.size() < HEADER_BYTES + TAG_BYTES)
        return fail(Status::CannotOpen, "cannot open: the file is cut short");
    if (sealed.size() > MAX_FILE_BYTES) return fail(Status::CannotOpen, "cannot open: the file is too large");
    const auto* header = reinterpret_cast<const uint8_t*>(sealed.data());
    if (header[4] != FORMAT_VERSION || header[5] != KDF_ARGON2ID)
        return fail(Status::CannotOpen, "cannot open: unknown encrypted file version");
    // The cost is taken from the file, not from the caller; max_cost is only the upper limit for
    // it.
    const KdfCost cost{get_u32(header + 8), get_u32(header + 12)};
    const KdfCost floor = KdfCost::minimum();
    // A tampered header must not make us spend seconds or gigabytes before the tag check fails.
    if (cost.ops < floor.ops || cost.mem_kib < floor.mem_kib || cost.ops > max_cost.ops ||
        cost.mem_kib > max_cost.mem_kib)
        return fail(Status::CannotOpen, "cannot open: wrong passphrase or damaged file");

    Key key;
    if (!derive(key, passphrase, header + 16, cost))
        return fail(Status::CannotOpen, "cannot open: out of memory for the key");
    return open_body(sealed, key.bytes.data());
}

EncryptedFile::ReadResult EncryptedFile::read(const std::string& path, std::string_view passphrase,
                                              KdfCost max_cost) {
    // Checked separately because a failed read alone would not tell a missing file from an
    // unreadable one.
    if (!FileAccess::exists(path)) return fail(Status::Missing, "no such file: " + path);
    std::string error;
    const auto data = FileAccess::read_text(path, &error);
    if (!data) return fail(Status::ReadFailed, path + ": " + error);
    ReadResult r = open(*data, passphrase, max_cost);
    if (!r.ok()) r.message = path + ": " + r.message;
    return r;
}

ReplaceResult EncryptedFile::write(const std::string& path, std::string_view text,
                                   std::string_view passphrase, KdfCost cost) {
    // Sealing is finished in memory before the disk is touched, so a failed derivation leaves the
    // existing file and its backup as they were.
    const auto sealed = seal(text, passphrase, cost);
    if (!sealed) {
        ReplaceResult r;
        r.status = ReplaceResult::Status::WriteFailed;
        r.error = "out of memory for the key";
        return r;
    }
    return FileAccess::replace(path, *sealed);
}

// Only the key is wiped; salt and cost stand in clear in each header sealed with it. Every copy of
// a SealKey wipes its own bytes.
SealKey::~SealKey() {
    sodium_memzero(key.data(), key.size());
}

std::optional<SealKey> EncryptedFile::derive_key(std::string_view passphrase, KdfCost cost) {
    if (!ready()) return std::nullopt;
    SealKey k;
    k.cost = cost;
    randombytes_buf(k.salt.data(), k.salt.size());
    if (crypto_pwhash(k.key.data(), k.key.size(), passphrase.data(), passphrase.size(), k.salt.data(), cost.ops,
                      static_cast<size_t>(cost.mem_kib) * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return k;
}

// Repeats the derivation with the salt and cost of an existing file. A wrong passphrase still
// yields a key here; it shows only when open_with fails the tag check.
std::optional<SealKey> EncryptedFile::derive_key_for(std::string_view sealed, std::string_view passphrase,
                                                     KdfCost max_cost) {
    if (!ready() || !looks_sealed(sealed) || sealed.size() < HEADER_BYTES + TAG_BYTES) return std::nullopt;
    const auto* header = reinterpret_cast<const uint8_t*>(sealed.data());
    if (header[4] != FORMAT_VERSION || header[5] != KDF_ARGON2ID) return std::nullopt;
    SealKey k;
    k.cost = {get_u32(header + 8), get_u32(header + 12)};
    const KdfCost floor = KdfCost::minimum();
    if (k.cost.ops < floor.ops || k.cost.mem_kib < floor.mem_kib || k.cost.ops > max_cost.ops ||
        k.cost.mem_kib > max_cost.mem_kib)
        return std::nullopt;
    std::memcpy(k.salt.data(), header + 16, SALT_BYTES);
    if (crypto_pwhash(k.key.data(), k.key.size(), passphrase.data(), passphrase.size(), k.salt.data(),
                      k.cost.ops, static_cast<size_t>(k.cost.mem_kib) * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return k;
}

std::string EncryptedFile::seal_with(std::string_view text, const SealKey& key) {
    (void)ready();
    std::string out(HEADER_BYTES + text.size() + TAG_BYTES, '\0');
    auto* header = reinterpret_cast<uint8_t*>(out.data());
    std::memcpy(header, MAGIC, sizeof MAGIC);
    header[4] = FORMAT_VERSION;
    header[5] = KDF_ARGON2ID;
    put_u32(header + 8, key.cost.ops);
    put_u32(header + 12, key.cost.mem_kib);
    // The key's own salt is written rather than a new one, so that matches() recognizes the file
    // and derive_key_for() can arrive at the same key from the passphrase.
    std::memcpy(header + 16, key.salt.data(), SALT_BYTES);
    uint8_t* nonce = header + 16 + SALT_BYTES;
    randombytes_buf(nonce, NONCE_BYTES);  // a fresh nonce every time: the key is reused
    unsigned long long sealed_len = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(header + HEADER_BYTES, &sealed_len,
                                               reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                               header, HEADER_BYTES, nullptr, nonce, key.key.data());
    out.resize(HEADER_BYTES + static_cast<size_t>(sealed_len));
    return out;
}

// Compares salt and cost, not the key bytes, so true means the key was derived for this header,
// not that its passphrase was right.
bool EncryptedFile::matches(std::string_view sealed, const SealKey& key) {
    if (!looks_sealed(sealed) || sealed.size() < HEADER_BYTES + TAG_BYTES) return false;
    const auto* header = reinterpret_cast<const uint8_t*>(sealed.data());
    return header[4] == FORMAT_VERSION && header[5] == KDF_ARGON2ID && get_u32(header + 8) == key.cost.ops &&
           get_u32(header + 12) == key.cost.mem_kib && std::memcmp(header + 16, key.salt.data(), SALT_BYTES) == 0;
}

EncryptedFile::ReadResult EncryptedFile::open_with(std::string_view sealed, const SealKey& key) {
    if (!looks_sealed(sealed)) return fail(Status::NotEncrypted, "not an encrypted file");
    if (!ready()) return fail(Status::CannotOpen, "cannot open: the cryptography library did not start");
    if (sealed.size() > MAX_FILE_BYTES) return fail(Status::CannotOpen, "cannot open: the file is too large");
    // Also establishes the minimum length that open_body relies on. No cost limit is needed, as
    // nothing is derived here.
    if (!matches(sealed, key)) return fail(Status::CannotOpen, "cannot open: sealed with another key");
    return open_body(sealed, key.key.data());
}

const char* EncryptedFile::status_text(Status status) {
    switch (status) {
        case Status::Ok:
            return "ok";
        case Status::Missing:
            return "missing";
        case Status::ReadFailed:
            return "read failed";
        case Status::NotEncrypted:
            return "not encrypted";
        case Status::CannotOpen:
            return "cannot open";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

}  // namespace qv
