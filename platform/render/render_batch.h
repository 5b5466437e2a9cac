#pragma once
// RenderBatch: one draw call of a frame, a range of the frame's index buffer with one state.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/render/canvas_item.h"
#include "platform/render/draw_list.h"

namespace qv {

struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0;  // window pixels, top-left origin
    constexpr bool operator==(const ClipRect&) const = default;
};

// One copy of an instanced drawing: local -> window pixels (x and y axes, origin), a tint, and where
// its texture coordinates sit (uv * uv_scale + uv_offset), so copies showing different cells of one
// texture (halos of an atlas) still go out together.
struct RenderInstance {
    Vec2 x{1.0f, 0.0f}, y{0.0f, 1.0f}, origin;
    Color modulate;
    Vec2 uv_scale{1.0f, 1.0f}, uv_offset;
};

struct RenderBatch {
    const Texture* texture = nullptr;          // null = plain colour
    const ShaderMaterial* material = nullptr;  // null = the default program
    BlendMode blend = BlendMode::Mix;
    TextureFilter filter = TextureFilter::Linear;
    std::optional<ClipRect> clip;
    uint32_t first_index = 0;
    uint32_t index_count = 0;
    // Instanced: the indices name one item's vertices in its own space, drawn once per entry of the
    // frame's instances from `first_instance` (each with its own transform and tint). 0 = plain.
    uint32_t first_instance = 0;
    uint32_t instance_count = 0;
    // > 0: draws the picture of the frame's cached layer `picture - 1` (premultiplied, over what is
    // below) instead of a texture.
    uint32_t picture = 0;

    [[nodiscard]] bool same_state(const RenderBatch& o) const {
        return instance_count == 0 && o.instance_count == 0 && picture == 0 && o.picture == 0 &&
               texture == o.texture && material == o.material && blend == o.blend && filter == o.filter &&
               clip == o.clip;
    }
};

// A run of drawing that did not change: drawn once into a picture of its own (transparent where
// nothing is drawn, colours premultiplied) and from then on laid over the frame as one quad, until
// something in it changes. `slot` names the picture from frame to frame.
struct CachedLayer {
    uint32_t slot = 0;
    ClipRect rect;                              // window pixels the picture covers
    bool redraw = false;                        // this frame draws the picture again from `batches` first
    uint32_t first_batch = 0, batch_count = 0;  // in FrameData::layer_batches
};

// The window pixels a batch covers (within its clip), from the frame's buffers; none when nothing.
[[nodiscard]] std::optional<ClipRect> batch_bounds(std::span<const Vertex> vertices,
                                                   std::span<const uint32_t> indices,
                                                   std::span<const RenderInstance> instances,
                                                   const RenderBatch& batch);
[[nodiscard]] ClipRect intersect(const ClipRect& a, const ClipRect& b);
[[nodiscard]] ClipRect unite(const ClipRect& a, const ClipRect& b);  // the box around both (empty ones aside)

}  // namespace qv
