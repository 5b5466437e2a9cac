#pragma once
// GameDataParts: the data service's parts as a screen, view or service receives them from whoever
// builds it. It holds the service weakly: every part is null when no data service was given (a tool,
// a test of the view alone) or once the service is gone, so a view that outlives it falls back to its
// defaults instead of reaching freed state.
#include "game/services/game_data.h"
#include "platform/core/object.h"

namespace qv {

class GameDataParts {
  public:
    GameDataParts() = default;
    explicit GameDataParts(GameData* data) : _data(data) {}

    [[nodiscard]] explicit operator bool() const { return _data.valid(); }
    // The service itself, for the code that starts it and links its hooks.
    [[nodiscard]] GameData* game_data() const { return _data.get(); }
    [[nodiscard]] DeviceMode* device() const { return _data ? &_data->device() : nullptr; }
    [[nodiscard]] SettingsStore* settings() const { return _data ? &_data->settings() : nullptr; }
    [[nodiscard]] SongCatalogue* catalogue() const { return _data ? &_data->catalogue() : nullptr; }
    [[nodiscard]] RecordBook* records() const { return _data ? &_data->records() : nullptr; }
    [[nodiscard]] MelodyCurves* melody() const { return _data ? &_data->melody() : nullptr; }

  private:
    WeakRef<GameData> _data;
};

}  // namespace qv
