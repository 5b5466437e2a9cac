#pragma once
// Points the play-field views at the data service: the effects scale and the input mode they read.
// The field never reaches the service itself; the game and the scenes that build play views install
// this once the service is up. (The note look is the play screen's, lent to its views.)
namespace qv {

class GameData;

class FieldWiring {
  public:
    // Points the views' effects scale and mode at `game_data`'s settings and device, as long as it lives.
    static void install(GameData& game_data);
};

}  // namespace qv
