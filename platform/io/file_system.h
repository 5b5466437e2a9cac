#pragma once
// The file-system seam under FileAccess: the few POSIX operations the crash-safe writes are made of.
// The OS implementation is the default; tests install a fake that fails or "dies" at a chosen step.
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // Every operation reports failure by its result and, when given, the system's text in *error.
    [[nodiscard]] virtual std::optional<std::string> read(const std::string& path, std::string* error) = 0;
    [[nodiscard]] virtual bool exists(const std::string& path) = 0;
    [[nodiscard]] virtual int open_write(const std::string& path,
                                         std::string* error) = 0;                   // truncates; -1 fails
    virtual bool write(int handle, std::string_view data, std::string* error) = 0;  // all of data
    virtual bool sync(int handle, std::string* error) = 0;                          // push to disk
    virtual bool close(int handle, std::string* error) = 0;
    virtual bool rename(const std::string& from, const std::string& to, std::string* error) = 0;
    virtual bool link(const std::string& from, const std::string& to, std::string* error) = 0;  // hard link
    virtual bool remove(const std::string& path, std::string* error) = 0;
    virtual bool sync_dir(const std::string& dir, std::string* error) = 0;
    virtual bool make_dirs(const std::string& dir, std::string* error) = 0;  // with parents, 0700

    [[nodiscard]] static FileSystem& os();       // the real one
    [[nodiscard]] static FileSystem& current();  // the installed one (the real one by default)
    static FileSystem* install(FileSystem* fs);  // nullptr = the real one; returns the previous
};

}  // namespace qv
