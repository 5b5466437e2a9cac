#pragma once
// GlBackend: draws frames with OpenGL 3.3 core into an off-screen RGBA8 target, then copies it to
// the window's framebuffer. Needs a current GL context (see Window). One draw call per batch; the
// whole frame's vertices go up in one buffer upload. Screen-reading materials get a copy of the
// target drawn so far (u_screen) and a blurred copy (u_screen_blur).
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/render_backend.h"

namespace qv {

class GlBackend : public RenderBackend {
  public:
    GlBackend();
    ~GlBackend() override;
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    [[nodiscard]] const char* name() const override { return "gl"; }
    [[nodiscard]] bool is_valid() const { return _valid; }  // false when the context lacks GL 3.3
    void render(const FrameData& frame) override;
    [[nodiscard]] Image capture() override;
    [[nodiscard]] int last_draw_calls() const override { return _draw_calls; }
    void set_present_to_window(bool on) { _present = on; }  // blit to framebuffer 0 after each frame
    void finish();  // waits until the GPU has drawn everything (benchmarks, timing)

  private:
    struct Program;
    struct Target {
        uint32_t fbo = 0, tex = 0;
        int w = 0, h = 0;
    };
    Program* program_for(const ShaderMaterial* material);
    void bind_texture(const Texture* texture, TextureFilter filter);
    void upload(const Texture& texture);
    void ensure_target(Target& t, int w, int h);
    void copy_screen(const FrameData& frame);

    std::unordered_map<uint64_t, std::unique_ptr<Program>> _programs;  // by shader id (0 = default)
    std::unique_ptr<Program> _blur;
    Target _scene, _copy, _blur_a, _blur_b;
    uint32_t _vao = 0, _vbo = 0, _ebo = 0, _white = 0;
    uint32_t _samplers[3] = {0, 0, 0};  // nearest, linear, linear-mipmap
    size_t _vbo_capacity = 0, _ebo_capacity = 0;
    int _draw_calls = 0;
    uint32_t _backend_id = 0;  // tells this context's texture handles from another's
    bool _valid = false;
    bool _present = true;
};

}  // namespace qv
