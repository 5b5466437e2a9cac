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

struct RenderBatch {
    const Texture* texture = nullptr;          // null = plain colour
    const ShaderMaterial* material = nullptr;  // null = the default program
    BlendMode blend = BlendMode::Mix;
    TextureFilter filter = TextureFilter::Linear;
    std::optional<ClipRect> clip;
    uint32_t first_index = 0;
    uint32_t index_count = 0;

    [[nodiscard]] bool same_state(const RenderBatch& o) const {
        return texture == o.texture && material == o.material && blend == o.blend && filter == o.filter &&
               clip == o.clip;
    }
};

}  // namespace qv
