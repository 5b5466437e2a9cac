#pragma once
// A fresh, empty folder for one test, unique per process so parallel test runs never share it.
// Removed with everything in it when the object goes away.
#include <filesystem>
#include <string_view>

namespace qv::test {

class ScratchDir {
  public:
    explicit ScratchDir(std::string_view tag);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return _path; }
    [[nodiscard]] std::filesystem::path operator/(std::string_view name) const { return _path / name; }

  private:
    std::filesystem::path _path;
};

}  // namespace qv::test
