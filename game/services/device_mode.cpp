/*
 * Settles the layout from a touch-preview flag, which start computes and which is false until
 * then, and a handheld check made anew on each call; the options are held by reference and must
 * outlive the object.
 */
#include "game/services/device_mode.h"

#include <algorithm>

namespace qv {

void DeviceMode::start() {
    _simulate_touch = !is_handheld() && std::find(_options.user_args.begin(), _options.user_args.end(),
                                                  "--mobile-layout") != _options.user_args.end();
}

bool DeviceMode::is_handheld() const {
    if (_options.env && _options.env("QV_FAKE_HANDHELD") == "1") return true;
    return _options.os_is_handheld;
}

std::string DeviceMode::platform_label() const {
    const std::string_view key = is_desktop_mode() ? "platform.desktop" : "platform.mobile";
    return _options.translate ? _options.translate(key) : std::string(key);
}

}  // namespace qv
