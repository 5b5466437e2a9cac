#pragma once
// Checks made before and right after the services start, worded for a person: each names the folder
// or the display that is at fault. The reason of a failed start is also kept, for a window that shows
// the boot failure instead of an empty canvas.
#include <string>
#include <string_view>

namespace qv {

class StartupCheck {
  public:
    static constexpr int EXIT_NO_RESOURCES = 3;
    static constexpr int EXIT_NO_DISPLAY = 4;

    // "" when the resource folder is a folder with something in it.
    [[nodiscard]] static std::string resource_folder_problem(const std::string& root);
    // "" when at least one chart could be played.
    [[nodiscard]] static std::string catalogue_problem(const std::string& root, int playable_songs);
    // "" unless the video system fell back to drawing to nothing without having been asked to.
    [[nodiscard]] static std::string display_problem(std::string_view driver, std::string_view requested);

    // The first reason recorded this run, "" when start-up is sound.
    static void record_failure(std::string reason);
    [[nodiscard]] static std::string failure_reason();
};

}  // namespace qv
