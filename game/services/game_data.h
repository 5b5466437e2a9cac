#pragma once
// GameData: the data service, first to start. It owns the parts the game's data is split into and
// starts them in order: the device mode, the settings, the save file with its records, the song
// catalogue and the melody curves. Screens and views receive the parts they use from whoever builds
// them; the service itself is reached by get() only where a part is handed out.
//
//   device      DeviceMode     handheld, touch or desktop layout
//   settings    SettingsStore  the settings record, set_setting(SettingKey, value) -> settings_changed(key)
//   catalogue   SongCatalogue  songs, difficulties, selection                    -> song_changed
//   records     RecordBook     best records, achievements, play count, the save file -> progress_changed
//   melody      MelodyCurves   each song's melody curve
#include <memory>

#include "game/data/game_data_options.h"
#include "game/data/platform_applier.h"
#include "game/services/device_mode.h"
#include "game/services/melody_curves.h"
#include "game/services/record_book.h"
#include "game/services/settings_store.h"
#include "game/services/song_catalogue.h"
#include "platform/scene/node.h"

namespace qv {

class GameData : public Node {
  public:
    explicit GameData(GameDataOptions options = GameDataOptions::from_process(),
                      PlatformApplier applier = {});
    ~GameData() override;
    [[nodiscard]] const char* class_name() const override { return "GameData"; }
    [[nodiscard]] static GameData* get();  // the live service, or null

    // The start order: the device mode, the save (records and settings), the catalogue, then the
    // settings applied to the platform and the window fitted. Runs once (also from _ready).
    void start();
    [[nodiscard]] bool started() const { return _started; }
    GameDataOptions& options() { return *_options; }

    [[nodiscard]] DeviceMode& device() { return _device; }
    [[nodiscard]] const DeviceMode& device() const { return _device; }
    [[nodiscard]] SettingsStore& settings() { return _settings; }
    [[nodiscard]] const SettingsStore& settings() const { return _settings; }
    [[nodiscard]] SongCatalogue& catalogue() { return _catalogue; }
    [[nodiscard]] const SongCatalogue& catalogue() const { return _catalogue; }
    [[nodiscard]] RecordBook& records() { return *_records; }
    [[nodiscard]] const RecordBook& records() const { return *_records; }
    [[nodiscard]] MelodyCurves& melody() { return _melody; }

  protected:
    void _ready() override;

  private:
    void fit_window();

    // Held apart so the parts' references to it stay valid.
    std::unique_ptr<GameDataOptions> _options;
    bool _started = false;
    DeviceMode _device;
    SettingsStore _settings;
    SongCatalogue _catalogue;
    MelodyCurves _melody;
    RecordBook* _records = nullptr;  // a child node: its saves need the frame loop
};

}  // namespace qv
