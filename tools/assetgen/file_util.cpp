/*
 * Makes the parent folder, compares the wanted bytes with those on disk, and rewrites the file
 * only when they differ.
 */
#include "tools/assetgen/file_util.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qv::assetgen {

bool write_bytes(const std::string& path, const void* data, size_t size) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    {
        // Leaving identical files untouched keeps their times, so nothing downstream rebuilds.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::vector<char> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old.size() == size && (size == 0 || std::memcmp(old.data(), data, size) == 0)) return true;
        }
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose comes first in the test, so the file is closed even after a short write, and a failed
    // final flush also counts as failure.
    return std::fclose(f) == 0 && ok;
}

}  // namespace qv::assetgen
