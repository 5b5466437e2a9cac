#pragma once
// Our theme resource format, a line-based text:
//
//   # comment
//   default_font = fonts/Rajdhani-Regular.ttf      (relative to the file; "system: A, B" = system families)
//   default_font_size = 16
//   variation Title = Label
//   [Button]
//   color font_color = #e8ecf5
//   constant h_separation = 4
//   font_size font_size = 22
//   font font = system: Noto Sans CJK SC, Noto Sans
//   icon grabber = textures/grabber.png
//   style normal = flat bg=#10182a border=1,1,1,1 border_color=#ffffff22 radius=8 detail=12
//                  margin=14,6,14,6 shadow=#00000080 shadow_size=8 shadow_offset=0,8 aa=1
//   style focus = empty margin=0
//
// (a style stays on one line). Bad lines are skipped with a warning naming the line; the rest loads.
#include <memory>
#include <string>
#include <string_view>

#include "platform/text/font_library.h"
#include "platform/ui/theme.h"

namespace qv {

class ThemeFile {
  public:
    // Null (and a warning) when the file cannot be read. The fonts it names load through `fonts`.
    [[nodiscard]] static std::shared_ptr<Theme> load(const std::string& path,
                                                     const std::shared_ptr<FontLibrary>& fonts);
    // `base_dir` resolves relative font and icon paths.
    [[nodiscard]] static std::shared_ptr<Theme> parse(std::string_view text,
                                                      const std::shared_ptr<FontLibrary>& fonts,
                                                      const std::string& base_dir = {});
    // Writes every item that has a text form (icons without a known file are left out).
    [[nodiscard]] static std::string to_text(const Theme& theme);
    static bool save(const Theme& theme, const std::string& path);
};

}  // namespace qv
