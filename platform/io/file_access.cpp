#include "platform/io/file_access.h"

#include "platform/io/file_system.h"

namespace qv {

namespace {

constexpr const char* NO_PATH = "no usable file path";

// Refused before any system call: an empty name would otherwise turn into ".tmp" or ".bak" in the
// working folder, and a name ending in a slash names a folder.
bool refuse(const std::string& path, std::string* error) {
    if (FileAccess::is_usable_path(path)) return false;
    if (error) *error = NO_PATH;
    return true;
}

}  // namespace

bool FileAccess::is_usable_path(const std::string& path) {
    return !path.empty() && path.back() != '/' && path.find('\0') == std::string::npos;
}

std::optional<std::string> FileAccess::read_text(const std::string& path, std::string* error) {
    if (refuse(path, error)) return std::nullopt;
    return FileSystem::current().read(path, error);
}

std::optional<std::vector<uint8_t>> FileAccess::read_bytes(const std::string& path, std::string* error) {
    if (refuse(path, error)) return std::nullopt;
    auto text = FileSystem::current().read(path, error);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

bool FileAccess::write(const std::string& path, std::string_view data, bool sync, std::string* error) {
    if (refuse(path, error)) return false;
    FileSystem& fs = FileSystem::current();
    const int handle = fs.open_write(path, error);
    if (handle < 0) return false;
    bool ok = fs.write(handle, data, error);
    if (ok && sync) ok = fs.sync(handle, error);
    // A failed close can mean the data never reached the file (full disk on a network mount).
    std::string close_error;
    if (!fs.close(handle, &close_error) && ok) {
        ok = false;
        if (error) *error = close_error;
    }
    return ok;
}

bool FileAccess::exists(const std::string& path) {
    if (!is_usable_path(path)) return false;
    return FileSystem::current().exists(path);
}

bool FileAccess::rename(const std::string& from, const std::string& to, std::string* error) {
    if (refuse(from, error) || refuse(to, error)) return false;
    return FileSystem::current().rename(from, to, error);
}

bool FileAccess::remove(const std::string& path, std::string* error) {
    if (refuse(path, error)) return false;
    return FileSystem::current().remove(path, error);
}

bool FileAccess::make_dirs(const std::string& dir, std::string* error) {
    if (dir.empty()) {
        if (error) *error = NO_PATH;
        return false;
    }
    return FileSystem::current().make_dirs(dir, error);
}

std::string FileAccess::keep_damaged(const std::string& path, std::string_view raw, std::string_view date) {
    const std::string base = path + ".damaged-" + std::string(date.empty() ? "undated" : date);
    std::string target = base;
    for (int n = 2; exists(target); ++n) {
        if (n >= 1000) return {};
        target = base + "-" + std::to_string(n);
    }
    const bool ok = raw.empty() ? rename(path, target) : write(target, raw, true);
    return ok ? target : std::string();
}

std::string FileAccess::parent_dir(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

ReplaceResult FileAccess::replace(const std::string& path, std::string_view data, bool keep_backup) {
    ReplaceResult result;
    if (refuse(path, &result.error)) {
        result.status = ReplaceResult::Status::WriteFailed;
        return result;
    }
    FileSystem& fs = FileSystem::current();
    const std::string tmp = temp_path(path);
    const std::string bak = backup_path(path);

    if (!write(tmp, data, true, &result.error)) {
        fs.remove(tmp, nullptr);
        result.status = ReplaceResult::Status::WriteFailed;
        return result;
    }

    if (keep_backup && fs.exists(path)) {
        // The old file is linked under a side name and that name renamed over the backup: the backup
        // is never missing, and the old file stays under its own name until the atomic rename below.
        const std::string next_bak = backup_next_path(path);
        std::string error;
        if (fs.exists(next_bak)) fs.remove(next_bak, nullptr);  // left by an earlier kill
        bool staged = fs.link(path, next_bak, &error);
        if (!staged) {
            // Some file systems have no hard links: a copy keeps the backup all the same.
            const auto old = fs.read(path, &error);
            staged = old && write(next_bak, *old, true, &error);
        }
        const bool kept = staged && fs.rename(next_bak, bak, &error);
        if (!kept) {
            if (fs.exists(next_bak)) fs.remove(next_bak, nullptr);
            result.backup_failed = true;
            result.error = error;
        }
    }

    std::string error;
    if (!fs.rename(tmp, path, &error)) {
        fs.remove(tmp, nullptr);
        result.status = ReplaceResult::Status::ReplaceFailed;
        result.error = error;
        return result;
    }

    if (!fs.sync_dir(parent_dir(path), &error)) {
        result.dir_sync_failed = true;
        if (result.error.empty()) result.error = error;
    }
    return result;
}

}  // namespace qv
