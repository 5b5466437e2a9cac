#pragma once
// Checks made before and right after the services start, worded for a person: each names the folder
// or the display that is at fault. The reason of a failed start is also kept, for a window that shows
// the boot failure instead of an empty canvas.
#include <string>
#include <string_view>

#include "game/services/terminal_language.h"

namespace qv {

class StartupCheck {
  public:
    static constexpr int EXIT_NO_RESOURCES = 3;
    static constexpr int EXIT_NO_DISPLAY = 4;

    // What the display variables held when the video system was probed.
    struct DisplayEnvironment {
        std::string requested_driver;  // SDL_VIDEODRIVER
        std::string display;           // DISPLAY
        std::string wayland_display;   // WAYLAND_DISPLAY
    };

    // The texts are in the terminal's language.
    // "" when the resource folder is a folder with something in it.
    [[nodiscard]] static std::string resource_folder_problem(
        const std::string& root, TerminalLanguage lang = TerminalLanguage::Chinese);
    // "" when at least one chart could be played.
    [[nodiscard]] static std::string catalogue_problem(const std::string& root, int playable_songs,
                                                       TerminalLanguage lang = TerminalLanguage::Chinese);
    // "" unless the video system found no display (driver "") or fell back to drawing to nothing
    // without having been asked to; the text names the display that could not be opened.
    [[nodiscard]] static std::string display_problem(std::string_view driver, const DisplayEnvironment& env,
                                                     TerminalLanguage lang = TerminalLanguage::Chinese);

    // The first reason a launch recorded, "" when start-up is sound. main() keeps one and hands the
    // reason to the main scene, which shows it.
    class Failure {
      public:
        void record(std::string reason) {
            if (_reason.empty()) _reason = std::move(reason);
        }
        [[nodiscard]] const std::string& reason() const { return _reason; }

      private:
        std::string _reason;
    };
};

}  // namespace qv
