#pragma once
// Points the play-field views at the data service: the effects scale and the input mode they read,
// and the note look that follows the settings. The field never reaches the service itself; the game
// and the scenes that build play views install this once the service is up.
namespace qv {

class GameData;

class FieldWiring {
  public:
    // Fills the data service's note-look hook (when empty), applies its current look at once and
    // points the views' effects scale and mode at the live service.
    static void install(GameData& game_data);
};

}  // namespace qv
