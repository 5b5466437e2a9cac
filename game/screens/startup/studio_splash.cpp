/*
 * Plays a studio video, or shows a still card when there is no video or it does not start. The
 * video path runs from start_video() through probe() to end_sequence(); the card path waits for
 * _process() to call reveal(). Both end their hold in wait_gate(), which fades out at once if
 * release() has been called and otherwise leaves that to _process(). A key, click or touch skips
 * straight to the fade. finish() emits the signal and frees the node, and the music level lowered
 * for the video is put back on the way out.
 */
#include "game/screens/startup/studio_splash.h"

#include <algorithm>
#include <string>

#include "game/services/game_data.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/audio/audio_server.h"
#include "platform/core/log.h"
#include "platform/io/resources.h"
#include "platform/render/image.h"
#include "platform/render/texture.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_helpers.h"
#include "platform/ui/box_container.h"
#include "platform/ui/center_container.h"
#include "platform/ui/label.h"
#include "platform/ui/texture_rect.h"
#include "platform/video/video_rect.h"
#include "platform/video/video_stream_player.h"
#include "platform/video/video_stream_theora.h"

namespace qv {

namespace {

// Tries the plain path first and then the same path with ".ogv" added. A candidate that is absent,
// has no file path or does not load is passed over, and null after both makes _ready() build the
// card.
std::unique_ptr<VideoStreamPlayer> default_player() {
    for (std::string name :
         {std::string(StudioSplash::VIDEO_PATH), std::string(StudioSplash::VIDEO_PATH) + ".ogv"}) {
        if (!Resources::exists(name)) continue;
        const auto path = Resources::path_of(name);
        if (!path) continue;
        auto stream = VideoStreamTheora::load_from_file(*path);
        if (!stream) continue;
        auto player = std::make_unique<VideoStreamPlayer>();
        player->set_stream(std::move(stream));
        return player;
    }
    return nullptr;
}

std::shared_ptr<Texture> default_logo() {
    if (!Resources::exists(StudioSplash::LOGO_PATH)) return nullptr;
    const auto path = Resources::path_of(StudioSplash::LOGO_PATH);
    return path ? Texture::load_png(*path) : nullptr;
}

Color accent_now(const GameDataParts& data) {
    const SongCatalogue* catalogue = data.catalogue();
    return catalogue ? catalogue->song_accent() : UiKit::CYAN;
}

std::shared_ptr<Texture> backdrop_texture() {
    Image img(8, 256);
    for (int y = 0; y < 256; ++y) {
        // Dividing by 255 and not 256 makes the last row reach the bottom colour exactly: row 0
        // gives 0.0 and row 255 gives 1.0. The 8 pixels of a row are equal, so stretching the
        // image sideways changes nothing.
        const Color c = StudioSplash::BACKDROP_TOP.lerp(StudioSplash::BACKDROP_BOTTOM, y / 255.0f);
        for (int x = 0; x < 8; ++x) img.set_pixel(x, y, c);
    }
    return Texture::create_from_image(img);
}

TextureRect* add_backdrop(Control* parent) {
    auto* r = parent->make_child<TextureRect>("Backdrop");
    r->set_texture(backdrop_texture());
    r->set_expand_mode(ExpandMode::IgnoreSize);
    r->set_stretch_mode(StretchMode::Scale);
    r->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    r->set_mouse_filter(MouseFilter::Ignore);
    return r;
}

TextureRect* add_stretched(Control* parent, std::shared_ptr<Texture> tex, Rect2 rect, const char* name) {
    auto* r = parent->make_child<TextureRect>(name);
    r->set_texture(std::move(tex));
    r->set_expand_mode(ExpandMode::IgnoreSize);
    r->set_stretch_mode(StretchMode::Scale);
    r->set_mouse_filter(MouseFilter::Ignore);
    r->set_position(rect.position);
    r->set_size(rect.size);
    // The pivot in the middle makes the scale tweens of burst() grow the picture outwards from its
    // centre, not from its top left corner.
    r->set_pivot_offset(rect.size * 0.5f);
    return r;
}

}  // namespace

StudioSplash::StudioSplash(Options options) : Control("StudioSplash"), _options(std::move(options)) {
    // Callers can put in their own loaders; empty ones are filled here, so the later code calls
    // them without a test.
    if (!_options.make_player) _options.make_player = default_player;
    if (!_options.load_logo) _options.load_logo = default_logo;
}

StudioSplash::~StudioSplash() = default;

// Finds the largest centred rectangle of the video's aspect that fits into `size`. With an aspect
// of 2 and a size of 1000 by 400, the full width would need a height of 500; so the height becomes
// 400, the width 800, and the left edge lies at 100.
Rect2 StudioSplash::picture_rect(Vec2 size) {
    float w = size.x;
    float h = w / VIDEO_ASPECT;
    if (h > size.y) {
        h = size.y;
        w = h * VIDEO_ASPECT;
    }
    return Rect2({(size.x - w) * 0.5f, (size.y - h) * 0.5f}, {w, h});
}

void StudioSplash::_ready() {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Stop);
    // The splash starts transparent; start_video() or reveal() fades it in. It already stops the
    // pointer during that time.
    set_modulate(Color(1, 1, 1, 0));
    std::unique_ptr<VideoStreamPlayer> player = _options.make_player();
    if (player) {
        _video_root = make_child<Control>("VideoRoot");
        _video_root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        _video_root->set_mouse_filter(MouseFilter::Ignore);
        // The order of adding is the order of the layers: backdrop, video, then effects on top.
        add_backdrop(_video_root);
        _player = _video_root->add(std::move(player));
        _player->set_speed_scale(VIDEO_SPEED);
        _player->set_volume_db(SOUND_DB);
        _player->set_bus("Master");
        _player->finished.connect(this, [this] { end_sequence(); });
        _video_rect = _video_root->make_child<VideoRect>("Video");
        _video_rect->set_player(_player);
        _video_rect->set_size(size());
        _video_rect->set_modulate(Color(1, 1, 1, VIDEO_ALPHA));
        _fx_layer = _video_root->make_child<Control>("Effects");
        _fx_layer->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        _fx_layer->set_mouse_filter(MouseFilter::Ignore);
        // The video rectangle has no anchors that follow the splash, so its size is copied again
        // on a resize. The test covers the time after fall_back(), which clears the pointer.
        resized.connect(this, [this] {
            if (_video_rect) _video_rect->set_size(size());
        });
        start_video();
    } else {
        build_card();
        // A new card has no final size yet, so the reveal is left to the next _process().
        _reveal_pending = true;
    }
}

void StudioSplash::start_video() {
    lower_music();
    _player->play();
    tween_alpha(*create_tween(), this, 1.0f, VIDEO_FADE_IN).set_trans(Trans::Quad).set_ease(Ease::Out);
    after(VIDEO_PROBE, [this] { probe(); });
}

void StudioSplash::probe() {
    if (stopped() || !_player) return;
    // Not playing and still at position 0 means that the video did not start. One that is playing,
    // or has moved past 0, counts as started and goes on to the time-out.
    if (!_player->is_playing() && _player->get_stream_position() <= 0.0) {
        fall_back();
        return;
    }
    // The time already spent before the probe is taken off, so the limit counts from the start of
    // playback. With a time-out of 6 s and a probe at 1 s, 5 s would remain.
    after(VIDEO_TIMEOUT - VIDEO_PROBE, [this] {
        if (!stopped()) end_sequence();  // the time-out counts as the end; the video plays on
    });
}

// Swaps the video for the card. The player, the rectangle and the effects layer belong to
// _video_root, so their pointers are cleared here and do not outlive it; later uses find null and
// do nothing.
void StudioSplash::fall_back() {
    restore_music();
    if (_player) _player->stop();
    _player = nullptr;
    _video_rect = nullptr;
    _fx_layer = nullptr;
    if (_video_root) {
        _video_root->queue_free();
        _video_root = nullptr;
    }
    build_card();
    _reveal_pending = true;  // the reveal waits one frame so that the layout has sized the card
}

void StudioSplash::end_sequence() {
    // The video's end and the time-out may both come; one burst and one hold are enough.
    if (stopped() || _ended) return;
    _ended = true;
    burst();
    // The gate is asked for only after this hold, so the burst has time to show even if the gate
    // is already open.
    after(VIDEO_HOLD + 0.3, [this] {
        if (stopped()) return;
        wait_gate();
    });
}

// Adds a glow, a ring and a line around the mark in the video and lets them swell and fade.
// Without an effects layer or a UiKit it does nothing, and the sequence goes on as usual.
void StudioSplash::burst() {
    UiKit* kit = UiKit::get();
    if (!_fx_layer || !kit) return;
    const Rect2 r = picture_rect(size());
    // The centre is given as fractions of the picture, not of the splash, so it stays on the mark
    // when the video has bars beside or above it.
    const Vec2 p = r.position + Vec2(MARK_CENTER_X * r.size.x, MARK_CENTER_Y * r.size.y);
    // The effects scale with this unit. For a picture 500 high it is 100: the glow is 600 square
    // and the ring 200 square, which its scale of 2.3 brings to 460.
    const float u = 0.2f * r.size.y;
    const Color a = accent_now(_options.data);

    auto* glow =
        add_stretched(_fx_layer, kit->glow_texture(), Rect2(p - Vec2(3 * u, 3 * u), {6 * u, 6 * u}), "Glow");
    glow->set_self_modulate(a);
    glow->set_scale({0.7f, 0.7f});
    glow->set_modulate(Color(1, 1, 1, 0));
    Tween* tg = create_tween();
    // Two steps on one tween run in turn, 0.12 s up and 0.50 s down. The scale has a tween of its
    // own so that it runs alongside them for the same 0.62 s.
    tween_alpha(*tg, glow, 0.42f, 0.12);
    tween_alpha(*tg, glow, 0.0f, 0.50);
    tween_scale(*create_tween(), glow, {1.5f, 1.5f}, 0.62).set_trans(Trans::Quint).set_ease(Ease::Out);

    auto* ring = add_stretched(_fx_layer, kit->circle_texture(a, 64, true),
                               Rect2(p - Vec2(u, u), {2 * u, 2 * u}), "Ring");
    ring->set_modulate(Color(1, 1, 1, 0));
    Tween* tr = create_tween();
    tween_alpha(*tr, ring, 0.55f, 0.12);
    tween_alpha(*tr, ring, 0.0f, 0.54);
    tween_scale(*create_tween(), ring, {2.3f, 2.3f}, 0.66).set_trans(Trans::Quint).set_ease(Ease::Out);

    const float lw = 0.4f * r.size.x;
    auto* line =
        add_stretched(_fx_layer, kit->glow_line_texture(a),
                      Rect2({p.x - lw * 0.5f, r.position.y + 0.655f * r.size.y}, {lw, 3.0f}), "Line");
    // Starting at 2 percent of its width, the line opens from the middle to both sides while its
    // height stays the same.
    line->set_scale({0.02f, 1.0f});
    line->set_modulate(Color(1, 1, 1, 0));
    Tween* tl = create_tween();
    tween_alpha(*tl, line, 0.85f, 0.22);
    tween_alpha(*tl, line, 0.0f, 0.4);
    tween_scale(*create_tween(), line, {1.0f, 1.0f}, 0.5).set_trans(Trans::Quart).set_ease(Ease::Out);
}

// Builds the card: a logo, or a halo with a ring when no logo loads, above a rule and the studio
// name. Without a UiKit the rule and name are left out and their pointers stay null, which
// reveal() tests for.
void StudioSplash::build_card() {
    const Color a = accent_now(_options.data);
    UiKit* kit = UiKit::get();
    add_backdrop(this);
    auto* center = make_child<CenterContainer>("Card");
    center->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    center->set_mouse_filter(MouseFilter::Ignore);
    auto* column = center->make_child<VBoxContainer>("Column");
    column->add_theme_constant_override("separation", 34);
    column->set_mouse_filter(MouseFilter::Ignore);

    auto* mark_row = column->make_child<CenterContainer>("MarkRow");
    mark_row->set_mouse_filter(MouseFilter::Ignore);
    _mark = mark_row->make_child<Control>("Mark");
    _mark->set_custom_minimum_size({MARK_SIZE, MARK_SIZE});
    _mark->set_mouse_filter(MouseFilter::Ignore);
    if (auto logo = _options.load_logo()) {
        auto* pic = _mark->make_child<TextureRect>("Logo");
        pic->set_texture(std::move(logo));
        pic->set_expand_mode(ExpandMode::IgnoreSize);
        pic->set_stretch_mode(StretchMode::KeepAspectCentered);
        pic->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        pic->set_mouse_filter(MouseFilter::Ignore);
    } else if (kit) {
        auto* halo = _mark->make_child<TextureRect>("Halo");
        halo->set_texture(kit->glow_texture());
        halo->set_expand_mode(ExpandMode::IgnoreSize);
        halo->set_stretch_mode(StretchMode::Scale);
        halo->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        halo->set_self_modulate(a.with_alpha(0.26f));
        halo->set_mouse_filter(MouseFilter::Ignore);
        auto* ring = _mark->make_child<TextureRect>("Ring");
        // The size passed is 2 less than half the mark, so a mark of 100 gives 48.
        ring->set_texture(kit->circle_texture(a, static_cast<int>(MARK_SIZE / 2 - 2), true));
        ring->set_expand_mode(ExpandMode::IgnoreSize);
        ring->set_stretch_mode(StretchMode::KeepAspectCentered);
        ring->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        ring->set_mouse_filter(MouseFilter::Ignore);
    }
    if (kit) {
        _rule = kit->add_glow_line(column, a, 3.0f);
        _rule->set_custom_minimum_size({360.0f, 3.0f});
        auto name = kit->label(STUDIO_NAME, NAME_SIZE, UiKit::INK);
        name->set_horizontal_alignment(HorizontalAlignment::Center);
        name->set_mouse_filter(MouseFilter::Ignore);
        kit->apply_text_material(name.get(), a, UiKit::MAGENTA);
        _name = column->add(std::move(name));
    }
}

// Starts the card's tweens together and staggers them by delays: the mark ends at 0.52 s, the rule
// at 0.16 + 0.46 = 0.62 s and the name at 0.3 + 0.4 = 0.7 s. It needs the final sizes, because the
// pivots are taken from them.
void StudioSplash::reveal() {
    if (stopped()) return;
    if (_mark) {
        _mark->set_pivot_offset(_mark->size() * 0.5f);
        _mark->set_scale({0.86f, 0.86f});
        tween_scale(*create_tween(), _mark, {1.0f, 1.0f}, 0.52).set_trans(Trans::Quint).set_ease(Ease::Out);
    }
    if (_rule) {
        _rule->set_pivot_offset(_rule->size() * 0.5f);
        _rule->set_scale({0.02f, 1.0f});
        tween_scale(*create_tween(), _rule, {1.0f, 1.0f}, 0.46)
            .set_delay(0.16)
            .set_trans(Trans::Quart)
            .set_ease(Ease::Out);
    }
    if (_name) {
        _name->set_modulate(Color(1, 1, 1, 0));
        tween_alpha(*create_tween(), _name, 1.0f, 0.4).set_delay(0.3);
    }
    tween_alpha(*create_tween(), this, 1.0f, FADE_IN).set_trans(Trans::Quad).set_ease(Ease::Out);
    // The 0.7 s is when the name is fully in, so HOLD counts from the finished card.
    after(0.7 + HOLD, [this] {
        if (stopped()) return;
        wait_gate();
    });
}

// Called when a hold is over. With the gate still shut it only notes that the splash is waiting,
// and _process() looks again in later frames.
void StudioSplash::wait_gate() {
    if (stopped()) return;
    if (_gate_open) {
        fade_out(FADE_OUT);
        return;
    }
    _waiting_gate = true;
}

// Sets the flag and nothing more, so it may come at any moment: an early call does not shorten the
// hold, and a late one is noticed by the next _process().
void StudioSplash::release() {
    _gate_open = true;
}

// Goes to the short fade without asking the gate or waiting for a hold to end.
void StudioSplash::skip() {
    if (_closing || _finished) return;
    fade_out(QUICK_FADE);
}

void StudioSplash::fade_out(double seconds) {
    if (_closing || _finished) return;
    _closing = true;
    // Both pending flags are dropped so that _process() does not start a reveal or another fade
    // while this one runs.
    _waiting_gate = false;
    _reveal_pending = false;
    Tween* t = create_tween();
    tween_alpha(*t, this, 0.0f, seconds).set_trans(Trans::Sine).set_ease(Ease::InOut);
    t->finished.connect(this, [this] { finish(); });
}

void StudioSplash::finish() {
    if (_finished) return;
    _finished = true;
    // The music is back at its level before listeners hear `finished`, and the node is queued for
    // deletion after they have run.
    restore_music();
    finished.emit();
    queue_free();
}

void StudioSplash::_process(double) {
    if (_reveal_pending) {
        _reveal_pending = false;
        reveal();
    }
    // The wait ends when the gate opens or the splash has stopped in some other way, but only the
    // first case starts the fade here.
    if (_waiting_gate && (_gate_open || stopped())) {
        _waiting_gate = false;
        if (!stopped()) fade_out(FADE_OUT);
    }
}

void StudioSplash::_input(InputEvent& e) {
    // Once the fade has begun, presses are no longer taken and can reach other handlers.
    if (_closing || _finished || !is_inside_tree()) return;
    const bool press = e.pressed && (e.kind == InputKind::Key || e.kind == InputKind::MouseButton ||
                                     e.kind == InputKind::ScreenTouch);
    if (!press) return;
    // The press that skips is used up here, so it does not also act on something behind the
    // splash.
    e.handled = true;
    skip();
}

void StudioSplash::_exit_tree() {
    // However the splash leaves (freed with its layer, the scene reloaded), the music comes back.
    restore_music();
    Control::_exit_tree();
}

void StudioSplash::lower_music() {
    AudioServer* server = AudioServer::get();
    // A second call must not get through: it would save the lowered level as the normal one, and
    // the music would stay quiet after the restore.
    if (!server || _lowered) return;
    _music_bus = server->get_bus_index("Music");
    if (_music_bus < 0) return;
    _music_level = server->get_bus_volume_db(_music_bus);
    // The change is relative to the level found. A bus at -6 dB with a duck of -12 dB goes to -18
    // dB, and restore_music() sets the saved -6 dB again.
    server->set_bus_volume_db(_music_bus, _music_level + MUSIC_DUCK_DB);
    _lowered = true;
}

void StudioSplash::restore_music() {
    // fall_back(), finish() and _exit_tree() may call this one after another. The flag lets the
    // first call after a lowering write the level and makes the others do nothing.
    if (!_lowered) return;
    _lowered = false;
    if (AudioServer* server = AudioServer::get()) server->set_bus_volume_db(_music_bus, _music_level);
}

}  // namespace qv
