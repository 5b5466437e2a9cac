/*
 * Runs one play of a song from entering the tree to leaving it. The first entry prepares the field
 * and accent, then a coroutine creates the child nodes in numbered steps spread over frames, and
 * only after the last one do the music and the play loop start. From then on physics steps drive
 * the judging, while frames copy line poses to nodes and turn the loop's events into sound,
 * haptics, effects and HUD changes. The flags _building, _paused, _ending, _finished and
 * _exit_guard decide what each callback may do, so a new path must set them in the same order as
 * the existing ones. A play ends either in the results panel after a short wait or through
 * begin_exit, which lets a single exit signal out.
 */
#include "game/screens/play/game_screen.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/field/fx_layer.h"
#include "game/field/judgment_line.h"
#include "game/field/key_rail.h"
#include "game/field/note_node.h"
#include "game/field/tilt_gauge.h"
#include "game/play/play_event.h"
#include "game/play/play_loop.h"
#include "game/screens/guides/tutorial_modal.h"
#include "game/screens/play/pause_overlay.h"
#include "game/screens/play/results_panel.h"
#include "game/screens/shell/achievement_toast.h"
#include "game/screens/shell/field_wiring.h"
#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/haptics.h"
#include "game/services/locale.h"
#include "game/ui_kit/quorvale_background.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/audio/audio_effect_band_analyzer.h"
#include "platform/audio/audio_server.h"
#include "platform/audio/audio_stream_player.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/ticks.h"
#include "platform/os/os.h"
#include "platform/render/canvas_layer.h"
#include "platform/render/gradient.h"
#include "platform/render/node2d.h"
#include "platform/render/shader.h"
#include "platform/render/shader_material.h"
#include "platform/render/texture.h"
#include "platform/scene/scene_tree.h"
#include "platform/text/text_case.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/texture_rect.h"

namespace qv {

namespace {

bool has_arg(const std::vector<std::string>& args, std::string_view name) {
    return std::find(args.begin(), args.end(), name) != args.end();
}

// Without a settings store the play runs on a default PlayConfig, so the screen can be made with
// no game data at all.
PlayConfig config_now(const GameDataParts& data) {
    const SettingsStore* settings = data.settings();
    return settings ? settings->play_config() : PlayConfig{};
}

}  // namespace

// A capture run implies autoplay: --autoshot alone sets both flags, while --autoplay alone leaves
// capture_shot off. Later code relies on that difference to tell a plain autoplay from a capture.
// Record mode needs the exact text 1, so a value such as true leaves it off.
GameScreen::Options GameScreen::Options::from(const std::vector<std::string>& args,
                                              std::string_view record_env) {
    Options o;
    o.capture_shot = has_arg(args, "--autoshot");
    o.autoplay = has_arg(args, "--autoplay") || o.capture_shot;
    o.perf = has_arg(args, "--perf");
    o.record_mode = record_env == "1";
    return o;
}

GameScreen::Options GameScreen::Options::from_process() {
    return from(OS::get_cmdline_user_args(), OS::get_environment("QV_RECORD_MODE"));
}

// The initialisers read members set before them: _own_field_context needs _options, and
// _field_context needs both. Members are initialised in the order the class declares them, so that
// order has to be kept there. A private context is made only when the caller passes none;
// otherwise _own_field_context stays null and is never dereferenced.
GameScreen::GameScreen(Options options)
    : Control("GameScreen"),
      _options(options),
      _own_field_context(
          _options.field ? nullptr : std::make_unique<FieldContext>(FieldWiring::field_env(_options.data))),
      _field_context(_options.field ? *_options.field : *_own_field_context),
      _field_ui(FieldWiring::field_ui(_options.data)),
      _fx_env(FieldWiring::fx_env(_options.data, _field_context)),
      _field(config_now(_options.data), this) {}

GameScreen::~GameScreen() = default;

// ---------------------------------------------------------------------------------------------
// Creation

void GameScreen::_enter_tree() {
    // The _entered flag keeps the setup to the first entry, so taking the node out and adding it
    // again neither connects the signals twice nor starts a second build.
    Control::_enter_tree();
    if (_entered) return;
    _entered = true;
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Ignore);

    const GameDataParts& gd = _options.data;
    _desktop_mode = gd ? gd.device()->is_desktop_mode() : true;
    resized.connect(this, [this] { _on_view_resized(); });

    // The catalogue may have a difficulty selected that this song lacks. In that case _diff
    // changes to the fallback before the field begins, and the same _diff later reaches the HUD,
    // the pause overlay, the records and the retry signal.
    _diff = gd ? gd.catalogue()->selected_difficulty() : std::string(FALLBACK_DIFFICULTY);
    const SongChart empty_song;
    const SongChart& song = gd ? gd.catalogue()->chart() : empty_song;
    if (!song.difficulty(_diff)) _diff = std::string(FALLBACK_DIFFICULTY);
    _field.begin(song, _diff);
    // The control can still have zero width here because no layout has run, so a 1920 by 1080 view
    // stands in; _on_view_resized supplies the real size afterwards.
    const Vec2 s = size().x > 0 ? size() : Vec2{1920, 1080};
    _field.resize(s.x, s.y);
    _pad = compute_safe_pad();

    _accent = gd ? gd.catalogue()->song_accent() : UiKit::CYAN;
    _grade_colors = HitFeedback::grade_colors(_accent);
    _apply_note_look();
    // A chart without a duration or tempo gets usable numbers instead of zero. The default tempo
    // of 150 gives 60 / 150 = 0.4 seconds a beat. The lower bound of 1 in the division caps a beat
    // at 60 seconds: a tempo of 0.5 stays 0.5 in _bpm but divides as 1.
    _duration = _field.duration() > 0.0 ? _field.duration() : 91.6;
    _bpm = _field.bpm() > 0.0 ? _field.bpm() : 150.0;
    _spb = 60.0 / std::max(_bpm, 1.0);

    if (gd) gd.settings()->settings_changed.connect(this, [this](SettingKey) { _on_settings_changed(); });
    if (Locale* loc = Locale::get())
        loc->language_changed.connect(this, [this](const std::string&) { _on_language_changed(); });

    // The build is deferred so that it begins after the tree has finished entering this node, not
    // in the middle of it.
    call_deferred([this] { start(run_build()); });
}

// Desktop mode needs no padding. On touch both rectangles start as the whole view, so without a
// display_rects callback the window and the safe area are equal.
SafePad GameScreen::compute_safe_pad() const {
    if (_desktop_mode) return {};
    const Vec2 s = size().x > 0 ? size() : Vec2{1920, 1080};
    DisplayRects r{{{0, 0}, s}, {{0, 0}, s}};
    if (_options.display_rects) r = _options.display_rects();
    return PlayHud::safe_pad(true, r.window, r.safe, s);
}

// Each step has a frame of its own, so the cover keeps moving during the build. The screen may
// leave the tree during any wait, which is why every resume checks is_inside_tree before touching
// nodes; leaving early skips finish_build, so neither the loop nor the music starts.
Task GameScreen::run_build() {
    for (int step = 1; step <= BUILD_STEPS; ++step) {
        // The note pictures decoded ahead are waited for a little (behind the cover, the frames go
        // on) rather than decoded again here; one still late after that is decoded at the prebake.
        if (step == 4 && tree()) {
            const double until = tree()->time() + PREBAKE_WAIT_S;
            while (_field_context.awaiting_decoded(_note_look.style) && tree()->time() < until) {
                co_await next_frame();
                if (!is_inside_tree()) co_return;
            }
        }
        run_step(step);
        co_await next_frame();
        if (!is_inside_tree()) co_return;
    }
    finish_build();
}

// The order of the steps matters. Step 3 sets the tempo on lines made in step 2, step 6 attaches
// the music clock to the loop made in step 5, and step 7 hands the HUD a duration that step 6 may
// have raised. A step added or moved must keep these dependencies, and BUILD_STEPS must cover the
// last case.
void GameScreen::run_step(int step) {
    const int64_t t0 = ticks_usec();
    _build_step = step;
    switch (step) {
        case 1:
            _build_background();
            break;
        case 2:
            _build_world();
            break;
        case 3:
            _set_line_bpm();
            break;
        case 4:
            _warm_note_pool();
            break;
        case 5:
            _load_chart();
            break;
        case 6:
            _build_music();
            break;
        case 7:
            _build_hud();
            break;
        case 8:
            _build_pause();
            break;
        case 9:
            _setup_analyzer();
            break;
        case 10:
            _ensure_results();
            break;
        default:
            break;
    }
    prepare_programs();
    if (_options.perf)
        log_warning(format_text("BUILD step=%.1fms", static_cast<double>(ticks_usec() - t0) / 1000.0));
}

// The whole tree is walked after every step, but _prepared_shaders remembers the ids already
// handled, so a shader shared by many nodes is prepared once. A material whose shader is null is
// skipped.
void GameScreen::prepare_programs() {
    // Each step's new shaders are built in its own frame, so no frame of the play compiles one; the
    // note glow is made with the first views of the play, so it is asked for by name.
    auto prepare = [this](const std::shared_ptr<Shader>& shader) {
        if (shader && _prepared_shaders.insert(shader->id()).second) (void)Shader::prepare(*shader);
    };
    if (_build_step == 4) prepare(_field_context.shared_shader(NoteNode::GLOW_SHADER));
    walk([&](Node& n) {
        if (auto* item = dynamic_cast<CanvasItem*>(&n))
            if (const auto& m = item->material()) prepare(m->shader());
    });
}

// _building is cleared first because input, pausing and both frame callbacks return while it is
// set. The music is told to play before the loop starts, and ready_to_play comes last, so a
// listener finds the play already running.
void GameScreen::finish_build() {
    _building = false;
    // In record mode the wall-clock time is logged right after this call and the coloured flash
    // follows at once, so both mark the start of the song.
    if (_music) _music->play(0.0);
    if (_options.record_mode) {
        log_warning(format_text("QV_SONG_T0=%.3f", OS::unix_time()));
        _flash_sync_marker();
    }
    if (AudioDirector* ad = AudioDirector::get()) ad->play_start();
    _loop->start();
    ready_to_play.emit();
}

// ---------------------------------------------------------------------------------------------
// Build steps

void GameScreen::_build_background() {
    auto bg = std::make_unique<QuorvaleBackground>(_options.data);
    bg->menu_mode = false;
    bg->accent = _accent;
    bg->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    bg->set_mouse_filter(MouseFilter::Ignore);
    bg->set_z_index(-10);
    _background = add(std::move(bg));
}

void GameScreen::_build_world() {
    auto world = std::make_unique<Control>("World");
    world->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    world->set_mouse_filter(MouseFilter::Ignore);
    _world = add(std::move(world));

    const PlayLayout& layout = _field.layout();
    if (!_desktop_mode) {
        // The gradient along each guide peaks at the height of the stage base. With a view 1080
        // high the span is 1080 - 148 = 932, so a base at y = 800 gives m = 652 / 932, about 0.70,
        // and the fade continues to a weaker point at 0.88. The clamp keeps m inside the strip,
        // and near the bottom m + 0.18 is held at 1: 0.92 would otherwise give 1.10. The floor of
        // 1 on the span avoids a division by zero in a very low view.
        const float top = 148.0f;
        const float bottom = size().y > 0 ? size().y : 1080.0f;
        const float span = std::max(bottom - top, 1.0f);
        const float m = std::clamp((static_cast<float>(layout.stage_base().y) - top) / span, 0.08f, 0.92f);
        Gradient g;
        g.add_point(0.0f, Color(_accent.r, _accent.g, _accent.b, 0.0f));
        g.add_point(m, Color(_accent.r, _accent.g, _accent.b, 0.34f));
        g.add_point(std::clamp(m + 0.18f, 0.0f, 1.0f), Color(_accent.r, _accent.g, _accent.b, 0.1f));
        g.add_point(1.0f, Color(_accent.r, _accent.g, _accent.b, 0.0f));
        auto tex = Texture::create_from_image(g.make_image_1d(4, 256, true));
        const float w = size().x > 0 ? size().x : 1920.0f;
        // Nine guides stand at lanes -0.8 to 0.8 around the middle of the view. At a width of 1920
        // and a field scale of 1 they run from x = 960 - 384 = 576 to 1344, 96 apart; taking off 2
        // centres each 4-unit strip on its lane. All of them share one texture.
        for (int i = -4; i <= 4; ++i) {
            const float lane = static_cast<float>(i) * 0.2f;
            const float x = w * 0.5f + lane * 480.0f * static_cast<float>(layout.field_scale());
            auto guide = std::make_unique<TextureRect>();
            guide->set_texture(tex);
            guide->set_mouse_filter(MouseFilter::Ignore);
            guide->set_stretch_mode(StretchMode::Scale);
            guide->set_position({x - 2.0f, top});
            guide->set_size({4.0f, span});
            _world->add(std::move(guide));
        }
    }

    // Line holders and note views hang below this node, so moving or scaling it carries the whole
    // playfield along, and stage units turn into view units here.
    auto root = std::make_unique<Node2D>("LineRoot");
    root->set_position(
        {static_cast<float>(layout.stage_base().x), static_cast<float>(layout.stage_base().y)});
    const auto fs = static_cast<float>(layout.field_scale());
    root->set_scale({fs, fs});
    _line_root = _world->add(std::move(root));

    // The slots are built before the loop fills them. The tree owns the holders and lines; _lines,
    // _holders and the slots keep plain pointers to them, so these nodes must not be removed while
    // the play runs.
    _field.build_slots();
    for (int i = 0; i < 3; ++i) {
        auto holder = std::make_unique<Node2D>(format_text("Slot%d", i));
        auto line = std::make_unique<JudgmentLine>(_field_context);
        line->half_width = layout.line_half_width();
        _lines[static_cast<size_t>(i)] = holder->add(std::move(line));
        _holders[static_cast<size_t>(i)] = _line_root->add(std::move(holder));
        _field.slots().set_line(i, _lines[static_cast<size_t>(i)]);
    }
    _field.slots().set_accents(_accent, UiKit::MAGENTA);
    for (JudgmentLine* l : _lines) l->set_base_accent(_accent);

    // Drawing order inside the world goes by z index: note views at 2, effects at 20 and the
    // vignette at 23 over both. The background sits at -10, behind everything here.
    auto fx = std::make_unique<FxLayer>(_fx_env);
    fx->set_z_index(20);
    _fx = _world->add(std::move(fx));

    _apply_glow_strength();
    if (!_vignette) {
        auto v = std::make_unique<ColorRect>();
        v->set_color(Color(1, 1, 1, 1));
        v->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        v->set_mouse_filter(MouseFilter::Ignore);
        v->set_z_index(23);
        if (auto shader = Shader::load(std::string(VIGNETTE_SHADER))) {
            auto mat = std::make_shared<ShaderMaterial>(shader);
            mat->set_shader_parameter("strength", 0.18f);
            mat->set_shader_parameter("softness", 0.68f);
            v->set_material(mat);
        } else {
            v->set_color(Color(1, 1, 1, 0));  // without its shader the vignette would be a white sheet
        }
        _vignette = _world->add(std::move(v));
    }
    _quality.arm();
}

void GameScreen::_set_line_bpm() {
    for (JudgmentLine* l : _lines)
        if (l) l->set_bpm(_bpm);
}

// This step has to follow _build_world, because create_view returns null until _line_root exists.
void GameScreen::_warm_note_pool() {
    // The note textures go into their atlas before the first view takes one, so every play draws
    // from it, not only those after a tutorial packed it; a packed context makes this a no-op.
    _field_context.prebake(_note_look.style);
    _field.warm_note_pool();
}

void GameScreen::_load_chart() {
    const GameDataParts& gd = _options.data;
    const MelodyCurve* melody = gd ? &gd.melody()->curve() : nullptr;
    _field.load_chart(melody);
    if (_options.perf && gd) log_warning(_field.melody_log_line(gd.catalogue()->song_id()));
    // _duration only grows during the build: from the chart or the default, then the loaded field,
    // then the stream. A 120 second chart with a 124.5 second stream plays for 124.5 seconds. The
    // loop is told the value again in _build_music, since the stream length is not known yet.
    _duration = std::max(_duration, _field.duration());
    // The clock follows the music once a stream starts; until then it runs on judge steps.
    _loop = std::make_unique<PlayLoop>(_field, nullptr, &_spectrum);
    _loop->set_autoplay(_options.autoplay);
    _loop->raise_duration(_duration);
}

// The player node is made even when there is no stream, so the rest of the screen can start, pause
// and stop _music in one way. Without a stream the loop's clock gets no source.
void GameScreen::_build_music() {
    auto player = std::make_unique<AudioStreamPlayer>("Music");
    player->set_bus("Music");
    const GameDataParts& gd = _options.data;
    AudioDirector* ad = AudioDirector::get();
    if (_options.music && gd && ad) {
        const std::string path = gd.catalogue()->song_audio();
        ad->prefetch_song(path);
        if (auto stream = ad->song_stream(path)) {
            _duration = std::max(_duration, stream->get_length());
            player->set_stream(std::move(stream));
        }
    }
    player->set_volume_db(MUSIC_DB);
    const bool has_stream = player->get_stream() != nullptr;
    if (_options.music && gd && ad) {
        const double length = has_stream ? player->get_stream()->get_length() : 0.0;
        // The comparison uses the duration after the stream has been counted in, so it reports a
        // stream shorter than the chart, never one that is longer. The _music_warned flag keeps
        // _on_music_finished from reporting the same song a second time.
        const std::string problem = music_problem(gd.catalogue()->song_audio(), has_stream, length,
                                                  std::max(_duration, _field.duration()));
        if (!problem.empty()) {
            log_warning(problem);
            _music_warned = true;
        }
    }
    _music = add(std::move(player));
    // The music clock gets its player before the loop's clock is pointed at it, so the loop never
    // reads a clock without a source.
    _music_clock.set_source(_music, AudioServer::get());
    if (has_stream && _loop) _loop->clock().set_source(&_music_clock);
    _music->finished.connect(this, [this] { _on_music_finished(); });
    if (_loop) _loop->raise_duration(_duration);
}

void GameScreen::_build_hud() {
    PlayHud::Setup s;
    s.accent = _accent;
    s.touch = !_desktop_mode;
    // A capture run is an autoplay too, so it has to be excluded by name: the badge shows for
    // --autoplay alone, and a captured picture has neither the badge nor the tilt gauge.
    s.show_badge = _options.autoplay && !_options.capture_shot;
    s.hide_tilt = _options.capture_shot;
    s.first_note = _field.chart().first_note_time();
    s.duration = _duration;
    s.stage_base_y = _field.layout().stage_base().y;
    s.field_scale = _field.layout().field_scale();
    s.note_speed = _field.config().note_speed;
    s.pad = _pad;
    s.difficulty = _diff;
    s.data = _options.data;
    auto hud = std::make_unique<PlayHud>(std::move(s), _field_ui);
    _hud = add(std::move(hud));
    _hud->pause_requested.connect(this, [this] { _set_paused(true); });
}

void GameScreen::_build_pause() {
    const GameDataParts& gd = _options.data;
    PauseOverlay::Setup s;
    s.accent = _accent;
    s.touch = !_desktop_mode;
    s.title = gd ? gd.catalogue()->song_title() : "";
    s.difficulty = _diff;
    s.level = gd ? gd.catalogue()->difficulty_level(_diff) : 0.0;
    _pause_overlay = add(std::make_unique<PauseOverlay>(std::move(s)));
    _pause_overlay->resume_pressed.connect(this, [this] { _set_paused(false); });
    _pause_overlay->restart_pressed.connect(this, [this] { _request_retry(); });
    _pause_overlay->menu_pressed.connect(this, [this] { _request_menu(); });
    _pause_overlay->tutorial_pressed.connect(this, [this] { _open_tutorial(); });
}

// With no audio server or no Music bus the method returns before _analyzer_added is set, and
// _remove_analyzer then has nothing to undo. The loop already holds the address of _spectrum from
// step 5, so giving the analyzer to _spectrum here reaches the loop without another call.
void GameScreen::_setup_analyzer() {
    AudioServer* server = AudioServer::get();
    if (!server) return;
    const int bus = server->get_bus_index("Music");
    if (bus < 0) return;
    _analyzer_effect = std::make_shared<AudioEffectBandAnalyzer>();
    _analyzer_effect->set_buffer_length(0.1f);
    server->add_bus_effect(bus, _analyzer_effect);
    _analyzer_bus = bus;
    // A new effect goes to the end of the bus, so right after adding it its index is the count
    // minus one: with two effects before, the count is 3 and the index 2. The index is good only
    // for fetching the instance now, as later changes to the bus can shift it.
    _analyzer_index = server->get_bus_effect_count(bus) - 1;
    _analyzer_added = true;
    _analyzer = std::dynamic_pointer_cast<AudioEffectBandAnalyzerInstance>(
        server->get_bus_effect_instance(bus, _analyzer_index));
    _spectrum.set_analyzer(_analyzer);
}

// The teardown runs opposite to the setup: _spectrum lets go of the analyzer first, then the
// instance is dropped, and the effect leaves the bus last. The flag is cleared at the start, so a
// second call does nothing.
void GameScreen::_remove_analyzer() {
    if (!_analyzer_added) return;
    _analyzer_added = false;
    _spectrum.set_analyzer(nullptr);
    _analyzer.reset();
    AudioServer* server = AudioServer::get();
    // By identity: other effects may have been added or removed in front of ours meanwhile.
    if (server && server->get_bus_index("Music") >= 0 && _analyzer_effect)
        server->remove_bus_effect(server->get_bus_index("Music"), _analyzer_effect.get());
    _analyzer_effect.reset();
    _analyzer_index = -1;
}

ResultsPanel* GameScreen::results() const {
    return _results.get();
}

TutorialModal* GameScreen::tutorial() const {
    return _tutorial_modal.get();
}

// Called once by the build and again when the results are due. A live panel is kept; one that is
// gone or queued for deletion is replaced. The new panel holds an empty result in prewarm mode,
// and _show_results fills in the real outcome through present.
void GameScreen::_ensure_results() {
    if (_results.get() && !_results->is_queued_for_deletion()) return;
    auto panel = std::make_unique<ResultsPanel>(_options.data, _field_ui);
    panel->configure(PlayResult{}, _diff, false, _options.autoplay);
    panel->set_prewarm_only(true);
    panel->retry_pressed.connect(this, [this] { _request_retry(); });
    panel->menu_pressed.connect(this, [this] { _request_menu(); });
    panel->next_pressed.connect(this, [this] { _request_next(); });
    _results = WeakRef<ResultsPanel>(add(std::move(panel)));
}

// ---------------------------------------------------------------------------------------------
// Look

void GameScreen::_apply_note_look() {
    // Note views keep a pointer to _note_look, so writing its fields in place changes views that
    // already exist as well as later ones. Without a settings store the current look stays.
    if (const SettingsStore* settings = _options.data.settings()) {
        _note_look.style = settings->values().note_style;
        _note_look.shape = settings->values().note_shape;
    }
}

void GameScreen::_apply_glow_strength() {
    const SettingsStore* settings = _options.data.settings();
    const bool bloom = settings ? settings->bloom_enabled() : true;
    // Either reason is enough for the weak glow: bloom turned off by the player, or the first
    // quality step taken during this play.
    _note_look.glow_strength = (!bloom || _q_glow_low) ? GLOW_WEAK : GLOW_STRONG;
}

// Parts not built yet are skipped, since they take _accent when they are made. _grade_colors is
// assigned in place because the note views point at it.
void GameScreen::_apply_accent() {
    if (_background) _background->set_accent(_accent);
    for (JudgmentLine* l : _lines)
        if (l) l->set_base_accent(_accent);
    if (_hud) _hud->set_accent(_accent);
    if (_pause_overlay) _pause_overlay->set_accent(_accent);
    _grade_colors = HitFeedback::grade_colors(_accent);
}

void GameScreen::_on_settings_changed() {
    _apply_note_look();  // views made during the build show it too
    if (_building) return;
    // A level turned ornate loads its sheets now, where the player is in a menu, not at the first
    // ornate note.
    _field_context.prebake(_note_look.style);
    // The field takes the new config before the loop refreshes its judging windows, so the two
    // agree from the next tick.
    const PlayConfig config = config_now(_options.data);
    _field.apply_config(config);
    if (_loop) _loop->refresh_windows();
    // A changed setting gives the player's own choices priority over what _sample_quality lowered.
    // The session override and the glow flag are both cleared before _apply_glow_strength, which
    // reads them to choose the glow.
    if (SettingsStore* settings = _options.data.settings()) settings->clear_session_quality();
    _q_glow_low = false;
    _apply_glow_strength();
    if (_hud) _hud->refresh_dynamic_labels(config.note_speed);
    if (_pause_overlay) _pause_overlay->refresh_footer();
    const GameDataParts& gd = _options.data;
    if (gd) {
        const Color now = gd.catalogue()->song_accent();
        if (now != _accent) {
            _accent = now;
            _apply_accent();
        }
    }
}

void GameScreen::_on_language_changed() {
    if (const Locale* loc = Locale::get()) loc->retranslate_tree(this);
    if (_hud) {
        _hud->refresh_dynamic_labels(_field.config().note_speed);
        _hud->retranslate_judge();
    }
    if (_pause_overlay) _pause_overlay->refresh_footer();
    ResultsPanel* r = _results.get();
    // Only a panel that is still waiting is thrown away. Once the end wait has begun or the play
    // is finished, the existing one is kept. _results is emptied at once so that _ensure_results
    // builds a new panel without having to wait for the old one to be freed.
    if (r && !r->presented() && !_ending && !_finished) {
        // Freed at the end of the frame: the language signal may still be reaching its labels.
        r->queue_free();  // built again, in the new language, when the results are due
        _results = {};
    }
}

// A resize can arrive during the build, when the line root or the HUD does not exist yet; those
// steps then read the new layout and pad themselves. The root is placed here too because _process
// copies no poses while the play is paused, and the field would otherwise stay at its old place
// until resume.
void GameScreen::_on_view_resized() {
    if (!_entered) return;
    _field.resize(size().x, size().y);
    _pad = compute_safe_pad();
    const PlayLayout& layout = _field.layout();
    if (_line_root) {
        _line_root->set_position(
            {static_cast<float>(layout.stage_base().x), static_cast<float>(layout.stage_base().y)});
        const auto fs = static_cast<float>(layout.field_scale());
        _line_root->set_scale({fs, fs});
    }
    if (_hud) _hud->relayout(_pad, layout.stage_base().y, layout.field_scale());
}

void GameScreen::_flash_sync_marker() {
    auto layer = std::make_unique<CanvasLayer>("SyncFlash", 100);
    auto rect = std::make_unique<ColorRect>();
    rect->set_color(Color(1, 0, 1, 1));
    rect->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    rect->set_mouse_filter(MouseFilter::Ignore);
    layer->add(std::move(rect));
    CanvasLayer* l = add(std::move(layer));
    // The tree owns the layer, and l is only a pointer into it. Taking it out after 0.2 seconds
    // drops the returned owner, which frees the layer and its rectangle.
    after(0.2, [this, l] { remove_child(l); });
}

// ---------------------------------------------------------------------------------------------
// Frames

double GameScreen::song_time() const {
    return _loop ? _loop->clock().now() : 0.0;
}

// Judging runs on the physics step, apart from drawing. _ending is deliberately absent from the
// test: the loop ticks on through the wait before the results and stops once _finished is set.
void GameScreen::_physics_process(double delta) {
    if (_building || _paused || _finished || !_loop) return;
    _loop->tick(delta);
}

// The slots compute poses in doubles and the nodes take floats. The root's rotation goes to
// set_rotation while the holders' is in degrees, so the two setters cannot be swapped.
void GameScreen::copy_line_poses() {
    if (!_line_root) return;
    const LineSlots& slots = _field.slots();
    const LineSlots::RootPose& r = slots.root();
    _line_root->set_position({static_cast<float>(r.position.x), static_cast<float>(r.position.y)});
    _line_root->set_rotation(static_cast<float>(r.rotation));
    _line_root->set_scale({static_cast<float>(r.scale), static_cast<float>(r.scale)});
    for (int i = 0; i < 3; ++i) {
        const LineSlots::HolderPose& h = slots.holder(i);
        Node2D* n = _holders[static_cast<size_t>(i)];
        n->set_position({static_cast<float>(h.position.x), static_cast<float>(h.position.y)});
        n->set_rotation_degrees(static_cast<float>(h.rotation_deg));
    }
}

// The loop advances first, the poses follow, and the events are drained last, so effects appear
// over lines already in their new place. After the results open, _finished and _ending are both
// set and the background alone keeps moving; after an exit without an ending, nothing does.
void GameScreen::_process(double delta) {
    if (_building || _paused || !_loop) return;
    if (_finished && !_ending) return;
    if (!_finished) {
        _loop->frame(delta);
        if (!_field.slots().built()) return;
        copy_line_poses();
        drain_events();
        if (_fx) _fx->update(delta);
        // This is how a play ends by its duration, with no music or with a stream that stopped
        // early. It comes after drain_events, so the last events of the frame are still shown.
        if (_loop->ending() && !_ending) begin_end_wait();
    }
    const double now = _loop->clock().view_now();
    if (_background) {
        _background->set_live(_loop->energy(), _loop->ember(), _loop->glitch());
        const FieldPoint p = _field.slots().parallax_target();
        _background->set_parallax({static_cast<float>(p.x), static_cast<float>(p.y)});
    }
    if (_hud) {
        PlayLoop& loop = *_loop;
        PlayHud::Feed feed;
        feed.earned = loop.tally().earned_weight();
        feed.total = loop.tally().total_weight();
        feed.pending = loop.tally().pending_earned();
        feed.resolved = loop.tally().resolved_weight();
        feed.combo = loop.tally().combo();
        if (!_finished) {
            _hud->update_hud(now, delta, feed, loop.tally().combo_pop, loop.tally().combo_break_flash);
            _hud->update_intro(now, delta);
            if (KeyRail* rail = _hud->key_rail()) rail->set_state(loop.lane_down(), loop.lane_near());
            if (TiltGauge* g = _hud->tilt_gauge())
                g->update_state(loop.tilt(), _field.config().tilt_threshold, loop.tilt_focus(), delta);
        }
    }
    if (!_finished) _sample_quality(delta);
}

// Every event of the frame passes through here once. Hints and lane pulses touch only the HUD and
// stop there; the rest look up a feedback row that says which sound, haptic, effect, flash and
// popup to give. Each output is checked for null, so a missing audio director, haptics, effects
// layer or HUD silences only its own part.
void GameScreen::drain_events() {
    AudioDirector* ad = AudioDirector::get();
    Haptics* hap = Haptics::get();
    std::vector<PlayNote>& notes = _field.notes();
    LineSlots& slots = _field.slots();
    const double fs = _field.layout().field_scale();
    for (const PlayEvent& e : _loop->events()) {
        // An event may belong to no note, with an index of -1 for example. Then n is null, which
        // drops hints and the single line flash and makes the burst halo transparent.
        const PlayNote* n = e.note >= 0 && static_cast<size_t>(e.note) < notes.size()
                                ? &notes[static_cast<size_t>(e.note)]
                                : nullptr;
        if (e.kind == PlayEventKind::Hint) {
            if (_hud && n) _hud->show_hint(note_kind_name(e.note_kind));
            continue;
        }
        if (e.kind == PlayEventKind::LanePulse) {
            if (_hud && _hud->key_rail() && e.column >= 0)
                _hud->key_rail()->pulse(e.column, HitFeedback::grade_color(e.grade, _accent));
            continue;
        }
        // The combo sound is decided before the row lookup, so it plays even for an event that has
        // no feedback row.
        if (e.combo_rose && ad) ad->play_combo(e.combo);
        const HitFeedback::Row* row = HitFeedback::row(e);
        if (!row) continue;
        const HitFeedback::Row& r = *row;
        const Vec2 at{static_cast<float>(e.pos.x), static_cast<float>(e.pos.y)};
        auto tint = [&](HitFeedback::Tint t, int grade) {
            return HitFeedback::color(t, _accent, grade, e.lane);
        };
        switch (r.sound) {
            case HitFeedback::Sound::Hit:
                // The hit sound gets a grade from 0 to 2. Grade 3 is the one popup_text uses for a
                // miss, and it would be played as 2 here.
                if (ad) ad->play_hit(std::clamp(e.grade, 0, 2), e.note_kind, e.lane, e.time);
                break;
            case HitFeedback::Sound::Perfect:
                if (ad) ad->play_hit(0, e.note_kind, e.lane, e.time);
                break;
            case HitFeedback::Sound::Miss:
                if (ad) e.combo_break_sound ? ad->play_combo_break() : ad->play_miss();
                break;
            case HitFeedback::Sound::None:
                break;
        }
        if (hap && r.haptic == HitFeedback::Haptic::Hit) hap->hit(e.grade, e.combo);
        if (hap && r.haptic == HitFeedback::Haptic::Milestone) hap->milestone(e.combo);
        if (_fx) {
            if (r.crack_tint != HitFeedback::Tint::None) _fx->miss_crack(at, tint(r.crack_tint, e.grade));
            if (r.particles > 0) {
                // The burst has its own grade, taken from the row and the event, and uses it for
                // both colour and shape. The other tints use the grade of the event itself.
                const int g = HitFeedback::burst_grade(r, e);
                _fx->burst(at, tint(r.burst_tint, g), r.particles, r.power, g, e.note_kind,
                           n ? HitFeedback::lane_halo(e.lane) : Color{0, 0, 0, 0});
            }
            // Ring radii are given in field units and scaled to the view: a radius of 40 at a
            // field scale of 1.5 is drawn at 60. The ring width and the trail size are passed as
            // they are.
            if (r.ring_radius > 0.0)
                _fx->ring(at, tint(r.ring_tint, e.grade), r.ring_radius * fs, r.ring_width);
            if (r.trail_size > 0.0) _fx->trail_dot(at, tint(r.trail_tint, e.grade), r.trail_size);
        }
        if (n && r.line_flash > 0.0) slots.flash_line(*n, r.line_flash);
        // Unlike the flash above, which goes to the line of one note, these reach every slot that
        // currently has a line.
        if (r.lines_accent != HitFeedback::Tint::None || r.lines_flash > 0.0)
            for (int i = 0; i < LineSlots::MAX_SLOTS; ++i)
                if (JudgmentLineView* line = slots.line(i)) {
                    if (r.lines_accent != HitFeedback::Tint::None)
                        line->set_accent(tint(r.lines_accent, e.grade), r.accent_seconds);
                    if (r.lines_flash > 0.0) line->hit_flash(r.lines_flash);
                }
        // A row without timing passes a delta of 0, and a row that is not graded passes -1 as the
        // grade, so the HUD can tell these popups from a judged one.
        if (_hud && r.popup != HitFeedback::Popup::None)
            _hud->popup(popup_text(r.popup, e), tint(r.popup_tint, e.grade), r.timing ? e.delta : 0.0,
                        r.graded ? e.grade : -1);
    }
    // The list is cleared only after the loop over it, since e refers into it. Left in place, the
    // same events would be played again on the next frame.
    _loop->clear_events();
}

// Without a locale the popup text is empty. Only the grade popup follows the grade of the event; a
// miss uses the name of grade 3 whatever the event carries. For the long title, any kind other
// than Trace gets the hold title.
std::string GameScreen::popup_text(HitFeedback::Popup popup, const PlayEvent& e) {
    const Locale* loc = Locale::get();
    if (!loc) return {};
    switch (popup) {
        case HitFeedback::Popup::GradeName:
            return loc->judge_name(e.grade);
        case HitFeedback::Popup::Trace:
            return loc->t("judge.trace");
        case HitFeedback::Popup::Break:
            return loc->t("judge.break");
        case HitFeedback::Popup::Miss:
            return loc->judge_name(3);
        case HitFeedback::Popup::LongTitle:
            return to_upper_text(loc->t(e.note_kind == NoteKind::Trace ? "tutorial.note_trace_title"
                                                                       : "tutorial.note_hold_title"));
        case HitFeedback::Popup::Combo:
            return loc->t("judge.combo", e.combo);
        case HitFeedback::Popup::None:
            break;
    }
    return {};
}

// The sampler returns a positive step when quality should drop. Step 1 weakens the glow, step 2
// puts the background in low power, and step 3 or higher lowers the effects for this session
// through the settings. The clamp keeps the warning index in range: step 1 reads entry 0, and
// steps 3 and 5 both read entry 2.
void GameScreen::_sample_quality(double delta) {
    if (_building || _paused || _finished) return;
    const int step = _quality.sample(delta, song_time(), _options.record_mode);
    if (step <= 0) return;
    log_warning(QUALITY_WARNINGS[static_cast<size_t>(std::clamp(step, 1, 3) - 1)]);
    if (step == 1) {
        _q_glow_low = true;
        _apply_glow_strength();
    } else if (step == 2) {
        if (_background) _background->set_low_power(true);
    } else if (const GameDataParts& gd = _options.data) {
        gd.settings()->set_session_quality(SESSION_FX_SCALE, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Input, pause and exits

void GameScreen::_unhandled_input(InputEvent& event) {
    // _paused is not tested here, because the same key that pauses must also resume. An open
    // tutorial keeps its own input, so nothing is forwarded while it exists.
    if (_building || _finished || !_loop || _tutorial_modal.get()) return;
    const PlayInput r = _loop->handle_input(event);
    if (r == PlayInput::Ignored) return;
    event.handled = true;
    // During the wait for the results the pause key is still marked as handled but changes
    // nothing.
    if (r == PlayInput::TogglePause && !_ending) _set_paused(!_paused);
}

void GameScreen::_notification(int what) {
    if (what == NOTIFICATION_APPLICATION_FOCUS_OUT) _on_focus_lost();
}

// Autoplay ignores the loss of focus, so an unattended run goes on in the background. The song
// must also have passed FOCUS_PAUSE_AFTER; the negated comparison also turns away a time that is
// not a number.
void GameScreen::_on_focus_lost() {
    if (_finished || _ending || _options.autoplay || _paused || _building) return;
    if (!(song_time() > FOCUS_PAUSE_AFTER)) return;
    _set_paused(true);
}

// The one way in and out of a pause for the HUD button, the overlay, the back action and the loss
// of focus. It refuses during the build and after the play is finished, so those callers need no
// check of their own for it.
void GameScreen::_set_paused(bool paused) {
    if (_finished || _building) return;
    _paused = paused;
    if (_pause_overlay) _pause_overlay->stop_animation();
    if (paused) {
        if (_hud) _hud->hide_hint();
        if (_pause_overlay) _pause_overlay->open();
    } else if (_pause_overlay && _pause_overlay->is_visible()) {
        _pause_overlay->close();
    }
    // The loop brings the song clock up to date before the stream stops, so no time is lost.
    if (_loop) _loop->set_paused(paused);
    if (_music) _music->set_stream_paused(paused);
    // Frames do not update the HUD during a pause, so the rail is set here by hand and shows the
    // lanes as the loop holds them after the change.
    if (_hud && _hud->key_rail() && _loop)
        _hud->key_rail()->set_state(_loop->lane_down(), _loop->lane_near());
}

// The back action is always consumed, even when nothing happens. The order sets the priority: an
// exit under way, then the tutorial, which closes without touching the pause below it, then the
// results, which lead to the menu. Only a running play reaches the toggle at the end.
bool GameScreen::handle_back() {
    if (_exit_guard) return true;
    if (TutorialModal* guide = _tutorial_modal.get()) {
        guide->close_modal();
        return true;
    }
    if (_finished) {
        _request_menu();
        return true;
    }
    if (_ending || _building) return true;
    _set_paused(!_paused);
    return true;
}

// One tutorial at a time: a second request returns while the first is alive. Loop input stays
// blocked until the modal closes. Closing does not resume the play; the weak reference is emptied
// so input and back work again, and the focus returns to the resume button of the visible overlay.
void GameScreen::_open_tutorial() {
    if (_tutorial_modal.get()) return;
    auto modal = std::make_unique<TutorialModal>(_options.data);
    TutorialModal* m = add(std::move(modal));
    _tutorial_modal = WeakRef<TutorialModal>(m);
    if (_loop) _loop->set_input_blocked(true);
    m->closed.connect(this, [this] {
        _tutorial_modal = {};
        if (_loop) _loop->set_input_blocked(false);
        if (_pause_overlay && _pause_overlay->is_visible()) _pause_overlay->focus_resume();
    });
}

// The gate for retry, menu and next. The first call returns true and later ones false, so two
// quick presses emit one signal. _finished is set before the music stops, so a finished signal
// caused by that stop is ignored by _on_music_finished.
bool GameScreen::begin_exit() {
    if (_exit_guard) return false;
    _exit_guard = true;
    _paused = false;
    _finished = true;
    if (_loop) _loop->set_input_blocked(true);
    if (ResultsPanel* r = _results.get()) {
        r->dismiss();
        r->hide();
    }
    if (_music) _music->stop();
    return true;
}

void GameScreen::_request_retry() {
    if (!begin_exit()) return;
    retry_requested.emit(_diff);
}

void GameScreen::_request_menu() {
    if (!begin_exit()) return;
    exit_to_menu.emit();
}

// The next song leaves through the same signal as a retry, with the catalogue already moved on by
// one. The difficulty is read after that move, as the selection may differ for the new song.
// Without game data the same difficulty is requested again.
void GameScreen::_request_next() {
    if (!begin_exit()) return;
    const GameDataParts& gd = _options.data;
    if (gd) gd.catalogue()->select_song_offset(1);
    retry_requested.emit(gd ? gd.catalogue()->selected_difficulty() : _diff);
}

// ---------------------------------------------------------------------------------------------
// End of song

std::string GameScreen::music_problem(std::string_view path, bool has_stream, double length,
                                      double duration) {
    // An empty string means there is nothing to report. A length that is infinite or not a number
    // is treated as unknown and is not compared. A 90 second stream in a 120 second play is
    // reported when the margin is under 30 seconds.
    if (!has_stream) return format_text(MISSING_MUSIC_WARNING, path);
    if (std::isfinite(length) && length < duration - SHORT_MUSIC_MARGIN)
        return format_text(SHORT_MUSIC_WARNING, path, length, duration);
    return {};
}

void GameScreen::_on_music_finished() {
    if (_finished || _ending || !_loop || _building) return;
    // A stream cut short ends long before the chart: the clock goes on by the judge steps from here
    // and the play ends by its duration, as a play without music does.
    if (song_time() < _duration - SHORT_MUSIC_MARGIN) {
        if (!_music_warned) {
            const GameDataParts& gd = _options.data;
            log_warning(format_text(SHORT_MUSIC_WARNING, gd ? gd.catalogue()->song_audio() : std::string(),
                                    song_time(), _duration));
            _music_warned = true;
        }
        // Returning without begin_end_wait leaves _ending unset, so the remaining notes can still
        // be played.
        _music_ended_early = true;
        return;
    }
    _loop->on_music_finished();
    begin_end_wait();
}

// Both the end of the music and the loop's own ending arrive here, and _ending lets only the first
// start the timer. The player can still leave during the delay, so the callback checks the exit
// state again before showing anything.
void GameScreen::begin_end_wait() {
    if (_ending) return;
    _ending = true;
    // A timer of this node: it dies with the screen, so a freed screen shows nothing later.
    after(RESULTS_DELAY, [this] {
        if (is_inside_tree() && !_finished && !_exit_guard) _show_results();
    });
}

// _finished is set first, which stops input, pausing and further ticks while the panel opens. The
// loop is finished before its result is read, so the score shown, the one saved and the one logged
// are the same _result.
void GameScreen::_show_results() {
    if (_finished || _exit_guard) return;
    _finished = true;
    _results_shown = true;
    _paused = false;
    if (_loop) _loop->finish();
    if (_pause_overlay) {
        _pause_overlay->stop_animation();
        _pause_overlay->hide();
    }
    if (_hud) _hud->hide_for_results();
    if (_music && _music->is_playing()) {
        // The music fades to -40 dB over half a second and is then stopped. The callbacks hold the
        // player by plain pointer, so it must stay in the tree until the tween is done.
        Tween* t = create_tween();
        AudioStreamPlayer* m = _music;
        t->tween_property<float>(
            m, [m] { return m->get_volume_db(); }, [m](float v) { m->set_volume_db(v); }, -40.0f, 0.5);
        t->tween_callback([m] { m->stop(); });
    }
    _result = _loop ? _loop->result() : PlayResult{};
    // Only a plain autoplay is kept out of the records and achievements. A capture run has both
    // flags set, which makes this false, so it is handled like a normal play.
    const bool pure_autoplay = _options.autoplay && !_options.capture_shot;
    _is_record = false;
    if (!pure_autoplay) {
        if (const GameDataParts& gd = _options.data) {
            _is_record = gd.records()->save_best(_diff, _result);
            const std::vector<std::string> unlocked = gd.records()->check_achievements(_result, _diff);
            if (!unlocked.empty()) _show_achievements(unlocked);
        }
    }
    // A language change may have removed the prewarmed panel, so it is made again if needed before
    // present is called.
    _ensure_results();
    if (ResultsPanel* r = _results.get()) r->present(_result, _diff, _is_record, pure_autoplay);
    // Unattended runs read the outcome from the log.
    if (_options.autoplay) log_info(result_line(_result));
}

// Unattended runs read this line, so its keys and their order act as a format: renaming or moving
// a field affects whatever parses the log. Accuracy is written with four decimals.
std::string GameScreen::result_line(const PlayResult& r) {
    return format_text("RESULT score=%d acc=%.4f rank=%s perfect=%d great=%d good=%d miss=%d max_combo=%d",
                       r.score, r.acc, r.rank, r.perfect, r.great, r.good, r.miss, r.max_combo);
}

void GameScreen::_show_achievements(const std::vector<std::string>& ids) {
    // The toast is made with the first unlocked achievement and kept, so later ids go to the same
    // node.
    if (!_toast) _toast = add(std::make_unique<AchievementToast>(_options.data));
    _toast->push(ids);
}

// ---------------------------------------------------------------------------------------------
// Views and teardown

NoteView* GameScreen::create_view() {
    // The new view belongs to _line_root and the caller gets a plain pointer, valid until
    // free_view. It points at _grade_colors and _note_look in this screen instead of copying them,
    // which is how accent and setting changes reach views already in use.
    if (!_line_root) return nullptr;
    auto view = std::make_unique<NoteNode>(_field_context);
    view->set_z_index(2);
    view->set_grade_colors(&_grade_colors);
    view->set_look(&_note_look);
    return _line_root->add(std::move(view));
}

// Puts a view under the holder of its slot, so it moves and turns with that line. Slots 0 to 2 map
// to their holders; -1, 3 or a holder not yet made leads to the line root. A view already in the
// right place is left alone, which avoids needless tree changes.
void GameScreen::place_view(NoteView& view, int slot) {
    auto* node = dynamic_cast<NoteNode*>(&view);
    if (!node) return;
    Node* target = slot >= 0 && slot < 3 && _holders[static_cast<size_t>(slot)]
                       ? static_cast<Node*>(_holders[static_cast<size_t>(slot)])
                       : static_cast<Node*>(_line_root);
    if (!target || node->parent() == target) return;
    if (Node* p = node->parent()) {
        // remove_child hands over the ownership, and it must be passed on at once: letting owned
        // go out of scope would destroy the view.
        std::unique_ptr<Node> owned = p->remove_child(node);
        if (owned) target->add_child(std::move(owned));
    }
}

// The owner returned by remove_child is dropped here, which destroys the view. The caller must not
// use the reference afterwards.
void GameScreen::free_view(NoteView& view) {
    auto* node = dynamic_cast<NoteNode*>(&view);
    if (node && node->parent()) node->parent()->remove_child(node);
}

// The music stops and gives up its stream before the analyzer leaves the bus. The child nodes
// still exist at this point, so _music and _fx can be used, and the base class runs last, after
// this screen has let go of its own things.
void GameScreen::_exit_tree() {
    if (Haptics* h = Haptics::get()) h->cancel();
    if (_music) {
        _music->stop();
        _music->set_stream(nullptr);
    }
    _remove_analyzer();
    if (_fx) _fx->clear();
    _field.free_idle_views();
    Control::_exit_tree();
}

}  // namespace qv
