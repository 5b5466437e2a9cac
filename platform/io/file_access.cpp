#include "platform/io/file_access.h"

#include "platform/io/file_system.h"

namespace qv {

std::optional<std::string> FileAccess::read_text(const std::string& path, std::string* error) {
    return FileSystem::current().read(path, error);
}

std::optional<std::vector<uint8_t>> FileAccess::read_bytes(const std::string& path, std::string* error) {
    auto text = FileSystem::current().read(path, error);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

bool FileAccess::write(const std::string& path, std::string_view data, bool sync, std::string* error) {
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
    return FileSystem::current().exists(path);
}

bool FileAccess::rename(const std::string& from, const std::string& to, std::string* error) {
    return FileSystem::current().rename(from, to, error);
}

bool FileAccess::remove(const std::string& path, std::string* error) {
    return FileSystem::current().remove(path, error);
}

bool FileAccess::make_dirs(const std::string& dir, std::string* error) {
    return FileSystem::current().make_dirs(dir, error);
}

std::string FileAccess::parent_dir(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

ReplaceResult FileAccess::replace(const std::string& path, std::string_view data, bool keep_backup) {
    FileSystem& fs = FileSystem::current();
    ReplaceResult result;
    const std::string tmp = temp_path(path);
    const std::string bak = backup_path(path);

    if (!write(tmp, data, true, &result.error)) {
        fs.remove(tmp, nullptr);
        result.status = ReplaceResult::Status::WriteFailed;
        return result;
    }

    if (keep_backup && fs.exists(path)) {
        // A link, not a rename: the old file stays under its own name until the atomic rename below.
        std::string error;
        const bool cleared = !fs.exists(bak) || fs.remove(bak, &error);
        bool kept = cleared && fs.link(path, bak, &error);
        if (cleared && !kept) {
            // Some file systems have no hard links: a copy keeps the backup all the same.
            const auto old = fs.read(path, &error);
            kept = old && write(bak, *old, true, &error);
        }
        if (!kept) {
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
