#pragma once
// GlBackend: draws frames with OpenGL 3.3 core into an off-screen RGBA8 target, then copies it to
// the window's framebuffer, or, when asked, straight into that framebuffer. Needs a current GL
// context (see Window). One draw call per batch; the whole frame's vertices go up in one buffer
// upload. Screen-reading materials get a copy of the target drawn so far (u_screen) and a blurred
// copy (u_screen_blur) at their own radius. Both are made at the first reader and shared by the
// readers after it, until one of them sits under something drawn since the copy (a dimmer, a
// panel): that reader gets a fresh copy, so a glass shows what is really behind it. Copies are made
// only where their readers draw (with a margin of SCREEN_READ_MARGIN pixels for shaders that bend
// what they read): elsewhere they hold nothing meaningful.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/render_backend.h"

namespace qv {

class Shader;

class GlBackend : public RenderBackend {
  public:
    static constexpr int SCREEN_READ_MARGIN = 32;

    GlBackend();
    ~GlBackend() override;
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    [[nodiscard]] const char* name() const override { return "gl"; }
    [[nodiscard]] bool is_valid() const { return _valid; }  // false when the context lacks GL 3.3
    void render(const FrameData& frame) override;
    [[nodiscard]] Image capture() override;
    [[nodiscard]] int last_draw_calls() const override { return _draw_calls; }
    // Screen reads of the last frame: copies of the frame and blurs made from them.
    [[nodiscard]] int last_screen_copies() const { return _screen_copies; }
    [[nodiscard]] int last_screen_blurs() const { return _screen_blurs; }
    void set_present_to_window(bool on) { _present = on; }  // blit to framebuffer 0 after each frame
    // Draw each presented frame straight into the window's framebuffer instead of an off-screen
    // target copied there. capture() then reads the window's back buffer, which holds the frame only
    // until the window swaps: for windows that show the frame, not for screenshots taken later.
    void set_draw_to_window(bool on) { _to_window = on; }
    [[nodiscard]] bool draws_to_window() const { return _direct; }  // the last frame went straight there
    void finish();  // waits until the GPU has drawn everything (benchmarks, timing)
    // Compiles and links a shader's program now instead of at its first draw, and draws with it once
    // off screen in each blend mode, so drivers that finish their code at the first draw do it now;
    // false when the driver refuses it (the log holds the driver's message). Kept for later draws.
    [[nodiscard]] bool prepare(const Shader& shader);
    // Times a stream buffer has been given new storage (it grows to the largest frame, then stays).
    [[nodiscard]] uint64_t buffer_reallocations() const { return _reallocations; }
    // Times a still run's picture was given new storage. Pictures grow in steps and are kept for
    // reuse a while after their run goes, so a play's changing runs do not keep remaking them.
    [[nodiscard]] uint64_t picture_allocations() const { return _picture_allocations; }
    [[nodiscard]] size_t spare_pictures() const { return _spare_pictures.size(); }
    static constexpr int PICTURE_STEP = 64;           // picture sizes are rounded up to multiples of this
    static constexpr size_t SPARE_PICTURES = 4;       // pictures kept without a run, at most
    static constexpr int SPARE_PICTURE_FRAMES = 120;  // frames a spare picture waits before it goes
    [[nodiscard]] size_t program_count() const { return _programs_by_code.size(); }  // linked or refused

  private:
    struct Program;
    struct Target {
        uint32_t fbo = 0, tex = 0;
        int w = 0, h = 0;
        int used_w = 0, used_h = 0;  // pictures: the part the last drawing filled (its bottom left)
        int idle = 0;                // spare pictures: frames since their run went
    };
    Program* program_for(const Shader* shader);  // null: the plain program
    void bind_texture(const Texture* texture, TextureFilter filter);
    void upload(const Texture& texture);
    void ensure_target(Target& t, int w, int h);
    static void drop_target(Target& t);
    // The blurred copy of the frame so far for `radius`, for the reader at `batch` of the frame: the
    // frame is copied when that reader's copy is not made yet and blurred once per distinct radius
    // of a copy; readers that share the copy share them. Returns the texture.
    uint32_t screen_blur(const FrameData& frame, float radius, size_t batch);
    // Finds where this frame's screen readers draw (before the frame is drawn).
    void plan_screen_reads(const FrameData& frame);
    // Draws the frame's pictures that need it, and drops those it no longer uses.
    void draw_pictures(const FrameData& frame);
    void ensure_picture(Target& t, int w, int h);  // room for w x h, grown or taken from the spares
    // Draws batches into the bound target, which shows the window pixels of `target`; only the
    // scene (the frame itself) has a screen to read.
    void draw_batches(const FrameData& frame, std::span<const RenderBatch> batches, const ClipRect& target,
                      bool scene);
    // A material's blur radius ("blur_radius" or "blur_amount"; 3 when it names none).
    static float blur_radius_of(const ShaderMaterial* material);
    // Points the per-instance attributes at the frame's instances, or fixes them at identity.
    void set_instance_attributes(bool instanced, uint32_t first_instance);
    // Streams the frame's vertices, indices and instances into the next third of each ring buffer.
    void stream(const FrameData& frame);

    // A buffer in three segments, one per frame in flight: a frame writes its segment without
    // waiting on the frames the GPU may still be reading, and never reallocates at a steady size.
    static constexpr int SEGMENTS = 3;
    struct Ring {
        uint32_t id = 0;
        size_t segment = 0;  // bytes per segment
        size_t offset = 0;   // where this frame's data starts
    };
    void write(Ring& ring, uint32_t target, const void* data, size_t bytes);

    // Programs by their full fragment source, shared by every shader object with the same code (each
    // load of a file is a new shader), and looked up by shader id (0 = default) for each batch.
    std::unordered_map<std::string, std::unique_ptr<Program>> _programs_by_code;
    std::unordered_map<uint64_t, Program*> _programs;
    std::unique_ptr<Program> _blur;
    void warm_draw(Program& p);
    Target _warm;                   // a few pixels for warm_draw
    Target _scene, _copy, _blur_a;  // _blur_a: the quarter-size copy
    // One copy of the frame so far and the readers that share it, from `first_batch` of the frame
    // to the next copy's: their rects (bottom-up window pixels, grown by the margin) in
    // _sharp_reads[sharp_begin, sharp_end) for those of u_screen, the bounds of all, and how far
    // (quarter texels) the widest of their blurs reaches.
    struct ScreenCopy {
        size_t first_batch = 0;
        size_t sharp_begin = 0, sharp_end = 0;
        ClipRect bounds;
        int reach = 0;
    };
    std::vector<ScreenCopy> _copies;  // this frame's, in drawing order
    std::vector<ClipRect> _sharp_reads;
    std::vector<ClipRect> _drawn_since_copy;  // planning only: what a later reader may sit under
    size_t _next_copy = 0;                    // the first of _copies not made yet this frame
    std::vector<Target> _blur_targets;        // one per distinct radius this frame (kept for reuse)
    std::vector<Target> _pictures;            // by the slot of a cached layer
    std::vector<bool> _picture_seen;
    std::vector<Target> _spare_pictures;  // of runs that went, for the next that needs one
    uint64_t _picture_allocations = 0;
    std::vector<int> _blur_keys;
    size_t _blur_count = 0;
    int _screen_copies = 0, _screen_blurs = 0;
    uint32_t _vao = 0, _white = 0, _warm_vbo = 0;
    uint32_t _samplers[3] = {0, 0, 0};  // nearest, linear, linear-mipmap
    Ring _vertices, _indices, _instances;
    int _segment = 0;              // this frame's segment
    void* _fences[SEGMENTS] = {};  // GLsync of the last frame that used each segment
    uint64_t _reallocations = 0;
    int _draw_calls = 0;
    uint32_t _backend_id = 0;  // tells this context's texture handles from another's
    bool _valid = false;
    bool _present = true;
    bool _to_window = false;
    bool _direct = false;     // this frame draws into framebuffer 0
    uint32_t _frame_fbo = 0;  // where this frame draws: the window's framebuffer or _scene
    int _frame_w = 0, _frame_h = 0;
};

}  // namespace qv
