#pragma once
// NullBackend: records every frame it is given (vertices, indices, batches) without a GPU.
// Used by unit tests and headless runs; a batch is one draw call, as on the GL backend.
#include <vector>

#include "platform/render/render_backend.h"

namespace qv {

class NullBackend : public RenderBackend {
  public:
    [[nodiscard]] const char* name() const override { return "null"; }
    void render(const FrameData& frame) override;
    [[nodiscard]] Image capture() override { return {}; }
    [[nodiscard]] int last_draw_calls() const override { return static_cast<int>(_batches.size()); }

    [[nodiscard]] int frames() const { return _frames; }
    [[nodiscard]] const std::vector<Vertex>& vertices() const { return _vertices; }
    [[nodiscard]] const std::vector<uint32_t>& indices() const { return _indices; }
    [[nodiscard]] const std::vector<RenderBatch>& batches() const { return _batches; }
    [[nodiscard]] const std::vector<RenderInstance>& instances() const { return _instances; }

  private:
    std::vector<Vertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<RenderBatch> _batches;
    std::vector<RenderInstance> _instances;
    int _frames = 0;
};

}  // namespace qv
