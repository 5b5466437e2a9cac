#pragma once
// Whole-file access for the user data folder and other plain files, over the installed FileSystem.
// Nothing here logs: callers word their own messages with the system's error text they get back.
//
// replace() is the one crash-safe way to rewrite a file; every writer of the user folder uses it:
//   1. write name.tmp in full and push it to disk
//   2. keep the old name as name.bak: a hard link name.bak.new renamed over name.bak, so neither name
//      nor the backup ever disappears
//   3. rename name.tmp over name (atomic)
//   4. push the folder to disk so the rename survives a power cut
// A process that dies between any two steps leaves name holding either the old or the new content.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ReplaceResult {
    enum class Status {
        Ok,             // name holds the new content
        WriteFailed,    // name.tmp could not be written: nothing else changed
        ReplaceFailed,  // name.tmp could not be moved over name: name keeps the old content
    };
    Status status = Status::Ok;
    bool backup_failed = false;    // the old content could not be kept as name.bak (the write went on)
    bool dir_sync_failed = false;  // the rename happened but may not survive a power cut
    std::string error;             // the system's text for the first failure, empty when none

    [[nodiscard]] bool ok() const { return status == Status::Ok; }
    explicit operator bool() const { return ok(); }
};

class FileAccess {
  public:
    [[nodiscard]] static std::optional<std::string> read_text(const std::string& path,
                                                              std::string* error = nullptr);
    [[nodiscard]] static std::optional<std::vector<uint8_t>> read_bytes(const std::string& path,
                                                                        std::string* error = nullptr);
    // Truncates and writes the whole file; with sync the data is pushed to disk before closing.
    static bool write(const std::string& path, std::string_view data, bool sync = false,
                      std::string* error = nullptr);
    [[nodiscard]] static bool exists(const std::string& path);
    static bool rename(const std::string& from, const std::string& to, std::string* error = nullptr);
    static bool remove(const std::string& path, std::string* error = nullptr);
    static bool make_dirs(const std::string& dir, std::string* error = nullptr);

    // keep_backup false leaves name.bak alone: for an old name that is known to be damaged, so that the
    // last good copy is never pushed out by a bad one.
    static ReplaceResult replace(const std::string& path, std::string_view data, bool keep_backup = true);
    // Keeps a file that could not be used beside it, as "<path>.damaged-<date>" (or the first free name
    // with "-2", "-3", ... after that): a copy of raw, its bytes as read, so the file stays in place;
    // the file itself moved there when raw is empty (it could not be read). The kept name, or "" when
    // nothing could be kept.
    static std::string keep_damaged(const std::string& path, std::string_view raw, std::string_view date);
    [[nodiscard]] static std::string temp_path(const std::string& path) { return path + ".tmp"; }
    [[nodiscard]] static std::string backup_path(const std::string& path) { return path + ".bak"; }
    [[nodiscard]] static std::string backup_next_path(const std::string& path) { return path + ".bak.new"; }
    // Non-empty and not a folder name. Every operation here refuses anything else before it touches
    // the disk.
    [[nodiscard]] static bool is_usable_path(const std::string& path);

    [[nodiscard]] static std::string parent_dir(const std::string& path);  // "" for a bare name
};

}  // namespace qv
