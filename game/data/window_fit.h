#pragma once
// Window sizes at start: the simulated touch-layout size and the shrink that keeps a window on screen.
#include <optional>
#include <string_view>

#include "game/data/platform_applier.h"

namespace qv {

class WindowFit {
  public:
    static constexpr WindowSize SIM_FALLBACK = {1600, 720};

    // QV_SIM_SIZE ("1280x720", "1280×720"); the fallback when it is unusable.
    [[nodiscard]] static WindowSize simulated_size(std::string_view text);
    // The size a window must shrink to, keeping its aspect, to fit the screen; nothing when it fits or
    // a side reads as 0 or less.
    [[nodiscard]] static std::optional<WindowSize> fitted(WindowSize window, WindowSize screen);
};

}  // namespace qv
