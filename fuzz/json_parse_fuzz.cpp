// The JSON reader on any bytes: no crash, no runaway depth, and what it accepts writes back readable.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/io/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto value = qv::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value) return 0;
    const std::string text = qv::to_json(*value);
    const auto again = qv::parse_json(text);
    if (!again || qv::to_json(*again) != text) __builtin_trap();
    return 0;
}
