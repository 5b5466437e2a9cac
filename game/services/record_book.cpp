/*
 * Keeps best results, achievements and the play count in memory and saves them together with the
 * settings as one file. load fills this state; save_best and check_achievements change it and then
 * ask for a write. request_save batches changes behind a delay, while write_save starts at once,
 * on a worker when allowed, and reports through a callback. _process collects worker results, and
 * _exit_tree writes what is still waiting.
 */
#include "game/services/record_book.h"

#include "game/data/difficulty_chart.h"
#include "game/services/settings_store.h"
#include "game/services/song_catalogue.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/io/user_data.h"
#include "platform/scene/scene_tree.h"

namespace qv {

RecordBook::RecordBook(const GameDataOptions& options, SettingsStore& settings,
                       const SongCatalogue& catalogue)
    : Node("RecordBook"),
      _options(options),
      _settings(settings),
      _catalogue(catalogue),
      _save(options.save_path.empty() ? user_data_path(SaveFile::FILE_NAME) : options.save_path) {}

void RecordBook::_exit_tree() {
    _save.drain();  // a save under way lands first
    if (!_save_pending) return;
    // Cleared so that a delayed save firing afterwards finds nothing to do.
    _save_pending = false;
    (void)save_now();
}

void RecordBook::_process(double) {
    // write_save switches processing on again for the next worker write.
    if (_save.poll() == 0 && !_save.writing()) set_process(false);
}

std::string RecordBook::today() const {
    return _options.today ? _options.today() : std::string();
}

// State is cleared first, so an unreadable or absent file leaves an empty book. The settings are
// loaded in either case and told whether a file was there.
void RecordBook::load() {
    _best.clear();
    _achievements.clear();
    _play_count = 0;
    std::optional<ConfigFile> config = _save.read(today());
    SaveContents contents;
    if (config) {
        contents = SaveFile::decode(*config);
        _best = contents.best;
        _achievements = contents.achievements;
        _play_count = contents.play_count;
    }
    const bool settings_moved = _settings.load(contents.settings, config.has_value());
    if (contents.migrated || settings_moved) write_save(nullptr);
}

ConfigFile RecordBook::encoded() const {
    return SaveFile::encode(_settings.stored_settings(), _best, _achievements, _play_count);
}

bool RecordBook::save_now() {
    return _save.write(encoded());
}

// Requests made while one is pending join it, and the delay runs from the first. Three changes
// within SAVE_DELAY give one write, which holds all three because the state is encoded only when
// the write starts.
void RecordBook::request_save() {
    if (_save_pending) return;
    _save_pending = true;
    if (!SceneTree::current()) {
        // No frame loop to batch on (a tool or a test without a tree): write now.
        run_deferred_save();
        return;
    }
    after(SAVE_DELAY, [this] { run_deferred_save(); });
}

// Without a worker or a scene tree, done runs before this returns; otherwise it gets its result
// later.
void RecordBook::write_save(std::function<void(bool)> done) {
    if (_options.write_on_worker && SceneTree::current()) {
        // Off the main thread, from a snapshot; the result comes back through _process, and an exit
        // waits for it.
        _save.write_later(encoded(), std::move(done));
        set_process(true);
        return;
    }
    const bool ok = save_now();
    if (done) done(ok);
}

void RecordBook::run_deferred_save() {
    if (!_save_pending) return;
    // Cleared before the write starts, so a change made while the worker is busy can queue another
    // save.
    _save_pending = false;
    write_save([this](bool ok) { deferred_save_done(ok); });
}

// Each failure queues another delayed save until SAVE_RETRY_MAX retries are used up. Then the
// counter restarts, and the data stays in memory for the next save. Without a scene tree there is
// no timer to wait on, so it gives up at once.
void RecordBook::deferred_save_done(bool ok) {
    if (ok) {
        _save_retries = 0;
        return;
    }
    if (_save_retries < SAVE_RETRY_MAX && SceneTree::current()) {
        ++_save_retries;
        _save_pending = true;
        after(SAVE_DELAY, [this] { run_deferred_save(); });
        return;
    }
    log_error(format_text("存档连续 %d 次写入失败，本轮保存已放弃", SAVE_RETRY_MAX));
    _save_retries = 0;
}

// Joins song id and difficulty as "id|HD". check_achievements builds the same form by hand, so the
// two must change together.
std::string RecordBook::record_key(std::string_view diff, int index) const {
    return _catalogue.song_id(index) + "|" + std::string(diff);
}

bool RecordBook::save_best(std::string_view diff, const PlayResult& result, int index) {
    const std::string key = record_key(diff, index);
    auto it = _best.find(key);
    const int64_t old = it == _best.end() ? 0 : it->second.score;
    // Only a strictly higher score replaces a record: with 900 stored, 900 is refused and 901
    // accepted. A first result needs more than 0.
    if (result.score <= 0 || result.score <= old) return false;
    BestRecord record;
    // Copies just the PlayResult part; the date is BestRecord's own and is set separately.
    static_cast<PlayResult&>(record) = result;
    record.date = today();
    _best[key] = record;
    // The record counts from now on; the file follows, and a write that does not land falls back to
    // the deferred save with its retries.
    write_save([this](bool ok) {
        if (!ok) request_save();
    });
    progress_changed.emit();
    return true;
}

BestRecord RecordBook::best_of(std::string_view diff, int index) const {
    auto it = _best.find(record_key(diff, index));
    return it == _best.end() ? BestRecord{} : it->second;
}

BestRecord RecordBook::best_any(int index) const {
    BestRecord best;
    // The comparison is strict, so on equal scores the earlier entry wins: IN before HD before EZ.
    for (std::string_view diff : {"IN", "HD", "EZ"}) {
        auto it = _best.find(record_key(diff, index));
        if (it != _best.end() && it->second.score > best.score) best = it->second;
    }
    return best;
}

int RecordBook::cleared_song_count() const {
    int n = 0;
    for (int i = 0; i < _catalogue.song_count(); ++i) n += song_has_record(i) ? 1 : 0;
    return n;
}

// Each call counts as one play, so call it once per finished song. Run save_best first: the
// all-difficulties fact reads the stored records, not this result.
std::vector<std::string> RecordBook::check_achievements(const PlayResult& result, std::string_view diff) {
    (void)diff;
    ++_play_count;
    AchievementFacts facts;
    facts.play_count = _play_count;
    facts.cleared_songs = cleared_song_count();
    facts.song_count = _catalogue.song_count();
    const std::string prefix = _catalogue.song_id() + "|";
    int found = 0;
    for (std::string_view d : MAIN_DIFFICULTIES) found += _best.count(prefix + std::string(d)) ? 1 : 0;
    facts.song_has_all_difficulties = found == static_cast<int>(MAIN_DIFFICULTIES.size());
    const std::vector<std::string_view> holding = AchievementRules::holding(result, facts);
    std::vector<std::string> unlocked;
    for (std::string_view id : holding) {
        // An achievement already held keeps its first date and is not announced again.
        if (_achievements.has(id)) continue;
        _achievements.set(id, today());
        unlocked.emplace_back(id);
    }
    if (!holding.empty()) request_save();
    // Emitted after the loop, so a listener sees all new unlocks already recorded.
    for (const std::string& id : unlocked) achievement_unlocked.emit(id);
    return unlocked;
}

const AchievementInfo* RecordBook::achievement_info(std::string_view id) const {
    return AchievementRules::find(id);
}

VariantDict RecordBook::achievement_progress() const {
    int unlocked = 0;
    // Hidden achievements are skipped to match the total, which counts visible ones.
    for (const AchievementInfo& a : AchievementRules::table())
        if (!a.hidden && _achievements.has(a.id)) ++unlocked;
    VariantDict d;
    d.set("unlocked", unlocked);
    d.set("total", AchievementRules::visible_count());
    return d;
}

}  // namespace qv
