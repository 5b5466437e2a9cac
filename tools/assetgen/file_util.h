#pragma once
// Writing generated files: parent folders are made, a file is replaced only when its bytes change.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::assetgen {

bool write_bytes(const std::string& path, const void* data, size_t size);
inline bool write_bytes(const std::string& path, const std::vector<uint8_t>& data) {
    return write_bytes(path, data.data(), data.size());
}
inline bool write_text(const std::string& path, std::string_view text) {
    return write_bytes(path, text.data(), text.size());
}

}  // namespace qv::assetgen
