#pragma once
// The save file "quorvale.cfg": the settings, best records, unlocked achievements and play count,
// read with a fallback to its backup and replaced crash-safely. A main file that could not be read is
// never turned into the backup, so a good backup is never pushed out by a damaged copy.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "game/data/best_record.h"
#include "platform/core/variant.h"
#include "platform/io/config_file.h"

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
    // The main file, else the backup (with a warning); nothing when neither reads.
    [[nodiscard]] std::optional<ConfigFile> read();
    // Replaces the file; false (with the message logged) when the new content did not land.
    bool write(const ConfigFile& config);
    [[nodiscard]] bool main_trusted() const { return _main_trusted; }

    [[nodiscard]] static SaveContents decode(const ConfigFile& config);
    [[nodiscard]] static ConfigFile encode(const VariantDict& settings,
                                           const std::map<std::string, BestRecord>& best,
                                           const VariantDict& achievements, int64_t play_count);

  private:
    std::string _path;
    bool _main_trusted = false;  // the main file read cleanly, or was written by us
};

}  // namespace qv
