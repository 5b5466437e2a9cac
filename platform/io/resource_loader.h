#pragma once
// Loads resources by name through decoders registered per file extension, either at once on the
// calling thread or on a small pool of worker threads. Threaded loads are collected by polling
// status() on the main thread, which also runs each decoder's main-thread step (a GPU upload).
// Later layers register their decoders (".png" textures, ".ogg" streams, fonts); this class knows
// none of them.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/io/resource.h"

namespace qv {

class ResourceLoader {
  public:
    enum class Status {
        Invalid,     // never requested, refused, or already handed over by get()
        InProgress,  // queued or decoding
        Loaded,      // get() hands it over
        Failed,      // missing, unreadable or rejected by its decoder (logged once)
    };

    struct Decoder {
        // Any worker thread: the file's bytes to a resource, or nullptr with a reason in error.
        std::function<std::shared_ptr<Resource>(std::span<const uint8_t> bytes, const std::string& name,
                                                std::string& error)>
            decode;
        // Main thread, once per load, after decode (optional): e.g. hand the pixels to the GPU.
        std::function<std::shared_ptr<Resource>(std::shared_ptr<Resource> decoded, const std::string& name,
                                                std::string& error)>
            finish;
    };

    explicit ResourceLoader(int workers = 2);
    ~ResourceLoader();  // drops what is queued, waits for the loads under way
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;

    [[nodiscard]] static ResourceLoader& shared();  // the game's loader

    void register_decoder(std::string_view extension, Decoder decoder);  // ".png"; replaces an older one
    [[nodiscard]] bool has_decoder_for(std::string_view name) const;

    // At once, on the calling thread; nullptr (with a warning) on failure.
    [[nodiscard]] std::shared_ptr<Resource> load(std::string_view name);
    template <class T>
    [[nodiscard]] std::shared_ptr<T> load_as(std::string_view name) {
        return std::dynamic_pointer_cast<T>(load(name));
    }

    // On the pool. Refused (false, with a warning) for a bad name or an extension without a decoder.
    // A name already requested and not yet handed over is not loaded twice (true).
    bool request(std::string_view name);
    [[nodiscard]] Status status(std::string_view name);  // main thread
    // The loaded resource, handed over once (the name then reads Invalid); nullptr when not Loaded.
    // A Failed name is forgotten as well, so it may be requested again.
    [[nodiscard]] std::shared_ptr<Resource> get(std::string_view name);
    template <class T>
    [[nodiscard]] std::shared_ptr<T> get_as(std::string_view name) {
        return std::dynamic_pointer_cast<T>(get(name));
    }
    [[nodiscard]] int in_progress() const;

  private:
    enum class Stage { Queued, Decoding, Decoded, DecodeFailed, Loaded, Failed };
    struct Entry {
        Stage stage = Stage::Queued;
        std::shared_ptr<const Decoder> decoder;
        std::shared_ptr<Resource> resource;
        std::string error;
    };

    [[nodiscard]] std::shared_ptr<const Decoder> decoder_for(std::string_view name) const;
    void start_workers();  // with _mutex held
    void work();

    const int _worker_count;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::map<std::string, std::shared_ptr<const Decoder>, std::less<>> _decoders;
    std::map<std::string, Entry, std::less<>> _entries;
    std::deque<std::string> _queue;
    std::vector<std::thread> _workers;
    bool _stopping = false;
};

}  // namespace qv
