#pragma once
// The generator's tests read what it wrote into the build's resource folder, byte for byte.
#include <fstream>
#include <sstream>
#include <string>

namespace qv::assetgen {

inline const std::string RES = QV_TEST_RESOURCE_DIR;

// The whole file; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace qv::assetgen
