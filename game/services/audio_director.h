#pragma once
// AudioDirector: the global audio service, started after GameData.
//
//   buses      "Music" and "Hit" (sending to "Master"), a hard limiter on "Master"
//   hits       play_hit: pooled voices tuned to the song (melody curve, else a chord per bar and lane)
//   one-shots  play_miss, play_combo, play_combo_break, play_start, play_ui (one click per 40 ms)
//   menu       start_menu_music / stop_menu_music: the selected song's looping preview, crossfaded
//   songs      prefetch_song / song_stream: a cache of at most SONG_CACHE_LIMIT streams, loaded in
//              the background; the current song's stream is pinned, never evicted
//
// Volumes follow the settings record ("music_volume", "sfx_volume", "hit_sound"); the preview
// follows the selected song. Nothing here logs: a missing sound simply stays silent.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/data/note_kind.h"
#include "game/services/game_data_parts.h"
#include "platform/audio/audio_stream.h"
#include "platform/audio/audio_stream_player.h"
#include "platform/core/object.h"
#include "platform/core/rng.h"
#include "platform/scene/node.h"
#include "platform/scene/tween.h"

namespace qv {

class ResourceLoader;

class AudioDirector : public Node {
  public:
    static constexpr std::string_view MUSIC_BUS = "Music";
    static constexpr std::string_view HIT_BUS = "Hit";
    static constexpr std::string_view MASTER_BUS = "Master";
    static constexpr float LIMITER_CEILING_DB = -0.8f;

    static constexpr std::array<std::string_view, 3> GRADE_SFX = {
        "assets/sfx/hit_perfect.ogg", "assets/sfx/hit_great.ogg", "assets/sfx/hit_good.ogg"};
    static constexpr std::string_view FALLBACK_HIT_SFX = "assets/audio/hit.wav";
    // By note kind; taps have no sound of their own (they use the grade pools).
    static constexpr std::array<std::string_view, NOTE_KIND_COUNT> TYPE_SFX = {
        "",
        "assets/sfx/hit_drag.ogg",
        "assets/sfx/hit_flick.ogg",
        "assets/sfx/hit_hold.ogg",
        "assets/sfx/hit_pulse.ogg",
        "assets/sfx/hit_trace.ogg",
    };
    static constexpr std::string_view MISS_SFX = "assets/sfx/miss.ogg";
    static constexpr std::string_view COMBO_SFX = "assets/sfx/combo.ogg";
    static constexpr std::string_view COMBO_BREAK_SFX = "assets/sfx/combo_break.ogg";
    static constexpr std::string_view START_SFX = "assets/sfx/start.ogg";
    static constexpr std::string_view UI_CLICK_SFX = "assets/sfx/ui_click.ogg";

    static constexpr double EFFECT_PCM_SECONDS = 10.0;  // effects up to this long are held decoded
    static constexpr int POOL_VOICES = 3;
    static constexpr int VOICE_POLYPHONY = 2;
    static constexpr float VOICE_BASE_DB = -12.0f;
    static constexpr float MISS_DB = -12.0f;
    static constexpr float COMBO_DB = -18.0f;
    static constexpr float COMBO_BREAK_DB = -16.0f;
    static constexpr float START_DB = -13.0f;
    static constexpr float UI_CLICK_DB = -13.0f;
    static constexpr int64_t CLICK_GAP_MS = 40;

    // By note kind: tap, drag, flick, hold, pulse, trace.
    static constexpr std::array<double, NOTE_KIND_COUNT> TYPE_PITCH = {1.0, 1.18, 1.04, 0.86, 1.1, 1.24};
    static constexpr std::array<double, NOTE_KIND_COUNT> TYPE_DB = {0.0, -3.0, 0.0, -1.0, 1.5, -4.0};
    static constexpr std::array<int, 5> PENTATONIC = {0, 2, 4, 7, 9};  // semitones by key column
    static constexpr std::array<int, 4> CHORD_CYCLE = {0, 5, 7, 3};    // chord root by bar
    static constexpr double HIT_PITCH_MIN = 0.66;
    static constexpr double HIT_PITCH_MAX = 1.8;

    static constexpr float PREVIEW_DB = -15.0f;
    static constexpr float PREVIEW_SILENT_DB = -40.0f;
    static constexpr double FADE_TIME = 0.55;
    static constexpr double START_FADE_TIME = 0.25;  // a preview that starts without a crossfade
    static constexpr double PREVIEW_LENGTH = 26.0;   // loop length of WAV previews, seconds
    static constexpr int SONG_CACHE_LIMIT = 3;
    static constexpr int PREVIEW_CACHE_LIMIT = 2;

    struct Options {
        ResourceLoader* loader = nullptr;   // null: the shared loader
        std::function<int64_t()> msec_now;  // null: the platform's millisecond clock
        std::optional<uint64_t> seed;       // none: seeded from the clock
        GameDataParts data;                 // the volumes, the song and its melody; none: defaults
    };

    AudioDirector();
    explicit AudioDirector(Options options);
    ~AudioDirector() override;
    [[nodiscard]] const char* class_name() const override { return "AudioDirector"; }
    [[nodiscard]] static AudioDirector* get();  // the live service, or null

    void start();  // the start order; runs once (also from _ready)

    // Sounds
    void play_hit(int grade = 0, NoteKind kind = NoteKind::Tap, double lane = 0.0, double t = 0.0);
    void play_miss();
    void play_combo(int combo);
    void play_combo_break();
    void play_start();
    void play_ui();

    // Menu music
    void start_menu_music();
    void stop_menu_music(double fade = 0.6);

    // Song streams
    void prefetch_song(std::string_view path);
    [[nodiscard]] std::shared_ptr<AudioStream> song_stream(std::string_view path);

    [[nodiscard]] double output_latency_ms() const;

    // Pitch rules
    [[nodiscard]] static double song_pitch(int bpm);
    // The chord-and-lane pitch, for songs without a melody curve.
    [[nodiscard]] static double chord_pitch(int bpm, double lane, double t);
    // The musical pitch of the current song for a lane at chart time t (before the type factor).
    [[nodiscard]] double musical_pitch(double lane, double t) const;
    [[nodiscard]] static double effects_offset_db(double sfx_volume);

    // Inspection
    [[nodiscard]] const std::vector<AudioStreamPlayer*>& grade_pool(int grade) const;
    [[nodiscard]] const std::vector<AudioStreamPlayer*>* type_pool(NoteKind kind) const;
    [[nodiscard]] AudioStreamPlayer* preview_player(int index) const { return _preview[index & 1]; }
    [[nodiscard]] int active_preview() const { return _active; }
    [[nodiscard]] AudioStreamPlayer* miss_player() const { return _miss; }
    [[nodiscard]] AudioStreamPlayer* combo_player() const { return _combo; }
    [[nodiscard]] AudioStreamPlayer* combo_break_player() const { return _combo_break; }
    [[nodiscard]] AudioStreamPlayer* start_player() const { return _start; }
    [[nodiscard]] AudioStreamPlayer* ui_player() const { return _ui; }
    [[nodiscard]] bool menu_music_wanted() const { return _wants_music; }
    [[nodiscard]] const std::string& waiting_for() const { return _waiting; }
    [[nodiscard]] bool is_song_cached(std::string_view path) const { return _songs.count(path) != 0; }
    [[nodiscard]] bool is_song_pending(std::string_view path) const { return _pending.count(path) != 0; }
    [[nodiscard]] int song_cache_size() const { return static_cast<int>(_songs.size()); }
    [[nodiscard]] const std::vector<std::string>& cache_order() const { return _order; }
    [[nodiscard]] int preview_cache_size() const { return static_cast<int>(_previews.size()); }
    [[nodiscard]] std::optional<double> preview_start(std::string_view path) const;

  protected:
    void _ready() override;
    void _process(double delta) override;
    void _exit_tree() override;

  private:
    struct Pool {
        std::vector<AudioStreamPlayer*> voices;
        size_t next = 0;
    };
    struct Preview {
        std::shared_ptr<AudioStream> stream;
        double start = 0.0;
    };

    void ensure_buses();
    [[nodiscard]] ResourceLoader& loader() const;
    [[nodiscard]] std::shared_ptr<AudioStream> load_sound(std::string_view path) const;
    AudioStreamPlayer* make_player(std::string name, std::shared_ptr<AudioStream> stream,
                                   std::string_view bus, float volume_db);
    void build_pool(Pool& pool, const std::string& name, const std::shared_ptr<AudioStream>& stream);
    void apply_volumes();
    void on_song_changed();
    void poll_songs();
    void cache_song(const std::string& path, std::shared_ptr<AudioStream> stream);
    void drop_song(const std::string& path);
    [[nodiscard]] const Preview* preview_copy(const std::string& path);
    void play_preview(bool animated);
    void kill_fade();
    [[nodiscard]] std::string current_audio() const;
    [[nodiscard]] int64_t now_msec() const;

    Options _options;
    bool _started = false;
    Rng _rng;

    std::array<Pool, 3> _grade_pools;
    std::array<Pool, NOTE_KIND_COUNT> _type_pools;  // an empty pool: that kind sounds as a tap
    AudioStreamPlayer* _miss = nullptr;
    AudioStreamPlayer* _combo = nullptr;
    AudioStreamPlayer* _combo_break = nullptr;
    AudioStreamPlayer* _start = nullptr;
    AudioStreamPlayer* _ui = nullptr;
    float _offset_db = 0.0f;
    int64_t _last_click_msec = -1000;

    std::array<AudioStreamPlayer*, 2> _preview = {nullptr, nullptr};
    int _active = -1;
    WeakRef<Tween> _fade;
    bool _wants_music = false;
    std::string _waiting;  // a song whose background load the preview waits for

    std::map<std::string, std::shared_ptr<AudioStream>, std::less<>> _songs;
    std::set<std::string, std::less<>> _pending;
    std::vector<std::string> _order;  // caching order, oldest first
    std::map<std::string, Preview, std::less<>> _previews;
    std::vector<std::string> _preview_order;
};

}  // namespace qv
