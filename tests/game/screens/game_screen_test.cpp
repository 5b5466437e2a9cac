// The play screen's life: the ten-frame build and its signals, freeing it part way, settings during
// the build, the analyzer on the Music bus, pause and focus rules, the back request, exits that
// happen once, next song, the end of song with its results and saving, and teardown.
#include "game/screens/play/game_screen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/field/field_context.h"
#include "game/field/judgment_line.h"
#include "game/field/note_node.h"
#include "game/screens/play/pause_overlay.h"
#include "game/screens/play/results_panel.h"
#include "game/screens/shell/achievement_toast.h"
#include "game/ui_kit/quorvale_button.h"
#include "game_screen_probe.h"
#include "platform/audio/audio_effect_band_analyzer.h"
#include "platform/input/key.h"
#include "platform/render/shader.h"
#include "platform/render/shader_material.h"
#include "platform/ui/label.h"
#include "screen_fixture.h"

namespace qv {
namespace {

// Each test gets its own harness and counters. The counters add up over all the screens a test
// opens, so a test that loops over cases has to reset them or allow for the sum.
class GameScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping in SetUp also skips the test body, so tests may take the songs for granted.
        if (!h.has_songs()) GTEST_SKIP() << "generated charts not built";
        h.select("quorvale_drift", "EZ");
    }
    GameScreen* open(GameScreen::Options o = {}) {
        GameScreen* s = h.open(o);
        s->ready_to_play.connect_unowned([this] { ++ready; });
        s->exit_to_menu.connect_unowned([this] { ++menus; });
        s->retry_requested.connect_unowned([this](const std::string& d) { retries.push_back(d); });
        return s;
    }
    // Gives -1 when there is no Music bus, so that a missing bus is not taken for one without
    // effects.
    [[nodiscard]] int music_effects() const {
        const int bus = h.audio->get_bus_index("Music");
        return bus < 0 ? -1 : h.audio->get_bus_effect_count(bus);
    }
    test::ScreenHarness h;
    int ready = 0;
    int menus = 0;
    std::vector<std::string> retries;
};

TEST_F(GameScreenTest, ReadyExactlyTenFramesAfterCreation) {
    GameScreen* s = open();
    EXPECT_TRUE(s->is_building());
    // Each of the ten frames advances the build by one step and stays silent. The signal comes on
    // the eleventh, and the frames after it must not repeat it.
    for (int frame = 0; frame < 10; ++frame) {
        h.frames(1);
        EXPECT_EQ(ready, 0) << "frame " << frame;
        EXPECT_TRUE(s->is_building());
        EXPECT_EQ(GameScreenProbe::build_step(*s), frame + 1);
    }
    h.frames(1);
    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(s->is_building());
    h.frames(5);
    EXPECT_EQ(ready, 1);
}

// Note pictures still being decoded off the main thread hold the build before its prebake, a few
// frames at most: once they arrive it goes on, and pictures that stay late are decoded by the prebake.
TEST_F(GameScreenTest, TheBuildWaitsBrieflyForPicturesDecodedAhead) {
    struct Row {
        const char* name;
        int late_frames;  // frames the pictures stay on their way once the build waits; -1: never come
    };
    for (const Row& r : {Row{"arrive", 4}, Row{"never", -1}}) {
        SCOPED_TRACE(r.name);
        // The callback below reads this flag by reference, so changing it later makes the pictures
        // arrive.
        bool late = true;
        FieldContext::Env env = FieldContext::resource_env();
        env.decoding_ahead = [&late](std::string_view) { return late; };
        FieldContext field(std::move(env));
        GameScreen::Options o;
        o.field = &field;
        GameScreen* s = open(o);
        h.frames(3);
        ASSERT_EQ(GameScreenProbe::build_step(*s), 3);
        int frames = 3;
        // Does not run at all for -1; the loop that finishes the build measures that case.
        for (int i = 0; i < r.late_frames; ++i, ++frames) {
            h.frames(1);
            EXPECT_EQ(GameScreenProbe::build_step(*s), 3) << "waiting";
        }
        // In the first row the pictures arrive now; in the second the flag stays true and only the
        // time limit can end the wait.
        late = r.late_frames < 0;
        while (s->is_building() && frames < 60) h.frames(1), ++frames;
        EXPECT_FALSE(s->is_building());
        EXPECT_TRUE(field.prebaked(NoteStyle::Standard));
        // An undisturbed build takes 11 frames. With four frames of waiting it is 3 + 4 + 8 = 15,
        // so 4 remain.
        const int waited = frames - 11;
        if (r.late_frames >= 0) {
            EXPECT_EQ(waited, r.late_frames);
        } else {
            EXPECT_GT(waited, 0);
            // The limit is given in seconds; at 60 frames a second it is rounded up, with one
            // frame to spare.
            EXPECT_LE(waited, static_cast<int>(std::ceil(GameScreen::PREBAKE_WAIT_S * 60.0)) + 1);
        }
        // The returned owner is dropped, so the screen is freed here, before the field context it
        // borrowed goes out of scope.
        h.host->remove_child(s);
    }
}

TEST_F(GameScreenTest, FreedAtStepFourNothingFollowsAndTheBusesAreAsBefore) {
    const int effects = music_effects();
    GameScreen* s = open();
    h.frames(4);
    ASSERT_EQ(GameScreenProbe::build_step(*s), 4);
    // Dropping the returned owner frees the screen in the middle of its build. No later step may
    // run and no bus effect may stay behind.
    h.host->remove_child(s);
    h.frames(20);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(music_effects(), effects);
}

TEST_F(GameScreenTest, TheAnalyzerIsAddedForThePlayAndRemovedByIdentity) {
    const int before = music_effects();
    ASSERT_GE(before, 0);
    GameScreen* s = open();
    h.build(s);
    EXPECT_TRUE(GameScreenProbe::analyzer_added(*s));
    EXPECT_EQ(music_effects(), before + 1);
    // Someone puts an effect in front of ours meanwhile: the removal still takes ours.
    const int bus = h.audio->get_bus_index("Music");
    // The same kind of effect as the screen's own, put at index 0. Removal by type or by a
    // remembered index could take the wrong one; the checks below expect this one to survive.
    auto other = std::make_shared<AudioEffectBandAnalyzer>();
    h.audio->add_bus_effect(bus, other, 0);
    h.host->remove_child(s);
    EXPECT_EQ(music_effects(), before + 1);
    EXPECT_EQ(h.audio->get_bus_effect(bus, 0).get(), other.get());
    // The test takes out its own effect, which brings the count back to where it began.
    h.audio->remove_bus_effect(bus, other.get());
    EXPECT_EQ(music_effects(), before);
}

TEST_F(GameScreenTest, ASettingsChangeDuringTheBuildIsIgnored) {
    GameScreen* s = open();
    h.frames(3);
    // Three frames in, the play already has its configuration. The change below must not alter it
    // halfway through the build.
    const double speed = s->field().config().note_speed;
    h.services.game_data->settings().set_setting(SettingKey::NoteSpeed, Variant(speed + 0.5));
    h.build(s);
    EXPECT_DOUBLE_EQ(s->field().config().note_speed, speed);
    // The service already holds this value, but the field does not. Now that the build is over,
    // setting it again must reach the field.
    h.services.game_data->settings().set_setting(SettingKey::NoteSpeed, Variant(speed + 0.5));
    EXPECT_NEAR(s->field().config().note_speed, speed + 0.5, 1e-9);
}

TEST_F(GameScreenTest, NoteViewsShareTheSettingsLookAndRedrawWhenItChanges) {
    h.services.game_data->settings().set_setting(SettingKey::NoteStyle, NoteStyle::Minimal);
    GameScreen* s = open();
    h.build(s);
    auto* v = dynamic_cast<NoteNode*>(GameScreenProbe::create_view(*s));
    auto* w = dynamic_cast<NoteNode*>(GameScreenProbe::create_view(*s));
    ASSERT_TRUE(v && w);
    EXPECT_EQ(v->look().style, NoteStyle::Minimal);
    // Compares addresses, not contents: with one shared look, a settings change reaches every view
    // at once.
    EXPECT_EQ(&v->look(), &w->look()) << "one look for every view of the play";
    v->configure(ChartNote{}, 1.0, 600);
    // This first update sets the baseline, so the later count shows only the redraw that the
    // change causes.
    v->update_visual(0.0, 0, 0.016);
    const int before = v->redraw_count();
    h.services.game_data->settings().set_setting(SettingKey::NoteStyle, NoteStyle::Ornate);
    h.services.game_data->settings().set_setting(SettingKey::NoteShape, NoteShape::Star);
    EXPECT_EQ(w->look().style, NoteStyle::Ornate);
    EXPECT_EQ(w->look().shape, NoteShape::Star);
    v->update_visual(0.0, 0, 0.016);
    // Style and shape changed in two separate calls, yet the next update redraws once for both.
    EXPECT_EQ(v->redraw_count(), before + 1);
}

// The main scene lends one field context to all its plays: what the first play loaded (halos, line
// textures, shaders) the next one draws with, and nothing is loaded twice.
TEST_F(GameScreenTest, ALentFieldContextServesEveryPlayAndLoadsEachFileOnce) {
    std::map<std::string, int> loads;
    FieldContext::Env e = FieldContext::resource_env();
    // The original loader is copied into the capture before the member is replaced. Calling the
    // member from inside would make the lambda call itself.
    e.load_image = [&loads, load = e.load_image](std::string_view path) {
        ++loads[std::string(path)];
        return load(path);
    };
    e.load_shader = [&loads, load = e.load_shader](std::string_view name) {
        ++loads[std::string(name)];
        return load(name);
    };
    FieldContext field(std::move(e));
    GameScreen::Options o;
    o.field = &field;
    GameScreen* first = open(o);
    h.build(first);
    h.run_to(first, 8.0);
    // A copy, because the map goes on counting during the second play.
    const std::map<std::string, int> after_first = loads;
    // These lookups prove that the first play really loaded something. Two empty maps would also
    // compare equal below.
    EXPECT_EQ(after_first.count(std::string(NoteNode::HALO_PATHS[0])), 1u);
    EXPECT_EQ(after_first.count(JudgmentLine::LINE_TEX[0]), 1u);
    EXPECT_EQ(after_first.count(std::string(NoteNode::GLOW_SHADER)), 1u);
    h.host->remove_child(first);

    GameScreen* second = open(o);
    h.build(second);
    h.run_to(second, 8.0);
    // Map equality covers both a path loaded anew and a higher count for a known one.
    EXPECT_EQ(loads, after_first) << "the second play reuses the first one's textures and shaders";
    for (const auto& [path, n] : loads) EXPECT_EQ(n, 1) << path;
}

TEST_F(GameScreenTest, PauseKeepsTheClockAndNothingIsJudgedMeanwhile) {
    GameScreen* s = open();
    h.build(s);
    h.run_to(s, 30.0);
    const double at = s->song_time();
    const int resolved = s->loop()->tally().count(0) + s->loop()->tally().count(3);
    GameScreenProbe::set_paused(*s, true);
    EXPECT_TRUE(GameScreenProbe::pause_overlay(*s)->is_visible());
    h.frames(600);  // 10 s
    EXPECT_DOUBLE_EQ(s->song_time(), at);
    EXPECT_EQ(s->loop()->tally().count(0) + s->loop()->tally().count(3), resolved);
    GameScreenProbe::set_paused(*s, false);
    h.frames(1);
    EXPECT_GT(s->song_time(), at);
    // One frame is about 0.017 s. The upper bound shows that the clock continues where it stopped
    // and does not make up the ten paused seconds.
    EXPECT_LT(s->song_time(), at + 0.05);
}

TEST_F(GameScreenTest, FocusLossPausesOnlyWhenItShould) {
    struct Case {
        const char* name;
        double at;
        bool autoplay;
        bool pauses;
    };
    // The last two rows share the same moment, so only automatic play makes the difference. The
    // first shows that a loss of focus right at the start is ignored.
    const Case cases[] = {
        {"at 0.3 s", 0.3, false, false},
        {"at 5 s", 5.0, false, true},
        {"in automatic play", 5.0, true, false},
    };
    for (const Case& c : cases) {
        GameScreen::Options o;
        o.autoplay = c.autoplay;
        GameScreen* s = open(o);
        h.build(s);
        h.run_to(s, c.at);
        GameScreenProbe::on_focus_lost(*s);
        EXPECT_EQ(s->paused(), c.pauses) << c.name;
        h.host->remove_child(s);
    }
}

TEST_F(GameScreenTest, BackTwicePausesThenResumes) {
    GameScreen* s = open();
    h.build(s);
    h.run_to(s, 3.0);
    EXPECT_TRUE(s->handle_back());
    EXPECT_TRUE(s->paused());
    // True means the request was handled, in both directions: the same call that paused the play
    // now resumes it.
    EXPECT_TRUE(s->handle_back());
    EXPECT_FALSE(s->paused());
}

TEST_F(GameScreenTest, EscapeTogglesThePause) {
    GameScreen* s = open();
    h.build(s);
    h.run_to(s, 3.0);
    h.key(Key::ESCAPE);
    h.frames(1);
    EXPECT_TRUE(s->paused());
    // The release comes first, so that the next Escape is a fresh press and not the first one
    // still held.
    h.key(Key::ESCAPE, false);
    h.key(Key::ESCAPE);
    h.frames(1);
    EXPECT_FALSE(s->paused());
}

TEST_F(GameScreenTest, BackWithTheGuideOpenClosesTheGuideFirst) {
    GameScreen* s = open();
    h.build(s);
    h.run_to(s, 3.0);
    GameScreenProbe::set_paused(*s, true);
    GameScreenProbe::open_tutorial(*s);
    GameScreenProbe::open_tutorial(*s);  // a second press is ignored
    ASSERT_NE(GameScreenProbe::tutorial(*s), nullptr);
    // Counts the guides among the children, because the accessor gives only one and would hide a
    // second.
    int guides = 0;
    for (const auto& c : s->children())
        if (c->class_name() == std::string("TutorialModal")) ++guides;
    EXPECT_EQ(guides, 1);
    EXPECT_TRUE(s->handle_back());
    // One back request closes only the guide; the pause beneath it must stay.
    EXPECT_TRUE(s->paused());
    h.frames(20);  // its 0.14 s outro
    EXPECT_EQ(GameScreenProbe::tutorial(*s), nullptr);
    EXPECT_TRUE(GameScreenProbe::pause_overlay(*s)->is_visible());
    // Focus has to return to the pause menu, or the keyboard would have nothing to act on once the
    // guide is gone.
    EXPECT_TRUE(GameScreenProbe::pause_overlay(*s)->resume_button()->has_focus());
}

TEST_F(GameScreenTest, EachExitHappensOnce) {
    struct Case {
        const char* name;
        void (*first)(GameScreen*);
        void (*second)(GameScreen*);
        int menus;
        int retries;
    };
    // The last row expects a retry, not a menu exit: moving to the next song is reported through
    // the retry signal, with the song already changed in the catalogue.
    const Case cases[] = {
        {"restart twice", [](GameScreen* s) { GameScreenProbe::request_retry(*s); },
         [](GameScreen* s) { GameScreenProbe::request_retry(*s); }, 0, 1},
        {"menu then restart", [](GameScreen* s) { GameScreenProbe::request_menu(*s); },
         [](GameScreen* s) { GameScreenProbe::request_retry(*s); }, 1, 0},
        {"next then menu", [](GameScreen* s) { GameScreenProbe::request_next(*s); },
         [](GameScreen* s) { GameScreenProbe::request_menu(*s); }, 0, 1},
    };
    for (const Case& c : cases) {
        // The fixture lives through all the cases, so the counts of the previous one are cleared.
        menus = 0;
        retries.clear();
        // The case that asks for the next song moves the selection, so each turn selects the song
        // again.
        h.select("quorvale_drift", "EZ");
        GameScreen* s = open();
        h.build(s);
        h.run_to(s, 2.0);
        GameScreenProbe::set_paused(*s, true);
        c.first(s);
        c.second(s);
        EXPECT_TRUE(s->handle_back());  // swallowed: the exit is under way
        EXPECT_EQ(menus, c.menus) << c.name;
        EXPECT_EQ(static_cast<int>(retries.size()), c.retries) << c.name;
        EXPECT_TRUE(s->finished()) << c.name;
        h.host->remove_child(s);
    }
}

TEST_F(GameScreenTest, NextSongWrapsToTheFirstAndFallsBackToItsFirstDifficulty) {
    GameData& gd = *h.services.game_data;
    const int last = gd.catalogue().song_count() - 1;
    gd.catalogue().select_song(last, false);
    gd.catalogue().select_difficulty("IN");
    GameScreen* s = open();
    h.build(s);
    GameScreenProbe::request_next(*s);
    // One past the last index must wrap to 0.
    EXPECT_EQ(gd.catalogue().selected_song(), 0);
    ASSERT_EQ(retries.size(), 1u);
    EXPECT_EQ(retries[0], gd.catalogue().selected_difficulty());
    // The reported difficulty must exist in the new song's chart, whatever was selected for the
    // old one.
    EXPECT_NE(gd.catalogue().chart().difficulty(retries[0]), nullptr);
}

TEST_F(GameScreenTest, PureAutoplayEndsWithLambdaAndAMillionAndSavesNothing) {
    GameScreen::Options o;
    o.autoplay = true;
    GameScreen* s = open(o);
    h.build(s);
    h.run_to_end(s);
    EXPECT_TRUE(GameScreenProbe::ending(*s));
    EXPECT_FALSE(s->results_shown());
    // After 60 frames, 1.0 s, the results are still hidden. Six more make 1.1 s and they are up,
    // so the wait ends in between.
    h.frames(60);  // 1.0 s: not yet
    EXPECT_FALSE(s->results_shown());
    h.frames(6);
    ASSERT_TRUE(s->results_shown());
    EXPECT_EQ(GameScreenProbe::result(*s).score, 1000000);
    EXPECT_EQ(GameScreenProbe::result(*s).rank, "Λ");
    EXPECT_TRUE(GameScreenProbe::result(*s).ap);
    EXPECT_FALSE(GameScreenProbe::is_record(*s));
    // A perfect score on screen must leave the stored best at 0, so automatic play alone never
    // makes a record.
    EXPECT_EQ(h.services.game_data->records().best_of("EZ").score, 0);
    EXPECT_TRUE(h.services.game_data->records().achievements().empty());
    EXPECT_EQ(GameScreenProbe::toast(*s), nullptr);
    EXPECT_TRUE(GameScreenProbe::results(*s)->presented());
    EXPECT_TRUE(s->handle_back());  // after the results: to the star map
    EXPECT_EQ(menus, 1);
}

TEST_F(GameScreenTest, AutoshotStoresTheRecordAndShowsItsAchievements) {
    GameScreen::Options o;
    o.autoplay = true;
    // With this option the automatic play is treated like a real one: the result is stored,
    // achievements appear, and the marks of automatic play are hidden.
    o.capture_shot = true;
    GameScreen* s = open(o);
    h.build(s);
    EXPECT_FALSE(GameScreenProbe::hud(*s)->autoplay_badge()->is_visible());
    EXPECT_FALSE(GameScreenProbe::hud(*s)->tilt_gauge()->is_visible());
    h.run_to_end(s);
    // 70 frames, about 1.17 s, go past the wait before the results with a little to spare.
    h.frames(70);
    ASSERT_TRUE(s->results_shown());
    EXPECT_TRUE(GameScreenProbe::is_record(*s));
    EXPECT_EQ(h.services.game_data->records().best_of("EZ").score, 1000000);
    ASSERT_NE(GameScreenProbe::toast(*s), nullptr);
    EXPECT_TRUE(GameScreenProbe::toast(*s)->showing());
}

TEST_F(GameScreenTest, EveryProgramOfThePlayIsBuiltBeforeThePlayStarts) {
    std::set<uint64_t> prepared;
    // Collects the id of every program handed over for preparation. Returning true reports it as
    // done.
    Shader::set_preparer([&](const Shader& sh) {
        prepared.insert(sh.id());
        return true;
    });
    // The preparer is global and its lambda refers to the local set. Declared after that set, this
    // guard clears the preparer before the set is destroyed, also when the test leaves early.
    struct Restore {
        ~Restore() { Shader::set_preparer(nullptr); }
    } restore;
    GameScreen::Options o;
    o.autoplay = true;
    GameScreen* s = open(o);
    h.build(s);
    h.frames(240);  // note views, effects and pop-ups of the first seconds
    int with_shader = 0;
    s->walk([&](Node& n) {
        if (auto* item = dynamic_cast<CanvasItem*>(&n))
            if (const auto& m = item->material(); m && m->shader()) {
                ++with_shader;
                EXPECT_TRUE(prepared.count(m->shader()->id())) << n.name() << " " << m->shader()->name();
            }
    });
    // Without a node that uses a shader, the walk would have checked nothing and still passed.
    EXPECT_GT(with_shader, 0);
}

TEST(GameScreenMusic, MissingOrShortAudioIsNamed) {
    // A stream may end a little before the play without a warning: 88.5 s against 90 s passes,
    // while 3.5 s is reported with both lengths. Missing audio is reported by its path.
    struct Case {
        const char* name;
        bool has_stream;
        double length, duration;
        const char* expect;  // a part of the warning, or "" for none
    } cases[] = {{"missing", false, 0.0, 90.0, "找不到歌曲音频 assets/audio/x.ogg"},
                 {"cut short", true, 3.5, 90.0, "只有 3.5 秒，短于本局的 90.0 秒"},
                 {"as long as the play", true, 90.0, 90.0, ""},
                 {"a little shorter", true, 88.5, 90.0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string w =
            GameScreen::music_problem("assets/audio/x.ogg", c.has_stream, c.length, c.duration);
        if (*c.expect) {
            EXPECT_TRUE(w.starts_with("Quorvale: ")) << w;
            EXPECT_NE(w.find(c.expect), std::string::npos) << w;
        } else {
            EXPECT_EQ(w, "");
        }
    }
}

TEST_F(GameScreenTest, MusicEndingLongBeforeTheChartLeavesThePlayToTheClock) {
    GameScreen::Options o;
    o.autoplay = true;
    GameScreen* s = open(o);
    h.build(s);
    h.run_to(s, 5.0);
    // Starts only now, so warnings from the build and the first five seconds don't count.
    LogCapture log;
    GameScreenProbe::on_music_finished(*s);  // what a stream cut after 5 s reports
    GameScreenProbe::on_music_finished(*s);
    EXPECT_FALSE(GameScreenProbe::ending(*s));
    EXPECT_TRUE(GameScreenProbe::music_ended_early(*s));
    EXPECT_EQ(log.warnings(), 1) << "named once";
    h.frames(60);
    // The play was at about 5.0 s and 60 frames add one second, so 5.9 leaves room for rounding.
    EXPECT_GT(s->song_time(), 5.9) << "the clock goes on";
    h.run_to_end(s);
    EXPECT_GE(s->song_time(), GameScreenProbe::duration(*s));
    h.frames(70);
    ASSERT_TRUE(s->results_shown());
    EXPECT_EQ(GameScreenProbe::result(*s).score, 1000000) << "every note was played, none settled as a miss";
}

TEST_F(GameScreenTest, AMissedPlayIsNoFullComboAndBackDuringTheWaitDoesNothing) {
    GameScreen* s = open();
    h.build(s);
    h.run_to_end(s);
    ASSERT_TRUE(GameScreenProbe::ending(*s));
    // The request is consumed, so nothing else acts on it, but during the wait it neither pauses
    // nor leaves the play.
    EXPECT_TRUE(s->handle_back());
    EXPECT_FALSE(s->paused());
    EXPECT_EQ(menus, 0);
    h.frames(70);
    ASSERT_TRUE(s->results_shown());
    EXPECT_FALSE(GameScreenProbe::result(*s).fc);
    EXPECT_EQ(GameScreenProbe::result(*s).rank, "D");
    EXPECT_EQ(GameScreenProbe::result(*s).score, 0);
}

TEST_F(GameScreenTest, FreedDuringTheWaitShowsNoResultsAndLeavesNothingBehind) {
    GameScreen::Options o;
    o.autoplay = true;
    // Set so that the play would be stored if its results came. The score of 0 below then shows
    // that they never did.
    o.capture_shot = true;
    GameScreen* s = open(o);
    h.build(s);
    h.run_to_end(s);
    ASSERT_TRUE(GameScreenProbe::ending(*s));
    // Keeping the owner leaves the screen alive outside the tree, so its state can still be read
    // after the frames have run. It is freed in a second step, followed by more frames.
    std::unique_ptr<Node> owned = h.host->remove_child(s);
    h.frames(120);
    EXPECT_FALSE(s->results_shown());
    EXPECT_EQ(h.services.game_data->records().best_of("EZ").score, 0);
    owned.reset();
    h.frames(120);  // any timer left over would touch freed memory here (ASan)
}

TEST_F(GameScreenTest, FreedWhileAToastShowsLeavesNothingBehind) {
    const int effects = music_effects();
    GameScreen::Options o;
    o.autoplay = true;
    o.capture_shot = true;
    GameScreen* s = open(o);
    h.build(s);
    h.run_to_end(s);
    h.frames(70);
    ASSERT_NE(GameScreenProbe::toast(*s), nullptr);
    ASSERT_TRUE(GameScreenProbe::toast(*s)->showing());
    h.host->remove_child(s);  // freed with its toast, the results' count-up and their tweens
    EXPECT_EQ(music_effects(), effects);
    // 840 frames, or 14 s.
    h.frames(60 * 14);  // past every card's time: nothing fires into freed memory (ASan)
    // The toast must go with the screen and not remain as a child of the host.
    EXPECT_EQ(h.host->child_count(), 0);
}

TEST_F(GameScreenTest, ALanguageChangeInAPauseRetranslatesAtOnceAndTheResultsFollowIt) {
    // Set before the screen opens, so the panels built ahead start out in Chinese.
    h.services.locale->set_language("zh", false);
    GameScreen::Options o;
    o.autoplay = true;
    o.capture_shot = true;
    GameScreen* s = open(o);
    h.build(s);
    ASSERT_NE(GameScreenProbe::results(*s), nullptr);  // prewarmed in Chinese
    EXPECT_EQ(GameScreenProbe::pause_overlay(*s)->resume_button()->text(), "继续演奏");
    h.run_to(s, 5.0);
    GameScreenProbe::set_paused(*s, true);
    h.services.locale->set_language("en", false);
    // No frame runs between the change and these checks, so the texts must change within the call,
    // even while the play is paused.
    EXPECT_EQ(GameScreenProbe::pause_overlay(*s)->resume_button()->text(), "Resume");
    EXPECT_NE(GameScreenProbe::hud(*s)->info_label()->text().find("SPEED"), std::string::npos)
        << GameScreenProbe::hud(*s)->info_label()->text();
    EXPECT_EQ(GameScreenProbe::results(*s), nullptr);  // to be built again in English
    GameScreenProbe::set_paused(*s, false);
    h.run_to_end(s);
    h.frames(70);
    ASSERT_TRUE(s->results_shown());
    ASSERT_FALSE(GameScreenProbe::results(*s)->buttons().empty());
    // Shows that the panel dropped at the language change was built anew in the new language by
    // the time the results appear.
    EXPECT_EQ(GameScreenProbe::results(*s)->buttons()[0]->text(), "Play again");
}

TEST_F(GameScreenTest, APlayLeftBeforeItsResultsIsNotSaved) {
    GameScreen::Options o;
    o.autoplay = true;
    // This play would be stored once its results showed, so the zero below comes from leaving
    // early.
    o.capture_shot = true;
    GameScreen* s = open(o);
    h.build(s);
    h.run_to_end(s);
    GameScreenProbe::request_retry(*s);
    // Two seconds, well past the wait of about 1.1 s, so results still on their way would have
    // appeared.
    h.frames(120);
    EXPECT_FALSE(s->results_shown());
    EXPECT_EQ(h.services.game_data->records().best_of("EZ").score, 0);
    EXPECT_EQ(retries.size(), 1u);
}

TEST_F(GameScreenTest, ResultsKeysChooseOnceAfterTheCountUp) {
    GameScreen::Options o;
    o.autoplay = true;
    GameScreen* s = open(o);
    h.build(s);
    h.run_to_end(s);
    // Only just long enough for the results to show, so the count-up is still running when Enter
    // comes.
    h.frames(66);
    ASSERT_TRUE(s->results_shown());
    h.key(Key::ENTER);
    h.frames(1);
    EXPECT_TRUE(retries.empty());  // locked during the count-up
    h.key(Key::ENTER, false);
    // Two seconds let the count-up finish and unlock the keys.
    h.frames(120);
    h.key('N');
    h.frames(1);
    h.key('N', false);
    // The choice made with N already ended the screen, so Escape must not add an exit to the menu.
    h.key(Key::ESCAPE);
    h.frames(1);
    EXPECT_EQ(retries.size(), 1u);
    EXPECT_EQ(menus, 0);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(GameScreenTest, PerfLogsEveryBuildStepAndTheMelodyLine) {
    // Opened before the screen, so the lines of the first build steps are caught as well.
    LogCapture log;
    GameScreen::Options o;
    o.perf = true;
    GameScreen* s = open(o);
    h.build(s);
    // Counts lines of the form "BUILD step=...ms". The prefix has 11 characters and the ending 2,
    // so a length above 13 means something stands between them.
    int steps = 0;
    for (const LogCapture::Entry& e : log.entries())
        if (e.level == LogLevel::Warning && e.message.rfind("BUILD step=", 0) == 0 && e.message.size() > 13 &&
            e.message.substr(e.message.size() - 2) == "ms")
            ++steps;
    EXPECT_EQ(steps, 10);
    EXPECT_TRUE(log.contains("MELODY song="));
}

TEST_F(GameScreenTest, RecordModeLogsTheMusicStartAndFlashesMagenta) {
    LogCapture log;
    GameScreen::Options o;
    o.record_mode = true;
    GameScreen* s = open(o);
    h.build(s);
    EXPECT_TRUE(log.contains("QV_SONG_T0="));
    // The flash is found by its node name, so renaming the node breaks this check. It must be
    // there as soon as the build ends and remove itself within 0.25 s.
    EXPECT_NE(s->find_child("SyncFlash"), nullptr);
    h.frames(15);  // 0.25 s
    EXPECT_EQ(s->find_child("SyncFlash"), nullptr);
}

TEST(GameScreenTouchTest, TheTouchPadsComeFromTheDisplaysSafeArea) {
    // Needs a harness of its own, because the mobile layout is chosen by a launch argument.
    test::ScreenHarness h({}, {1920, 1080}, {"--mobile-layout"});
    if (!h.has_songs()) GTEST_SKIP() << "generated charts not built";
    h.select("quorvale_drift", "EZ");
    // A notch cuts 40 px off the left of the window.
    bool notch = true;
    GameScreen::Options o;
    o.display_rects = [&notch] {
        return GameScreen::DisplayRects{{{0, 0}, {1920, 1080}},
                                        notch ? Rect2{{40, 0}, {1880, 1080}} : Rect2{{0, 0}, {1920, 1080}}};
    };
    GameScreen* s = h.open(o);
    h.build(s);
    ASSERT_NE(GameScreenProbe::hud(*s), nullptr);
    // The left pad is the notch's 40 px plus a fixed margin of 18, which makes 58. The safe area
    // starts at the top edge, so the vertical pad is its margin of 12 alone.
    EXPECT_FLOAT_EQ(GameScreenProbe::hud(*s)->combo_block()->position().x, 72.0f + 58.0f);
    EXPECT_FLOAT_EQ(GameScreenProbe::hud(*s)->combo_block()->position().y, 186.0f + 12.0f);
    // With the whole window safe: the fixed margins alone.
    notch = false;
    // The callback now answers differently, but the screen has to be told to ask again; the signal
    // does that.
    s->resized.emit();
    EXPECT_FLOAT_EQ(GameScreenProbe::hud(*s)->combo_block()->position().x, 72.0f + 18.0f);
}

TEST(PlayFieldSlotsTest, ALineCountOfZeroStillPlaysOnOneLine) {
    SongChart song;
    DifficultyChart d;
    d.lines = 0;
    song.difficulties.push_back({"HD", d});
    PlayField field{PlayConfig{}};
    field.begin(song, "HD");
    // The number of slots stays within 1 and 3: a chart with 0 lines still gets one, and one with
    // 7 gets three.
    EXPECT_EQ(field.max_slots(), 1);
    d.lines = 7;
    // The chart holds its own copy of the difficulty, so the changed one has to be written back,
    // and begin has to run again to take it up.
    song.difficulties[0].second = d;
    field.begin(song, "HD");
    EXPECT_EQ(field.max_slots(), 3);
}

}  // namespace
}  // namespace qv
