/*
 * Makes a folder under the system's temporary directory and deletes it on destruction.
 */
#include "support/scratch_dir.h"

#include <unistd.h>

#include <atomic>
#include <string>

namespace qv::test {

ScratchDir::ScratchDir(std::string_view tag) {
    static std::atomic<int> counter{0};
    _path = std::filesystem::temp_directory_path() /
            ("qv_" + std::string(tag) + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    // An earlier process with the same id may have left this folder behind.
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
}

ScratchDir::~ScratchDir() {
    // With ec a failed removal is dropped instead of thrown.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

}  // namespace qv::test
