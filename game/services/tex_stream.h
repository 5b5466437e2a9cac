#pragma once
// TexStream: textures from the packaged resources, loaded on the platform's background loader and
// kept for the whole run (never evicted, never reloaded). The main scene collects finished loads
// every frame within a small time budget. Process-wide: the cache survives a reload of the main scene.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/variant.h"
#include "platform/render/texture.h"

namespace qv {

class ResourceLoader;

class TexStream {
  public:
    static constexpr double DEFAULT_BUDGET_MS = 0.8;

    static void request(std::string_view path);
    static void request_all(std::span<const std::string> paths);
    static void request_all(const VariantArray& paths);  // each element taken as text
    // The texture, or null: not requested, still loading, missing or failed.
    [[nodiscard]] static std::shared_ptr<Texture> get_tex(std::string_view path);
    [[nodiscard]] static bool has(std::string_view path);  // a texture (not a failure) is cached
    // The decoded pixels of a cached texture, for a caller that makes its own texture of them: the
    // cached texture stays, but drops its CPU copy (its file gives it again should it be drawn), so
    // the picture is not held twice. Empty when not cached yet or the pixels were already handed on.
    [[nodiscard]] static Image take_image(std::string_view path);
    // The same pixels copied, for a texture that is drawn from the cache too: it keeps its copy until
    // its upload. Empty when not cached yet or the pixels were handed on.
    [[nodiscard]] static Image copy_image(std::string_view path);
    // For a caller that made its texture without waiting for this one: the cached texture drops its
    // CPU copy, now or, while the load is under way, as soon as it is collected (its file gives the
    // pixels again should it be drawn). A load cannot be called off, and a picture nobody takes
    // would otherwise be held for the rest of the run.
    static void forgo_image(std::string_view path);
    [[nodiscard]] static int pending_count();
    [[nodiscard]] static bool is_pending(std::string_view path);  // requested, not collected yet
    // Collects finished loads until the budget is spent; returns how many it collected.
    static int poll(double budget_ms = DEFAULT_BUDGET_MS);

    // Failures are reported, not retried: the paths cached as missing or failed so far.
    [[nodiscard]] static int failed_count();

    // Tests: another loader (null: the shared one), a fake microsecond clock, and a fresh cache.
    static void set_loader(ResourceLoader* loader);
    static void set_clock(std::function<int64_t()> usec_now);
    static void reset();
};

}  // namespace qv
