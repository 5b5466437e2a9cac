#pragma once
// SettingsStore: the settings record, as the save file holds it and typed, and the one way to change
// it. A write is checked against its row, applied to what depends on it, saved a moment later and
// announced by settings_changed with its key. It also keeps this session's effect quality, which the
// frame-rate guard may lower and which is never saved.
//
//   read      values() (typed), stored_settings() (as saved), play_config(), fx_scale(), ...
//   write     set_setting(SettingKey, value)                            -> settings_changed(key)
//   session   set_session_quality, clear_session_quality                 -> session_quality_changed
#include <array>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "game/data/platform_applier.h"
#include "game/data/play_config.h"
#include "game/data/settings.h"
#include "platform/core/color.h"
#include "platform/core/variant.h"
#include "platform/scene/signal.h"

namespace qv {

class DeviceMode;

class SettingsStore {
  public:
    static constexpr WindowSize MOBILE_BASE = {1280, 720};
    // Seconds added to every judgment window, by Assist (Loose, Standard, Strict).
    static constexpr std::array<double, 3> ASSIST_WINDOWS = {0.02, 0.0, -0.015};

    SettingsStore(const DeviceMode& device, PlatformApplier applier);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Called at every change of the record that must reach the save file.
    void set_save_request(std::function<void()> request) { _request_save = std::move(request); }
    PlatformApplier& applier() { return _applier; }

    // The load: the defaults overlaid with what the file held (`from_file`, unvalidated; `had_file` false
    // when there was none), sanitised. True when the record must be written back (an old note speed).
    bool load(const VariantDict& from_file, bool had_file);

    [[nodiscard]] const Settings& values() const { return _typed; }
    [[nodiscard]] const VariantDict& stored_settings() const { return _stored; }  // as the file holds them
    // Checks the value against the key's row (SettingsTable::checked; a choice by its enum), stores it,
    // applies what depends on it and emits settings_changed(key); false, with nothing changed, when
    // the row refuses it.
    bool set_setting(SettingKey key, const Variant& value);
    template <class E>
    requires std::is_enum_v<E>
    bool set_setting(SettingKey key, E choice) {
        return set_setting(key, Variant(static_cast<int64_t>(choice)));
    }
    // The selection the next start picks (SongId or Difficulty): stored as is, without an announcement,
    // since no setting changed meaning; saved with the next request_save.
    void remember_selection(SettingKey key, const std::string& value);
    void request_save() {
        if (_request_save) _request_save();
    }
    void apply_settings();  // frame cap, vsync, content scale, interface font

    // Play feel and look
    [[nodiscard]] double assist_delta() const;
    [[nodiscard]] PlayConfig play_config() const;  // the settings a play reads, taken now
    [[nodiscard]] double timing_offset() const { return _typed.offset_ms / 1000.0; }
    [[nodiscard]] double note_speed() const { return _typed.note_speed; }
    [[nodiscard]] NoteShape note_shape() const { return _typed.note_shape; }
    [[nodiscard]] double bg_brightness() const { return _typed.bg_brightness; }

    // Effects quality (never saved)
    [[nodiscard]] double fx_scale() const;
    [[nodiscard]] bool bloom_enabled() const;
    [[nodiscard]] bool auto_degraded() const { return _auto_degraded; }
    void set_session_quality(double fx_scale_value, bool bloom_on);
    void clear_session_quality();

    Signal<SettingKey> settings_changed;
    Signal<> session_quality_changed;

  private:
    void apply_setting(SettingKey key);  // what depends on one setting

    const DeviceMode& _device;
    PlatformApplier _applier;
    std::function<void()> _request_save;

    VariantDict _stored;  // the stored record
    Settings _typed;      // the same, typed
    double _fx_override = -1.0;
    int _bloom_override = -1;
    bool _auto_degraded = false;
};

}  // namespace qv
