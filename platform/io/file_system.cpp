/*
 * Carries out the file operations with POSIX calls and decides which implementation the program
 * uses. Failures pass through one helper that turns errno into text, so it has to run before
 * another system call can change errno. A single atomic pointer holds the installed replacement;
 * while it is null, calls go to the OS implementation.
 */
#include "platform/io/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace qv {
namespace {

// Returns false always, so callers can write "call succeeded || fail(error)" and pass on the
// result. The text is taken from errno at the time of the call.
bool fail(std::string* error) {
    if (error) *error = std::generic_category().message(errno);
    return false;
}

class OsFileSystem final : public FileSystem {
  public:
    std::optional<std::string> read(const std::string& path, std::string* error) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            fail(error);
            return std::nullopt;
        }
        std::string out;
        struct stat st {};
        // Opening a folder read-only succeeds, so it is detected here. errno is set after close,
        // which could otherwise overwrite it.
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            errno = EISDIR;
            fail(error);
            return std::nullopt;
        }
        // The size is only a hint that saves reallocations; the loop reads until end of file, so a
        // file that reports size 0 or grows meanwhile is still read to its end.
        if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n == 0) break;
            if (n < 0) {
                // A signal interrupted the call before any data arrived, so it is simply repeated.
                if (errno == EINTR) continue;
                fail(error);
                ::close(fd);
                return std::nullopt;
            }
            out.append(buffer, static_cast<size_t>(n));
        }
        ::close(fd);
        return out;
    }
    bool exists(const std::string& path) override {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    }
    int open_write(const std::string& path, std::string* error) override {
        // Mode 0600 applies only when the file is created; an existing file keeps its permissions
        // and loses its content at once.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) fail(error);
        return fd;
    }
    bool write(int handle, std::string_view data, std::string* error) override {
        while (!data.empty()) {
            const ssize_t n = ::write(handle, data.data(), data.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail(error);
            }
            // A write may take only part of the data: if 4 of 10 bytes were accepted, the next
            // round offers the remaining 6.
            data.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    bool sync(int handle, std::string* error) override { return ::fsync(handle) == 0 || fail(error); }
    bool close(int handle, std::string* error) override { return ::close(handle) == 0 || fail(error); }
    bool rename(const std::string& from, const std::string& to, std::string* error) override {
        return ::rename(from.c_str(), to.c_str()) == 0 || fail(error);
    }
    bool link(const std::string& from, const std::string& to, std::string* error) override {
        return ::link(from.c_str(), to.c_str()) == 0 || fail(error);
    }
    bool remove(const std::string& path, std::string* error) override {
        return ::unlink(path.c_str()) == 0 || fail(error);
    }
    bool sync_dir(const std::string& dir, std::string* error) override {
        // An empty name stands for the working folder, matching FileAccess::parent_dir, which
        // returns "" for a bare file name.
        const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return fail(error);
        const bool ok = ::fsync(fd) == 0 || fail(error);
        ::close(fd);
        return ok;
    }
    bool make_dirs(const std::string& dir, std::string* error) override {
        if (dir.empty()) return true;
        struct stat st {};
        if (::stat(dir.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) return true;
            errno = ENOTDIR;
            return fail(error);
        }
        const size_t slash = dir.find_last_of('/');
        // Parents are made first: "a/b/c" recurses to "a/b", then "a". A slash at position 0 ends
        // the recursion, since the root needs no creating.
        if (slash != std::string::npos && slash > 0 && !make_dirs(dir.substr(0, slash), error)) return false;
        // EEXIST is accepted because another process may create the folder between the stat above
        // and this call.
        return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST || fail(error);
    }
};

std::atomic<FileSystem*> g_installed{nullptr};

}  // namespace

FileSystem& FileSystem::os() {
    static OsFileSystem fs;
    return fs;
}

FileSystem& FileSystem::current() {
    FileSystem* fs = g_installed.load();
    return fs ? *fs : os();
}

// Takes no ownership: the installed object must outlive its use. The returned pointer, null if
// none was installed, can be passed back to restore the earlier state.
FileSystem* FileSystem::install(FileSystem* fs) {
    return g_installed.exchange(fs);
}

}  // namespace qv
