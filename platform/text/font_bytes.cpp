#include "platform/text/font_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

std::shared_ptr<const FontBytes> FontBytes::map_file(const std::string& path, size_t max_bytes) {
    // Only regular files of a sane size: a device or a folder named as a font must not hang us.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<uintmax_t>(st.st_size) > max_bytes) {
        ::close(fd);
        return nullptr;
    }
    const auto size = static_cast<size_t>(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);  // the mapping keeps the file
    if (map == MAP_FAILED) return nullptr;
    std::shared_ptr<FontBytes> b(new FontBytes());
    b->_data = static_cast<const uint8_t*>(map);
    b->_size = size;
    b->_mapped = true;
    return b;
}

std::shared_ptr<const FontBytes> FontBytes::copy_of(std::string_view bytes) {
    std::shared_ptr<FontBytes> b(new FontBytes());
    b->_owned.assign(bytes);
    b->_data = reinterpret_cast<const uint8_t*>(b->_owned.data());
    b->_size = b->_owned.size();
    return b;
}

FontBytes::~FontBytes() {
    if (_mapped) ::munmap(const_cast<uint8_t*>(_data), _size);
}

}  // namespace qv
