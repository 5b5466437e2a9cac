// The picture loader that reads a path (icons, splash, tutorial pictures, theme icons) on any file:
// no crash, nothing but PNG taken, and no picture past the size limits.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/core/log.h"
#include "platform/render/image.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// One file per process, removed when the run ends.
struct Scratch {
    std::string path = "/tmp/qv_fuzz_image_path_" + std::to_string(getpid()) + ".png";
    ~Scratch() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Scratch scratch;
    qv::LogCapture quiet;
    FILE* f = std::fopen(scratch.path.c_str(), "wb");
    if (!f) return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return 0;
    const qv::Image image = qv::Image::load_png(scratch.path);
    if (image.is_empty()) return 0;
    static constexpr uint8_t PNG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    check(size >= 8 && std::equal(PNG, PNG + 8, data));
    check(qv::Image::size_allowed(image.width(), image.height()));
    check(image.data().size() == static_cast<size_t>(image.width()) * image.height() * 4);
    (void)image.get_pixel(image.width() - 1, image.height() - 1);
    return 0;
}
