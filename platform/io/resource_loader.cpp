/*
 * Turns named files into Resource objects by running the decoder registered for their extension.
 * load() does everything on the calling thread and leaves no entry behind. request() records an
 * entry and queues its name, work() decodes it on a pool thread, status() runs the finishing step,
 * and get() hands over the result and erases the entry. _mutex guards the decoder table, entries
 * and queue, but is released around decoding and finishing. An entry's stage tells which side may
 * touch it in the meantime.
 */
#include "platform/io/resource_loader.h"

#include <algorithm>
#include <cctype>

#include "platform/core/log.h"
#include "platform/io/file_system.h"
#include "platform/io/resources.h"

namespace qv {
namespace {

std::string lower(std::string s) {
    // The character goes in as unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string extension_of(std::string_view name) {
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    // A dot before the last slash belongs to a folder: "ui/Icon.PNG" gives ".png", while
    // "pack.v2/readme" gives an empty string.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return lower(std::string(name.substr(dot)));
}

// Reads and decodes one resource; safe on any thread (it logs nothing, the caller does).
std::shared_ptr<Resource> decode_file(const ResourceLoader::Decoder& decoder, const std::string& name,
                                      std::string& error) {
    std::string read_error;
    // Always the real file system: the packaged files are never a test's fake user folder.
    const auto bytes = FileSystem::os().read(Resources::root() + "/" + name, &read_error);
    if (!bytes) {
        error = read_error;
        return nullptr;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
    // The span points into bytes, which is freed when this function returns, so a decoder must
    // copy whatever its resource keeps.
    std::shared_ptr<Resource> resource =
        decoder.decode(std::span<const uint8_t>(data, bytes->size()), name, error);
    // A decoder may fail without giving a reason; this fills one in so the warning is not blank.
    if (!resource && error.empty()) error = "the decoder refused the file";
    return resource;
}

std::shared_ptr<Resource> finish(const ResourceLoader::Decoder& decoder, std::shared_ptr<Resource> decoded,
                                 const std::string& name, std::string& error) {
    if (!decoder.finish) return decoded;
    std::shared_ptr<Resource> resource = decoder.finish(std::move(decoded), name, error);
    if (!resource && error.empty()) error = "the decoder could not finish the resource";
    return resource;
}

void warn_failed(const std::string& name, const std::string& error) {
    log_warning("cannot load resource " + name + ": " + error);
}

}  // namespace

// The count is held within 1 to 8, so 0 gives one worker and 20 gives eight. No thread starts
// until the first accepted request.
ResourceLoader::ResourceLoader(int workers) : _worker_count(std::clamp(workers, 1, 8)) {}

ResourceLoader::~ResourceLoader() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        _queue.clear();
    }
    _wake.notify_all();
    // Joined without the lock, because a worker in the middle of a decode needs _mutex to store
    // its result before it can see _stopping and return.
    for (auto& t : _workers) t.join();
}

ResourceLoader& ResourceLoader::shared() {
    static ResourceLoader loader;
    return loader;
}

void ResourceLoader::register_decoder(std::string_view extension, Decoder decoder) {
    std::string ext = lower(std::string(extension));
    // The key is made to match what extension_of() yields: "PNG" and ".png" both register as
    // ".png".
    if (ext.empty() || ext.front() != '.') ext.insert(ext.begin(), '.');
    std::lock_guard lock(_mutex);
    // Decoders are shared and const, so replacing one leaves loads that already hold the old one
    // running with it.
    _decoders[ext] = std::make_shared<const Decoder>(std::move(decoder));
}

// Call with _mutex held. A registered decoder whose decode function is empty counts as none.
std::shared_ptr<const ResourceLoader::Decoder> ResourceLoader::decoder_for(std::string_view name) const {
    const auto it = _decoders.find(extension_of(name));
    return it == _decoders.end() || !it->second->decode ? nullptr : it->second;
}

bool ResourceLoader::has_decoder_for(std::string_view name) const {
    std::lock_guard lock(_mutex);
    return decoder_for(name) != nullptr;
}

std::shared_ptr<Resource> ResourceLoader::load(std::string_view name) {
    if (!Resources::path_of(name)) return nullptr;  // warned
    std::shared_ptr<const Decoder> decoder;
    {
        std::lock_guard lock(_mutex);
        // Only the lookup needs the lock; the shared pointer keeps the decoder alive through the
        // unlocked decoding below.
        decoder = decoder_for(name);
    }
    const std::string key(name);
    if (!decoder) {
        warn_failed(key, "no decoder for this kind of file");
        return nullptr;
    }
    std::string error;
    std::shared_ptr<Resource> resource = decode_file(*decoder, key, error);
    if (resource) resource = finish(*decoder, std::move(resource), key, error);
    if (!resource) warn_failed(key, error);
    return resource;
}

bool ResourceLoader::request(std::string_view name) {
    if (!Resources::path_of(name)) return false;  // warned
    std::lock_guard lock(_mutex);
    // This covers entries in every stage, a failed one included: the name is not tried again until
    // get() has erased it.
    if (_entries.find(name) != _entries.end()) return true;
    auto decoder = decoder_for(name);
    if (!decoder) {
        log_warning("resource load refused, no decoder for this kind of file: " + std::string(name));
        return false;
    }
    if (_stopping) return false;
    Entry entry;
    entry.decoder = std::move(decoder);
    _entries.emplace(std::string(name), std::move(entry));
    // The entry and the queued name are added under one lock, so a worker that pops the name finds
    // its entry.
    _queue.emplace_back(name);
    start_workers();
    _wake.notify_one();
    return true;
}

// Tops the pool up to _worker_count, so after the first call it does nothing. New threads wait on
// _mutex until request() releases it.
void ResourceLoader::start_workers() {
    while (static_cast<int>(_workers.size()) < _worker_count) _workers.emplace_back([this] { work(); });
}

void ResourceLoader::work() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
        // Stopping wins over queued work, unlike a plain drain of the queue.
        if (_stopping) return;
        const std::string name = std::move(_queue.front());
        _queue.pop_front();
        auto it = _entries.find(name);
        if (it == _entries.end()) continue;
        it->second.stage = Stage::Decoding;
        // A copy of the shared pointer, since the entry must not be read once the lock is
        // released.
        const auto decoder = it->second.decoder;
        lock.unlock();
        std::string error;
        std::shared_ptr<Resource> resource = decode_file(*decoder, name, error);
        lock.lock();
        // The entry may not be touched by the main thread while Decoding, so it is still there.
        it = _entries.find(name);
        if (it == _entries.end()) continue;
        it->second.resource = std::move(resource);
        it->second.error = std::move(error);
        // The test reads the entry's pointer because the local one was emptied by the move above.
        it->second.stage = it->second.resource ? Stage::Decoded : Stage::DecodeFailed;
    }
}

// Besides reporting, this moves an entry on: Decoded goes through finish() to Loaded or Failed,
// and DecodeFailed becomes Failed with its warning. A load therefore never reaches Loaded unless
// status() or get() is called.
ResourceLoader::Status ResourceLoader::status(std::string_view name) {
    std::unique_lock lock(_mutex);
    const auto it = _entries.find(name);
    if (it == _entries.end()) return Status::Invalid;
    Entry& entry = it->second;
    switch (entry.stage) {
        case Stage::Queued:
        case Stage::Decoding:
            return Status::InProgress;
        case Stage::Loaded:
            return Status::Loaded;
        case Stage::Failed:
            return Status::Failed;
        case Stage::DecodeFailed: {
            // The stage changes before the lock is released, so later calls take the Failed case
            // and do not warn again.
            entry.stage = Stage::Failed;
            const std::string error = entry.error;
            lock.unlock();
            warn_failed(std::string(name), error);
            return Status::Failed;
        }
        case Stage::Decoded:
            break;
    }
    // The main-thread step runs without the lock: it may take a while (a GPU upload).
    auto decoder = entry.decoder;
    auto decoded = std::move(entry.resource);
    entry.stage = Stage::Decoding;  // nobody else touches it meanwhile
    lock.unlock();
    const std::string key(name);
    std::string error;
    std::shared_ptr<Resource> resource = finish(*decoder, std::move(decoded), key, error);
    if (!resource) warn_failed(key, error);
    lock.lock();
    // The entry is still there: its Decoding stage made get() return early instead of erasing it.
    Entry& done = _entries.find(name)->second;
    done.resource = std::move(resource);
    done.error = std::move(error);
    done.stage = done.resource ? Stage::Loaded : Stage::Failed;
    return done.resource ? Status::Loaded : Status::Failed;
}

std::shared_ptr<Resource> ResourceLoader::get(std::string_view name) {
    // status() takes _mutex itself, so it must be called before the lock below; std::mutex cannot
    // be locked twice by one thread. It may also run the finishing step here.
    if (status(name) == Status::InProgress) return nullptr;
    std::lock_guard lock(_mutex);
    const auto it = _entries.find(name);
    if (it == _entries.end()) return nullptr;
    std::shared_ptr<Resource> resource = it->second.stage == Stage::Loaded ? it->second.resource : nullptr;
    // Erased whether loaded or failed, which frees the name for a new request; the loader keeps no
    // cache of what it handed over.
    _entries.erase(it);
    return resource;
}

// Decoded entries still waiting for status() are not counted, so zero does not mean that every
// resource is ready to collect.
int ResourceLoader::in_progress() const {
    std::lock_guard lock(_mutex);
    int n = 0;
    for (const auto& [name, entry] : _entries)
        n += entry.stage == Stage::Queued || entry.stage == Stage::Decoding ? 1 : 0;
    return n;
}

}  // namespace qv
