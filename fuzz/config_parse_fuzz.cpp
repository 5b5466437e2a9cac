// The configuration reader on any bytes: it must not crash, and whatever it accepts must write back
// to a text that reads the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/io/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::ConfigFile config;
    const auto r = config.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!r.ok) return 0;
    const std::string text = config.encode_to_text();
    qv::ConfigFile again;
    const auto r2 = again.parse(text);
    if (!r2.ok || r2.skipped != 0 || again.encode_to_text() != text) __builtin_trap();
    return 0;
}
