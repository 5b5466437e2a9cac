// The row factories of the settings panel and its play and visual pages.
#include <cmath>

#include "game/data/settings_table.h"
#include "game/screens/guides/settings_card.h"
#include "game/screens/guides/settings_modal.h"
#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/haptics.h"
#include "game/services/locale.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/segment_control.h"
#include "game/ui_kit/toggle_pill.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/scene/tween_helpers.h"
#include "platform/ui/box_container.h"
#include "platform/ui/h_slider.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv {

// Each row factory starts from this card, which takes the accent as it is at that moment.
std::unique_ptr<SettingsCard> SettingsModal::_card() {
    return std::make_unique<SettingsCard>(_accent);
}

// Makes the square icon frame at the left of a row, tinted with the accent at low alpha so that
// the icon stands out. An empty icon name, or no kit, gives the frame alone.
std::unique_ptr<Control> SettingsModal::_badge(std::string_view icon, float px, float icon_px) {
    auto badge = std::make_unique<PanelContainer>("Badge");
    auto st = std::make_shared<StyleBoxFlat>();
    st->bg_color = _accent.with_alpha(0.1f);
    st->border_color = _accent.with_alpha(0.26f);
    st->set_border_width_all(1);
    st->set_corner_radius_all(10);
    badge->add_theme_stylebox_override("panel", st);
    badge->set_custom_minimum_size({px, px});
    // The metas mark which parts carry the accent, so that code walking the panel can find and
    // recolour them. accent_alpha repeats the 0.95 used for the icon's tint above; change the two
    // together.
    badge->set_meta("accent_badge", true);
    badge->set_mouse_filter(MouseFilter::Ignore);
    if (_kit && !icon.empty()) {
        auto img = _kit->icon_rect(icon, static_cast<int>(icon_px), _accent.with_alpha(0.95f));
        img->set_meta("accent_icon", true);
        img->set_meta("accent_alpha", 0.95);
        img->set_h_size_flags(SIZE_SHRINK_CENTER);
        img->set_v_size_flags(SIZE_SHRINK_CENTER);
        badge->add(std::move(img));
    }
    badge->set_v_size_flags(SIZE_SHRINK_CENTER);
    return badge;
}

// Stacks the title over an optional description; an empty description adds no label, so no gap is
// left under the title. It uses the kit unchecked, so callers must make sure there is one, as the
// page builders do at their start.
std::unique_ptr<BoxContainer> SettingsModal::_text_col(std::string_view title, std::string_view desc) {
    auto col = std::make_unique<VBoxContainer>("Text");
    // Taking all the spare width is what pushes a control placed after the text to the far end of
    // the line.
    col->set_h_size_flags(SIZE_EXPAND_FILL);
    col->add_theme_constant_override("separation", 3);
    col->set_mouse_filter(MouseFilter::Ignore);
    auto* t = col->add(_kit->label(title, 19));
    t->set_autowrap_mode(AutowrapMode::WordSmart);
    t->set_mouse_filter(MouseFilter::Ignore);
    if (!desc.empty()) {
        auto* d = col->add(_kit->label(desc, 14, UiKit::MUTED));
        d->set_autowrap_mode(AutowrapMode::WordSmart);
        d->set_mouse_filter(MouseFilter::Ignore);
    }
    return col;
}

// Lays out badge, text and control on one line, for controls narrow enough to sit beside their
// description. It takes ownership of the control; a null one gives a card with text only.
// _stack_row is the counterpart for wide controls.
std::unique_ptr<SettingsCard> SettingsModal::_row(std::string_view title, std::string_view desc,
                                                  std::unique_ptr<Control> control, std::string_view icon,
                                                  float control_width) {
    auto card = _card();
    auto* line = card->make_child<HBoxContainer>("Line");
    line->add_theme_constant_override("separation", 14);
    if (!icon.empty()) {
        auto* b = line->add(_badge(icon));
        // The line owns the badge; the card is only handed a pointer to it.
        card->set_badge(b);
    }
    line->add(_text_col(title, desc));
    if (control) {
        control->set_v_size_flags(SIZE_SHRINK_CENTER);
        if (control_width > 0.0f) {
            Vec2 m = control->custom_minimum_size();
            // control_width can raise the control's minimum but not lower it. With 360 asked for,
            // a minimum of 138 becomes 360, while one of 420 stays. Zero or less leaves the
            // minimum alone.
            m.x = std::max(m.x, control_width);
            control->set_custom_minimum_size(m);
        }
        line->add_child(std::move(control));
    }
    return card;
}

// Like _row, but the control goes on a line of its own under the text, so it can use the full
// width of the card.
std::unique_ptr<SettingsCard> SettingsModal::_stack_row(std::string_view title, std::string_view desc,
                                                        std::unique_ptr<Control> control,
                                                        std::string_view icon, bool expand) {
    auto card = _card();
    auto* col = card->make_child<VBoxContainer>("Stack");
    col->add_theme_constant_override("separation", 12);
    auto* line = col->make_child<HBoxContainer>("Line");
    line->add_theme_constant_override("separation", 14);
    if (!icon.empty()) card->set_badge(line->add(_badge(icon)));
    line->add(_text_col(title, desc));
    if (control) {
        // With expand the control fills the card, as sliders and grids need. Without it the
        // control keeps its natural width at the start of the line, so a segment of three short
        // options is not stretched.
        control->set_h_size_flags(expand ? SIZE_EXPAND_FILL : SIZE_SHRINK_BEGIN);
        col->add_child(std::move(control));
    }
    return card;
}

// A complete on/off row. The pill saves straight into the setting named by key, so this suits only
// toggles that need no further action; the glass toggle has its own handler for that reason.
std::unique_ptr<SettingsCard> SettingsModal::_toggle_row(std::string_view title, std::string_view desc,
                                                         SettingKey key, bool current,
                                                         std::string_view icon) {
    auto pill = std::make_unique<TogglePill>();
    // The initial state is set before the handler is connected, so building the row cannot write
    // the setting back.
    pill->setup(current, _accent);
    pill->toggled.connect(this, [this, key](bool on) {
        if (_data) _data.settings()->set_setting(key, Variant(on));
    });
    return _row(title, desc, std::move(pill), icon);
}

// A caption and pill without a card, so that several can share one row, as bloom and vertical sync
// do. It saves in the same way as _toggle_row and needs the kit to be present.
std::unique_ptr<Control> SettingsModal::_inline_toggle(std::string_view caption, SettingKey key,
                                                       bool current) {
    auto pair = std::make_unique<HBoxContainer>("InlineToggle");
    pair->add_theme_constant_override("separation", 8);
    auto* cap = pair->add(_kit->label(caption, 15, UiKit::MUTED));
    cap->set_v_size_flags(SIZE_SHRINK_CENTER);
    auto* pill = pair->make_child<TogglePill>();
    pill->setup(current, _accent);
    pill->toggled.connect(this, [this, key](bool on) {
        if (_data) _data.settings()->set_setting(key, Variant(on));
    });
    return pair;
}

// A choice control that saves the picked option's value under key as it is, with no conversion.
// Callers should therefore build the option values and current in the same form, both through
// choice_value or both as int64_t.
std::unique_ptr<Control> SettingsModal::_segment(std::vector<std::pair<std::string, Variant>> options,
                                                 SettingKey key, Variant current) {
    auto seg = std::make_unique<SegmentControl>();
    std::vector<SegmentOption> opts;
    opts.reserve(options.size());
    // options was passed by value, so its strings and variants can be moved out instead of copied.
    for (auto& [label, value] : options) opts.push_back({std::move(label), std::move(value)});
    seg->setup(std::move(opts), std::move(current));
    seg->changed.connect(this, [this, key](const Variant& v) {
        if (_data) _data.settings()->set_setting(key, v);
    });
    return seg;
}

// The read-out beside a slider. It needs the kit; the numeric font is used only if the kit has
// one.
std::unique_ptr<Label> SettingsModal::_value_label(std::string_view text) {
    auto l = _kit->label(text, 18, _accent);
    if (_kit->font_num()) l->add_theme_font_override("font", _kit->font_num());
    l->set_horizontal_alignment(HorizontalAlignment::Right);
    // A fixed minimum width with right alignment keeps the slider next to it from changing length
    // as the text gains or loses a digit.
    l->set_custom_minimum_size({78, 0});
    l->set_v_size_flags(SIZE_SHRINK_CENTER);
    l->set_meta("accent", true);
    return l;
}

// Adds a slider whose limits and step come from the settings table, so the range is defined in one
// place. The box owns the slider; the returned pointer is for connecting handlers, which each
// caller does itself because saving and formatting differ.
HSlider* SettingsModal::_slider_into(BoxContainer* box, SettingKey key, double start) {
    const SettingDef& row = SettingsTable::row(key);
    auto* s = box->make_child<HSlider>("Slider");
    s->set_min(row.lo);
    s->set_max(row.hi);
    s->set_step(row.step);
    // Set after the range, so that the start value meets the setting's own limits and not the
    // slider's defaults, and without a signal, since nothing has been changed by the player yet.
    s->set_value_no_signal(start);
    s->set_h_size_flags(SIZE_EXPAND_FILL);
    s->set_v_size_flags(SIZE_SHRINK_CENTER);
    if (_kit) _kit->style_slider(s, _accent);
    return s;
}

// Makes a label swell briefly to confirm a change. The slider handlers call it when the drag ends,
// not on each step, so that the number stays steady while it is moving.
void SettingsModal::_pop(Label* label) {
    if (!label) return;
    // One pop per label at a time: a new one replaces the one under way.
    if (auto* old = dynamic_cast<Tween*>(label->get_meta("pop_tween").as_object())) old->kill();
    // Computed on each call because the text, and with it the size, may have changed since the
    // last pop.
    label->set_pivot_offset(label->size() * 0.5f);
    label->set_scale({1.14f, 1.14f});
    if (!label->is_inside_tree()) {
        // A label outside the tree gets no tween, so the scale is put back by hand. This also
        // clears any partial scale left by the tween killed above.
        label->set_scale({1, 1});
        return;
    }
    Tween* tw = label->create_tween();
    // Stored weakly, so the meta does not keep a finished tween alive. If a second pop comes while
    // the first is at, say, 1.05, the first is stopped and the scale starts again from 1.14.
    label->set_meta("pop_tween", Variant(WeakRef<Object>(tw)));
    tween_scale(*tw, label, Vec2{1, 1}, 0.28).set_trans(Trans::Back).set_ease(Ease::Out);
}

// Builds the page in display order from the row factories. This check also covers those factories,
// several of which use the kit without testing it.
void SettingsModal::_build_play_page(VBoxContainer* page) {
    if (!_kit || !_loc || !_data) return;
    const Locale& L = *_loc;
    // Assist
    page->add(_stack_row(L.t("settings.assist"), L.t("settings.assist_desc"),
                         _segment({{L.t("settings.assist_loose"), choice_value(Assist::Loose)},
                                   {L.t("settings.assist_standard"), choice_value(Assist::Standard)},
                                   {L.t("settings.assist_strict"), choice_value(Assist::Strict)}},
                                  SettingKey::Assist, choice_value(_data.settings()->values().assist)),
                         "metronome", false));
    // Offset, with the calibrator
    {
        const int stored = _data.settings()->values().offset_ms;
        auto line = std::make_unique<HBoxContainer>("OffsetLine");
        line->add_theme_constant_override("separation", 14);
        HSlider* s = _slider_into(line.get(), SettingKey::OffsetMs, stored);
        Label* value = line->add(_value_label(offset_text(stored)));
        auto cal = _kit->button(L.t("settings.auto_calibrate"), "normal", 40, 16);
        cal->set_accent(_accent);
        // The calibrator is only opened here; the handler changes neither the slider nor the
        // setting.
        cal->pressed.connect(this, [this] { open_calibrator(); });
        line->add(std::move(cal));
        s->value_changed.connect(this, [this, value](double v) {
            // Rounded rather than truncated, because a slider works in doubles: 11.9999 must be
            // stored as 12, and a plain cast would give 11. Negative offsets round the same way,
            // -11.9999 to -12.
            const int ms = static_cast<int>(std::lround(v));
            // Saved on each change during the drag, so the setting and the read-out stay in step.
            // The label can be captured as a plain pointer because it sits in the same line as the
            // slider.
            _data.settings()->set_setting(SettingKey::OffsetMs, Variant(static_cast<int64_t>(ms)));
            value->set_text(offset_text(ms));
        });
        s->drag_ended.connect(this, [this, value](bool) { _pop(value); });
        // Kept so that the offset controls can be reached after this function returns; the line
        // still owns them.
        _offset_slider = WeakRef<HSlider>(s);
        _offset_label = WeakRef<Label>(value);
        page->add(_stack_row(L.t("settings.offset"),
                             L.t("settings.offset_desc",
                                 AudioDirector::get() ? AudioDirector::get()->output_latency_ms() : 0.0),
                             std::move(line), "stopwatch", true));
    }
    // Note speed
    {
        const double speed = _data.settings()->note_speed();
        auto line = std::make_unique<HBoxContainer>("SpeedLine");
        line->add_theme_constant_override("separation", 10);
        auto* slow = line->add(_kit->label(L.t("settings.slow"), 14, UiKit::MUTED));
        slow->set_v_size_flags(SIZE_SHRINK_CENTER);
        HSlider* s = _slider_into(line.get(), SettingKey::NoteSpeed, speed);
        Label* value = line->add(_value_label(speed_text(speed)));
        auto* fast = line->add(_kit->label(L.t("settings.fast"), 14, UiKit::MUTED));
        fast->set_v_size_flags(SIZE_SHRINK_CENTER);
        s->value_changed.connect(this, [this, value](double v) {
            // Snapped to the table's step once, and the same result is both saved and shown, so
            // the label cannot differ from the stored speed.
            const double snapped = snap(v, SettingsTable::row(SettingKey::NoteSpeed).step);
            _data.settings()->set_setting(SettingKey::NoteSpeed, Variant(snapped));
            value->set_text(speed_text(snapped));
        });
        s->drag_ended.connect(this, [this, value](bool) { _pop(value); });
        page->add(
            _row(L.t("settings.speed"), L.t("settings.speed_desc"), std::move(line), "falling-star", 360));
    }
    // Tilt sensitivity
    page->add(
        _stack_row(L.t("settings.gyro"), L.t("settings.gyro_desc"),
                   _segment({{L.t("settings.gyro_8"), Variant(int64_t{8})},
                             {L.t("settings.gyro_10"), Variant(int64_t{10})},
                             {L.t("settings.gyro_14"), Variant(int64_t{14})}},
                            SettingKey::GyroSens, Variant(int64_t{_data.settings()->values().gyro_sens})),
                   "ufo", false));
    // Hit sound
    page->add(_toggle_row(L.t("settings.hit_sound"), L.t("settings.hit_sound_desc"), SettingKey::HitSound,
                          _data.settings()->values().hit_sound, "boombox"));
    // Volumes
    struct Vol {
        // title and desc are translation keys, not text; L.t resolves them when the row is added.
        const char* title;
        const char* desc;
        SettingKey key;
        double start;
        // Whether letting go of the slider plays a UI sound. Only the effects volume sets it, so
        // that the new level can be heard at once; it also picks the row's icon.
        bool click;
    };
    for (const Vol& v : {Vol{"settings.volume", "settings.volume_desc", SettingKey::MusicVolume,
                             _data.settings()->values().music_volume, false},
                         Vol{"settings.sfx", "settings.sfx_desc", SettingKey::SfxVolume,
                             _data.settings()->values().sfx_volume, true}}) {
        const double start = v.start;
        auto line = std::make_unique<HBoxContainer>("VolumeLine");
        line->add_theme_constant_override("separation", 10);
        HSlider* s = _slider_into(line.get(), v.key, start);
        // Read back from the slider rather than taken from start, so the label shows what the
        // slider really holds.
        Label* value = line->add(_value_label(percent_text(s->value())));
        // key is copied out of v, as click is below, because the list of Vol entries no longer
        // exists when the handlers run.
        s->value_changed.connect(this, [this, value, key = v.key](double x) {
            _data.settings()->set_setting(key, Variant(x));
            value->set_text(percent_text(x));
        });
        s->drag_ended.connect(this, [this, value, click = v.click](bool) {
            _pop(value);
            if (click)
                if (AudioDirector* a = AudioDirector::get()) a->play_ui();
        });
        page->add(_row(L.t(v.title), L.t(v.desc), std::move(line), v.click ? "boombox" : "speaker", 380));
    }
}

// Works like the play page, with the same check at the start. Two of its rows depend on the
// device: vertical sync is left out on handhelds, and the vibration row appears only where haptics
// are available.
void SettingsModal::_build_visual_page(VBoxContainer* page) {
    if (!_kit || !_loc || !_data) return;
    const Locale& L = *_loc;
    // Effects level
    page->add(_row(L.t("settings.fx"), L.t("settings.fx_desc"),
                   _segment({{L.t("settings.fx_low"), choice_value(EffectLevel::Low)},
                             {L.t("settings.fx_mid"), choice_value(EffectLevel::Mid)},
                             {L.t("settings.fx_high"), choice_value(EffectLevel::High)}},
                            SettingKey::FxLevel, choice_value(_data.settings()->values().fx_level)),
                   "death-star"));
    // Backdrop brightness
    {
        const double start = _data.settings()->bg_brightness();
        auto line = std::make_unique<HBoxContainer>("BrightnessLine");
        line->add_theme_constant_override("separation", 10);
        HSlider* s = _slider_into(line.get(), SettingKey::BgBrightness, start);
        Label* value = line->add(_value_label(percent_text(start)));
        s->value_changed.connect(this, [this, value](double x) {
            // As with note speed, one snapped value goes to both the setting and the label.
            const double snapped = snap(x, SettingsTable::row(SettingKey::BgBrightness).step);
            _data.settings()->set_setting(SettingKey::BgBrightness, Variant(snapped));
            value->set_text(percent_text(snapped));
        });
        s->drag_ended.connect(this, [this, value](bool) { _pop(value); });
        page->add(
            _row(L.t("settings.brightness"), L.t("settings.brightness_desc"), std::move(line), "ufo", 380));
    }
    // Bloom and vertical sync
    {
        auto pair = std::make_unique<HBoxContainer>("VisualToggles");
        pair->add_theme_constant_override("separation", 22);
        pair->add(_inline_toggle("Bloom", SettingKey::Bloom, _data.settings()->values().bloom));
        // On a handheld the row is still added, with bloom alone in it.
        if (!_data.device()->is_handheld())
            pair->add(
                _inline_toggle(L.t("settings.vsync"), SettingKey::Vsync, _data.settings()->values().vsync));
        page->add(_row(L.t("settings.visual"), L.t("settings.visual_desc"), std::move(pair), "ring", 340));
    }
    // Glass
    {
        auto pill = std::make_unique<TogglePill>();
        pill->setup(_data.settings()->values().glass, _accent);
        // Not a _toggle_row, because saving is not enough here: the kit has to be told as well, so
        // that the switch takes effect without waiting for the setting to be read again.
        pill->toggled.connect(this, [this](bool on) {
            _data.settings()->set_setting(SettingKey::Glass, Variant(on));
            if (_kit) _kit->set_glass_enabled(on);
        });
        page->add(_row(L.t("settings.glass"), L.t("settings.glass_desc"), std::move(pill), "circle"));
    }
    // Frame-rate cap
    page->add(_row(L.t("settings.fps"), L.t("settings.fps_desc"),
                   _segment({{L.t("settings.fps_follow"), Variant(int64_t{0})},
                             {"60 FPS", Variant(int64_t{60})},
                             {"120 FPS", Variant(int64_t{120})},
                             {"144 FPS", Variant(int64_t{144})}},
                            SettingKey::Fps, Variant(int64_t{_data.settings()->values().fps})),
                   "clockwork", 400));
    // Vibration, only where the device can vibrate
    if (Haptics* h = Haptics::get(); h && h->available()) {
        auto seg = std::make_unique<SegmentControl>();
        seg->setup({{L.t("setup.haptic_off"), choice_value(HapticLevel::Off)},
                    {L.t("setup.haptic_light"), choice_value(HapticLevel::Light)},
                    {L.t("setup.haptic_standard"), choice_value(HapticLevel::Standard)},
                    {L.t("setup.haptic_strong"), choice_value(HapticLevel::Strong)}},
                   choice_value(_data.settings()->values().haptic));
        // The level is saved before the preview is asked for, so a preview that reads the setting
        // gets the new strength. Haptics is looked up again because the handler runs long after
        // the check made while building.
        seg->changed.connect(this, [this](const Variant& v) {
            _data.settings()->set_setting(SettingKey::Haptic, v);
            if (Haptics* hh = Haptics::get()) hh->preview();
        });
        page->add(_row(L.t("setup.haptic_title"), L.t("setup.haptic_desc"), std::move(seg), "boombox", 360));
    }
}

}  // namespace qv
