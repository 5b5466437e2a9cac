/*
 * Background texture loading with a permanent cache, all of it kept in one process-wide Stream.
 * request() either settles a path at once, as null when the resource is missing, or hands it to
 * the loader and leaves it pending. poll() later moves finished loads from pending into the cache,
 * where the getters find them, so an accepted load stays invisible until poll() has run. The
 * shared state has no lock, so the calls belong on one thread.
 */
#include "game/services/tex_stream.h"

#include <deque>
#include <map>
#include <set>

#include "platform/io/resource_loader.h"
#include "platform/io/resources.h"
#include "platform/os/os.h"
#include "platform/render/texture_loader.h"

namespace qv {
namespace {

// Between calls a path is either in the cache or pending, not both, and pending and order hold the
// same paths. The std::less<> comparators allow lookups by string_view without building a string.
struct Stream {
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> cache;  // null: missing or failed
    std::set<std::string, std::less<>> pending;
    std::deque<std::string> order;               // pending paths, oldest request first
    std::set<std::string, std::less<>> forgone;  // pending paths whose pixels go once collected
    ResourceLoader* loader = nullptr;
    std::function<int64_t()> clock;
};

Stream& state() {
    static Stream s;
    return s;
}

ResourceLoader& loader() {
    Stream& s = state();
    ResourceLoader& l = s.loader ? *s.loader : ResourceLoader::shared();
    TextureLoader::ensure_installed(l);
    return l;
}

int64_t now_usec() {
    const Stream& s = state();
    return s.clock ? s.clock() : OS::ticks_usec();
}

}  // namespace

void TexStream::request(std::string_view path) {
    Stream& s = state();
    if (s.cache.count(path) || s.pending.count(path)) return;
    const std::string key(path);
    if (!Resources::exists(path)) {
        // The cached null marks the path as settled, so a later request returns early instead of
        // trying again.
        s.cache[key] = nullptr;
        return;
    }
    ResourceLoader& l = loader();
    if (!l.request(path)) {
        // A refused request loads here and now; rare, and it only costs this frame.
        s.cache[key] = l.load_as<Texture>(path);
        return;
    }
    s.pending.insert(key);
    s.order.push_back(key);
}

void TexStream::request_all(std::span<const std::string> paths) {
    for (const std::string& p : paths) request(p);
}

void TexStream::request_all(const VariantArray& paths) {
    for (const Variant& p : paths) request(p.as_string());
}

std::shared_ptr<Texture> TexStream::get_tex(std::string_view path) {
    const Stream& s = state();
    // find() rather than [], which would insert a null and make request() take an unknown path for
    // a failed one.
    auto it = s.cache.find(path);
    return it == s.cache.end() ? nullptr : it->second;
}

bool TexStream::has(std::string_view path) {
    return get_tex(path) != nullptr;
}

Image TexStream::take_image(std::string_view path) {
    const auto tex = get_tex(path);
    if (!tex || !tex->has_pixels()) return {};
    Image img = tex->image();
    tex->release_pixels();
    return img;
}

Image TexStream::copy_image(std::string_view path) {
    const auto tex = get_tex(path);
    return tex && tex->has_pixels() ? tex->image() : Image{};
}

void TexStream::forgo_image(std::string_view path) {
    Stream& s = state();
    if (s.pending.count(path)) {
        s.forgone.emplace(path);
    } else if (const auto tex = get_tex(path)) {
        tex->release_pixels();
    }
}

int TexStream::pending_count() {
    return static_cast<int>(state().pending.size());
}

bool TexStream::is_pending(std::string_view path) {
    return state().pending.count(path) > 0;
}

int TexStream::failed_count() {
    int n = 0;
    for (const auto& [path, tex] : state().cache) n += tex ? 0 : 1;
    return n;
}

int TexStream::poll(double budget_ms) {
    Stream& s = state();
    if (s.pending.empty()) return 0;
    ResourceLoader& l = loader();
    const int64_t started = now_usec();
    const double budget_usec = budget_ms * 1000.0;
    int collected = 0;
    // One pass over the requests, oldest first; the budget is checked after every path looked at.
    for (size_t i = 0; i < s.order.size();) {
        // A copy, because the erase from order below destroys the element while the path is still
        // in use. After that erase the next request slides into index i, so i only advances past
        // loads still in progress.
        const std::string path = s.order[i];
        const ResourceLoader::Status status = l.status(path);
        if (status == ResourceLoader::Status::InProgress) {
            ++i;
        } else {
            auto& tex = s.cache[path];
            tex = status == ResourceLoader::Status::Loaded ? l.get_as<Texture>(path) : nullptr;
            if (status == ResourceLoader::Status::Failed) (void)l.get(path);  // the loader forgets it too
            // The erase comes first in the condition so that the mark is cleared for a failed load
            // too.
            if (s.forgone.erase(path) && tex) tex->release_pixels();
            s.pending.erase(path);
            s.order.erase(s.order.begin() + static_cast<std::ptrdiff_t>(i));
            ++collected;
        }
        // Checked after the work, so even a zero budget looks at one path.
        if (static_cast<double>(now_usec() - started) > budget_usec) break;
    }
    return collected;
}

void TexStream::set_loader(ResourceLoader* loader) {
    state().loader = loader;
}

void TexStream::set_clock(std::function<int64_t()> usec_now) {
    state().clock = std::move(usec_now);
}

// The loader and the clock stay as they were set.
void TexStream::reset() {
    Stream& s = state();
    s.cache.clear();
    s.pending.clear();
    s.order.clear();
    s.forgone.clear();
}

}  // namespace qv
