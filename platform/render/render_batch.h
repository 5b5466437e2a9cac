#pragma once
// RenderBatch: one draw call of a frame, a range of the frame's index buffer with one state.
#include <cstdint>
#include <optional>

#include "platform/render/canvas_item.h"

namespace qv {

struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0;  // window pixels, top-left origin
    constexpr bool operator==(const ClipRect&) const = default;
};

// One copy of an instanced drawing: local -> window pixels (x and y axes, origin) and a tint.
struct RenderInstance {
    Vec2 x{1.0f, 0.0f}, y{0.0f, 1.0f}, origin;
    Color modulate;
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

    [[nodiscard]] bool same_state(const RenderBatch& o) const {
        return instance_count == 0 && o.instance_count == 0 && texture == o.texture && material == o.material &&
               blend == o.blend && filter == o.filter && clip == o.clip;
    }
};

}  // namespace qv
