#pragma once
// The game's command line: the flags it knows, checked before anything starts, so that a typing slip
// is reported instead of silently starting the game.
#include <span>
#include <string>

#include "game/services/terminal_language.h"

namespace qv {

class CommandLine {
  public:
    static constexpr int EXIT_USAGE = 2;  // an unknown flag or a flag without its value

    struct Result {
        bool run = true;  // false: print message and exit with exit_code
        int exit_code = 0;
        std::string message;  // the usage for --help, one line for an error
        bool headless = false;
        std::string resource_dir;  // from --resource-dir, "" when not given
    };

    // args without the program name; the texts in the terminal's language.
    [[nodiscard]] static Result parse(std::span<const std::string> args,
                                      TerminalLanguage lang = TerminalLanguage::Chinese);
    [[nodiscard]] static std::string usage(TerminalLanguage lang = TerminalLanguage::Chinese);
};

}  // namespace qv
