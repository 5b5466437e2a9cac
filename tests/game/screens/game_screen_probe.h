/*
 * Gives tests a way past the play screen's public face, to its inner state and to the handlers
 * that buttons, music and focus changes would normally reach. It holds no state: each function
 * takes the screen and forwards to it, so calls have their full effect on that screen. Returned
 * pointers are borrowed from the screen.
 */
#pragma once
// Reads the built play screen and drives its entry points; its public face stays the signals, the
// back request and what the automation drivers read.
#include "game/screens/play/game_screen.h"

namespace qv {

struct GameScreenProbe {
    static int build_step(const GameScreen& s) { return s._build_step; }
    static bool ending(const GameScreen& s) { return s._ending; }
    static const PlayResult& result(const GameScreen& s) { return s._result; }
    static bool is_record(const GameScreen& s) { return s._is_record; }
    static double duration(const GameScreen& s) { return s._duration; }
    static bool music_ended_early(const GameScreen& s) { return s._music_ended_early; }
    static bool analyzer_added(const GameScreen& s) { return s._analyzer_added; }
    static Color accent(const GameScreen& s) { return s._accent; }
    static PlayHud* hud(const GameScreen& s) { return s._hud; }
    static PauseOverlay* pause_overlay(const GameScreen& s) { return s._pause_overlay; }
    // Can be null: a language change drops the panel prepared earlier.
    static ResultsPanel* results(const GameScreen& s) { return s.results(); }
    static AchievementToast* toast(const GameScreen& s) { return s._toast; }
    static TutorialModal* tutorial(const GameScreen& s) { return s.tutorial(); }
    static FxLayer* fx(const GameScreen& s) { return s._fx; }
    static NoteView* create_view(GameScreen& s) { return s.create_view(); }

    // From here on the calls act directly, without the key or button press that would lead to
    // them.
    static void set_paused(GameScreen& s, bool paused) { s._set_paused(paused); }
    static void request_retry(GameScreen& s) { s._request_retry(); }
    static void request_menu(GameScreen& s) { s._request_menu(); }
    static void request_next(GameScreen& s) { s._request_next(); }
    static void open_tutorial(GameScreen& s) { s._open_tutorial(); }
    static void on_music_finished(GameScreen& s) { s._on_music_finished(); }
    static void on_focus_lost(GameScreen& s) { s._on_focus_lost(); }
};

}  // namespace qv
