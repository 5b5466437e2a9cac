#pragma once
// RenderBackend: what draws a frame. The canvas renderer hands it one vertex buffer (window pixels),
// one index buffer and the batches; the backend turns each batch into one draw call. Runs of items
// with the same drawing come as one instanced batch: its vertices are in the item's own space and
// the instances place each copy.
// gl/GlBackend draws with OpenGL 3.3; null/NullBackend records frames for tests and headless runs.
#include <cstdint>
#include <span>
#include <string>

#include "platform/core/color.h"
#include "platform/render/draw_list.h"
#include "platform/render/image.h"
#include "platform/render/render_batch.h"

namespace qv {

struct FrameData {
    int width = 0;  // target size in pixels
    int height = 0;
    Color clear_color{0.0f, 0.0f, 0.0f, 1.0f};
    double time = 0.0;  // seconds, for shaders' u_time
    std::span<const Vertex> vertices;
    std::span<const uint32_t> indices;
    std::span<const RenderBatch> batches;
    std::span<const RenderInstance> instances;  // for the instanced batches
    // Pictures of still runs (see CachedLayer): those to redraw come with their batches, which use the
    // same vertices, indices and instances; every picture the frame lays over itself is listed, and
    // a backend may drop the pictures of slots that are not.
    std::span<const CachedLayer> layers;
    std::span<const RenderBatch> layer_batches;
};

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    [[nodiscard]] virtual const char* name() const = 0;
    virtual void render(const FrameData& frame) = 0;  // draws one frame into the backend's target
    [[nodiscard]] virtual Image capture() = 0;        // the last frame as RGBA8 (empty when unsupported)
    [[nodiscard]] virtual int last_draw_calls() const = 0;
    // The last frame to a PNG file (screenshots, the autoshot run); false when there is no picture.
    bool save_screenshot(const std::string& path) {
        const Image img = capture();
        return !img.is_empty() && img.save_png(path);
    }
};

}  // namespace qv
