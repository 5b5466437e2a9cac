#pragma once
// The save file "quorvale.cfg": the settings, best records, unlocked achievements and play count,
// read with a fallback to its backup and replaced crash-safely. Every write ends in a check line, so a
// cut or altered main file is told apart and the backup read instead; so is an unchecked main file
// beside a checked backup, since this version writes only checked files. A main file that could not be
// read is never turned into the backup, and with no good backup (or when it still parses but lost to
// the backup) it is kept beside as "<name>.damaged-<date>" before anything overwrites it. An unchanged
// content is not written again.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/data/best_record.h"
#include "platform/core/variant.h"
#include "platform/io/config_file.h"
#include "platform/io/file_writer.h"

namespace qv {

// The save file's content as the game holds it.
struct SaveContents {
    VariantDict settings;  // the "settings" section as read (unvalidated)
    bool has_settings_section = false;
    std::map<std::string, BestRecord> best;  // record key "song|DIFF" to record
    VariantDict achievements;                // id to date, every key of the section as read
    int64_t play_count = 0;
    bool migrated = false;  // old record keys moved: the file must be rewritten
};

class SaveFile {
  public:
    static constexpr const char* FILE_NAME = "quorvale.cfg";
    static constexpr const char* PLAYS_KEY = "_meta_plays";

    explicit SaveFile(std::string path) : _path(std::move(path)) {}

    [[nodiscard]] const std::string& path() const { return _path; }
    // The main file, else the backup (with a warning); nothing when neither reads. date ("YYYY-MM-DD")
    // names the kept copy of a damaged file.
    [[nodiscard]] std::optional<ConfigFile> read(std::string_view date = {});
    // Replaces the file; false (with the message logged) when the new content did not land.
    bool write(const ConfigFile& config);
    // The same write on a worker thread, from a snapshot of config; done(landed) runs in poll().
    void write_later(const ConfigFile& config, std::function<void(bool)> done);
    int poll();    // on the main thread, once a frame while writing()
    void drain();  // waits for writes under way and reports them
    [[nodiscard]] bool writing() const { return _writer && _writer->busy(); }
    [[nodiscard]] bool main_trusted() const { return _main_trusted; }

    [[nodiscard]] static SaveContents decode(const ConfigFile& config);
    [[nodiscard]] static ConfigFile encode(const VariantDict& settings,
                                           const std::map<std::string, BestRecord>& best,
                                           const VariantDict& achievements, int64_t play_count);

  private:
    bool keep_damaged(const std::string& raw, std::string_view date, std::string* kept);
    bool report(const ReplaceResult& r, std::string text);

    std::string _path;
    bool _main_trusted = false;           // the main file read cleanly, or was written by us
    bool _write_blocked = false;          // an unreadable main file could not be kept: never overwrite it
    std::string _last_written;            // the main file's bytes when trusted, to skip unchanged writes
    std::unique_ptr<FileWriter> _writer;  // started by the first write_later
};

}  // namespace qv
