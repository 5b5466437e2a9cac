/*
 * Forwards calls to the accessors of a settings modal, so that tests can look at its build state,
 * tabs, colours and controls. Each function is static and keeps nothing, so an answer holds for
 * the moment of the call. The controls come back as non-const pointers, which lets a test press or
 * move what it has just looked up.
 */
#pragma once
// Reads the built settings modal; its public face stays its signals and the commands its controls give.
#include "game/screens/guides/latency_calibrator.h"
#include "game/screens/guides/settings_modal.h"

namespace qv {

struct SettingsModalProbe {
    static bool primed(const SettingsModal& m) { return m.primed(); }
    static bool closing(const SettingsModal& m) { return m.closing(); }
    static bool open_wanted(const SettingsModal& m) { return m.open_wanted(); }
    static bool frame_built(const SettingsModal& m) { return m.frame_built(); }
    static bool mobile(const SettingsModal& m) { return m.mobile(); }
    static int active(const SettingsModal& m) { return m.active(); }
    static Color accent(const SettingsModal& m) { return m.accent(); }
    static Color painted(const SettingsModal& m) { return m.painted(); }
    // Null until the frame that builds this page. A rebuild, such as after a language change, puts
    // a new page in its place, so fetch the pointer again after one instead of keeping it.
    static VBoxContainer* page(const SettingsModal& m, int index) { return m.page(index); }
    static bool page_dirty(const SettingsModal& m, int index) { return m.page_dirty(index); }
    static int stagger_count(const SettingsModal& m) { return m.stagger_count(); }
    // Null while no calibrator is open, which is how tests tell that Esc has closed it.
    static LatencyCalibrator* calibrator(const SettingsModal& m) { return m.calibrator(); }
    static QuorvaleButton* close_button(const SettingsModal& m) { return m.close_button(); }
    static Button* tab_button(const SettingsModal& m, int index) { return m.tab_button(index); }
    // Null in the touch layout, so check the layout before reading its position.
    static Control* bar(const SettingsModal& m) { return m.bar(); }
    static Button* quality_notice(const SettingsModal& m) { return m.quality_notice(); }
    static Label* theme_chip_label(const SettingsModal& m) { return m.theme_chip_label(); }
    static Label* version_label(const SettingsModal& m) { return m.version_label(); }
    static Label* footer_hint(const SettingsModal& m) { return m.footer_hint(); }
    static Control* panel_box(const SettingsModal& m) { return m.panel_box(); }
    static HSlider* offset_slider(const SettingsModal& m) { return m.offset_slider(); }
    static Label* offset_label(const SettingsModal& m) { return m.offset_label(); }
    static Label* style_hint(const SettingsModal& m) { return m.style_hint(); }
    static Control* other_host(const SettingsModal& m) { return m.other_host(); }
    static Button* swatch(const SettingsModal& m, int index) { return m.swatch(index); }
    static const std::string& swatch_key(const SettingsModal& m) { return m.swatch_key(); }
};

}  // namespace qv
