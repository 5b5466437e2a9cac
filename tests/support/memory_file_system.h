#pragma once
// An in-memory FileSystem for tests: every mutating step is counted, and a test can make one step
// fail, or make the process "die" at a step (that step and all later ones fail, a dying write leaves
// half its bytes). crash() then models a power cut: file data not pushed to disk is lost, and folder
// entries either keep every change or fall back to the last folder sync. Writers on other threads
// may use it alongside the test: every call holds one lock.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/io/file_system.h"

namespace qv::test {

class MemoryFileSystem final : public FileSystem {
  public:
    MemoryFileSystem();
    ~MemoryFileSystem() override;  // uninstalls itself when installed

    void install_as_current();  // FileSystem::current() is this until destruction

    // Test set-up and inspection (not counted as steps).
    void put(const std::string& path, std::string data);  // a file already on disk, synced
    [[nodiscard]] std::optional<std::string> content(const std::string& path) const;
    [[nodiscard]] bool has(const std::string& path) const;
    [[nodiscard]] std::vector<std::string> paths() const;      // every file, in name order
    [[nodiscard]] bool holds(const std::string& bytes) const;  // some file has exactly these bytes
    // Whether that thread ever opened a file for writing here.
    [[nodiscard]] bool written_from(std::thread::id thread) const;

    void fail_step(int step);  // 1-based; 0 = none
    void die_at_step(int step);
    [[nodiscard]] int steps() const;
    void crash(bool keep_folder_changes);  // power cut, then the process starts again
    void sync_everything();                // a clean shutdown: all data and entries on disk

    std::optional<std::string> read(const std::string& path, std::string* error) override;
    bool exists(const std::string& path) override;
    int open_write(const std::string& path, std::string* error) override;
    bool write(int handle, std::string_view data, std::string* error) override;
    bool sync(int handle, std::string* error) override;
    bool close(int handle, std::string* error) override;
    bool rename(const std::string& from, const std::string& to, std::string* error) override;
    bool link(const std::string& from, const std::string& to, std::string* error) override;
    bool remove(const std::string& path, std::string* error) override;
    bool sync_dir(const std::string& dir, std::string* error) override;
    bool make_dirs(const std::string& dir, std::string* error) override;

  private:
    struct Inode {
        std::string data;
        std::string on_disk;
    };
    bool step(std::string* error);  // counts a step; false when it fails
    [[nodiscard]] bool dead() const { return _die_step > 0 && _steps >= _die_step; }

    std::map<std::string, std::shared_ptr<Inode>> _entries;
    std::map<std::string, std::shared_ptr<Inode>> _entries_on_disk;
    std::map<int, std::shared_ptr<Inode>> _open;
    std::set<std::thread::id> _writers;
    mutable std::recursive_mutex _mutex;
    int _next_handle = 3;
    int _steps = 0;
    int _fail_step = 0;
    int _die_step = 0;
    bool _installed = false;
    FileSystem* _previous = nullptr;
};

}  // namespace qv::test
