/*
 * Keeps the settings record twice, as the stored dictionary and as a typed copy read from it, and
 * the two must change together. A change is checked, stored, re-read into the typed copy, applied
 * to the platform, queued for saving and only then announced. Loading just fills both copies, so
 * apply_settings has to follow for the platform to see them. The session's effect quality sits
 * beside the record and wins over it until it is cleared.
 */
#include "game/services/settings_store.h"

#include <algorithm>
#include <cmath>

#include "game/data/settings_table.h"
#include "game/data/value_rules.h"
#include "game/services/device_mode.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/scene/scene_tree.h"

namespace qv {

SettingsStore::SettingsStore(const DeviceMode& device, PlatformApplier applier)
    : _device(device),
      _applier(std::move(applier)),
      _stored(SettingsTable::defaults()),
      _typed(SettingsTable::read(_stored)) {}

bool SettingsStore::load(const VariantDict& from_file, bool had_file) {
    _stored = SettingsTable::defaults();
    for (const SettingDef& def : SettingsTable::defs())
        if (const Variant* v = from_file.find(def.key)) _stored.set(def.key, *v);
    SettingsTable::sanitise(_stored, from_file, _device.is_handheld());
    bool migrated = false;
    // With no file the defaults stand and nothing counts as migrated. The marker set below ends
    // the migration: once it is saved, the next load finds it and keeps the player's speed.
    if (had_file && !from_file.has("note_speed_scale")) {
        // Note speeds saved before the speed scale changed meaning start again from the default.
        _stored.set("note_speed", SettingsTable::row(SettingKey::NoteSpeed).fallback);
        _stored.set("note_speed_scale", 2);
        migrated = true;
    }
    _typed = SettingsTable::read(_stored);
    return migrated;
}

bool SettingsStore::set_setting(SettingKey key, const Variant& value) {
    const SettingDef& def = SettingsTable::row(key);
    std::optional<Variant> stored = SettingsTable::checked(def, value);
    if (!stored) {
        log_warning(format_text("[SettingsStore] 设置 %s 拒绝了值 %s", def.key, to_text(value)));
        return false;
    }
    _stored.set(def.key, std::move(*stored));
    // Must precede apply_setting and the signal, as both the applying code and listeners read the
    // typed values.
    _typed = SettingsTable::read(_stored);
    apply_setting(key);
    request_save();
    settings_changed.emit(key);
    return true;
}

void SettingsStore::remember_selection(SettingKey key, const std::string& value) {
    if (key == SettingKey::SongId) {
        _typed.song_id = value;
    } else if (key == SettingKey::Difficulty) {
        _typed.difficulty = value;
    } else {
        return;
    }
    // No re-read follows here, so the typed field is set above and the dictionary here; other keys
    // have already returned.
    _stored.set(SettingsTable::row(key).key, value);
}

void SettingsStore::apply_setting(SettingKey key) {
    switch (key) {
        case SettingKey::Fps:
            if (SceneTree* t = SceneTree::current()) t->set_max_fps(std::clamp(_typed.fps, 0, 100000));
            break;
        case SettingKey::Vsync:
            if (!_device.is_touch_mode() && _applier.set_vsync) _applier.set_vsync(_typed.vsync);
            break;
        case SettingKey::UiFont:
            // Skipped while the interface is not ready; the choice stays stored, so a later
            // apply_settings can still bring it in.
            if (_applier.ui_ready && _applier.ui_ready() && _applier.apply_ui_font)
                _applier.apply_ui_font(_typed.ui_font);
            break;
        default:
            break;
    }
}

void SettingsStore::apply_settings() {
    apply_setting(SettingKey::Fps);
    if (_device.is_touch_mode()) {
        if (_applier.window_exists && _applier.window_exists() && _applier.set_content_base_size)
            _applier.set_content_base_size(MOBILE_BASE);
    } else {
        apply_setting(SettingKey::Vsync);
    }
    apply_setting(SettingKey::UiFont);
}

double SettingsStore::assist_delta() const {
    // The enum value is the index, so its order must match the table: 0 gives 0.02 s, 2 gives
    // -0.015 s.
    return ASSIST_WINDOWS[static_cast<size_t>(_typed.assist)];
}

PlayConfig SettingsStore::play_config() const {
    PlayConfig c;
    c.assist_delta = assist_delta();
    c.touch = _device.is_touch_mode();
    c.handheld = _device.is_handheld();
    c.offset = timing_offset();
    c.note_speed = note_speed();
    c.touch_lead = c.handheld ? _typed.touch_lead_ms / 1000.0 : 0.0;
    c.tilt_threshold = _typed.gyro_sens;
    c.fx_scale = fx_scale();
    return c;
}

double SettingsStore::fx_scale() const {
    // Negative means no override, so 0.0 is a real one that turns the scale down to nothing.
    if (_fx_override >= 0.0) return _fx_override;
    switch (_typed.fx_level) {
        case EffectLevel::Low:
            return 0.55;
        case EffectLevel::High:
            return 1.35;
        case EffectLevel::Mid:
            break;
    }
    return 1.0;
}

bool SettingsStore::bloom_enabled() const {
    return _bloom_override >= 0 ? _bloom_override == 1 : _typed.bloom;
}

void SettingsStore::set_session_quality(double fx_scale_value, bool bloom_on) {
    // Clamped at zero because a negative value would read as no override; NaN and infinity also
    // become 0.0.
    _fx_override = std::isfinite(fx_scale_value) ? std::max(fx_scale_value, 0.0) : 0.0;
    _bloom_override = bloom_on ? 1 : 0;
    _auto_degraded = true;
    session_quality_changed.emit();
}

void SettingsStore::clear_session_quality() {
    _fx_override = -1.0;
    _bloom_override = -1;
    _auto_degraded = false;
    session_quality_changed.emit();
}

}  // namespace qv
