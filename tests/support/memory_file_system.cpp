/*
 * Models files as shared inodes with two copies of the bytes, live and on disk, and two name
 * tables, _entries and _entries_on_disk. Opening, writing and renaming touch only the live side;
 * sync() saves one file's bytes and sync_dir() saves the names, so a new file needs both to
 * outlast crash(false) with its content. These calls pass through step(), which counts them and
 * decides whether a planned failure or death strikes.
 */
#include "support/memory_file_system.h"

namespace qv::test {

MemoryFileSystem::MemoryFileSystem() = default;

namespace {
// The installed test file systems, the latest last: one that goes before a later one is unlinked
// from under it, so the later one's uninstall never brings back a file system that has gone.
std::mutex g_installed_mutex;
std::vector<MemoryFileSystem*> g_installed;
}  // namespace

MemoryFileSystem::~MemoryFileSystem() {
    if (!_installed) return;
    std::lock_guard lock(g_installed_mutex);
    for (MemoryFileSystem* later : g_installed)
        if (later->_previous == this) later->_previous = _previous;
    std::erase(g_installed, this);
    // Only the one in use puts back its predecessor; one beneath it was merely unlinked above.
    if (&FileSystem::current() == this) FileSystem::install(_previous);
}

void MemoryFileSystem::install_as_current() {
    std::lock_guard lock(g_installed_mutex);
    // A repeated call must not overwrite _previous, which the destructor needs to put back.
    if (_installed) return;
    _previous = FileSystem::install(this);
    _installed = true;
    g_installed.push_back(this);
}

void MemoryFileSystem::put(const std::string& path, std::string data) {
    std::lock_guard lock(_mutex);
    // A new inode rather than an update: open handles and links to the old one keep their own
    // bytes.
    auto inode = std::make_shared<Inode>();
    inode->data = data;
    inode->on_disk = std::move(data);
    _entries[path] = inode;
    _entries_on_disk[path] = inode;
}

std::optional<std::string> MemoryFileSystem::content(const std::string& path) const {
    std::lock_guard lock(_mutex);
    const auto it = _entries.find(path);
    if (it == _entries.end()) return std::nullopt;
    return it->second->data;
}

bool MemoryFileSystem::has(const std::string& path) const {
    std::lock_guard lock(_mutex);
    return _entries.count(path) != 0;
}

std::vector<std::string> MemoryFileSystem::paths() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> out;
    for (const auto& entry : _entries) out.push_back(entry.first);
    return out;
}

bool MemoryFileSystem::holds(const std::string& bytes) const {
    std::lock_guard lock(_mutex);
    for (const auto& entry : _entries)
        if (entry.second->data == bytes) return true;
    return false;
}

bool MemoryFileSystem::exists(const std::string& path) {
    return has(path);
}

bool MemoryFileSystem::written_from(std::thread::id thread) const {
    std::lock_guard lock(_mutex);
    return _writers.count(thread) != 0;
}

// The number counts from the start or the last crash(), not from this call. With 3, the third step
// fails and the fourth works again, whereas die_at_step(3) fails both.
void MemoryFileSystem::fail_step(int step) {
    std::lock_guard lock(_mutex);
    _fail_step = step;
}

void MemoryFileSystem::die_at_step(int step) {
    std::lock_guard lock(_mutex);
    _die_step = step;
}

int MemoryFileSystem::steps() const {
    std::lock_guard lock(_mutex);
    return _steps;
}

void MemoryFileSystem::crash(bool keep_folder_changes) {
    std::lock_guard lock(_mutex);
    // Names go back first, then the bytes of the files they lead to. A new file whose name was
    // synced but whose data was not comes back empty.
    if (!keep_folder_changes) _entries = _entries_on_disk;
    for (auto& [path, inode] : _entries) inode->data = inode->on_disk;
    _entries_on_disk = _entries;
    _open.clear();
    _fail_step = 0;
    _die_step = 0;
    _steps = 0;
}

void MemoryFileSystem::sync_everything() {
    std::lock_guard lock(_mutex);
    for (auto& [path, inode] : _entries) inode->on_disk = inode->data;
    _entries_on_disk = _entries;
}

bool MemoryFileSystem::step(std::string* error) {
    // Counting comes before the check, so die_at_step(3) lets two steps through and fails the
    // third itself.
    ++_steps;
    if (dead() || _steps == _fail_step) {
        if (error) *error = dead() ? "process died" : "Input/output error";
        return false;
    }
    return true;
}

std::optional<std::string> MemoryFileSystem::read(const std::string& path, std::string* error) {
    std::lock_guard lock(_mutex);
    if (dead()) return std::nullopt;
    // content() locks _mutex again, which is why the mutex is recursive.
    auto data = content(path);
    if (!data && error) *error = "No such file or directory";
    return data;
}

int MemoryFileSystem::open_write(const std::string& path, std::string* error) {
    std::lock_guard lock(_mutex);
    if (!step(error)) return -1;
    _writers.insert(std::this_thread::get_id());
    auto it = _entries.find(path);
    std::shared_ptr<Inode> inode;
    if (it == _entries.end()) {
        inode = std::make_shared<Inode>();
        _entries[path] = inode;
    } else {
        inode = it->second;
        // Only the live bytes are cleared; on_disk keeps the old ones, which crash() brings back
        // unless sync() has run since.
        inode->data.clear();
    }
    const int handle = _next_handle++;
    _open[handle] = inode;
    return handle;
}

bool MemoryFileSystem::write(int handle, std::string_view data, std::string* error) {
    std::lock_guard lock(_mutex);
    const auto it = _open.find(handle);
    const bool ok = step(error);
    if (it == _open.end()) return false;
    if (!ok) {
        // An injected error adds nothing, while a dying write leaves half, rounded down: 2 of 5
        // bytes.
        if (dead()) it->second->data.append(data.substr(0, data.size() / 2));  // a torn write
        return false;
    }
    it->second->data.append(data);
    return true;
}

bool MemoryFileSystem::sync(int handle, std::string* error) {
    std::lock_guard lock(_mutex);
    if (!step(error)) return false;
    const auto it = _open.find(handle);
    if (it == _open.end()) return false;
    it->second->on_disk = it->second->data;
    return true;
}

bool MemoryFileSystem::close(int handle, std::string* error) {
    std::lock_guard lock(_mutex);
    const bool ok = step(error);
    // The handle goes even when the step fails, so it is unusable after a failed close.
    _open.erase(handle);
    return ok;
}

bool MemoryFileSystem::rename(const std::string& from, const std::string& to, std::string* error) {
    std::lock_guard lock(_mutex);
    if (!step(error)) return false;
    const auto it = _entries.find(from);
    if (it == _entries.end()) {
        if (error) *error = "No such file or directory";
        return false;
    }
    auto inode = it->second;
    _entries.erase(it);
    // An existing file at the target name is replaced; handles still open on its inode keep that
    // inode alive.
    _entries[to] = std::move(inode);
    return true;
}

bool MemoryFileSystem::link(const std::string& from, const std::string& to, std::string* error) {
    std::lock_guard lock(_mutex);
    if (!step(error)) return false;
    const auto it = _entries.find(from);
    if (it == _entries.end() || _entries.count(to)) {
        if (error) *error = it == _entries.end() ? "No such file or directory" : "File exists";
        return false;
    }
    // Both names now share one inode, so a write through either shows in both.
    _entries[to] = it->second;
    return true;
}

bool MemoryFileSystem::remove(const std::string& path, std::string* error) {
    std::lock_guard lock(_mutex);
    if (!step(error)) return false;
    if (_entries.erase(path) == 0) {
        if (error) *error = "No such file or directory";
        return false;
    }
    return true;
}

bool MemoryFileSystem::sync_dir(const std::string&, std::string* error) {
    std::lock_guard lock(_mutex);
    if (!step(error)) return false;
    // The folder argument is ignored: names everywhere are saved. Pointers are copied, not bytes,
    // so unsynced data stays unsynced.
    _entries_on_disk = _entries;
    return true;
}

bool MemoryFileSystem::make_dirs(const std::string&, std::string* error) {
    std::lock_guard lock(_mutex);
    // Folders are not stored, so while alive this succeeds without counting a step; once dead,
    // step() sets the error.
    return !dead() || step(error);
}

}  // namespace qv::test
