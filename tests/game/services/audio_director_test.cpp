/*
 * Drives the audio service without a sound device and checks its players, the buses and the mixed
 * samples. A test writes the sound files and charts it needs under a scratch root and then calls
 * start(), which builds a tree with the data service ahead of the audio service. Fades move with
 * tree steps, playback with mix() and the gap between clicks with the now field, so results do not
 * hang on real time. Songs load on the loader's threads; settle() steps the tree until the service
 * has taken them over.
 */
#include "game/services/audio_director.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "game/services/game_data.h"
#include "game/services/game_data_parts.h"
#include "platform/audio/audio_effect_hard_limiter.h"
#include "platform/audio/audio_server.h"
#include "platform/audio/audio_stream_ogg_vorbis.h"
#include "platform/audio/audio_stream_wav.h"
#include "platform/core/log.h"
#include "platform/io/file_access.h"
#include "platform/io/resource_loader.h"
#include "platform/io/resources.h"
#include "platform/scene/scene_tree.h"
#include "support/media_encode.h"
#include "support/scratch_dir.h"

namespace qv {
namespace {

constexpr int WAV_RATE = 4000;  // songs are long; a low rate keeps them small
constexpr int OGG_RATE = 8000;

// A sine that advances 0.3 radians per sample, so its pitch depends on the rate: about 191 Hz at
// 4000 and 382 Hz at 8000. The tests need its length and that it is not silence.
std::vector<float> tone(double seconds, int rate, float amplitude = 0.5f) {
    std::vector<float> v(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < v.size(); ++i) v[i] = amplitude * std::sin(static_cast<float>(i) * 0.3f);
    return v;
}

struct Song {
    const char* id;
    const char* audio;
    double seconds;
    // A share of the length, not seconds: 0.3 of 120 s puts the start at 36 s, 0.9 of 20 s at 18
    // s.
    double preview;
};

// Songs of the catalogue used here, in catalogue order (the first is selected at start).
const Song SONGS[] = {
    {"quorvale_drift", "assets/audio/long.wav", 120.0, 0.3},
    {"jazz_take_two", "assets/audio/short.wav", 20.0, 0.9},
    {"dark_winds", "assets/audio/long.ogg", 120.0, 0.3},
    {"looming_battle", "assets/audio/d.wav", 2.0, 0.0},
    {"grassy_world", "assets/audio/e.wav", 2.0, 0.0},
    {"fantasy_orchestral", "assets/audio/f.wav", 2.0, 0.0},
};

// A resource root with the service's sounds and a few songs, a device-less audio server pulled by
// hand, and the data service in front of the audio service, as at start-up.
class AudioDirectorTest : public ::testing::Test {
  protected:
    void SetUp() override { Resources::set_root(root.path().string()); }
    // The tree goes first, so the services shut down while the resource root is still set and the
    // loader and the server still exist.
    void TearDown() override {
        tree.reset();
        Resources::set_root("");
    }

    // The ASSERT returns from this helper alone: a failed write marks the test as failed, but the
    // caller runs on.
    void put(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories((root / name).parent_path());
        ASSERT_TRUE(
            FileAccess::write((root / name).string(),
                              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    }
    void put_ogg(const std::string& name, double seconds) {
        put(name, test::encode_vorbis(tone(seconds, OGG_RATE), 1, OGG_RATE));
    }
    // Writes mono 16-bit samples. The tone peaks at 0.5, so scaling by 32767 gives at most about
    // 16383 and cannot overflow int16_t.
    void put_wav(const std::string& name, double seconds, int rate = WAV_RATE) {
        const std::vector<float> f = tone(seconds, rate);
        std::vector<uint8_t> pcm(f.size() * 2);
        for (size_t i = 0; i < f.size(); ++i) {
            const auto v = static_cast<int16_t>(f[i] * 32767.0f);
            std::memcpy(&pcm[2 * i], &v, 2);
        }
        put(name, test::make_wav(1, 1, rate, 16, pcm));
    }
    void put_all_sounds() {
        for (std::string_view p : AudioDirector::GRADE_SFX) put_ogg(std::string(p), 0.1);
        // Kinds without a sound of their own have an empty path here; writing one would aim at the
        // root folder itself.
        for (std::string_view p : AudioDirector::TYPE_SFX)
            if (!p.empty()) put_ogg(std::string(p), 0.1);
        for (std::string_view p :
             {AudioDirector::MISS_SFX, AudioDirector::COMBO_SFX, AudioDirector::COMBO_BREAK_SFX,
              AudioDirector::START_SFX, AudioDirector::UI_CLICK_SFX})
            put_ogg(std::string(p), 0.1);
        put_wav(std::string(AudioDirector::FALLBACK_HIT_SFX), 0.1);
    }
    // Builds the chart by hand with a single note and the three fields these tests vary: audio
    // path, tempo and preview share. The extension picks the encoder, so the bytes match the name.
    void put_song(const Song& s, int bpm) {
        const std::string chart =
            std::string(R"({"difficulties": {"EZ": {"notes": [{"t": 1}]}}, "audio": ")") + s.audio +
            R"(", "bpm": )" + std::to_string(bpm) + R"(, "preview": )" + std::to_string(s.preview) + "}";
        put("assets/chart/" + std::string(s.id) + ".json", std::vector<uint8_t>(chart.begin(), chart.end()));
        if (std::string_view(s.audio).ends_with(".ogg"))
            put_ogg(s.audio, s.seconds);
        else
            put_wav(s.audio, s.seconds);
    }
    void put_songs(int bpm = 150) {
        for (const Song& s : SONGS) put_song(s, bpm);
    }

    // Can run again in one test once tree has been reset. The audio options take
    // GameDataParts(data), so the data service has to be added before AudioDirector is made. The
    // fixed seed makes the random pitch offsets repeatable, and the clock reads now, which stands
    // still until a test moves it.
    void start(std::string save = {}) {
        if (!save.empty()) put("user/quorvale.cfg", std::vector<uint8_t>(save.begin(), save.end()));
        std::filesystem::create_directories(root / "user");
        GameDataOptions o;
        o.resource_root = root.path().string();
        o.save_path = (root / "user" / "quorvale.cfg").string();
        o.env = [](std::string_view) { return std::string(); };
        o.today = [] { return std::string("2026-12-31"); };
        tree = std::make_unique<SceneTree>();
        data = tree->add_service_of(std::make_unique<GameData>(o));
        AudioDirector::Options a;
        a.loader = &loader;
        a.msec_now = [this] { return now; };
        a.seed = 7;
        a.data = GameDataParts(data);
        audio = tree->add_service_of(std::make_unique<AudioDirector>(a));
        tree->step(0.0);
    }
    // Frames until no song load is pending (the loads run on the loader's threads).
    void settle() {
        // Waits for both stages: the loader finishing a file and the service taking it over in a
        // tree step. The steps have length zero, so no fade moves meanwhile. With at least 1 ms of
        // sleep a round, a load that hangs ends the loop after some five seconds or more instead
        // of blocking the test run.
        for (int i = 0; i < 5000 && loader.in_progress() + pending() > 0; ++i) {
            tree->step(0.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        tree->step(0.0);
    }
    [[nodiscard]] int pending() const {
        int n = 0;
        for (const Song& s : SONGS) n += audio->is_song_pending(s.audio) ? 1 : 0;
        return n;
    }
    void frames(double seconds, double dt = 0.05) {
        // Adding 0.05 again and again may end a hair below the target; the 1e-9 keeps rounding
        // from adding a frame, so 0.3 s is six steps, not seven.
        for (double t = 0; t < seconds - 1e-9; t += dt) tree->step(dt);
    }
    [[nodiscard]] AudioServer& srv() { return server; }

    test::ScratchDir root{"audio_director"};
    AudioServer server{AudioServer::Options{.open_device = false}};
    ResourceLoader loader{2};
    std::unique_ptr<SceneTree> tree;
    GameData* data = nullptr;
    AudioDirector* audio = nullptr;
    int64_t now = 10000;
};

// ---- buses, pools and volumes ----

TEST_F(AudioDirectorTest, BusesLimiterAndPools) {
    put_all_sounds();
    put_songs();
    start();
    ASSERT_EQ(srv().get_bus_count(), 3);
    EXPECT_EQ(srv().get_bus_name(1), "Music");
    EXPECT_EQ(srv().get_bus_name(2), "Hit");
    EXPECT_EQ(srv().get_bus_send(1), "Master");
    EXPECT_EQ(srv().get_bus_send(2), "Master");
    ASSERT_EQ(srv().get_bus_effect_count(0), 1);
    auto limiter = std::dynamic_pointer_cast<AudioEffectHardLimiter>(srv().get_bus_effect(0, 0));
    ASSERT_TRUE(limiter);
    EXPECT_FLOAT_EQ(limiter->get_ceiling_db(), -0.8f);

    // Three voices for each of the three grades, and each may overlap itself once, so fast repeats
    // need not cut a ringing sound. The -12 dB is the level before the first hit; play_hit() sets
    // a new one.
    for (int g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        const auto& pool = audio->grade_pool(g);
        ASSERT_EQ(pool.size(), 3u);
        for (AudioStreamPlayer* v : pool) {
            EXPECT_EQ(v->get_max_polyphony(), 2);
            EXPECT_EQ(v->get_bus(), "Hit");
            EXPECT_FLOAT_EQ(v->get_volume_db(), -12.0f);
            EXPECT_TRUE(v->get_stream());
        }
    }
    for (NoteKind type :
         {NoteKind::Drag, NoteKind::Flick, NoteKind::Hold, NoteKind::Pulse, NoteKind::Trace}) {
        SCOPED_TRACE(note_kind_name(type));
        ASSERT_TRUE(audio->type_pool(type));
        EXPECT_EQ(audio->type_pool(type)->size(), 3u);
    }
    EXPECT_FALSE(audio->type_pool(NoteKind::Tap)) << "taps use the grade pools";
    struct Shot {
        AudioStreamPlayer* player;
        const char* bus;
        float base_db;
    } shots[] = {{audio->miss_player(), "Hit", -12.0f},
                 {audio->combo_player(), "Master", -18.0f},
                 {audio->combo_break_player(), "Master", -16.0f},
                 {audio->start_player(), "Master", -13.0f},
                 {audio->ui_player(), "Master", -13.0f}};
    // This is about -0.92 dB. A player on Master has to add it itself, as no effects bus scales
    // it. A player on Hit keeps its base level, because the bus already carries the setting and
    // adding it twice would make the sound too quiet.
    const float offset = static_cast<float>(20.0 * std::log10(0.9));  // the default "sfx_volume"
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.player->name());
        EXPECT_EQ(s.player->get_bus(), s.bus);
        EXPECT_NEAR(s.player->get_volume_db(),
                    s.base_db + (std::string_view(s.bus) == "Master" ? offset : 0.0f), 1e-4);
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(audio->preview_player(i)->get_bus(), "Music");
        EXPECT_FLOAT_EQ(audio->preview_player(i)->get_volume_db(), -40.0f);
    }
}

// Buses are found by name, not by position: Hit exists at index 1 before the start, so the service
// adds just Music, at index 2. A limiter already on the master bus keeps its own ceiling, -3 dB
// and not -0.8.
TEST_F(AudioDirectorTest, ExistingBusesAndLimiterAreKept) {
    srv().add_bus("Hit");
    auto own = std::make_shared<AudioEffectHardLimiter>();
    own->set_ceiling_db(-3.0f);
    srv().add_bus_effect(0, own);
    start();
    EXPECT_EQ(srv().get_bus_count(), 3);
    EXPECT_EQ(srv().get_bus_index("Hit"), 1);
    EXPECT_EQ(srv().get_bus_index("Music"), 2);
    ASSERT_EQ(srv().get_bus_effect_count(0), 1);
    EXPECT_FLOAT_EQ(own->get_ceiling_db(), -3.0f);
}

// The tone peaks at 1.0 and gains 12 dB, nearly four times, while the ceiling of -0.8 dB is about
// 0.912. The lower bound of 0.85 makes sure that the limiter holds the sound near the ceiling and
// does not just mute it.
TEST_F(AudioDirectorTest, TheLimiterHoldsTheMixUnderItsCeiling) {
    start();
    // A full-scale tone pushed 12 dB over the top on the master bus.
    auto wav = std::make_shared<AudioStreamWav>();
    wav->set_format(AudioStreamWav::FORMAT_FLOAT);
    wav->set_mix_rate(48000);
    std::vector<float> loud(48000);
    for (size_t i = 0; i < loud.size(); ++i) loud[i] = std::sin(static_cast<float>(i) * 0.05f);
    std::vector<uint8_t> bytes(loud.size() * 4);
    std::memcpy(bytes.data(), loud.data(), bytes.size());
    wav->set_data(bytes);
    AudioStreamPlayer p;
    p.set_stream(wav);
    p.set_volume_db(12.0f);
    p.play();
    std::vector<float> out(2 * 24000);
    // Two floats per frame, hence the doubled offset. After 46 full blocks of 512 the last one
    // takes 448 frames; a full one would write past the buffer.
    for (int at = 0; at < 24000; at += 512) srv().mix(out.data() + 2 * at, std::min(512, 24000 - at));
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, std::pow(10.0f, -0.8f / 20.0f) + 1e-4f);
    EXPECT_GT(peak, 0.85f);
}

// A linear setting becomes 20 log10(value): 0.5 gives -6.02 dB. At 0.001, which is -60 dB, the bus
// is also muted, and 0, which has no logarithm, gives -80 dB. No tree step lies between change and
// check, so the service must react at once.
TEST_F(AudioDirectorTest, VolumesFollowTheSettings) {
    put_all_sounds();
    start();
    struct Case {
        double music, sfx;
        float music_db;
        bool music_mute;
        float hit_db;
        bool hit_mute;
    } cases[] = {
        {1.0, 1.0, 0.0f, false, 0.0f, false},
        {0.5, 0.9, -6.0206f, false, -0.91515f, false},
        {0.001, 0.001, -60.0f, true, -60.0f, true},
        {0.0, 0.0, -80.0f, true, -80.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.music << " / " << c.sfx);
        data->settings().set_setting(SettingKey::MusicVolume, c.music);
        data->settings().set_setting(SettingKey::SfxVolume, c.sfx);
        EXPECT_NEAR(srv().get_bus_volume_db(srv().get_bus_index("Music")), c.music_db, 1e-3);
        EXPECT_EQ(srv().is_bus_mute(srv().get_bus_index("Music")), c.music_mute);
        EXPECT_NEAR(srv().get_bus_volume_db(srv().get_bus_index("Hit")), c.hit_db, 1e-3);
        EXPECT_EQ(srv().is_bus_mute(srv().get_bus_index("Hit")), c.hit_mute);
        EXPECT_NEAR(audio->ui_player()->get_volume_db(), -13.0f + c.hit_db, 1e-3);
        EXPECT_NEAR(audio->start_player()->get_volume_db(), -13.0f + c.hit_db, 1e-3);
        EXPECT_NEAR(audio->combo_break_player()->get_volume_db(), -16.0f + c.hit_db, 1e-3);
        EXPECT_FLOAT_EQ(audio->miss_player()->get_volume_db(), -12.0f)
            << "the miss gets its volume from its bus";
    }
}

// ---- hit sounds ----

TEST_F(AudioDirectorTest, ChordPitchByLaneBarAndType) {
    put_all_sounds();
    put_songs(150);
    start();
    const double base = 1.08;  // 0.78 + 150 / 500
    // A lane step of 0.2 is one column, with column 4 at lane 0; columns 0, 1, 4, 7 and 8 lie -5,
    // -3, 4, 11 and 14 semitones from the root. At 150 bpm a bar lasts 1.6 s, and the roots 0, 5,
    // 7, 3 repeat every four bars. Lane 0 at 2.0 s is in bar 1, so 4 + 5 = 9 semitones: 1.08 times
    // 1.682 is 1.816, held to 1.8.
    struct Case {
        int grade;
        NoteKind type;
        double lane, t;
        double pitch;
        // Grades 0, 1 and 2 play taps at -9, -12 and -16 dB, and a type adds its own offset: a
        // hold of grade 2 is 1 dB lower at -17, a pulse of grade 1 is 1.5 dB higher at -10.5.
        float db;
    } cases[] = {
        {0, NoteKind::Tap, 0.0, 0.0, base * std::pow(2.0, 4 / 12.0), -9.0f},  // key column 4, bar 0
        {1, NoteKind::Tap, 0.0, 2.0, 1.8, -12.0f},                            // bar 1, root 5: 1.816 clamped
        {2, NoteKind::Tap, -0.8, 0.0, base * std::pow(2.0, -5 / 12.0), -16.0f},  // column 0
        {7, NoteKind::Tap, -0.6, 0.1, base * std::pow(2.0, -3 / 12.0), -16.0f},  // grades above 2 count as 2
        {0, NoteKind::Tap, -0.8, -0.5, base * std::pow(2.0, -2 / 12.0),
         -9.0f},                                   // bar -1 continues the cycle: root 3
        {0, NoteKind::Tap, 0.6, 6.5, 1.8, -9.0f},  // bar 4, column 7: 11 up, clamped
        {0, NoteKind::Tap, 0.8, 1.7, 1.8, -9.0f},  // bar 1, column 8: 19 up
        {0, NoteKind::Drag, -0.8, 0.0, base * std::pow(2.0, -5 / 12.0) * 1.18, -12.0f},
        {2, NoteKind::Hold, -0.8, 0.0, base * std::pow(2.0, -5 / 12.0) * 0.86, -17.0f},
        {1, NoteKind::Pulse, -0.8, 0.0, base * std::pow(2.0, -5 / 12.0) * 1.1, -10.5f},
        {0, NoteKind::Trace, -0.8, 0.0, base * std::pow(2.0, -5 / 12.0) * 1.24, -13.0f},
        {0, NoteKind::Tap, -3.0, 0.0, base * std::pow(2.0, -5 / 12.0), -9.0f},  // lanes are clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << note_kind_name(c.type) << " lane " << c.lane << " t " << c.t);
        const NoteKind type = c.type;
        const bool typed = audio->type_pool(type) != nullptr;
        const auto& pool = typed ? *audio->type_pool(type) : audio->grade_pool(c.grade);
        // A voice left sounding by an earlier row of the same pool would spoil the count of
        // exactly one.
        for (AudioStreamPlayer* v : pool) v->stop();
        audio->play_hit(c.grade, c.type, c.lane, c.t);
        int sounding = 0;
        AudioStreamPlayer* played = nullptr;
        for (AudioStreamPlayer* v : pool)
            if (v->is_playing()) ++sounding, played = v;
        ASSERT_EQ(sounding, 1);
        EXPECT_NEAR(played->get_pitch_scale(), c.pitch, 1e-4);
        EXPECT_NEAR(played->get_volume_db(), c.db, 1e-5);
    }
}

// All voices are silent before each hit, so the order 0, 1, 2, 0 shows a plain rotation and not a
// search for a free voice, which would give 0 each time.
TEST_F(AudioDirectorTest, VoicesTakeTurnsRoundRobin) {
    put_all_sounds();
    start();
    const auto& pool = audio->grade_pool(0);
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        for (AudioStreamPlayer* v : pool) v->stop();
        audio->play_hit(0);
        for (int k = 0; k < 3; ++k)
            if (pool[static_cast<size_t>(k)]->is_playing()) order.push_back(k);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(srv().active_voice_count(), 1) << "a stopped voice frees its mixer voice";
}

TEST_F(AudioDirectorTest, MelodyCurveSetsThePitch) {
    put_all_sounds();
    put_songs(150);
    // 2 s at MIDI 60, 1 s at 67, 1 s at 55, sampled every 0.05 s: the centre is 60.
    std::string midi;
    // 80 samples of 0.05 s make 4 s. The centre is not the mean, which would be 60.5 here, so the
    // check for 60 tells the two apart.
    for (int i = 0; i < 80; ++i) midi += std::string(i ? "," : "") + (i < 40 ? "60" : i < 60 ? "67" : "55");
    const std::string melody = R"({"step": 0.05, "midi": [)" + midi + "]}";
    put("assets/chart/_melody/quorvale_drift.json", std::vector<uint8_t>(melody.begin(), melody.end()));
    start();
    ASSERT_DOUBLE_EQ(data->melody().center(), 60.0);
    const double base = 1.08;
    struct Case {
        double t, lane, pitch;
    } cases[] = {
        {0.5, 0.0, base},                                    // on the centre
        {0.5, 0.8, base},                                    // the lane does not matter
        {2.5, 0.0, base * std::pow(2.0, 6 / 12.0)},          // 7 above the centre, held to 6
        {3.5, -0.4, base * std::pow(2.0, -5 / 12.0)},        // 5 below
        {10.0, -0.8, base * std::pow(2.0, (7 - 5) / 12.0)},  // no melody there: the chord of bar 6
    };
    // The row at 10 s lies past the 4 s of melody, so the pitch falls back to the chord: bar 6 has
    // the third root of the cycle, 7, and column 0 takes off 5. At 2.5 s the rise of 7 is held to
    // 6, which gives 1.08 times 1.414, or 1.527.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t);
        EXPECT_NEAR(audio->musical_pitch(c.lane, c.t), c.pitch, 1e-9);
        for (AudioStreamPlayer* v : audio->grade_pool(0)) v->stop();
        audio->play_hit(0, NoteKind::Tap, c.lane, c.t);
        float heard = 0.0f;
        for (AudioStreamPlayer* v : audio->grade_pool(0))
            if (v->is_playing()) heard = v->get_pitch_scale();
        EXPECT_NEAR(heard, c.pitch, 1e-4);
    }
}

// The pitch is 0.78 + bpm / 500, held between 0.88 and 1.22: 30 would give 0.84 and 400 would give
// 1.58. A tempo of 0 or 1 counts as none and gives 1.0.
TEST_F(AudioDirectorTest, SongPitchFollowsTheTempo) {
    struct Case {
        int bpm;
        double pitch;
    } cases[] = {{0, 1.0}, {1, 1.0}, {30, 0.88}, {50, 0.88}, {150, 1.08}, {220, 1.22}, {400, 1.22}};
    for (const Case& c : cases) EXPECT_NEAR(AudioDirector::song_pitch(c.bpm), c.pitch, 1e-12) << c.bpm;
    EXPECT_DOUBLE_EQ(AudioDirector::chord_pitch(1, 0.8, 9.0), 1.0) << "no chord without a tempo";
}

// Bars round downwards for negative times: -4.0 / 1.6 = -2.5 is bar -3 with root 5, where cutting
// towards zero would give bar -2 and root 7. 1.6e19 s is 1e19 bars, beyond the 9.2e18 of a signed
// 64-bit count. Converting such a value, an infinity or a NaN to that type is undefined in C++, so
// these times must take root 0 without it.
TEST_F(AudioDirectorTest, ChordPitchIsDefinedForAnyTime) {
    // Column 0 at 150 bpm (1.6 s bars): -5 semitones over the bar's root.
    const auto at_root = [](int root) { return 1.08 * std::pow(2.0, (root - 5) / 12.0); };
    struct Case {
        double t;
        int root;
    } cases[] = {
        {5.0, 3},    {-1.0, 3},    {-4.0, 5},  // bar 3, bar -1, bar -3
        {1.6e19, 0}, {-1.6e19, 0},             // bars past any 64-bit count
        {1e300, 0},  {-1e300, 0},  {HUGE_VAL, 0}, {-HUGE_VAL, 0}, {std::nan(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AudioDirector::chord_pitch(150, -0.8, c.t), at_root(c.root), 1e-12) << c.t;
}

// The combo of 50 is a multiple of 25, so play_combo() has a chime to play; another count would
// make the check on it fail. The setting works at once in both directions: the miss sounds again
// right after it is turned back on.
TEST_F(AudioDirectorTest, HitSoundSettingSilencesOnlyHitsAndMisses) {
    put_all_sounds();
    start();
    data->settings().set_setting(SettingKey::HitSound, false);
    audio->play_hit(0);
    audio->play_hit(1, NoteKind::Drag);
    audio->play_miss();
    audio->play_combo(50);
    audio->play_combo_break();
    audio->play_start();
    audio->play_ui();
    for (int g = 0; g < 3; ++g)
        for (AudioStreamPlayer* v : audio->grade_pool(g)) EXPECT_FALSE(v->is_playing());
    for (AudioStreamPlayer* v : *audio->type_pool(NoteKind::Drag)) EXPECT_FALSE(v->is_playing());
    EXPECT_FALSE(audio->miss_player()->is_playing());
    EXPECT_TRUE(audio->combo_player()->is_playing());
    EXPECT_TRUE(audio->combo_break_player()->is_playing());
    EXPECT_TRUE(audio->start_player()->is_playing());
    EXPECT_TRUE(audio->ui_player()->is_playing());
    data->settings().set_setting(SettingKey::HitSound, true);
    audio->play_miss();
    ASSERT_TRUE(audio->miss_player()->is_playing());
    EXPECT_GE(audio->miss_player()->get_pitch_scale(), 0.97f);
    EXPECT_LT(audio->miss_player()->get_pitch_scale(), 1.02f);
}

// The expected values fit a pitch of 1 + combo / 400 held to 1.45 and a level of -18 + combo / 200
// dB held to -15: 25 gives 1.0625 and -17.875, while 200 would reach a pitch of 1.5. Zero is a
// multiple of 25 as well but must stay silent.
TEST_F(AudioDirectorTest, ComboChimeAtEveryTwentyFive) {
    put_all_sounds();
    start();
    const double offset = 20.0 * std::log10(0.9);
    struct Case {
        int combo;
        bool plays;
        double pitch, db;
    } cases[] = {{24, false, 0, 0},        {26, false, 0, 0},           {30, false, 0, 0},
                 {0, false, 0, 0},         {25, true, 1.0625, -17.875}, {200, true, 1.45, -17.0},
                 {1000, true, 1.45, -15.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        audio->combo_player()->stop();
        audio->play_combo(c.combo);
        ASSERT_EQ(audio->combo_player()->is_playing(), c.plays);
        if (!c.plays) continue;
        EXPECT_NEAR(audio->combo_player()->get_pitch_scale(), c.pitch, 1e-6);
        EXPECT_NEAR(audio->combo_player()->get_volume_db(), c.db + offset, 1e-4);
    }
}

// The gap is measured from the last click that sounded: 10039 is dropped, yet 10040 plays, exactly
// 40 ms after 10000. If dropped clicks counted, steady fast clicking would stay silent. The player
// is stopped before each call, so is_playing() answers for that call alone.
TEST_F(AudioDirectorTest, AClickWithin40msOfTheLastIsDropped) {
    put_all_sounds();
    start();
    struct Step {
        int64_t at;
        bool plays;
    } steps[] = {{10000, true}, {10030, false}, {10039, false}, {10040, true}, {10041, false}, {10200, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        now = s.at;
        audio->ui_player()->stop();
        audio->play_ui();
        EXPECT_EQ(audio->ui_player()->is_playing(), s.plays);
        if (!s.plays) continue;
        EXPECT_GE(audio->ui_player()->get_pitch_scale(), 0.96f) << "a click varies its pitch a little";
        EXPECT_LT(audio->ui_player()->get_pitch_scale(), 1.04f);
    }
}

// The files are Ogg Vorbis, yet the players must hold AudioStreamWav, which shows that the samples
// were unpacked when loaded. The two hits at the end use a grade pool and a type pool, so both are
// heard in the mix.
TEST_F(AudioDirectorTest, EffectsAreHeldDecodedAndStartWithoutADecoder) {
    put_all_sounds();
    start();
    std::vector<AudioStreamPlayer*> players = {audio->miss_player(), audio->combo_player(),
                                               audio->combo_break_player(), audio->start_player(),
                                               audio->ui_player()};
    for (int g = 0; g < 3; ++g)
        players.insert(players.end(), audio->grade_pool(g).begin(), audio->grade_pool(g).end());
    for (NoteKind k : {NoteKind::Drag, NoteKind::Flick, NoteKind::Hold, NoteKind::Pulse, NoteKind::Trace})
        players.insert(players.end(), audio->type_pool(k)->begin(), audio->type_pool(k)->end());
    for (AudioStreamPlayer* p : players) {
        SCOPED_TRACE(p->name());
        auto pcm = std::dynamic_pointer_cast<AudioStreamWav>(p->get_stream());
        ASSERT_TRUE(pcm) << "decoded at load";
        EXPECT_NEAR(pcm->get_length(), 0.1, 0.01);
    }
    audio->play_hit(0, NoteKind::Tap, 0.0, 0.0);
    audio->play_hit(1, NoteKind::Hold, 0.0, 0.0);
    EXPECT_EQ(srv().active_voice_count(), 2);
    std::vector<float> out(2 * 1024);
    srv().mix(out.data(), 1024);
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.01f) << "the decoded effect sounds";
}

// Three kinds of loss: a grade without a file takes the fallback sound, a type without one gets no
// pool and its hits go to the grade voices, and a one-shot without one does nothing.
TEST_F(AudioDirectorTest, MissingSoundsFallBackOrStaySilent) {
    put_wav(std::string(AudioDirector::FALLBACK_HIT_SFX), 0.1);  // only the fallback is packaged
    put_ogg(std::string(AudioDirector::TYPE_SFX[note_kind_index(NoteKind::Flick)]), 0.1);  // and flicks
    LogCapture log;
    start();
    for (int g = 0; g < 3; ++g) {
        ASSERT_EQ(audio->grade_pool(g).size(), 3u);
        EXPECT_TRUE(std::dynamic_pointer_cast<AudioStreamWav>(audio->grade_pool(g)[0]->get_stream()))
            << "grade " << g << " uses the fallback";
    }
    EXPECT_TRUE(audio->type_pool(NoteKind::Flick));
    EXPECT_FALSE(audio->type_pool(NoteKind::Drag)) << "a type whose file is missing gets no pool";
    audio->play_hit(0, NoteKind::Drag, -0.8, 0.0);  // sounds as a tap: tap pitch factor and volume
    AudioStreamPlayer* v = audio->grade_pool(0)[0];
    ASSERT_TRUE(v->is_playing());
    // The drag's own factor would make this 1.18 times higher, and its own level would be -12 dB.
    // No chart is written in this test, yet 1.08, the factor of 150 bpm, still applies.
    EXPECT_NEAR(v->get_pitch_scale(), 1.08 * std::pow(2.0, -5 / 12.0), 1e-4);
    EXPECT_FLOAT_EQ(v->get_volume_db(), -9.0f);
    audio->play_miss();
    audio->play_combo(25);
    audio->play_combo_break();
    audio->play_start();
    audio->play_ui();
    EXPECT_EQ(srv().active_voice_count(), 1) << "one-shots without a sound do nothing";
    for (const LogCapture::Entry& e : log.entries())
        EXPECT_EQ(e.message.find("assets/sfx"), std::string::npos)
            << "the audio service logs nothing: " << e.message;

    // With no sound at all the grade voices exist but stay silent.
    tree.reset();
    std::filesystem::remove_all(root / "assets");
    start();
    EXPECT_EQ(audio->grade_pool(0).size(), 3u);
    audio->play_hit(0);
    audio->play_hit(2, NoteKind::Trace);
    EXPECT_EQ(srv().active_voice_count(), 0);
}

// ---- previews ----

TEST_F(AudioDirectorTest, PreviewStartAndLoop) {
    put_songs();
    start();
    settle();
    // A WAV preview loops over at most 26 s: 36 to 62 in the long one. The short song ends first,
    // so its loop is 18 to 20, and 3 s of mixing play 2 s, jump back to 18 and end at 19.
    struct Case {
        int song;
        double start, loop_begin, loop_end;  // seconds; an Ogg loop runs to the end of the song
        double after, position;              // seconds of mixing and the position then
    } cases[] = {
        {0, 36.0, 36.0, 62.0, 0.5, 36.5},
        {1, 18.0, 18.0, 20.0, 3.0, 19.0},  // 18 s to the end, looped back to 18 s once
        {2, 36.0, 36.0, 120.0, 0.5, 36.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SONGS[c.song].audio);
        // Ends the preview of the row before, so that no crossfade is running when the next one
        // starts. The song is then put in the cache, or start_menu_music() would have to wait for
        // a load.
        audio->stop_menu_music(0.0);
        frames(0.1);
        data->catalogue().select_song(c.song);
        (void)audio->song_stream(SONGS[c.song].audio);
        audio->start_menu_music();
        ASSERT_GE(audio->active_preview(), 0);
        AudioStreamPlayer* p = audio->preview_player(audio->active_preview());
        ASSERT_TRUE(p->is_playing());
        EXPECT_NEAR(*audio->preview_start(SONGS[c.song].audio), c.start, 1e-9);
        if (auto wav = std::dynamic_pointer_cast<AudioStreamWav>(p->get_stream())) {
            EXPECT_EQ(wav->get_loop_mode(), AudioStreamWav::LOOP_FORWARD);
            // Loop points count samples: 36 s at 4000 a second is 144000. The cached song must
            // keep its loop off, so the preview needs a stream of its own.
            EXPECT_EQ(wav->get_loop_begin(), static_cast<int64_t>(c.loop_begin * WAV_RATE));
            EXPECT_EQ(wav->get_loop_end(), static_cast<int64_t>(c.loop_end * WAV_RATE));
            EXPECT_EQ(std::static_pointer_cast<AudioStreamWav>(audio->song_stream(SONGS[c.song].audio))
                          ->get_loop_mode(),
                      AudioStreamWav::LOOP_DISABLED)
                << "the song itself is left alone";
        } else {
            auto ogg = std::dynamic_pointer_cast<AudioStreamOggVorbis>(p->get_stream());
            ASSERT_TRUE(ogg);
            EXPECT_TRUE(ogg->has_loop());
            EXPECT_NEAR(ogg->get_loop_offset(), c.loop_begin, 1e-9);
        }
        // The blocks are mixed much faster than they would play, so decoding is brought up to date
        // before each one; otherwise the position could depend on the speed of the machine.
        srv().finish_decoding_ahead();
        const int total = static_cast<int>(c.after * srv().get_mix_rate());
        std::vector<float> out(2 * 512);
        for (int at = 0; at < total; at += 512) {
            srv().mix(out.data(), std::min(512, total - at));
            srv().finish_decoding_ahead();
        }
        srv().poll();
        EXPECT_TRUE(p->is_playing());
        EXPECT_NEAR(p->get_playback_position(), c.position, 0.02);
    }
}

// Fades run in a straight line in dB: 25 dB over 0.55 s. After 0.1 s that is 4.5455 dB, so the new
// preview is at -35.4545 and the old at -19.5455; halfway both meet at -27.5.
TEST_F(AudioDirectorTest, CrossfadeLevelsOverTime) {
    put_songs();
    start();
    settle();
    (void)audio->song_stream(SONGS[1].audio);  // both songs cached: the fade starts at once
    audio->start_menu_music();
    const int first = audio->active_preview();
    AudioStreamPlayer* a = audio->preview_player(first);
    frames(0.3);
    ASSERT_FLOAT_EQ(a->get_volume_db(), -15.0f);

    data->catalogue().select_song(1);
    AudioStreamPlayer* b = audio->preview_player(audio->active_preview());
    ASSERT_NE(a, b);
    struct Sample {
        double at;
        float in_db, out_db;
    } samples[] = {{0.0, -40.0f, -15.0f},
                   {0.1, -35.4545f, -19.5455f},
                   {0.275, -27.5f, -27.5f},
                   {0.5, -17.2727f, -37.7273f},
                   {0.55, -15.0f, -40.0f}};
    double t = 0.0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        // Steps of 25 ms at most, the last one cut to land on the sample time; the 1e-9 avoids an
        // extra step of almost no length.
        while (t < s.at - 1e-9) {
            tree->step(std::min(0.025, s.at - t));
            t += std::min(0.025, s.at - t);
        }
        EXPECT_NEAR(b->get_volume_db(), s.in_db, 1e-3);
        EXPECT_NEAR(a->get_volume_db(), s.out_db, 1e-3);
        EXPECT_TRUE(b->is_playing());
    }
    tree->step(0.01);
    EXPECT_FALSE(a->is_playing()) << "the old preview stops once both fades have ended";

    // The same song again: no change of selection, nothing moves.
    data->catalogue().select_song(1);
    const double pos = b->get_playback_position();
    audio->start_menu_music();
    EXPECT_EQ(audio->preview_player(audio->active_preview()), b);
    EXPECT_FLOAT_EQ(b->get_volume_db(), -15.0f);
    EXPECT_DOUBLE_EQ(b->get_playback_position(), pos) << "keeps running from where it is";

    // Stopping fades the active preview over the given time and then stops it.
    audio->stop_menu_music(0.15);
    // No preview counts as active from the moment the stop is asked for, though b sounds on
    // through its fade. After 0.075 of 0.15 s it is halfway from -15 to -40, and the next step
    // passes the end.
    EXPECT_EQ(audio->active_preview(), -1);
    tree->step(0.075);
    EXPECT_NEAR(b->get_volume_db(), -27.5f, 1e-3);
    tree->step(0.08);
    EXPECT_FALSE(b->is_playing());
    EXPECT_FALSE(audio->menu_music_wanted());
}

// A countdown from a NaN or an infinity never reaches zero, so such a time cannot be used as it
// is. Each of these must have stopped the preview after two frames of 0.05 s.
TEST_F(AudioDirectorTest, ABadFadeTimeStillStopsThePreview) {
    put_songs();
    start();
    settle();
    for (double fade : {std::nan(""), HUGE_VAL, -1.0}) {
        SCOPED_TRACE(fade);
        audio->start_menu_music();
        AudioStreamPlayer* p = audio->preview_player(audio->active_preview());
        ASSERT_TRUE(p->is_playing());
        audio->stop_menu_music(fade);
        frames(0.1);
        EXPECT_FALSE(p->is_playing());
    }
}

// Selecting an uncached song starts its load and puts its path in waiting_for(); the preview
// starts when a tree step delivers the song. settle() lets no time pass, so the new player is
// still below -15 dB right after it, and 0.6 s then covers the 0.55 s fade.
TEST_F(AudioDirectorTest, PreviewWaitsForItsBackgroundLoad) {
    put_songs();
    start();
    settle();
    audio->start_menu_music();
    data->catalogue().select_song(3);  // not cached: the preview waits for the load
    EXPECT_EQ(audio->waiting_for(), SONGS[3].audio);
    EXPECT_TRUE(audio->is_song_pending(SONGS[3].audio));
    settle();
    EXPECT_EQ(audio->waiting_for(), "");
    AudioStreamPlayer* p = audio->preview_player(audio->active_preview());
    EXPECT_TRUE(p->is_playing());
    EXPECT_LT(p->get_volume_db(), -15.0f) << "it starts with a crossfade";
    frames(0.6);
    EXPECT_FLOAT_EQ(p->get_volume_db(), -15.0f);

    // A wait that the menu gives up on starts nothing when the load arrives.
    data->catalogue().select_song(4);
    audio->stop_menu_music(0.0);
    settle();
    frames(0.1);
    EXPECT_EQ(srv().active_voice_count(), 0);
}

// Song 1 is cached beforehand, so its selection takes effect at once and overtakes song 3. The
// late song goes into the cache but must not touch the players: a second crossfade would use the
// other of the two, which is why 1 - playing is checked for silence.
TEST_F(AudioDirectorTest, ALoadForAnEarlierSelectionLeavesTheCurrentPreviewAlone) {
    put_songs();
    start();
    settle();
    (void)audio->song_stream(SONGS[1].audio);
    audio->start_menu_music();
    data->catalogue().select_song(3);  // not cached: waits for its load
    data->catalogue().select_song(1);  // cached: crossfades in at once, before the load arrives
    EXPECT_EQ(audio->waiting_for(), "") << "the new selection ends the old wait";
    const int playing = audio->active_preview();
    AudioStreamPlayer* p = audio->preview_player(playing);
    frames(0.6);
    ASSERT_FLOAT_EQ(p->get_volume_db(), -15.0f);
    settle();  // song 3 arrives
    EXPECT_TRUE(audio->is_song_cached(SONGS[3].audio));
    EXPECT_EQ(audio->active_preview(), playing) << "no second crossfade into the same song";
    EXPECT_TRUE(p->is_playing());
    EXPECT_FLOAT_EQ(p->get_volume_db(), -15.0f);
    EXPECT_FALSE(audio->preview_player(1 - playing)->is_playing());
}

// The valid file is overwritten before start(), so song 3 cannot load. The pending mark goes, but
// the wait stays and no load is left running; selecting another song ends the wait. Until then the
// earlier preview remains the active one.
TEST_F(AudioDirectorTest, AFailedLoadLeavesTheWaitingPreviewSilent) {
    put_songs();
    put("assets/audio/d.wav", std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'});
    start();
    settle();
    audio->start_menu_music();
    AudioStreamPlayer* before = audio->preview_player(audio->active_preview());
    LogCapture quiet;  // the loader reports the broken file once
    data->catalogue().select_song(3);
    settle();
    EXPECT_FALSE(audio->is_song_pending(SONGS[3].audio)) << "forgotten";
    EXPECT_FALSE(audio->is_song_cached(SONGS[3].audio));
    EXPECT_EQ(audio->waiting_for(), SONGS[3].audio) << "still waiting until the selection changes";
    EXPECT_EQ(audio->preview_player(audio->active_preview()), before) << "no new preview starts";
    EXPECT_FALSE(audio->song_stream(SONGS[3].audio)) << "the direct load fails too";
    data->catalogue().select_song(4);
    settle();
    EXPECT_EQ(audio->waiting_for(), "");
    EXPECT_NE(audio->preview_player(audio->active_preview()), before) << "the next song crossfades in";
}

// ---- song cache ----

TEST_F(AudioDirectorTest, CacheEvictsTheOldestButNeverTheCurrentSong) {
    put_songs();
    start();
    settle();
    const auto path = [](int i) { return std::string(SONGS[i].audio); };
    EXPECT_EQ(audio->cache_order(), (std::vector<std::string>{path(0)}))
        << "the selected song loads at start";
    // The cache holds three songs in the order they were added. Fetching song 3 makes it 0, 1, 2,
    // 3; song 0 is selected and stays, so song 1 goes. With song 3 selected, adding song 1 gives
    // 0, 3, 4, 1 and song 0 goes; then 3, 4, 1, 2 skips song 3 and loses song 4. Fetching a cached
    // song does not renew its place, so this is not a least-recently-used order.
    struct Step {
        int select;  // -1: keep the selection
        int fetch;
        std::vector<int> order;
    } steps[] = {
        {-1, 1, {0, 1}},    {-1, 2, {0, 1, 2}},
        {-1, 3, {0, 2, 3}},  // the oldest, song 0, is current: song 1 goes
        {-1, 4, {0, 3, 4}},  // pinned again; no pile-up past the limit
        {3, 1, {3, 4, 1}},   // song 3 now current: song 0 can go at last
        {-1, 2, {3, 1, 2}},  // song 3 stays where it stands and is skipped
        {-1, 3, {3, 1, 2}},  // a cached stream is handed out as it is: the order stays
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "select " << s.select << " fetch " << s.fetch);
        if (s.select >= 0) data->catalogue().select_song(s.select);
        settle();
        ASSERT_TRUE(audio->song_stream(path(s.fetch)));
        std::vector<std::string> expect;
        for (int i : s.order) expect.push_back(path(i));
        EXPECT_EQ(audio->cache_order(), expect);
        EXPECT_EQ(audio->song_cache_size(), static_cast<int>(expect.size()));
        for (const std::string& p : expect) EXPECT_TRUE(audio->is_song_cached(p)) << p;
    }
}

// Nothing settles before the first call, so song_stream() may meet a background load of the same
// song. The arrival of that load must not add a second entry, hence the size of 1 at the end,
// which also shows that refused paths leave nothing in the cache.
TEST_F(AudioDirectorTest, SongStreamLoadsAtOnceAndRefusesWhatIsNotAudio) {
    put_songs();
    start();
    // Asked for right after the start, while its background load may still run.
    EXPECT_TRUE(audio->song_stream(SONGS[0].audio));
    EXPECT_TRUE(audio->is_song_cached(SONGS[0].audio));
    EXPECT_FALSE(audio->song_stream("assets/chart/quorvale_drift.json"));
    EXPECT_FALSE(audio->song_stream("assets/audio/none.ogg"));
    EXPECT_FALSE(audio->song_stream(""));
    audio->prefetch_song("assets/audio/none.ogg");
    EXPECT_FALSE(audio->is_song_pending("assets/audio/none.ogg"));
    settle();
    EXPECT_EQ(audio->song_cache_size(), 1);
}

// Each song is cached first, so its selection adds a preview entry at once, and from the third on
// an older one has to go. The check on preview_start() asks whether an entry exists, not for its
// value, so a start at 0 s would pass too.
TEST_F(AudioDirectorTest, PreviewCacheHoldsTwo) {
    put_songs();
    start();
    settle();
    audio->start_menu_music();
    for (int i : {1, 3, 4}) {
        (void)audio->song_stream(SONGS[i].audio);
        data->catalogue().select_song(i);
        EXPECT_LE(audio->preview_cache_size(), 2);
        EXPECT_TRUE(audio->preview_start(SONGS[i].audio)) << "never the one just added";
    }
    EXPECT_FALSE(audio->preview_start(SONGS[0].audio));
}

TEST_F(AudioDirectorTest, LeavingStopsEverythingAndClearsTheCaches) {
    put_all_sounds();
    put_songs();
    start();
    settle();
    audio->start_menu_music();
    audio->play_hit(0);
    audio->play_ui();
    EXPECT_GT(srv().active_voice_count(), 0);
    // remove_child() hands the node over and gone keeps it alive: audio still points to it, and
    // the checks below read it after it has left the tree. The voices must be freed on leaving,
    // not on destruction, which comes later.
    std::unique_ptr<Node> gone = tree->root()->remove_child(audio);
    EXPECT_EQ(srv().active_voice_count(), 0);
    EXPECT_EQ(audio->song_cache_size(), 0);
    EXPECT_EQ(audio->preview_cache_size(), 0);
    EXPECT_EQ(audio->active_preview(), -1);
    EXPECT_FALSE(audio->preview_player(0)->get_stream());
}

}  // namespace
}  // namespace qv
