// The theme reader on any bytes: it must not crash, and what it reads must write back to a text
// that reads the same.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/text/system_font.h"
#include "platform/ui/theme_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Keeps the usual faces loaded, as a running game does, so each input does not re-read them.
    static const auto fonts = std::make_shared<qv::FontLibrary>();
    static const qv::SystemFont keep(fonts, {"Noto Sans CJK SC", "Noto Sans", "DejaVu Sans"});
    qv::LogCapture quiet;
    auto theme = qv::ThemeFile::parse(std::string_view(reinterpret_cast<const char*>(data), size), fonts,
                                      "/nonexistent");
    if (!theme) __builtin_trap();
    const std::string text = qv::ThemeFile::to_text(*theme);
    auto again = qv::ThemeFile::parse(text, fonts, "/nonexistent");
    if (!again || qv::ThemeFile::to_text(*again) != text) __builtin_trap();
    return 0;
}
