#pragma once
// The bytes of one font file, shared by every face read from it. A file is mapped read-only rather
// than read whole: a CJK collection is some 20 MB, of which the glyphs in use touch only a few pages,
// and clean mapped pages are the kernel's to drop and share with other processes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

class FontBytes {
  public:
    // Null when the path is not a readable regular file of at most `max_bytes`.
    [[nodiscard]] static std::shared_ptr<const FontBytes> map_file(const std::string& path, size_t max_bytes);
    [[nodiscard]] static std::shared_ptr<const FontBytes> copy_of(std::string_view bytes);

    FontBytes(const FontBytes&) = delete;
    FontBytes& operator=(const FontBytes&) = delete;
    ~FontBytes();

    [[nodiscard]] const uint8_t* data() const { return _data; }
    [[nodiscard]] size_t size() const { return _size; }
    [[nodiscard]] bool is_mapped() const { return _mapped; }

  private:
    FontBytes() = default;
    const uint8_t* _data = nullptr;
    size_t _size = 0;
    bool _mapped = false;
    std::string _owned;  // bytes given in memory
};

}  // namespace qv
