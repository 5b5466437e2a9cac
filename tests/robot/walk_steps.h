#pragma once
// Steps the robot's walks share: the first launch through every start-up overlay, and a song
// started from the star map. They report failures through GoogleTest, so a walk checks
// HasFatalFailure() after each.
#include <filesystem>
#include <string>

#include "player.h"

namespace qv::robot {

inline constexpr const char* SONG = "grassy_world";  // the shortest generated song

// Where a walk's screenshots go: $QV_ROBOT_SHOTS/<name>, else robot_shots/<name> in the build tree.
std::filesystem::path shots_dir(const std::string& name);
// The share of lit pixels in a screenshot: the game draws something there.
double lit_share(const Image& img);
// Neither the start-up failure screen on show nor a failure in boot.log.
bool no_failure_screen(Player& p);
// Splash by a key, consent and age by clicks, the wizard by clicks (Star and Ornate chosen, and the
// interface language when given, by its own name), then the new-or-returning prompt answered; the
// prompt must not show before the wizard has gone.
void first_launch(Player& p, const std::string& language, bool new_player);
// On the menu: the star of SONG, the HD then the EZ card, PLAY; returns once the music plays.
void start_song(Player& p);

}  // namespace qv::robot
