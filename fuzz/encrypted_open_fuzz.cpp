// The encrypted-file reader on any bytes. The seed is a real file sealed with this passphrase at the
// minimum cost, so mutations reach the key derivation and the tag check; headers asking for more
// than the minimum are refused before any work.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/io/config_file.h"
#include "platform/io/encrypted_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto r = qv::EncryptedFile::open(bytes, "fuzz passphrase", qv::KdfCost::minimum());
    if (r.ok()) {
        qv::ConfigFile config;
        (void)config.parse(r.text);
    } else if (!r.text.empty()) {
        __builtin_trap();  // a refused file must never hand out content
    }
    return 0;
}
