// The encrypted store behind its authentication: each input is sealed as the plaintext of a valid
// store file, so the decoder after the tag check sees every kind of content. Opening must give the
// plaintext back exactly, and its reading must not crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/log.h"
#include "platform/io/config_file.h"
#include "platform/io/encrypted_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::LogCapture quiet;
    const std::string_view plain(reinterpret_cast<const char*>(data), size);
    const auto sealed = qv::EncryptedFile::seal(plain, "fuzz passphrase", qv::KdfCost::minimum());
    if (!sealed) return 0;
    const auto r = qv::EncryptedFile::open(*sealed, "fuzz passphrase", qv::KdfCost::minimum());
    if (!r.ok() || r.text != plain) __builtin_trap();
    qv::ConfigFile config;
    (void)config.parse(r.text);
    return 0;
}
