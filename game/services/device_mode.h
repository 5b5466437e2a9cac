#pragma once
// The kind of device the game runs on and the layout it shows: a handheld always lays out for touch;
// a desktop does when started with "--mobile-layout" (the developer's phone-layout preview).
#include <string>

#include "game/data/game_data_options.h"

namespace qv {

class DeviceMode {
  public:
    explicit DeviceMode(const GameDataOptions& options) : _options(options) {}

    void start();  // reads the preview flag; a handheld ignores it

    [[nodiscard]] bool is_handheld() const;  // QV_FAKE_HANDHELD=1 stands in for a phone
    [[nodiscard]] bool is_touch_mode() const { return is_handheld() || _simulate_touch; }
    [[nodiscard]] bool is_desktop_mode() const { return !is_touch_mode(); }
    [[nodiscard]] bool simulates_touch() const { return _simulate_touch; }
    [[nodiscard]] std::string platform_label() const;  // "platform.desktop" or "platform.mobile", translated

  private:
    const GameDataOptions& _options;
    bool _simulate_touch = false;
};

}  // namespace qv
