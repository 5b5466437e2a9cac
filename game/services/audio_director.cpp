/*
 * Plays the game's hit sounds, one-shot effects and looping menu previews, and keeps a bounded
 * cache of decoded songs. Starting it creates the buses and players, follows settings and song
 * changes, and requests the current song. Hits rotate through pools of voices, pitched from the
 * song's melody or, failing that, from a chord pattern. Songs load in the background and are
 * collected by per-frame polling, which can start a preview that was waiting for its stream.
 * Previews crossfade between two players, with the active index, the running fade and the
 * wanted-music flag deciding what may sound.
 */
#include "game/services/audio_director.h"
#include "game/data/lane_math.h"

#include <algorithm>
#include <cmath>

#include "game/services/game_data.h"
#include "platform/audio/audio_effect_hard_limiter.h"
#include "platform/audio/audio_server.h"
#include "platform/audio/audio_stream_loader.h"
#include "platform/audio/audio_stream_ogg_vorbis.h"
#include "platform/audio/audio_stream_wav.h"
#include "platform/io/resource_loader.h"
#include "platform/io/resources.h"
#include "platform/os/os.h"

namespace qv {
namespace {

AudioDirector* g_instance = nullptr;

// The floor of 0.0001 keeps the logarithm finite: zero volume gives -80 dB, 0.5 gives about -6 dB
// and 1.0 gives 0 dB.
double db_of(double linear) {
    return 20.0 * std::log10(std::max(linear, 0.0001));
}

// Turns a semitone offset into a playback rate: 12 doubles it, -12 halves it, and 7 gives about
// 1.498.
double semitones(double s) {
    return std::pow(2.0, s / 12.0);
}

}  // namespace

AudioDirector::AudioDirector() : AudioDirector(Options{}) {}

AudioDirector::AudioDirector(Options options) : Node("AudioDirector"), _options(std::move(options)) {
    // The director constructed last is the one get() returns.
    g_instance = this;
}

AudioDirector::~AudioDirector() {
    // Clears the pointer only if it still names this object, so destroying an older director
    // leaves a newer one registered.
    if (g_instance == this) g_instance = nullptr;
}

AudioDirector* AudioDirector::get() {
    return g_instance;
}

void AudioDirector::_ready() {
    start();
}

void AudioDirector::start() {
    // Repeated calls do nothing; a second pass would add duplicate players and signal connections.
    if (_started) return;
    _started = true;
    ensure_buses();
    // A given seed makes the random pitch variation of misses and clicks repeatable.
    if (_options.seed)
        _rng.set_seed(*_options.seed);
    else
        _rng.randomize();
    for (int i = 0; i < 2; ++i)
        _preview[static_cast<size_t>(i)] =
            make_player("Preview" + std::to_string(i), nullptr, MUSIC_BUS, PREVIEW_SILENT_DB);

    // Stands in for any grade whose own sound is missing, so the grade pools are built in every
    // case.
    const std::shared_ptr<AudioStream> fallback = load_sound(FALLBACK_HIT_SFX);
    for (size_t g = 0; g < GRADE_SFX.size(); ++g) {
        std::shared_ptr<AudioStream> s = load_sound(GRADE_SFX[g]);
        build_pool(_grade_pools[g], "HitGrade" + std::to_string(g), s ? s : fallback);
    }
    for (size_t k = 0; k < NOTE_KIND_COUNT; ++k) {
        // A kind with no sound gets no voices, and play_hit takes the empty pool as its cue to use
        // a grade pool.
        if (TYPE_SFX[k].empty()) continue;
        if (std::shared_ptr<AudioStream> s = load_sound(TYPE_SFX[k]))
            build_pool(_type_pools[k], "Hit_" + std::string(NOTE_KIND_NAMES[k]), s);
    }

    _miss = make_player("Miss", load_sound(MISS_SFX), HIT_BUS, MISS_DB);
    _combo = make_player("Combo", load_sound(COMBO_SFX), MASTER_BUS, COMBO_DB);
    _combo_break = make_player("ComboBreak", load_sound(COMBO_BREAK_SFX), MASTER_BUS, COMBO_BREAK_DB);
    _start = make_player("Start", load_sound(START_SFX), MASTER_BUS, START_DB);
    _ui = make_player("UiClick", load_sound(UI_CLICK_SFX), MASTER_BUS, UI_CLICK_DB);

    // Without game data there is nothing to follow, and the director runs on default volumes.
    if (SettingsStore* settings = _options.data.settings())
        settings->settings_changed.connect(this, [this](SettingKey key) {
            if (key == SettingKey::MusicVolume || key == SettingKey::SfxVolume) apply_volumes();
        });
    if (SongCatalogue* catalogue = _options.data.catalogue())
        catalogue->song_changed.connect(this, [this](int) { on_song_changed(); });
    // Comes after the players are made, because the effects volume is written straight into
    // several of them.
    apply_volumes();
    prefetch_song(current_audio());
}

void AudioDirector::ensure_buses() {
    AudioServer* server = AudioServer::get();
    if (!server) return;
    for (std::string_view name : {MUSIC_BUS, HIT_BUS}) {
        // A bus that already exists is kept as it is, so a later director reuses it.
        if (server->get_bus_index(name) >= 0) continue;
        const int bus = server->add_bus(name);
        if (bus >= 0) server->set_bus_send(bus, MASTER_BUS);
    }
    // The limiter goes on bus 0 only if none is there yet; otherwise each new director would stack
    // another one.
    for (int i = 0; i < server->get_bus_effect_count(0); ++i)
        if (server->get_bus_effect(0, i)->kind() == AudioEffectKind::HardLimiter) return;
    auto limiter = std::make_shared<AudioEffectHardLimiter>();
    limiter->set_ceiling_db(LIMITER_CEILING_DB);
    server->add_bus_effect(0, limiter);
}

ResourceLoader& AudioDirector::loader() const {
    ResourceLoader& l = _options.loader ? *_options.loader : ResourceLoader::shared();
    // Done on every access, so the audio decoder is registered before any load or has_decoder_for
    // query, whichever loader is in use.
    AudioStreamLoader::ensure_installed(l);
    return l;
}

std::shared_ptr<AudioStream> AudioDirector::load_sound(std::string_view path) const {
    // A missing file yields null. Players are still made with it, which is why most play methods
    // check get_stream() first.
    if (!Resources::exists(path)) return nullptr;
    std::shared_ptr<AudioStream> stream = loader().load_as<AudioStream>(path);
    // Effects start many times a second in a dense play: decoded once here, a start only rewinds a
    // reading of the samples, where an Ogg start would set up a decoder every time.
    if (const auto* ogg = dynamic_cast<const AudioStreamOggVorbis*>(stream.get()))
        if (ogg->get_length() <= EFFECT_PCM_SECONDS)
            if (std::shared_ptr<AudioStreamWav> pcm = ogg->decode_to_pcm()) return pcm;
    // Longer Ogg sounds, and those that could not be decoded, are returned in streamed form.
    return stream;
}

AudioStreamPlayer* AudioDirector::make_player(std::string name, std::shared_ptr<AudioStream> stream,
                                              std::string_view bus, float volume_db) {
    auto player = std::make_unique<AudioStreamPlayer>(std::move(name));
    player->set_stream(std::move(stream));
    player->set_bus(std::string(bus));
    player->set_volume_db(volume_db);
    // Ownership passes to the node here; the returned pointer is only borrowed, as are the voice
    // pointers kept in the pools.
    return add(std::move(player));
}

void AudioDirector::build_pool(Pool& pool, const std::string& name,
                               const std::shared_ptr<AudioStream>& stream) {
    // Voices hold one shared stream and differ only in name, so play_hit can use them in turn.
    pool.voices.clear();
    pool.next = 0;
    for (int i = 0; i < POOL_VOICES; ++i) {
        AudioStreamPlayer* voice =
            make_player(name + "_" + std::to_string(i), stream, HIT_BUS, VOICE_BASE_DB);
        voice->set_max_polyphony(VOICE_POLYPHONY);  // a retriggered voice lets its last sound ring out
        voice->prewarm_readings();
        pool.voices.push_back(voice);
    }
}

// Volumes outside 0 to 1 are clamped, so effects are never boosted: 1.5 gives 0 dB, the same as
// 1.0.
double AudioDirector::effects_offset_db(double sfx_volume) {
    return db_of(std::clamp(sfx_volume, 0.0, 1.0));
}

void AudioDirector::apply_volumes() {
    const GameDataParts& data = _options.data;
    const double music = data ? data.settings()->values().music_volume : 1.0;
    const double sfx = data ? data.settings()->values().sfx_volume : 1.0;
    // Kept for the players on the master bus, which bypass the "Hit" bus and need the effects
    // volume added to their own level. play_combo reads it again for each sound.
    _offset_db = static_cast<float>(effects_offset_db(sfx));
    if (AudioServer* server = AudioServer::get()) {
        const int music_bus = server->get_bus_index(MUSIC_BUS);
        if (music_bus >= 0) {
            server->set_bus_volume_db(music_bus, static_cast<float>(db_of(music)));
            // The decibel floor is only very quiet, not silent, so a volume at or near zero mutes
            // the bus as well.
            server->set_bus_mute(music_bus, music <= 0.001);
        }
        const int hit_bus = server->get_bus_index(HIT_BUS);
        if (hit_bus >= 0) {
            server->set_bus_volume_db(hit_bus, _offset_db);
            server->set_bus_mute(hit_bus, sfx <= 0.001);
        }
    }
    // The miss player and the hit voices get the effects volume through the "Hit" bus alone.
    if (_ui) _ui->set_volume_db(UI_CLICK_DB + _offset_db);
    if (_combo) _combo->set_volume_db(COMBO_DB + _offset_db);
    if (_combo_break) _combo_break->set_volume_db(COMBO_BREAK_DB + _offset_db);
    if (_start) _start->set_volume_db(START_DB + _offset_db);
}

// ---- hits and one-shots ----

double AudioDirector::song_pitch(int bpm) {
    // A tempo of 1 or less counts as unknown and leaves the pitch unchanged.
    if (bpm <= 1) return 1.0;
    return std::clamp(0.78 + bpm / 500.0, 0.88, 1.22);
}

// Used when the melody gives no note. The time picks a chord root by bar and the lane picks a
// scale step above it. At 120 bpm a bar lasts 2 seconds, so t = 5 falls in bar 2.
double AudioDirector::chord_pitch(int bpm, double lane, double t) {
    const double base = song_pitch(bpm);
    if (bpm <= 1) return base;
    // Floor modulo on the real bar number: no integer cast, so any time, however far out, is defined.
    const double bar = std::floor(t / (4.0 * 60.0 / bpm));
    const auto cycle = static_cast<double>(CHORD_CYCLE.size());
    // Stays within the cycle for negative times too: with a cycle of 4, bar -1 gives -1 - 4 * -1 =
    // 3, the last chord.
    const double in_cycle = bar - cycle * std::floor(bar / cycle);
    // An infinite or NaN time takes the first chord, because converting such a value to an index
    // would be undefined.
    const int root =
        CHORD_CYCLE[std::isfinite(in_cycle) ? static_cast<size_t>(std::clamp(in_cycle, 0.0, cycle - 1.0))
                                            : 0];
    const int k = lane_column(std::clamp(lane, -0.8, 0.8));
    const int degree = PENTATONIC[static_cast<size_t>(k % 5)];
    const int octave = k >= 7 ? 12 : 0;
    return base * semitones(root + degree + octave - 5);
}

double AudioDirector::musical_pitch(double lane, double t) const {
    const GameDataParts& data = _options.data;
    // With no data the tempo is 0, so chord_pitch returns 1.0.
    const int bpm = data ? data.catalogue()->song_bpm() : 0;
    if (data) {
        const double midi = data.melody()->midi_at(t);
        const double center = data.melody()->center();
        // NaN means no melody note at this time. Otherwise the note's distance from the melody's
        // center shifts the pitch, at most half an octave either way: a note 4 above the center
        // plays about 1.26 times faster.
        if (!std::isnan(midi) && center > 0.0)
            return song_pitch(bpm) * semitones(std::clamp(midi - center, -6.0, 6.0));
    }
    return chord_pitch(bpm, lane, t);
}

void AudioDirector::play_hit(int grade, NoteKind note_kind, double lane, double t) {
    const GameDataParts& data = _options.data;
    if (data && !data.settings()->values().hit_sound) return;
    const int g = std::clamp(grade, 0, 2);
    // A kind without a sound of its own (taps, or a missing file) sounds as a tap.
    Pool& typed = _type_pools[note_kind_index(note_kind)];
    // The index follows the pool choice, so a fallback hit also takes the tap's pitch and level,
    // not those of its real kind.
    const size_t kind = typed.voices.empty() ? note_kind_index(NoteKind::Tap) : note_kind_index(note_kind);
    Pool& pool = typed.voices.empty() ? _grade_pools[static_cast<size_t>(g)] : typed;
    // Also protects the index and the modulo below, which need at least one voice.
    if (pool.voices.empty()) return;
    AudioStreamPlayer* voice = pool.voices[pool.next];
    // Taking voices in rotation leaves the previous hit's voice untouched, so close hits overlap.
    pool.next = (pool.next + 1) % pool.voices.size();
    const double pitch = std::clamp(musical_pitch(lane, t) * TYPE_PITCH[kind], HIT_PITCH_MIN, HIT_PITCH_MAX);
    static constexpr std::array<double, 3> GRADE_DB = {-9.0, -12.0, -16.0};
    voice->set_pitch_scale(static_cast<float>(pitch));
    // The effects volume is left out here because the "Hit" bus already applies it.
    voice->set_volume_db(static_cast<float>(GRADE_DB[static_cast<size_t>(g)] + TYPE_DB[kind]));
    voice->play();
}

void AudioDirector::play_miss() {
    const GameDataParts& data = _options.data;
    if ((data && !data.settings()->values().hit_sound) || !_miss || !_miss->get_stream()) return;
    // Varies the pitch between 0.97 and 1.02 so that repeated misses do not sound identical.
    _miss->set_pitch_scale(static_cast<float>(0.97 + 0.05 * _rng.randf()));
    _miss->play();
}

void AudioDirector::play_combo(int combo) {
    // Only multiples of 25 sound, starting at 25.
    if (combo < 25 || combo % 25 != 0 || !_combo || !_combo->get_stream()) return;
    // The pitch climbs with the combo, 1.25 at 100, and is capped from 180 upwards.
    _combo->set_pitch_scale(static_cast<float>(std::clamp(1.0 + combo / 400.0, 1.0, 1.45)));
    // The level is set afresh for each sound, so the effects offset must be added again. The boost
    // grows by 1 dB per 200 combo up to 3 dB: a combo of 100 adds 0.5 dB.
    _combo->set_volume_db(static_cast<float>(COMBO_DB + std::min(combo / 200.0, 3.0) + _offset_db));
    _combo->play();
}

void AudioDirector::play_combo_break() {
    if (_combo_break && _combo_break->get_stream()) _combo_break->play();
}

void AudioDirector::play_start() {
    if (_start && _start->get_stream()) _start->play();
}

void AudioDirector::play_ui() {
    const int64_t now = now_msec();
    if (now - _last_click_msec < CLICK_GAP_MS) return;  // a double-fired press sounds once
    // Only an accepted press moves the time, so a stream of rapid presses still sounds once per
    // gap instead of staying silent.
    _last_click_msec = now;
    if (!_ui) return;
    _ui->set_pitch_scale(static_cast<float>(0.96 + 0.08 * _rng.randf()));
    _ui->play();
}

// ---- song streams ----

std::string AudioDirector::current_audio() const {
    const GameDataParts& data = _options.data;
    return data ? data.catalogue()->song_audio() : std::string();
}

void AudioDirector::prefetch_song(std::string_view path) {
    // Nothing is requested for an empty path, a cached song or one already loading, so callers may
    // repeat this freely.
    if (path.empty() || is_song_cached(path) || is_song_pending(path)) return;
    ResourceLoader& l = loader();
    // Not audio, or not packaged: the load could only fail.
    if (!l.has_decoder_for(path) || !Resources::exists(path)) return;
    // A refused request is not recorded, which leaves the path free to be requested again.
    if (l.request(path)) _pending.insert(std::string(path));
}

void AudioDirector::_process(double) {
    poll_songs();
}

void AudioDirector::poll_songs() {
    if (_pending.empty()) return;
    ResourceLoader& l = loader();
    // Works on a copy because the loop erases from _pending, and starting a preview may add to it.
    const std::vector<std::string> paths(_pending.begin(), _pending.end());
    for (const std::string& path : paths) {
        const ResourceLoader::Status status = l.status(path);
        if (status == ResourceLoader::Status::InProgress) continue;
        // A finished load is removed whether it succeeded or failed, so a broken file is not
        // polled forever.
        _pending.erase(path);
        std::shared_ptr<AudioStream> stream = l.get_as<AudioStream>(path);  // also forgets a failure
        // song_stream may have loaded it directly meanwhile; that copy stays.
        if (stream && !is_song_cached(path)) cache_song(path, std::move(stream));
        // Only the song the menu still waits for may start the music; other arrivals just fill the
        // cache.
        if (_waiting == path && is_song_cached(path) && _wants_music) {
            _waiting.clear();
            play_preview(true);
        }
    }
}

// Returns the full song at once, from the cache, from a finished background load, or by loading it
// directly. Null means it cannot be loaded.
std::shared_ptr<AudioStream> AudioDirector::song_stream(std::string_view path) {
    if (auto it = _songs.find(path); it != _songs.end()) return it->second;
    ResourceLoader& l = loader();
    if (auto it = _pending.find(path); it != _pending.end()) {
        const ResourceLoader::Status status = l.status(path);
        // A load still in progress is not waited for: the direct load below serves the caller, and
        // poll_songs later discards the second copy.
        if (status != ResourceLoader::Status::InProgress) {
            _pending.erase(it);
            if (std::shared_ptr<AudioStream> stream = l.get_as<AudioStream>(path)) {
                cache_song(std::string(path), stream);
                return stream;
            }
        }
    }
    if (!l.has_decoder_for(path) || !Resources::exists(path)) return nullptr;
    std::shared_ptr<AudioStream> stream = l.load_as<AudioStream>(path);  // blocks this frame
    if (stream) cache_song(std::string(path), stream);
    return stream;
}

void AudioDirector::cache_song(const std::string& path, std::shared_ptr<AudioStream> stream) {
    _songs[path] = std::move(stream);
    // Removing the path first keeps it in the order once, and a song cached again becomes the
    // newest.
    std::erase(_order, path);
    _order.push_back(path);
    // The current song is pinned where it stands in the order; the oldest other song goes first,
    // so the cache never holds more than its limit.
    const std::string pinned = current_audio();
    while (static_cast<int>(_order.size()) > SONG_CACHE_LIMIT) {
        auto victim =
            std::find_if(_order.begin(), _order.end(), [&](const std::string& p) { return p != pinned; });
        if (victim == _order.end()) break;
        const std::string dropped = *victim;
        _order.erase(victim);
        drop_song(dropped);
    }
}

// Song and preview go together, so the preview lists never refer to a song that has left the
// cache.
void AudioDirector::drop_song(const std::string& path) {
    _songs.erase(path);
    _previews.erase(path);
    std::erase(_preview_order, path);
}

// Seconds into the song; empty until preview_copy has built that preview.
std::optional<double> AudioDirector::preview_start(std::string_view path) const {
    auto it = _previews.find(path);
    if (it == _previews.end()) return std::nullopt;
    return it->second.start;
}

// Builds the looping excerpt for a cached song, or returns the one already built. The pointer
// leads into _previews, so it is valid only until that entry is dropped.
const AudioDirector::Preview* AudioDirector::preview_copy(const std::string& path) {
    if (auto it = _previews.find(path); it != _previews.end()) return &it->second;
    auto song = _songs.find(path);
    if (song == _songs.end() || !song->second) return nullptr;
    const GameDataParts& data = _options.data;
    const double ratio = data ? data.catalogue()->preview_ratio() : 0.0;
    Preview preview;
    if (auto wav = std::dynamic_pointer_cast<AudioStreamWav>(song->second)) {
        // Loop points are set on a duplicate, since song_stream hands out the cached stream for
        // playing the whole song.
        auto copy = std::static_pointer_cast<AudioStreamWav>(wav->duplicate());
        const int rate = copy->get_mix_rate();
        const int64_t length = copy->frame_count();
        // Begins at the catalogue's ratio but leaves at least one second before the end; a shorter
        // clip begins at 0. At 44100 Hz, a ratio of 0.3 in a 180-second song gives frame 2381400,
        // or 54 seconds.
        const auto begin =
            static_cast<int64_t>(std::clamp(std::round(ratio * static_cast<double>(length)), 0.0,
                                            static_cast<double>(std::max<int64_t>(length - rate, 0))));
        // The excerpt is cut off at the end of the song when less than PREVIEW_LENGTH remains.
        int64_t end = std::min(begin + static_cast<int64_t>(std::llround(PREVIEW_LENGTH * rate)), length);
        if (end <= begin + 1) end = length;
        copy->set_loop_mode(AudioStreamWav::LOOP_FORWARD);
        copy->set_loop_begin(begin);
        copy->set_loop_end(end);
        preview.stream = copy;
        preview.start = static_cast<double>(begin) / rate;
    } else if (auto ogg = std::dynamic_pointer_cast<AudioStreamOggVorbis>(song->second)) {
        auto copy = std::static_pointer_cast<AudioStreamOggVorbis>(ogg->duplicate());
        const double length = copy->get_length();
        const double begin = std::clamp(ratio * length, 0.0, std::max(length - 1.0, 0.0));
        copy->set_loop(true);
        // Only the return point is set for Ogg, so the loop runs from there to the end of the
        // song.
        copy->set_loop_offset(begin);
        preview.stream = copy;
        preview.start = begin;
    } else {
        preview.stream = song->second;  // another kind plays once from its start
    }
    _previews[path] = std::move(preview);
    _preview_order.push_back(path);
    while (static_cast<int>(_preview_order.size()) > PREVIEW_CACHE_LIMIT) {
        // The entry just built is exempt because its address is about to be returned.
        auto victim = std::find_if(_preview_order.begin(), _preview_order.end(),
                                   [&](const std::string& p) { return p != path; });
        _previews.erase(*victim);
        _preview_order.erase(victim);
    }
    return &_previews[path];
}

// ---- menu music ----

void AudioDirector::kill_fade() {
    // Killing a fade also cancels the stop at its end, so callers must deal with a player left
    // sounding.
    if (Tween* t = _fade.get()) t->kill();
    _fade.reset();
}

void AudioDirector::play_preview(bool animated) {
    const std::string path = current_audio();
    // A wait belongs to the selection that set it: a late load for an earlier song restarts nothing.
    _waiting.clear();
    if (path.empty()) return;
    if (!is_song_cached(path)) {
        prefetch_song(path);
        _waiting = path;  // the polling starts the preview once the stream arrives
        return;
    }
    const Preview* preview = preview_copy(path);
    if (!preview || !preview->stream) return;
    // The two players alternate. With nothing active, player 0 is used and no old player is faded
    // out.
    const int next = _active == 0 ? 1 : 0;
    const int old = _active >= 0 && _active != next ? _active : -1;
    // During a crossfade, the player that was fading out is the one reused now, so losing its
    // pending stop does no harm.
    kill_fade();
    // After stop_menu_music, player 1 may still be fading out. Its stop was just cancelled, so it
    // is stopped here.
    if (_active < 0)
        for (int i = 0; i < 2; ++i)
            if (i != next && _preview[static_cast<size_t>(i)]->is_playing())
                _preview[static_cast<size_t>(i)]->stop();
    AudioStreamPlayer* in = _preview[static_cast<size_t>(next)];
    in->set_stream(preview->stream);
    in->set_volume_db(animated ? PREVIEW_SILENT_DB : PREVIEW_DB);
    // The first pass needs the start position given explicitly; the loop settings govern only
    // where later passes begin.
    in->play(preview->start);
    _active = next;

    Tween* fade = create_tween();
    fade->set_parallel(true);
    fade->tween_method<float>([in](float db) { in->set_volume_db(db); }, in->get_volume_db(), PREVIEW_DB,
                              animated ? FADE_TIME : START_FADE_TIME);
    AudioStreamPlayer* out = old >= 0 ? _preview[static_cast<size_t>(old)] : nullptr;
    if (out && out->is_playing()) {
        fade->tween_method<float>([out](float db) { out->set_volume_db(db); }, out->get_volume_db(),
                                  PREVIEW_SILENT_DB, FADE_TIME);
        // Chained behind the parallel fades, so the old player stops only once they have ended.
        fade->chain().tween_callback([out] { out->stop(); });
    }
    _fade = fade;
}

void AudioDirector::start_menu_music() {
    _wants_music = true;
    // A preview already playing is left alone, so returning to the menu does not restart it.
    if (_active >= 0 && _preview[static_cast<size_t>(_active)]->is_playing()) return;
    play_preview(false);
}

void AudioDirector::stop_menu_music(double fade) {
    // Cleared together with the wait, so a song that finishes loading later cannot start music
    // during play.
    _wants_music = false;
    _waiting.clear();
    kill_fade();
    AudioStreamPlayer* active = _active >= 0 ? _preview[static_cast<size_t>(_active)] : nullptr;
    if (active && active->is_playing()) {
        // A fade that never ends would leave the preview sounding under the play.
        const double time = std::isfinite(fade) ? std::max(fade, 0.0) : 0.0;
        Tween* t = create_tween();
        t->tween_method<float>([active](float db) { active->set_volume_db(db); }, active->get_volume_db(),
                               PREVIEW_SILENT_DB, time);
        t->tween_callback([active] { active->stop(); });
        _fade = t;
    }
    // Silences at once the player that was fading out when its crossfade was killed above.
    for (AudioStreamPlayer* p : _preview)
        if (p && p != active && p->is_playing()) p->stop();
    // Set while the fade may still run, so a new start_menu_music begins a fresh preview instead
    // of relying on the fading one.
    _active = -1;
}

void AudioDirector::on_song_changed() {
    // Requested even when no menu music is wanted, so the song is likely to be ready when play
    // asks for it.
    prefetch_song(current_audio());
    if (_wants_music) play_preview(true);
}

double AudioDirector::output_latency_ms() const {
    const AudioServer* server = AudioServer::get();
    // The server reports seconds: 0.015 becomes 15 ms. Without a server the latency is 0.
    return server ? server->get_output_latency() * 1000.0 : 0.0;
}

int64_t AudioDirector::now_msec() const {
    // A clock passed in the options replaces the system one, which lets a caller control the click
    // gap.
    return _options.msec_now ? _options.msec_now() : OS::ticks_msec();
}

// ---- inspection ----

const std::vector<AudioStreamPlayer*>& AudioDirector::grade_pool(int grade) const {
    return _grade_pools[static_cast<size_t>(std::clamp(grade, 0, 2))].voices;
}

const std::vector<AudioStreamPlayer*>* AudioDirector::type_pool(NoteKind kind) const {
    const Pool& pool = _type_pools[note_kind_index(kind)];
    // Null means hits of this kind sound from the grade pools.
    return pool.voices.empty() ? nullptr : &pool.voices;
}

void AudioDirector::_exit_tree() {
    // Comes first because the fade's callbacks hold raw pointers to the preview players.
    kill_fade();
    for (AudioStreamPlayer* p : _preview)
        if (p) {
            p->stop();
            // Releases the player's hold on the preview stream, which clearing the caches below
            // would not do.
            p->set_stream(nullptr);
        }
    for (Pool& pool : _grade_pools)
        for (AudioStreamPlayer* v : pool.voices) v->stop();
    for (Pool& pool : _type_pools)
        for (AudioStreamPlayer* v : pool.voices) v->stop();
    for (AudioStreamPlayer* p : {_miss, _combo, _combo_break, _start, _ui})
        if (p) p->stop();
    _active = -1;
    _songs.clear();
    _previews.clear();
    _preview_order.clear();
    _pending.clear();
    _order.clear();
}

}  // namespace qv
