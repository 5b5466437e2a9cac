#pragma once
// The window side of the display settings: GameData applies vsync, size, position and title through
// the PlatformApplier this builds over the program's window.
#include <string>

#include "game/data/platform_applier.h"

namespace qv {

class Window;

// `title` is the one the window was opened with; the window outlives the applier.
[[nodiscard]] PlatformApplier window_applier(Window& window, std::string title);

}  // namespace qv
