#pragma once
// The frame the start-up overlays share: a full-window dimmer that stops the pointer, a centring host
// scaled to fit the window, and one glass panel holding a column. Each overlay gives its own values.
#include <functional>

#include "platform/core/color.h"
#include "platform/core/vec2.h"

namespace qv {

class CenterContainer;
class ColorRect;
class Control;
class PanelContainer;
class VBoxContainer;

struct OverlayFrameLook {
    Color accent;
    Color dim_color{0.006f, 0.014f, 0.035f, 1.0f};
    Vec2 min_size{880.0f, 0.0f};
    float fill_alpha = 0.92f;
    int radius = 20;
    float glass_radius = 20.0f;
    float glass_strength = 0.92f;
    int noise_index = 1;
    const char* backing = "panel_lg";
    float backing_alpha = 0.1f;
    int separation = 14;
};

class OverlayFrame {
  public:
    ColorRect* dimmer = nullptr;
    CenterContainer* host = nullptr;
    PanelContainer* panel = nullptr;
    VBoxContainer* column = nullptr;

    // Makes `root` full-window and pointer-stopping and builds the frame inside it.
    static OverlayFrame build(Control* root, const OverlayFrameLook& look);
    // Dimmer from 0 to `dim_alpha` in `dim_time`; the panel from transparent at `start_scale`, one
    // frame later (pivoted at its centre) to opaque in 0.2 s and to scale 1 in `scale_time` (back-out).
    void intro(Control* root, float dim_alpha, double dim_time, float start_scale, double scale_time) const;
    // The whole root to alpha 0 in `fade`, the panel to `end_scale` in `scale_time` (quad-in), both at
    // once; `done` runs once both have ended.
    void outro(Control* root, double fade, float end_scale, double scale_time,
               std::function<void()> done) const;
};

}  // namespace qv
