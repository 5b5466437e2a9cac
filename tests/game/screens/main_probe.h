/*
 * Forwards each call straight to a member of the Main passed in and holds no state of its own.
 * Tests use it to check the fade, the rest count and the portrait overlay from outside; the
 * pointers returned are the scene's own, not copies of the controls.
 */
#pragma once
// Reads and drives the main scene's inner parts; its public face stays what the drivers use.
#include <string>

#include "game/screens/shell/main.h"

namespace qv {

struct MainProbe {
    static Control* host(const Main& m) { return m._host; }
    static float fade_alpha(const Main& m) { return m.fade_alpha(); }
    static bool fade_visible(const Main& m) { return m.fade_visible(); }
    static bool boot_failure_shown(const Main& m) { return m._boot_failure_shown; }
    static bool rest_pending(const Main& m) { return m._rest_pending; }
    static double guardian_seconds(const Main& m) { return m._guardian_seconds; }
    static Control* portrait_root(const Main& m) { return m._portrait_root; }
    static Control* portrait_centre(const Main& m) { return m._portrait_centre; }
    // Enters the play change directly, without going through a menu screen.
    static void launch_game(Main& m, const std::string& difficulty) { m._launch_game(difficulty); }
    static void recover_to_menu(Main& m) { m._recover_to_menu(); }
    static Task fade_to(Main& m, float target, double seconds) { return m._fade_to(target, seconds); }
};

}  // namespace qv
