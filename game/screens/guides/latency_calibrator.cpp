/*
 * Measures how far a player's taps lie from a looping click and turns that into an offset setting.
 * _enter_tree() builds the panel and the click player; press_start() clears the last run and
 * starts the loop, _process() advances the run's own time, and press_pad() compares a tap with the
 * time that raw_audio_now() gives. When _taps holds TARGET_TAPS errors, finish() derives the
 * recommendation, and press_apply() stores it and closes. _running and _closing decide which
 * presses count, and set_phase() brings the widgets in line.
 */
#include "game/screens/guides/latency_calibrator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/data/settings_table.h"
#include "game/screens/shell/modal_look.h"
#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/audio/audio_server.h"
#include "platform/audio/audio_stream_player.h"
#include "platform/audio/audio_stream_wav.h"
#include "platform/input/key.h"
#include "platform/scene/tween_helpers.h"
#include "platform/ui/box_container.h"
#include "platform/ui/button.h"
#include "platform/ui/center_container.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"

namespace qv {

namespace {

constexpr Color DIMMER = Color(0.006f, 0.012f, 0.028f, 1.0f);
constexpr float DIMMER_ALPHA = 0.84f;

using modal_look::fill_parent;
using modal_look::flat_box;

// std::fmod keeps the sign of x, so a negative remainder is lifted by one period: -0.1 with a
// period of 0.5 gives 0.4. m has to be above zero.
double positive_mod(double x, double m) {
    double r = std::fmod(x, m);
    if (r < 0.0) r += m;
    return r;
}

}  // namespace

LatencyCalibrator::LatencyCalibrator(GameDataParts data)
    : Control("LatencyCalibrator"), _data(std::move(data)) {}
LatencyCalibrator::~LatencyCalibrator() = default;

// ---- pure pieces ----

std::vector<int16_t> LatencyCalibrator::make_click_samples() {
    // One click followed by silence: frames from SOUND_FRAMES on keep their zeros. SOUND_FRAMES
    // must not exceed LOOP_FRAMES, or the loop would write past the buffer.
    std::vector<int16_t> out(LOOP_FRAMES, 0);
    for (int i = 0; i < SOUND_FRAMES; ++i) {
        const double t = static_cast<double>(i);
        const double decay = std::pow(1.0 - t / SOUND_FRAMES, CLICK_DECAY_POWER);
        // A linear rise over ATTACK_FRAMES, so the sound swells from zero instead of starting at
        // full strength.
        const double attack = std::min(t / ATTACK_FRAMES, 1.0);
        double v = std::sin(2.0 * std::numbers::pi * CLICK_HZ * t / MIX_RATE) * decay * attack * CLICK_PEAK;
        // Keeps the cast in range: 1.0 becomes 32767, while 2.0 would be 65534, too large for a
        // signed 16-bit sample.
        v = std::clamp(v, -1.0, 1.0);
        out[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(v * 32767.0));
    }
    return out;
}

std::shared_ptr<AudioStreamWav> LatencyCalibrator::make_click_stream() {
    const std::vector<int16_t> samples = make_click_samples();
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // The low byte goes first, whatever the machine's own order. Going through the unsigned
        // type keeps the bit pattern: -2 is 0xFFFE and is stored as FE, FF.
        const auto u = static_cast<uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<uint8_t>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(u >> 8);
    }
    auto wav = std::make_shared<AudioStreamWav>();
    wav->set_format(AudioStreamWav::FORMAT_16_BITS);
    wav->set_stereo(false);
    wav->set_mix_rate(MIX_RATE);
    wav->set_data(bytes);
    wav->set_loop_mode(AudioStreamWav::LOOP_FORWARD);
    wav->set_loop_begin(0);
    // The loop has to last one BEAT_PERIOD, because tap_error() takes each multiple of that period
    // as the moment of a click.
    wav->set_loop_end(LOOP_FRAMES);
    return wav;
}

// Signed distance to the nearest beat, positive when the tap came late. With a period of 0.5 s, a
// clock of 1.04 gives 0.04; 0.97 has phase 0.47, more than half the period, and becomes -0.03. A
// tap exactly halfway counts as late.
double LatencyCalibrator::tap_error(double clock) {
    const double phase = positive_mod(clock, BEAT_PERIOD);
    return phase <= BEAT_PERIOD / 2.0 ? phase : phase - BEAT_PERIOD;
}

// Takes its own copy, so sorting leaves the caller's tap order alone. The middle value lets one
// wild tap move the result little: -10, 20, 30 and 500 give (20 + 30) / 2 = 25, where their mean
// is 135. An empty list gives 0.
double LatencyCalibrator::median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

int LatencyCalibrator::recommend(double median_seconds) {
    const double ms = std::round(median_seconds * 1000.0);  // half away from zero
    // A NaN or infinite value must not reach the cast to int, which is undefined for it.
    if (!std::isfinite(ms)) return 0;
    const SettingDef& row = SettingsTable::row(SettingKey::OffsetMs);
    // The sign is turned round: taps that come late ask for a negative offset. A median of 0.0426
    // s rounds to 43 and becomes -43, if the setting's range allows it. The inner clamp keeps the
    // number within int before the cast, the outer one within the row's lo and hi.
    return std::clamp(static_cast<int>(-std::clamp(ms, -1e6, 1e6)), static_cast<int>(row.lo),
                      static_cast<int>(row.hi));
}

int LatencyCalibrator::ready_count(double elapsed) {
    // Rounds the remaining time up, so with an ARM_TIME of 3 it shows 3 at once, still 3 at 0.2 s
    // and 1 at 2.5 s; the lower bound keeps it from reaching 0.
    return std::max(1, static_cast<int>(std::ceil(ARM_TIME - elapsed)));
}

double LatencyCalibrator::raw_audio_now() const {
    // A clock that has been set replaces the audio reading altogether, checks included.
    if (_clock) return _clock();
    AudioStreamPlayer* p = _player.get();
    AudioServer* server = AudioServer::get();
    // -1 stands for no usable time; the callers test for a value below zero.
    if (!p || !server || !p->is_playing()) return -1.0;
    const double pos = p->get_playback_position();
    const AudioDirector* ad = AudioDirector::get();
    const double latency = ad ? ad->output_latency_ms() / 1000.0 : server->get_output_latency();
    // Estimates what is being heard now: a position of 1.200 s, 0.008 s since the last mix and
    // 0.040 s of latency give 1.168 s. While the latency outweighs the other two, the result is
    // below zero and is reported as -1.
    const double now = pos + server->get_time_since_last_mix() - latency;
    if (!std::isfinite(now) || now < 0.0) return -1.0;
    return now;
}

// ---- texts ----

std::string LatencyCalibrator::tr(std::string_view key) const {
    // Without a locale the key itself is shown, so the panel still has text.
    const Locale* l = Locale::get();
    return l ? l->t(key) : std::string(key);
}

template <class... A>
std::string LatencyCalibrator::tr(std::string_view key, const A&... args) const {
    const Locale* l = Locale::get();
    return l ? l->t(key, args...) : std::string(key);
}

std::string LatencyCalibrator::status_text() const {
    const Label* l = _status.get();
    return l ? l->text() : std::string();
}
std::string LatencyCalibrator::result_text() const {
    const Label* l = _result.get();
    return l ? l->text() : std::string();
}
std::string LatencyCalibrator::hint_text() const {
    const Label* l = _hint.get();
    return l ? l->text() : std::string();
}
Button* LatencyCalibrator::pad() const {
    return _pad.get();
}
QuorvaleButton* LatencyCalibrator::action_button() const {
    return _action.get();
}
QuorvaleButton* LatencyCalibrator::apply_button() const {
    return _apply.get();
}
AudioStreamPlayer* LatencyCalibrator::player() const {
    return _player.get();
}
Control* LatencyCalibrator::panel_box() const {
    return _panel.get();
}

int LatencyCalibrator::lit_markers() const {
    return std::min<int>(static_cast<int>(_taps.size()), TARGET_TAPS);
}

// ---- life ----

void LatencyCalibrator::_enter_tree() {
    Control::_enter_tree();
    // Entering the tree a second time must not build a second panel and player.
    if (_built) return;
    _built = true;
    _kit = UiKit::get();
    const GameDataParts& gd = _data;
    _accent = gd ? gd.catalogue()->song_accent() : UiKit::CYAN;
    fill_parent(*this);
    set_mouse_filter(MouseFilter::Stop);
    set_z_index(120);

    auto* player = make_child<AudioStreamPlayer>("Click");
    player->set_stream(make_click_stream());
    player->set_volume_db(CLICK_DB);
    player->set_bus("Master");
    _player = WeakRef<AudioStreamPlayer>(player);
    // The click has to be heard without the menu music; close() starts it again.
    if (AudioDirector* a = AudioDirector::get()) a->stop_menu_music(0.18);

    build();
    set_phase(Phase::Idle);

    modal_look::pop_in(*this, _panel.get(), 0.97f);
    if (QuorvaleButton* b = _action.get()) b->grab_focus();
}

void LatencyCalibrator::build() {
    // Without a kit there are no widgets and the weak references stay empty, which is why the
    // methods below test them before use.
    if (!_kit) return;
    auto* dim = make_child<ColorRect>(DIMMER, "Dimmer");
    fill_parent(*dim);
    dim->set_modulate(Color(1, 1, 1, DIMMER_ALPHA));
    dim->set_mouse_filter(MouseFilter::Stop);
    auto* host = make_child<CenterContainer>("Host");
    fill_parent(*host);
    host->set_mouse_filter(MouseFilter::Ignore);
    auto* panel = host->make_child<PanelContainer>("Panel");
    panel->set_custom_minimum_size({900, 760});
    panel->add_theme_stylebox_override("panel", _kit->glass_style(_accent, 0.9f, 18));
    _kit->add_liquid_glass(panel, _accent, 18.0f, 0.85f, 0);
    _kit->add_panel_backing(panel, "panel_md", 0.14f);
    _panel = WeakRef<PanelContainer>(panel);
    auto* col = panel->make_child<VBoxContainer>("Column");
    col->add_theme_constant_override("separation", 14);

    // Header
    auto* header = col->make_child<HBoxContainer>("Header");
    auto* titles = header->make_child<VBoxContainer>();
    titles->set_h_size_flags(SIZE_EXPAND_FILL);
    titles->add(_kit->gradient_label("OFFSET CALIBRATION", 34));
    titles->add(_kit->label(tr("calib.subtitle"), 15, UiKit::MUTED));
    auto close_btn = _kit->button(tr("common.close"), "ghost", 44, 18);
    close_btn->set_accent(_accent);
    close_btn->set_v_size_flags(SIZE_SHRINK_CENTER);
    close_btn->pressed.connect(this, [this] { close(); });
    header->add(std::move(close_btn));
    // Glow line, intro
    _kit->add_glow_line(col, _accent, 1.0f);
    auto* intro = col->add(_kit->label(tr("calib.intro"), 16, UiKit::INK));
    intro->set_autowrap_mode(AutowrapMode::WordSmart);
    // Info row
    auto* info = col->make_child<HBoxContainer>("Info");
    info->add_theme_constant_override("separation", 8);
    info->add(_kit->label(tr("calib.current"), 15, UiKit::MUTED));
    const GameDataParts& gd = _data;
    const int stored = gd ? gd.settings()->values().offset_ms : 0;
    char buf[32];
    // The sign is written in front, so 12 reads "+12 ms" and 0 reads "+0 ms". The line is not
    // refreshed later; applying a new value closes the panel.
    std::snprintf(buf, sizeof buf, "%+d ms", stored);
    info->add(_kit->label(buf, 15, _accent));
    auto* gap = info->make_child<Control>();
    gap->set_h_size_flags(SIZE_EXPAND_FILL);
    info->add(_kit->label(tr("calib.sign_hint"), 14, UiKit::DIM));
    // The pad
    auto* pad = col->make_child<Button>();
    pad->set_name("Pad");
    pad->set_custom_minimum_size({0, 236});
    // Fires on the way down. Firing on release would add the length of the press to the measured
    // error.
    pad->set_action_mode(ActionMode::Press);
    pad->set_default_cursor_shape(CursorShape::PointingHand);
    pad->set_focus_mode(FocusMode::All);
    pad->add_theme_stylebox_override("normal",
                                     flat_box(_accent.with_alpha(0.045f), _accent.with_alpha(0.28f), 1, 18));
    pad->add_theme_stylebox_override("hover",
                                     flat_box(_accent.with_alpha(0.09f), _accent.with_alpha(0.7f), 2, 18));
    pad->add_theme_stylebox_override("pressed", flat_box(_accent.with_alpha(0.16f), _accent, 2, 18));
    pad->add_theme_stylebox_override("hover_pressed", flat_box(_accent.with_alpha(0.16f), _accent, 2, 18));
    pad->add_theme_stylebox_override("focus", flat_box(Color(0, 0, 0, 0), _accent.with_alpha(0.85f), 2, 18));
    pad->add_theme_stylebox_override("disabled",
                                     flat_box(Color(1, 1, 1, 0.02f), Color(1, 1, 1, 0.08f), 1, 18));
    pad->pressed.connect(this, [this] { press_pad(); });
    _pad = WeakRef<Button>(pad);
    auto* pad_col = pad->make_child<VBoxContainer>();
    fill_parent(*pad_col);
    pad_col->set_alignment(BoxAlignment::Center);
    // The column and its labels cover the pad, so they let the mouse through to it.
    pad_col->set_mouse_filter(MouseFilter::Ignore);
    auto* pad_title = pad_col->add(_kit->display_label("TAP", 72, _accent));
    pad_title->set_horizontal_alignment(HorizontalAlignment::Center);
    pad_title->set_mouse_filter(MouseFilter::Ignore);
    _pad_title = WeakRef<Label>(pad_title);
    auto* pad_hint = pad_col->add(_kit->label("", 16, UiKit::MUTED));
    pad_hint->set_horizontal_alignment(HorizontalAlignment::Center);
    pad_hint->set_mouse_filter(MouseFilter::Ignore);
    _pad_hint = WeakRef<Label>(pad_hint);
    // Status
    auto* status = col->add(_kit->label("", 17, UiKit::INK));
    status->set_horizontal_alignment(HorizontalAlignment::Center);
    _status = WeakRef<Label>(status);
    // Markers
    auto* marks = col->make_child<HBoxContainer>("Markers");
    marks->set_alignment(BoxAlignment::Center);
    marks->add_theme_constant_override("separation", 14);
    for (int i = 0; i < TARGET_TAPS; ++i) {
        auto* m = marks->make_child<PanelContainer>();
        m->set_custom_minimum_size({14, 14});
        m->add_theme_stylebox_override("panel", flat_box(Color(1, 1, 1, 0.12f), Color(1, 1, 1, 0.2f), 1, 7));
        _markers[static_cast<size_t>(i)] = WeakRef<Control>(m);
    }
    // Result box
    auto* result_box = col->make_child<PanelContainer>("ResultBox");
    auto rs = flat_box(Color(1, 1, 1, 0.03f), Color(1, 1, 1, 0.08f), 1, 14);
    rs->set_content_margin_all(16);
    result_box->add_theme_stylebox_override("panel", rs);
    auto* rrow = result_box->make_child<HBoxContainer>();
    auto* rcol = rrow->make_child<VBoxContainer>();
    rcol->set_h_size_flags(SIZE_EXPAND_FILL);
    _result = WeakRef<Label>(rcol->add(_kit->label("", 22, UiKit::MUTED)));
    auto* hint = rcol->add(_kit->label("", 14, UiKit::MUTED));
    hint->set_autowrap_mode(AutowrapMode::WordSmart);
    _hint = WeakRef<Label>(hint);
    auto apply = _kit->button(tr("calib.apply"), "primary", 48, 18);
    apply->set_accent(_accent);
    apply->set_v_size_flags(SIZE_SHRINK_CENTER);
    apply->pressed.connect(this, [this] { press_apply(); });
    _apply = WeakRef<QuorvaleButton>(rrow->add(std::move(apply)));
    // Actions
    auto* actions = col->make_child<HBoxContainer>("Actions");
    actions->set_alignment(BoxAlignment::Center);
    actions->add_theme_constant_override("separation", 16);
    auto action = _kit->button(tr("calib.start"), "primary", 50, 18);
    action->set_accent(_accent);
    action->set_custom_minimum_size({200, 50});
    action->pressed.connect(this, [this] { press_start(); });
    _action = WeakRef<QuorvaleButton>(actions->add(std::move(action)));
    auto cancel = _kit->button(tr("calib.cancel"), "ghost", 50, 18);
    cancel->set_accent(_accent);
    cancel->set_custom_minimum_size({160, 50});
    cancel->pressed.connect(this, [this] { close(); });
    actions->add(std::move(cancel));
    // Footer
    auto* footer = col->add(_kit->micro_label(tr("calib.footer"), 12, UiKit::DIM));
    footer->set_horizontal_alignment(HorizontalAlignment::Center);

    _kit->fit_panel_to_viewport(host, panel, 16.0f);
}

// Rewrites the widgets for the phase and relights the markers, so press_pad() calls it again with
// Running after each accepted tap. _taps has to be up to date before the call, and for Done
// _recommendation too, since both are read here.
void LatencyCalibrator::set_phase(Phase phase) {
    _phase = phase;
    Button* pad = _pad.get();
    Label* title = _pad_title.get();
    Label* phint = _pad_hint.get();
    QuorvaleButton* action = _action.get();
    QuorvaleButton* apply = _apply.get();
    Label* result = _result.get();
    Label* hint = _hint.get();
    Label* status = _status.get();
    auto set_alpha = [](Label* l, float a) {
        if (l) l->set_modulate(Color(1, 1, 1, a));
    };
    switch (phase) {
        case Phase::Idle:
            if (pad) pad->set_disabled(true);
            if (title) title->set_text("TAP");
            if (phint) phint->set_text(tr("calib.idle_tap_hint"));
            set_alpha(title, 0.5f);
            set_alpha(phint, 0.7f);
            if (status) status->set_text(tr("calib.idle_status"));
            if (result) {
                result->set_text(tr("calib.waiting"));
                result->add_theme_color_override("font_color", UiKit::MUTED);
            }
            if (hint) hint->set_text(tr("calib.wait_hint"));
            if (action) {
                action->set_text(tr("calib.start"));
                action->set_disabled(false);
            }
            if (apply) apply->hide();
            break;
        // The status line and the brightness of the pad's labels are left alone here:
        // write_status() and _process() set them during a run.
        case Phase::Running:
            if (pad) pad->set_disabled(false);
            if (title) title->set_text("TAP");
            if (phint) phint->set_text(tr("calib.tap_hint"));
            if (result) {
                result->set_text(tr("calib.sampling"));
                result->add_theme_color_override("font_color", UiKit::MUTED);
            }
            if (hint) hint->set_text(tr("calib.sample_hint"));
            if (action) {
                action->set_text(tr("calib.sampling_btn"));
                action->set_disabled(true);
            }
            if (apply) apply->hide();
            break;
        case Phase::Done: {
            if (pad) pad->set_disabled(true);
            if (title) title->set_text("DONE");
            if (phint) phint->set_text(tr("calib.done_title"));
            set_alpha(title, 0.5f);
            set_alpha(phint, 0.7f);
            if (status) status->set_text(tr("calib.done_status"));
            if (result) {
                result->set_text(tr("calib.result", _recommendation));
                result->add_theme_color_override("font_color", _accent);
            }
            if (hint) {
                // Negative means the taps came late, positive early; the text gets the size
                // without the sign, so -43 is passed as 43.
                if (_recommendation < 0)
                    hint->set_text(tr("calib.late", -_recommendation));
                else if (_recommendation > 0)
                    hint->set_text(tr("calib.early", _recommendation));
                else
                    hint->set_text(tr("calib.aligned"));
            }
            if (action) {
                action->set_text(tr("calib.retry"));
                action->set_disabled(false);
                if (!_styled_normal) {
                    _styled_normal = true;
                    action->set_variant("normal");
                }
            }
            if (apply) apply->show();
            break;
        }
    }
    for (int i = 0; i < TARGET_TAPS; ++i) {
        auto* m = dynamic_cast<PanelContainer*>(_markers[static_cast<size_t>(i)].get());
        if (!m) continue;
        const bool on = i < lit_markers();
        m->add_theme_stylebox_override("panel",
                                       on ? flat_box(_accent, _accent, 1, 7)
                                          : flat_box(Color(1, 1, 1, 0.12f), Color(1, 1, 1, 0.2f), 1, 7));
    }
}

void LatencyCalibrator::press_start() {
    // Serves the first start and the retry; a press during a run or while closing does nothing.
    if (_running || _closing) return;
    _running = true;
    _elapsed = 0.0;
    // Lies far back, so that the first tap passes the MIN_TAP_GAP test.
    _last_tap = -10.0;
    _taps.clear();
    _recommendation = 0;
    // Equals no code that write_status() forms, so the first frame writes the line.
    _status_code = -1;
    // Comes after the clearing, so the markers go dark, and before the focus call, so that the
    // focus goes to a pad that is enabled.
    set_phase(Phase::Running);
    if (AudioStreamPlayer* p = _player.get()) p->play(0.0);
    if (Button* pad = _pad.get()) pad->grab_focus();
}

void LatencyCalibrator::_process(double delta) {
    if (!_running) return;
    _elapsed += delta;
    const double clock = raw_audio_now();
    // With no audio time the pulse rests, but the countdown and the status go on.
    if (clock >= 0.0) {
        // The pulse is 1 on the beat and falls fast after it: 0.1 s later e^-0.6 is about 0.55,
        // which gives the title an alpha of 0.55 + 0.45 * 0.55, about 0.80.
        const double pulse = std::exp(-6.0 * positive_mod(clock, BEAT_PERIOD));
        if (Label* t = _pad_title.get())
            t->set_modulate(Color(1, 1, 1, static_cast<float>(0.55 + 0.45 * pulse)));
        if (Label* h = _pad_hint.get())
            h->set_modulate(Color(1, 1, 1, static_cast<float>(0.6 + 0.4 * pulse)));
    }
    write_status();
}

void LatencyCalibrator::write_status() {
    Label* s = _status.get();
    if (!s) return;
    const int n = static_cast<int>(_taps.size());
    // The line is looked up again only when what it says changes; a press's own text stays until then.
    const int code = _elapsed < ARM_TIME ? ready_count(_elapsed) : 100 + n;
    if (code == _status_code) return;
    _status_code = code;
    if (_elapsed < ARM_TIME)
        s->set_text(tr("calib.ready", ready_count(_elapsed)));
    else if (n == 0)
        s->set_text(tr("calib.follow", TARGET_TAPS));
    else
        s->set_text(tr("calib.progress", n, TARGET_TAPS, TARGET_TAPS - n));
}

void LatencyCalibrator::press_pad() {
    if (!_running || _elapsed < ARM_TIME) return;
    // Measured from the last accepted tap, as _last_tap is not moved by a rejected one.
    if (_elapsed - _last_tap < MIN_TAP_GAP) return;
    const double clock = raw_audio_now();
    if (clock < 0.0) return;
    const double error = tap_error(clock);
    Label* s = _status.get();
    // tap_error() is at most half a period, so MAX_ERROR rejects something only if it is below
    // that. A rejected tap leaves the count as it was, so write_status() does not replace this
    // message on the next frame.
    if (std::abs(error) > MAX_ERROR) {
        if (s) s->set_text(tr("calib.ignored", static_cast<int>(_taps.size()), TARGET_TAPS));
        return;
    }
    _last_tap = _elapsed;
    // Stored before set_phase(), which lights the markers by the size of _taps.
    _taps.push_back(error);
    set_phase(Phase::Running);
    if (s)
        s->set_text(tr("calib.tap_ok", static_cast<int>(_taps.size()), TARGET_TAPS,
                       static_cast<int>(std::lround(error * 1000.0))));
    if (static_cast<int>(_taps.size()) >= TARGET_TAPS) finish();
}

void LatencyCalibrator::finish() {
    // Ends the tapping and keeps _process() from writing over the final texts.
    _running = false;
    if (AudioStreamPlayer* p = _player.get()) p->stop();
    _recommendation = recommend(median(_taps));
    set_phase(Phase::Done);
    // At the end of the frame, so that the press that finished the run has let go of the focus.
    WeakRef<LatencyCalibrator> self(this);
    // The panel may be closing or gone by the time this runs, so it goes through a weak reference
    // and checks again.
    call_deferred([self] {
        LatencyCalibrator* c = self.get();
        if (!c || c->_closing) return;
        if (QuorvaleButton* a = c->_apply.get(); a && a->is_visible()) a->grab_focus();
    });
    if (AudioDirector* a = AudioDirector::get()) a->play_ui();
}

void LatencyCalibrator::press_apply() {
    // Nothing is stored from an unfinished run, nor a second time during the fade.
    if (_running || static_cast<int>(_taps.size()) < TARGET_TAPS || _closing) return;
    // Saved before the signal, so that a listener that reads the setting finds the new value.
    // Without a store the signal still goes out.
    if (SettingsStore* settings = _data.settings())
        settings->set_setting(SettingKey::OffsetMs, Variant(static_cast<int64_t>(_recommendation)));
    applied.emit(_recommendation);
    close();
}

void LatencyCalibrator::close() {
    // The close button, cancel, Escape and applying all end here; the flag keeps a second call
    // from starting a second fade or emitting closed twice.
    if (_closing) return;
    _closing = true;
    // Taps and frame updates stop at once, while the panel is still fading.
    _running = false;
    if (AudioStreamPlayer* p = _player.get()) p->stop();
    if (AudioDirector* a = AudioDirector::get()) a->start_menu_music();
    Tween* tw = create_tween();
    tw->set_parallel(true);
    tween_alpha(*tw, this, 0.0f, 0.14);
    if (PanelContainer* p = _panel.get()) tween_scale(*tw, p, Vec2{0.97f, 0.97f}, 0.14);
    // The signal goes out after the fade and before the panel is queued for deletion, so a
    // listener still finds it whole.
    tw->finished.connect(this, [this] {
        closed.emit();
        queue_free();
    });
}

void LatencyCalibrator::_unhandled_input(InputEvent& event) {
    if (event.kind != InputKind::Key || !event.pressed || event.echo) return;
    // A match on the logical code or on the physical one is enough.
    if (event.keycode != Key::ESCAPE && event.physical_keycode != Key::ESCAPE) return;
    event.handled = true;
    close();
}

}  // namespace qv
