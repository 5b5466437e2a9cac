// An icon file as the theme reads it and the interface treats it: decoded by the theme file's icon
// entry, then mipmapped, turned into a silhouette and scaled. No crash, and nothing past the limits.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/render/texture.h"
#include "platform/ui/theme.h"
#include "platform/ui/theme_file.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// One folder per process, removed when the run ends.
struct Scratch {
    std::string dir = [] {
        char name[] = "/tmp/qv_fuzz_icon_XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "");
    }();
    ~Scratch() {
        std::remove((dir + "/icon.png").c_str());
        rmdir(dir.c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Scratch scratch;
    if (scratch.dir.empty()) return 0;
    qv::LogCapture quiet;
    const std::string path = scratch.dir + "/icon.png";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return 0;
    static const auto fonts = std::make_shared<qv::FontLibrary>();
    const auto theme = qv::ThemeFile::parse("[Button]\nicon checked = icon.png\n", fonts, scratch.dir);
    check(theme != nullptr);
    const std::shared_ptr<qv::Texture>* found = theme->find_icon("checked", "Button");
    if (!found || !*found) return 0;
    const qv::Texture& icon = **found;
    check(qv::Image::size_allowed(icon.width(), icon.height()));
    // Only small icons are treated further: the point is the decode, not the time spent on pixels.
    if (static_cast<int64_t>(icon.width()) * icon.height() > 256 * 256) return 0;
    qv::Image image = icon.image();
    image.generate_mipmaps();
    image.make_silhouette();
    const qv::Image small = image.resized(std::max(1, image.width() / 3), std::max(1, image.height() / 3));
    check(!small.is_empty());
    return 0;
}
