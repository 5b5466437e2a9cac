#pragma once
// Window sizes at start: the simulated touch-layout size, the shrink that lets a window fit its screen
// and the move that keeps it there.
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
    // Where a window that reaches past its screen's edges must move to lie on it, by the shortest way
    // (a window larger than the screen keeps its top-left corner on it); nothing when it lies on the
    // screen already or a side reads as 0 or less.
    [[nodiscard]] static std::optional<WindowPlace> on_screen(WindowPlace at, WindowSize window,
                                                              WindowPlace screen_at, WindowSize screen);
};

}  // namespace qv
