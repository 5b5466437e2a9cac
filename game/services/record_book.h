#pragma once
// RecordBook: what the player has achieved and the save file that keeps it with the settings: the
// best record of each song and difficulty, the unlocked achievements and the play count. Saves are
// batched (one write 0.35 s after the first request), written on a worker in the game and retried;
// a new best is written at once.
//
//   records       save_best, best_of, best_any, cleared_song_count             -> progress_changed
//   achievements  check_achievements, is_achievement_unlocked, achievement_progress -> achievement_unlocked
//   saving        load, request_save, save_now
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/achievement_rules.h"
#include "game/data/best_record.h"
#include "game/data/game_data_options.h"
#include "game/data/play_result.h"
#include "game/data/save_file.h"
#include "platform/core/variant.h"
#include "platform/scene/node.h"
#include "platform/scene/signal.h"

namespace qv {

class SettingsStore;
class SongCatalogue;

class RecordBook : public Node {
  public:
    static constexpr double SAVE_DELAY = 0.35;
    static constexpr int SAVE_RETRY_MAX = 3;

    // The save file also holds `settings`; record keys name the songs of `catalogue`.
    RecordBook(const GameDataOptions& options, SettingsStore& settings, const SongCatalogue& catalogue);
    [[nodiscard]] const char* class_name() const override { return "RecordBook"; }

    // Reads the save file into the records and the settings; rewrites it at once when the load moved
    // something (one attempt: a failure is logged, the next save writes it all).
    void load();

    bool save_best(std::string_view diff, const PlayResult& result, int index = -1);
    [[nodiscard]] BestRecord best_of(std::string_view diff, int index = -1) const;
    [[nodiscard]] BestRecord best_any(int index) const;
    [[nodiscard]] bool song_has_record(int index) const { return best_any(index).score > 0; }
    [[nodiscard]] std::string song_best_rank(int index) const { return best_any(index).rank; }
    [[nodiscard]] int cleared_song_count() const;
    [[nodiscard]] const std::map<std::string, BestRecord>& best() const { return _best; }

    // Counts the play, then unlocks what the result and the records now hold; the new ids.
    std::vector<std::string> check_achievements(const PlayResult& result, std::string_view diff);
    [[nodiscard]] bool is_achievement_unlocked(std::string_view id) const { return _achievements.has(id); }
    [[nodiscard]] const AchievementInfo* achievement_info(std::string_view id) const;
    [[nodiscard]] VariantDict achievement_progress() const;  // "unlocked", "total"
    [[nodiscard]] const VariantDict& achievements() const { return _achievements; }
    [[nodiscard]] int64_t total_play_count() const { return _play_count; }

    void request_save();  // batched: one write 0.35 s after the first request
    bool save_now();      // writes at once, on this thread
    [[nodiscard]] bool save_pending() const { return _save_pending; }
    [[nodiscard]] const SaveFile& save_file() const { return _save; }

    Signal<> progress_changed;
    Signal<std::string> achievement_unlocked;

  protected:
    void _exit_tree() override;
    void _process(double delta) override;

  private:
    [[nodiscard]] std::string record_key(std::string_view diff, int index) const;
    [[nodiscard]] std::string today() const;
    [[nodiscard]] ConfigFile encoded() const;
    // Writes a snapshot of the save: on the worker in the game, else at once; done(landed) runs on the
    // main thread.
    void write_save(std::function<void(bool)> done);
    void run_deferred_save();
    void deferred_save_done(bool ok);

    const GameDataOptions& _options;
    SettingsStore& _settings;
    const SongCatalogue& _catalogue;

    SaveFile _save;
    std::map<std::string, BestRecord> _best;
    VariantDict _achievements;
    int64_t _play_count = 0;
    bool _save_pending = false;
    int _save_retries = 0;
};

}  // namespace qv
