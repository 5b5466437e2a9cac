#pragma once
// Fonts shared by the text tests: the game's kind of system font chain and single files.
#include <memory>
#include <string>

#include "platform/text/font_file.h"
#include "platform/text/system_font.h"

namespace qv::testing_fonts {

inline const char* const LATIN_TTF = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
inline const char* const CJK_TTC = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// The library the text tests load their fonts through (a second load shares the face).
inline const std::shared_ptr<FontLibrary>& test_fonts() {
    static const auto library = std::make_shared<FontLibrary>();
    return library;
}

inline std::shared_ptr<SystemFont> ui_font() {
    static auto f = std::make_shared<SystemFont>(
        test_fonts(),
        std::vector<std::string>{"Segoe UI Symbol", "Segoe UI", "Microsoft YaHei UI", "Microsoft YaHei",
                                 "PingFang SC", "Noto Sans CJK SC", "Noto Sans SC", "Yu Gothic UI", "Meiryo",
                                 "Noto Sans CJK JP", "Hiragino Sans", "Malgun Gothic", "Apple SD Gothic Neo",
                                 "Noto Sans CJK KR", "Arial Unicode MS"});
    return f;
}

inline std::shared_ptr<FontFile> latin_only() {
    auto f = FontFile::load(test_fonts(), LATIN_TTF);
    if (f) f->set_system_fallback(false);
    return f;
}

}  // namespace qv::testing_fonts
