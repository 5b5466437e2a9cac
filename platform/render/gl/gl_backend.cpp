/*
 * Draws frames with OpenGL 3.3: it streams a frame's vertices, indices and instances into ring
 * buffers, then draws its batches in order. After streaming, cached pictures are redrawn first,
 * because the frame's batches sample them and both draw from the same streamed buffers. Reads of
 * the screen are planned over the whole batch list before the frame is drawn, so that materials
 * reading it can share copies; the copies and blurs themselves are made in the middle of drawing,
 * when a reader comes up. The steps share one vertex array object, the current ring segment and
 * the current frame's framebuffer, so their order matters.
 */
#include "platform/render/gl/gl_backend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/shader_material.h"

namespace qv {

namespace {

// Places a vertex with the instance's two axes and origin, then turns top-down window pixels into
// clip space, where y points up. On an 800 x 600 target at origin 0, pixel (400, 150) becomes x =
// 400/800*2-1 = 0 and y = 1-150/600*2 = 0.5. Locations 0 to 8 must agree with the constructor and
// set_instance_attributes.
const char* VERTEX_SRC = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
// Per instance (constant identity and white for plain batches, whose vertices are already placed).
layout(location = 3) in vec2 i_x;
layout(location = 4) in vec2 i_y;
layout(location = 5) in vec2 i_origin;
layout(location = 6) in vec4 i_modulate;
layout(location = 7) in vec2 i_uv_scale;
layout(location = 8) in vec2 i_uv_offset;
uniform vec2 u_target_size;
uniform vec2 u_target_origin;  // the window pixel at the target's top-left (pictures of a part)
out vec2 v_uv;
out vec4 v_color;
out vec2 v_position;
out vec2 v_local;
void main() {
    vec2 p = i_x * a_pos.x + i_y * a_pos.y + i_origin;
    v_local = a_pos;
    v_uv = a_uv * i_uv_scale + i_uv_offset;
    v_color = a_color * i_modulate;
    v_position = p;
    vec2 q = p - u_target_origin;
    gl_Position = vec4(q.x / u_target_size.x * 2.0 - 1.0, 1.0 - q.y / u_target_size.y * 2.0, 0.0, 1.0);
}
)";

// Goes in front of every shade() body, so a body may use these names but cannot bring a #version
// line of its own, which GLSL wants first. gl_FragCoord counts from the bottom just as the copied
// screen texture does, so screen_uv() needs no flip.
const char* FRAGMENT_PRELUDE = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
in vec2 v_position;
in vec2 v_local;  // the fragment in the item's own space (items with a material only)
uniform sampler2D u_texture;
uniform sampler2D u_screen;
uniform sampler2D u_screen_blur;
uniform vec2 u_screen_pixel_size;
uniform float u_time;
out vec4 frag_color;
vec2 screen_uv() { return gl_FragCoord.xy * u_screen_pixel_size; }
vec2 local_position() { return v_local; }
)";

// The body used when a batch has no shader, or one that cannot be used: texture times vertex
// colour passes through unchanged.
const char* DEFAULT_SHADE = "vec4 shade(vec4 color) { return color; }\n";
// The leading newline matters: without it, a body ending in a // comment with no line break would
// swallow main().
const char* FRAGMENT_MAIN = "\nvoid main() { frag_color = shade(texture(u_texture, v_uv) * v_color); }\n";

// A full-screen triangle (the blur's passes are limited by the scissor).
const char* BLUR_VERTEX = R"(#version 330 core
out vec2 v_uv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
// One pass of a 2D Gaussian: (2 u_taps + 1)^2 bilinear taps u_step texels apart, weighted by a
// Gaussian of u_sigma texels. One pass instead of two separable ones: on a software driver every
// pass that reads the one before waits for it, and that wait costs more than the extra taps.
const char* BLUR_FRAGMENT = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_texel;
uniform float u_sigma;
uniform float u_step;
uniform int u_taps;
out vec4 frag_color;
void main() {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    float k = -0.5 / max(u_sigma * u_sigma, 1e-4);
    for (int j = -u_taps; j <= u_taps; ++j)
        for (int i = -u_taps; i <= u_taps; ++i) {
            vec2 o = vec2(float(i), float(j)) * u_step;
            float w = exp(dot(o, o) * k);
            sum += texture(u_source, v_uv + o * u_texel) * w;
            total += w;
        }
    frag_color = sum / total;
}
)";

// Gives a shader object the caller must delete, or 0 after logging the driver's message; on
// failure nothing is left to free.
GLuint compile(GLenum type, const std::string& src, const std::string& name) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log_warning("着色器编译失败 " + name + ": " + buf);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Both stages are compiled before either result is tested, so one run logs the errors of both.
// Whichever stage did compile is deleted when the other fails.
GLuint link(const std::string& vs, const std::string& fs, const std::string& name) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, name), f = compile(GL_FRAGMENT_SHADER, fs, name);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting attached shaders only marks them: GL keeps them until the program itself goes, so
    // no handle has to be remembered.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        log_warning("着色器链接失败 " + name + ": " + buf);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace

// A linked program with its uniform locations. An id of 0 records a failed build. Locations of -1
// are fine to pass to glUniform calls, which ignore them, so a uniform the shader compiler dropped
// needs no test.
struct GlBackend::Program {
    GLuint id = 0;
    GLint target_size = -1, target_origin = -1, texture = -1, screen = -1, screen_blur = -1, pixel_size = -1,
          time = -1;
    bool warmed = false;                              // drawn once off screen (prepare)
    std::unordered_map<std::string, GLint> uniforms;  // material parameters by name
    // Taken from the Shader, not from the located uniforms. It makes plan_screen_reads plan a copy
    // and draw_batches call screen_blur, so it has a cost even if the code ends up not sampling
    // the screen.
    bool reads_screen = false;
    bool reads_sharp = false;  // u_screen itself, not only its blur

    void locate() {
        target_size = glGetUniformLocation(id, "u_target_size");
        target_origin = glGetUniformLocation(id, "u_target_origin");
        texture = glGetUniformLocation(id, "u_texture");
        screen = glGetUniformLocation(id, "u_screen");
        screen_blur = glGetUniformLocation(id, "u_screen_blur");
        pixel_size = glGetUniformLocation(id, "u_screen_pixel_size");
        time = glGetUniformLocation(id, "u_time");
    }
    // Unknown names are remembered too, as -1, so a material parameter its shader does not use
    // costs one driver lookup rather than one per draw.
    GLint uniform(const std::string& name) {
        auto it = uniforms.find(name);
        if (it != uniforms.end()) return it->second;
        const GLint loc = glGetUniformLocation(id, name.c_str());
        uniforms.emplace(name, loc);
        return loc;
    }
};

// Needs a current GL context. _valid is assigned at the very end, and render, finish, capture and
// warm_draw test it before they touch GL.
GlBackend::GlBackend() {
    // Textures are asked for their GL handle by this id, so backends with different ids do not use
    // each other's handles. Counting starts at 1.
    static uint32_t next_id = 1;
    _backend_id = next_id++;
    // epoxy reports the version as ten times the major number plus the minor, so 3.3 is 33.
    if (epoxy_gl_version() < 33) {
        log_error("需要 OpenGL 3.3");
        return;
    }
    glGenVertexArrays(1, &_vao);
    // The array object must be bound before the buffers and attributes below: it records the
    // attribute pointers and the index buffer binding.
    glBindVertexArray(_vao);
    glGenBuffers(1, &_vertices.id);
    glGenBuffers(1, &_indices.id);
    glGenBuffers(1, &_instances.id);
    glBindBuffer(GL_ARRAY_BUFFER, _vertices.id);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices.id);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));

    set_instance_attributes(false, 0);

    // One white texel samples as 1 in every channel, so a batch without a texture shows its vertex
    // colour through the same shader as a textured one.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    // Index 0 is nearest, 1 linear, 2 linear with mipmaps; bind_texture and draw_batches choose by
    // these numbers. A bound sampler overrides the texture's own filter settings, so one texture
    // can be drawn with different filters in one frame.
    glGenSamplers(3, _samplers);
    const GLint mins[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR};
    const GLint mags[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
    for (int i = 0; i < 3; ++i) {
        glSamplerParameteri(_samplers[i], GL_TEXTURE_MIN_FILTER, mins[i]);
        glSamplerParameteri(_samplers[i], GL_TEXTURE_MAG_FILTER, mags[i]);
        glSamplerParameteri(_samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(_samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    _blur = std::make_unique<Program>();
    _blur->id = link(BLUR_VERTEX, BLUR_FRAGMENT, "blur");
    // The default program is built here because draw_batches falls back to it without testing for
    // null. If it or the blur fails to link, the backend stays invalid and render draws nothing.
    _valid = _blur->id != 0 && program_for(nullptr) != nullptr;
}

// Must run with the GL context still current. Programs are freed through _programs_by_code, which
// owns them; _programs holds plain pointers, and several of its keys may lead to the same program.
GlBackend::~GlBackend() {
    for (auto& [code, p] : _programs_by_code)
        if (p->id) glDeleteProgram(p->id);
    if (_blur && _blur->id) glDeleteProgram(_blur->id);
    for (Target* t : {&_scene, &_copy, &_blur_a, &_warm}) {
        if (t->fbo) glDeleteFramebuffers(1, &t->fbo);
        if (t->tex) glDeleteTextures(1, &t->tex);
    }
    for (Target& t : _blur_targets) {
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.tex) glDeleteTextures(1, &t.tex);
    }
    for (Target& t : _pictures) drop_target(t);
    for (Target& t : _spare_pictures) drop_target(t);
    if (_samplers[0]) glDeleteSamplers(3, _samplers);
    if (_white) glDeleteTextures(1, &_white);
    for (void* f : _fences)
        if (f) glDeleteSync(static_cast<GLsync>(f));
    for (Ring* r : {&_vertices, &_indices, &_instances})
        if (r->id) glDeleteBuffers(1, &r->id);
    if (_warm_vbo) glDeleteBuffers(1, &_warm_vbo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
}

// Switches attributes 3 to 8 between per-instance data and constants. The constants are an
// identity transform, white, and an unscaled UV, so plain vertices pass through the shader as they
// are. They are set again at each switch back because a draw with an array enabled leaves that
// attribute's constant undefined. The instanced path needs this frame's instances already
// streamed.
void GlBackend::set_instance_attributes(bool instanced, uint32_t first_instance) {
    if (!instanced) {
        for (GLuint a = 3; a <= 8; ++a) glDisableVertexAttribArray(a);
        glVertexAttrib2f(3, 1.0f, 0.0f);
        glVertexAttrib2f(4, 0.0f, 1.0f);
        glVertexAttrib2f(5, 0.0f, 0.0f);
        glVertexAttrib4f(6, 1.0f, 1.0f, 1.0f, 1.0f);
        glVertexAttrib2f(7, 1.0f, 1.0f);
        glVertexAttrib2f(8, 0.0f, 0.0f);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, _instances.id);
    // OpenGL 3.3 draws take no first instance, so it goes into the pointers instead:
    // first_instance 3 starts them three records into this frame's segment. The pointers must
    // therefore be set again for each instanced batch.
    const size_t base = _instances.offset + static_cast<size_t>(first_instance) * sizeof(RenderInstance);
    const size_t offsets[6] = {offsetof(RenderInstance, x),        offsetof(RenderInstance, y),
                               offsetof(RenderInstance, origin),   offsetof(RenderInstance, modulate),
                               offsetof(RenderInstance, uv_scale), offsetof(RenderInstance, uv_offset)};
    for (GLuint a = 3; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        // Attribute 6 is the modulate colour with four floats; the other five are pairs.
        glVertexAttribPointer(a, a == 6 ? 4 : 2, GL_FLOAT, GL_FALSE, sizeof(RenderInstance),
                              reinterpret_cast<void*>(base + offsets[a - 3]));
        // A divisor of 1 advances the attribute once per instance; 0 would advance it per vertex.
        glVertexAttribDivisor(a, 1);
    }
    glBindBuffer(GL_ARRAY_BUFFER, _vertices.id);
}

// Copies one frame's data into the current segment of a ring and leaves where it starts in
// ring.offset, which the attribute pointers and index offsets are built on. The caller must have
// moved _segment on and waited for its fence first.
void GlBackend::write(Ring& ring, uint32_t target, const void* data, size_t bytes) {
    glBindBuffer(target, ring.id);
    // 1000 bytes with no room give segments of (2000 + 255) / 256 * 256 = 2048 bytes. Later frames
    // up to that size need no new storage.
    if (bytes > ring.segment) {
        // New storage, room for twice this frame in each segment: the old storage lives on in the
        // driver for the frames still reading it, so nothing waits.
        ring.segment = (bytes * 2 + 255) / 256 * 256;
        // The whole ring is replaced, not just one segment, since all segments share one buffer
        // object and one size.
        glBufferData(target, static_cast<GLsizeiptr>(ring.segment * SEGMENTS), nullptr, GL_STREAM_DRAW);
        ++_reallocations;
    }
    // Worked out after any growth, since the segment size may just have changed, and also for
    // empty data, so the offset never stays at an older segment. Mapping zero bytes is a GL error,
    // hence the return that follows.
    ring.offset = ring.segment * static_cast<size_t>(_segment);
    if (bytes == 0) return;
    // The segment's last reader has finished (see stream), so the driver need not keep a copy.
    void* dst = glMapBufferRange(target, static_cast<GLintptr>(ring.offset), static_cast<GLsizeiptr>(bytes),
                                 GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    // Mapping can fail; glBufferSubData then does the same copy with the driver's own
    // synchronisation.
    if (dst) {
        std::memcpy(dst, data, bytes);
        glUnmapBuffer(target);
    } else {
        glBufferSubData(target, static_cast<GLintptr>(ring.offset), static_cast<GLsizeiptr>(bytes), data);
    }
}

// Moves to the next segment, waits until the GPU is done with what it last held, then fills it.
// The fence is the one render set after the draws that read this segment. Without the wait, the
// unsynchronised mapping in write could overwrite vertices still being drawn.
void GlBackend::stream(const FrameData& frame) {
    _segment = (_segment + 1) % SEGMENTS;
    if (auto* fence = static_cast<GLsync>(_fences[_segment])) {
        // Three frames back: almost always signalled already.
        glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000ULL);
        // Cleared after deletion so that the destructor, or a later pass over this segment before
        // a new fence is set, does not use a dead fence.
        glDeleteSync(fence);
        _fences[_segment] = nullptr;
    }
    // The index buffer binding belongs to the vertex array object, so render binds _vao before
    // coming here.
    write(_vertices, GL_ARRAY_BUFFER, frame.vertices.data(), frame.vertices.size_bytes());
    write(_indices, GL_ELEMENT_ARRAY_BUFFER, frame.indices.data(), frame.indices.size_bytes());
    write(_instances, GL_ARRAY_BUFFER, frame.instances.data(), frame.instances.size_bytes());
    // glVertexAttribPointer takes the buffer bound at the time of the call, and writing the
    // instances has just bound another one.
    glBindBuffer(GL_ARRAY_BUFFER, _vertices.id);
    // The plain attributes read this frame's segment; draws add their first index and vertex to it.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(_vertices.offset + offsetof(Vertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(_vertices.offset + offsetof(Vertex, uv)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(_vertices.offset + offsetof(Vertex, color)));
}

// Builds the program and draws with it once, because a driver may put off part of its compiling
// until the first draw. False means the shader did not build. The warmed flag sits on the program,
// so shaders with the same source are warmed once between them.
bool GlBackend::prepare(const Shader& shader) {
    Program* p = program_for(&shader);
    if (!p) return false;
    if (!p->warmed) warm_draw(*p);
    p->warmed = true;
    return true;
}

// Draws into a 4 x 4 target with the filters and blend modes that ordinary batches use, so those
// combinations have been seen before a frame needs them.
void GlBackend::warm_draw(Program& p) {
    if (!_valid) return;
    ensure_target(_warm, 4, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, _warm.fbo);
    glViewport(0, 0, 4, 4);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(_vao);
    // One small triangle in a buffer of its own, clear of the frames' stream buffers; the next frame
    // points the attributes back at its own vertices.
    if (!_warm_vbo) {
        // Covers half of the 4 x 4 target, so the fragment shader really runs; a triangle without
        // pixels would exercise the vertex stage alone.
        const Vertex tri[3] = {
            {{0, 0}, {0, 0}, {1, 1, 1, 1}}, {{4, 0}, {1, 0}, {1, 1, 1, 1}}, {{0, 4}, {0, 1}, {1, 1, 1, 1}}};
        glGenBuffers(1, &_warm_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, _warm_vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(tri), tri, GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, _warm_vbo);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    set_instance_attributes(false, 0);
    glUseProgram(p.id);
    glUniform2f(p.target_size, 4.0f, 4.0f);
    glUniform2f(p.target_origin, 0.0f, 0.0f);
    glUniform1i(p.texture, 0);
    // One over the target's size of 4, which keeps screen_uv() within 0 to 1 here.
    glUniform2f(p.pixel_size, 0.25f, 0.25f);
    // Unit 0 is the batch's texture, 1 the screen and 2 its blur, as in draw_batches. White stands
    // in on all three, so the shader has a complete texture to sample.
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, _white);
    }
    glActiveTexture(GL_TEXTURE0);
    if (p.reads_screen) {
        glUniform1i(p.screen, 1);
        glUniform1i(p.screen_blur, 2);
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (uint32_t sampler : _samplers) {  // the filters the frames draw with
        glBindSampler(0, sampler);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindSampler(0, _samplers[1]);
    // The additive mode, drawn once with the linear filter.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, _frame_fbo);
}

// Looks up by shader id first, then by the full source, so shaders with the same code share one
// program and differ only in their parameters. Failed builds are kept as well, with id 0: a broken
// shader is compiled and logged once, and after that just gives null. Key 0 stands for the default
// shade.
GlBackend::Program* GlBackend::program_for(const Shader* shader) {
    const uint64_t key = shader ? shader->id() : 0;
    auto it = _programs.find(key);
    if (it != _programs.end()) return it->second->id ? it->second : nullptr;
    // #line makes the driver's error messages count from the start of the material's code instead
    // of the joined source.
    const std::string body = shader ? "#line 1\n" + shader->code() : std::string(DEFAULT_SHADE);
    std::string source = std::string(FRAGMENT_PRELUDE) + body + FRAGMENT_MAIN;
    auto found = _programs_by_code.find(source);
    if (found == _programs_by_code.end()) {
        auto p = std::make_unique<Program>();
        p->id = link(VERTEX_SRC, source, shader ? shader->name() : "default");
        if (p->id) p->locate();
        p->reads_screen = shader && shader->reads_screen();
        p->reads_sharp = shader && shader->reads_sharp_screen();
        found = _programs_by_code.emplace(std::move(source), std::move(p)).first;
    }
    // The program lives behind a unique_ptr, so this pointer stays good when the map grows and
    // moves its entries.
    Program* raw = found->second.get();
    _programs.emplace(key, raw);
    return raw->id ? raw : nullptr;
}

// Brings the GL copy of a texture up to date in one of three ways: new storage with all levels for
// a first or full upload, the listed patches, or else the dirty rectangle cut from the image. It
// binds to whichever texture unit is active, so callers select their unit first.
void GlBackend::upload(const Texture& t) {
    const bool l8 = t.format() == ImageFormat::L8;
    const GLenum fmt = l8 ? GL_RED : GL_RGBA;
    const GLint internal = l8 ? GL_R8 : GL_RGBA8;
    GLuint handle = t.backend_handle(_backend_id);
    // GL expects rows padded to 4 bytes by default; a single-channel image 5 pixels wide has rows
    // of 5 bytes and would come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (handle == 0 || t.dirty().full) {
        const Image& img = t.pixels_for_upload();
        if (handle == 0) {
            glGenTextures(1, &handle);
            t.set_backend_handle(_backend_id, handle);
        }
        glBindTexture(GL_TEXTURE_2D, handle);
        // Single-channel textures (glyph atlases) read as white with the level as alpha.
        const GLint l8_swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        const GLint rgba_swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, l8 ? l8_swizzle : rgba_swizzle);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, img.width(), img.height(), 0, fmt, GL_UNSIGNED_BYTE,
                     img.data().data());
        // Level 0 is uploaded above, so the loop runs from 1 up to and including levels; with no
        // mipmaps it does not run.
        const int levels = t.has_mipmaps() ? img.mipmap_count() : 0;
        for (int l = 1; l <= levels; ++l) {
            const Image& m = img.mipmap(l);
            glTexImage2D(GL_TEXTURE_2D, l, internal, m.width(), m.height(), 0, fmt, GL_UNSIGNED_BYTE,
                         m.data().data());
        }
        // Says which levels exist. By default GL expects a chain down to 1 x 1, and a mipmap
        // filter would treat a texture without it as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels);
    } else if (!t.patches().empty()) {
        glBindTexture(GL_TEXTURE_2D, handle);
        for (const Texture::Patch& p : t.patches())
            glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.w, p.h, fmt, GL_UNSIGNED_BYTE, p.pixels.data());
    } else if (const Image& img = t.image(); !img.is_empty()) {
        const auto& d = t.dirty();
        glBindTexture(GL_TEXTURE_2D, handle);
        // The rectangle is narrower than the image, so GL must be told the full row length to find
        // the next row. In an image 100 wide with 4 bytes per pixel, a rectangle at x0 = 5, y0 = 2
        // starts at (2 * 100 + 5) * 4 = 820 bytes.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, img.width());
        const size_t offset = (static_cast<size_t>(d.y0) * img.width() + d.x0) * img.bytes_per_pixel();
        glTexSubImage2D(GL_TEXTURE_2D, 0, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0, fmt, GL_UNSIGNED_BYTE,
                        img.data().data() + offset);
        // Back to the default, since the other uploads pass tightly packed pixels and would be
        // read with the wrong row length.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    t.uploaded();
}

// Prepares unit 0 for a batch, uploading on the way if the texture has no handle here yet or has
// changed. No texture, or one without width, becomes the white texel.
void GlBackend::bind_texture(const Texture* t, TextureFilter filter) {
    glActiveTexture(GL_TEXTURE0);
    if (!t || t->width() <= 0) {
        glBindTexture(GL_TEXTURE_2D, _white);
        glBindSampler(0, _samplers[1]);
        return;
    }
    if (t->backend_handle(_backend_id) == 0 || t->dirty().any()) upload(*t);
    glBindTexture(GL_TEXTURE_2D, t->backend_handle(_backend_id));
    // Nearest wins over everything else. LinearMipmap on a texture without mipmaps drops to plain
    // linear, while a texture whose linear_uses_mipmaps() is true gets mipmaps even when plain
    // linear was asked for.
    int s = 1;
    if (filter == TextureFilter::Nearest)
        s = 0;
    else if ((filter == TextureFilter::LinearMipmap && t->has_mipmaps()) || t->linear_uses_mipmaps())
        s = 2;
    glBindSampler(0, _samplers[s]);
}

// Does nothing if the size already fits exactly; otherwise it makes new storage with undefined
// contents. The framebuffer ends up bound only in the second case, so callers bind it themselves
// afterwards.
void GlBackend::ensure_target(Target& t, int w, int h) {
    if (t.fbo && t.w == w && t.h == h) return;
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.tex);
    }
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
    t.w = w;
    t.h = h;
}

// The first of the two names that holds a float decides, clamped to 0..64; a value of another type
// is passed over. No material, no such parameter or a non-finite value gives 3. Planning and
// drawing both ask here, so the area copied fits the blur that is drawn later.
float GlBackend::blur_radius_of(const ShaderMaterial* material) {
    constexpr float DEFAULT_RADIUS = 3.0f;
    if (!material) return DEFAULT_RADIUS;
    for (const char* name : {"blur_radius", "blur_amount"})
        if (const ShaderParameter* p = material->get_shader_parameter(name))
            if (const float* f = std::get_if<float>(p))
                return std::isfinite(*f) ? std::clamp(*f, 0.0f, 64.0f) : DEFAULT_RADIUS;
    return DEFAULT_RADIUS;
}

namespace {
// A blur of `radius` as one 2D pass at quarter size: the Gaussian's spread in quarter texels, the
// taps to either side and their spacing (close enough to sample the Gaussian smoothly, and at most
// 1.5 texels apart until the tap count runs out).
struct BlurShape {
    float sigma = 0.0f, step = 1.0f;
    int taps = 0;
    // How many quarter-size texels the outermost tap lies from the centre, plus one for its
    // bilinear read.
    [[nodiscard]] int reach() const {
        return static_cast<int>(std::ceil(static_cast<float>(taps) * step)) + 1;
    }
};
// The taps span 2.5 sigma to each side. Radius 2 gives sigma 2.5 and span 6.25; the spacing is
// min(1.5, 1.875) = 1.5, so 5 taps a side, and reach() is ceil(7.5) + 1 = 9.
BlurShape blur_shape(float radius) {
    constexpr int MAX_TAPS = 6;
    BlurShape b;
    b.sigma = 1.25f * std::max(radius, 0.0f);
    if (b.sigma < 0.05f) return b;  // 0 = the plain quarter-size copy
    const float span = 2.5f * b.sigma;
    // For wide blurs the second term takes over: six taps are then stretched over the whole span,
    // so the blur keeps its width and the cost stays at 13 x 13 samples.
    b.step = std::max(std::min(1.5f, 0.75f * b.sigma), span / MAX_TAPS);
    b.taps = std::clamp(static_cast<int>(std::ceil(span / b.step)), 1, MAX_TAPS);
    return b;
}
// GL's scissor and blit rectangles count from the bottom; clip rects from the top.
ClipRect flip(const ClipRect& r, int height) {
    // With height 600, a rectangle at y = 100 that is 50 high moves to 600 - 150 = 450. Applying
    // it twice gives the first rectangle back.
    return {r.x, height - (r.y + r.h), r.w, r.h};
}
// Widens a rectangle on all sides and cuts it to 0..w by 0..h. One lying wholly outside comes back
// with zero width or height, never negative, so callers test for that.
ClipRect grow(const ClipRect& r, int by, int w, int h) {
    const int x0 = std::max(0, r.x - by), y0 = std::max(0, r.y - by);
    const int x1 = std::min(w, r.x + r.w + by), y1 = std::min(h, r.y + r.h + by);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}
// The quarter-size texels that cover a window rectangle (both bottom-up), for a target of bw x bh.
ClipRect quarter_of(const ClipRect& r, int w, int h, int bw, int bh) {
    // Rounded outwards so that partly covered texels are included. With 800 pixels over 200
    // texels, x = 10 and width 20 give floor(2.5) = 2 to ceil(7.5) = 8. The real ratio is used
    // because a width of 803 also has 200 texels, which is not exactly 4 pixels each.
    const int x0 = static_cast<int>(std::floor(static_cast<double>(r.x) * bw / w));
    const int y0 = static_cast<int>(std::floor(static_cast<double>(r.y) * bh / h));
    const int x1 = static_cast<int>(std::ceil(static_cast<double>(r.x + r.w) * bw / w));
    const int y1 = static_cast<int>(std::ceil(static_cast<double>(r.y + r.h) * bh / h));
    return {x0, y0, std::max(0, std::min(bw, x1) - x0), std::max(0, std::min(bh, y1) - y0)};
}
}  // namespace

// Decides before anything is drawn how few copies of the screen will do. It walks the batches in
// drawing order and leaves in _copies, for each copy, the first batch that needs it, its range in
// _sharp_reads, the area read and the widest blur reach. screen_blur later makes each copy when
// its first reader is drawn.
void GlBackend::plan_screen_reads(const FrameData& frame) {
    _copies.clear();
    _sharp_reads.clear();
    _drawn_since_copy.clear();
    _next_copy = 0;
    const auto reads = [&](const RenderBatch& b) -> const Program* {
        const Program* p = program_for(b.material ? b.material->shader().get() : nullptr);
        return p && p->reads_screen ? p : nullptr;
    };
    // Found from the back, since what is drawn after the last reader cannot affect any copy.
    // Without readers the frame's plan stays empty and no bounds are worked out.
    size_t last_reader = frame.batches.size();
    for (size_t i = frame.batches.size(); i-- > 0;)
        if (reads(frame.batches[i])) {
            last_reader = i;
            break;
        }
    if (last_reader == frame.batches.size()) return;
    // What is drawn since a copy, as a few boxes: past this many they become one box around all.
    constexpr size_t MAX_DRAWN = 24;
    for (size_t i = 0; i <= last_reader; ++i) {
        const RenderBatch& b = frame.batches[i];
        const Program* p = reads(b);
        if (!p && _copies.empty()) continue;  // drawn before the first copy: it is in it
        const std::optional<ClipRect> at = batch_bounds(frame.vertices, frame.indices, frame.instances, b);
        if (!at) continue;
        if (p) {
            // Flipped to bottom-up because it is used for blits, while the unflipped bounds serve
            // the overlap tests below.
            const ClipRect r = flip(grow(*at, SCREEN_READ_MARGIN, frame.width, frame.height), frame.height);
            if (r.w > 0 && r.h > 0) {
                // A reader under something drawn since the copy needs a copy of its own; the margin
                // is left out here, since a bend reaches only a few pixels past the reader's edge.
                const bool covered =
                    std::any_of(_drawn_since_copy.begin(), _drawn_since_copy.end(), [&](const ClipRect& d) {
                        const ClipRect o = intersect(d, *at);
                        return o.w > 0 && o.h > 0;
                    });
                // Say reader B, panel C and reader D are drawn in that order. B opens the first
                // copy. If D overlaps B or C, that copy lacks something beneath D, so D opens a
                // second; if it overlaps neither, it shares B's.
                if (_copies.empty() || covered) {
                    // The range in _sharp_reads starts empty. Rectangles are added for the newest
                    // copy only, so each copy's range stays in one piece.
                    _copies.push_back({i, _sharp_reads.size(), _sharp_reads.size(), {}, 0});
                    _drawn_since_copy.clear();
                }
                ScreenCopy& c = _copies.back();
                if (p->reads_sharp) {
                    _sharp_reads.push_back(r);
                    c.sharp_end = _sharp_reads.size();
                }
                c.reach = std::max(c.reach, blur_shape(blur_radius_of(b.material)).reach());
                c.bounds = unite(c.bounds, r);
            }
        }
        // One box around everything covers at least what the separate boxes did. It can cause a
        // copy that was not strictly needed, but it cannot miss an overlap. The list then fills
        // again from that one box.
        if (_drawn_since_copy.size() == MAX_DRAWN) {
            ClipRect all = *at;
            for (const ClipRect& d : _drawn_since_copy) all = unite(all, d);
            _drawn_since_copy.assign(1, all);
        } else {
            _drawn_since_copy.push_back(*at);
        }
    }
}

// Gives the quarter-size blurred texture for the reader at index `batch`, making the shared copy
// and the blur if they do not exist yet. The frame's framebuffer and viewport are put back, but
// blending, the program and unit 0 are not: draw_batches sets those again. The texture holds this
// picture only until a later copy reuses its slot.
uint32_t GlBackend::screen_blur(const FrameData& frame, float radius, size_t batch) {
    const int w = frame.width, h = frame.height;
    const int bw = std::max(1, w / 4), bh = std::max(1, h / 4);
    // The scissor would cut the blits below as well as draws, and the last batch may have left it
    // on.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    // The copy this reader shares: the last one that starts at or before it (the first one for a
    // reader the plan found nothing of).
    size_t which = 0;
    while (which + 1 < _copies.size() && _copies[which + 1].first_batch <= batch) ++which;
    static const ScreenCopy NONE;
    const ScreenCopy& copy = _copies.empty() ? NONE : _copies[which];
    // The quarter-size texels under the readers, and, around them, as far as the widest blur reaches.
    const ClipRect out_q = quarter_of(copy.bounds, w, h, bw, bh);
    // Blurring at the edge of the readers' area takes samples outside it, so the copy must be
    // larger by the planned reach or old pixels would bleed in.
    const ClipRect src_q = grow(out_q, copy.reach, bw, bh);
    // _next_copy counts the copies already made. The first reader of copy 0 finds 0 <= 0 and makes
    // it; the second finds 1 and goes straight to the blur.
    if (_copies.empty() ? _next_copy == 0 : _next_copy <= which) {
        // The frame so far, only where it is read, shared by the readers of this copy: the sharp
        // copy under the items that read it, the quarter-size copy that every blur starts from.
        ensure_target(_copy, w, h);
        ensure_target(_blur_a, bw, bh);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _frame_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _copy.fbo);
        for (size_t k = copy.sharp_begin; k < copy.sharp_end; ++k) {
            const ClipRect& r = _sharp_reads[k];
            glBlitFramebuffer(r.x, r.y, r.x + r.w, r.y + r.h, r.x, r.y, r.x + r.w, r.y + r.h,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        if (src_q.w > 0 && src_q.h > 0) {
            // Turns a quarter-size texel edge into a window pixel edge. With w = 803 and bw = 200,
            // edge 200 lands on exactly 803, so the last column of the window is not lost.
            const auto sx = [&](int q) {
                return static_cast<int>(std::lround(static_cast<double>(q) * w / bw));
            };
            const auto sy = [&](int q) {
                return static_cast<int>(std::lround(static_cast<double>(q) * h / bh));
            };
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _blur_a.fbo);
            glBlitFramebuffer(sx(src_q.x), sy(src_q.y), sx(src_q.x + src_q.w), sy(src_q.y + src_q.h), src_q.x,
                              src_q.y, src_q.x + src_q.w, src_q.y + src_q.h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        }
        _next_copy = std::max(_next_copy, which + 1);
        _blur_count = 0;  // the blurs of an earlier copy are of an older frame
        ++_screen_copies;
    }
    // Radii are compared in sixteenths, so 3.0 and 3.02 both give 48 and share one blur.
    const int key = static_cast<int>(std::lround(radius * 16.0f));
    size_t slot = 0;
    while (slot < _blur_count && _blur_keys[slot] != key) ++slot;
    // Blur targets are kept from frame to frame for their storage; _blur_count says how many hold
    // a blur of the current copy. Resetting the count frees the slots for reuse without freeing
    // memory.
    if (slot == _blur_count) {
        if (_blur_count == _blur_targets.size()) {
            _blur_targets.emplace_back();
            _blur_keys.push_back(key);
        }
        _blur_keys[slot] = key;
        ++_blur_count;
        ++_screen_blurs;
        Target& out = _blur_targets[slot];
        ensure_target(out, bw, bh);
        const BlurShape shape = blur_shape(radius);
        // Only where the readers sit (a texel more for the bilinear read).
        const ClipRect region = grow(out_q, 2, bw, bh);
        glBindFramebuffer(GL_FRAMEBUFFER, out.fbo);
        glViewport(0, 0, bw, bh);
        glEnable(GL_SCISSOR_TEST);
        glScissor(region.x, region.y, region.w, region.h);
        glUseProgram(_blur->id);
        glActiveTexture(GL_TEXTURE0);
        // No sampler object here, so the target's own linear, edge-clamped settings apply; a
        // sampler left over from a batch might be the nearest one.
        glBindSampler(0, 0);
        glBindTexture(GL_TEXTURE_2D, _blur_a.tex);
        glUniform1i(glGetUniformLocation(_blur->id, "u_source"), 0);
        glUniform2f(glGetUniformLocation(_blur->id, "u_texel"), 1.0f / bw, 1.0f / bh);
        glUniform1f(glGetUniformLocation(_blur->id, "u_sigma"), shape.sigma);
        glUniform1f(glGetUniformLocation(_blur->id, "u_step"), shape.step);
        glUniform1i(glGetUniformLocation(_blur->id, "u_taps"), shape.taps);
        // The vertex shader makes its three corners from gl_VertexID, so the enabled vertex arrays
        // play no part.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDisable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _frame_fbo);
    glViewport(0, 0, w, h);
    return _blur_targets[slot].tex;
}

// Resetting the struct as well lets ensure_target start afresh and makes a second call harmless.
void GlBackend::drop_target(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.tex) glDeleteTextures(1, &t.tex);
    t = {};
}

// Makes sure t can hold a w x h picture, where w and h are its storage and used_w and used_h the
// part drawn. The contents may be stale or undefined afterwards, so the caller clears. If the step
// were 64, a width of 130 would take (130 + 63) / 64 * 64 = 192.
void GlBackend::ensure_picture(Target& t, int w, int h) {
    t.used_w = w, t.used_h = h;
    if (t.fbo && w <= t.w && h <= t.h) return;
    // Grown in steps and never shrunk: a run whose size wobbles by a few pixels keeps its storage,
    // where a target of each new size left the driver's heap in holes.
    const auto step = [](int v) { return (v + PICTURE_STEP - 1) / PICTURE_STEP * PICTURE_STEP; };
    // Taking the larger of the old and new size on each axis keeps a picture that turns from wide
    // to tall from being reallocated back and forth.
    const int need_w = step(std::max(w, t.w)), need_h = step(std::max(h, t.h));
    // The smallest spare that holds it, before new storage.
    auto best = _spare_pictures.end();
    for (auto it = _spare_pictures.begin(); it != _spare_pictures.end(); ++it)
        if (it->w >= need_w && it->h >= need_h &&
            (best == _spare_pictures.end() || it->w * it->h < best->w * best->h))
            best = it;
    // The old storage is freed before the spare's handles are copied in, and the spare leaves the
    // list at once, so each texture has a single owner.
    if (best != _spare_pictures.end()) {
        drop_target(t);
        t = *best;
        _spare_pictures.erase(best);
        t.used_w = w, t.used_h = h, t.idle = 0;
        return;
    }
    ensure_target(t, need_w, need_h);
    t.used_w = w, t.used_h = h;
    ++_picture_allocations;
}

// First settles which slots are still in use, then redraws the layers that ask for it. Layers
// without redraw keep the picture from an earlier frame. Retired pictures become spares before any
// drawing, so a layer of this same frame can take one over.
void GlBackend::draw_pictures(const FrameData& frame) {
    _picture_seen.assign(_pictures.size(), false);
    for (const CachedLayer& l : frame.layers) {
        // Slots index _pictures directly, so both lists grow to hold the highest one seen.
        if (l.slot >= _pictures.size()) _pictures.resize(l.slot + 1), _picture_seen.resize(l.slot + 1, false);
        _picture_seen[l.slot] = true;
    }
    // Pictures the frame no longer lays over itself wait a while as spares for the next run that
    // needs one; past that, or past a few of them, their memory goes back.
    for (Target& t : _spare_pictures) ++t.idle;
    std::erase_if(_spare_pictures, [](Target& t) {
        if (t.idle <= SPARE_PICTURE_FRAMES) return false;
        drop_target(t);
        return true;
    });
    for (size_t i = 0; i < _pictures.size(); ++i) {
        if (_picture_seen[i] || !_pictures[i].fbo) continue;
        _spare_pictures.push_back(_pictures[i]);
        _spare_pictures.back().idle = 0;
        // The handles now belong to the spare; leaving them here too would get them deleted twice.
        _pictures[i] = {};
    }
    while (_spare_pictures.size() > SPARE_PICTURES) {
        drop_target(_spare_pictures.front());  // the longest unused
        _spare_pictures.erase(_spare_pictures.begin());
    }
    for (const CachedLayer& l : frame.layers) {
        if (!l.redraw || l.rect.w <= 0 || l.rect.h <= 0) continue;
        // Added as size_t so that two large 32-bit numbers cannot wrap round and pass the test.
        if (static_cast<size_t>(l.first_batch) + l.batch_count > frame.layer_batches.size()) continue;
        Target& t = _pictures[l.slot];
        ensure_picture(t, l.rect.w, l.rect.h);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glViewport(0, 0, l.rect.w, l.rect.h);
        glDisable(GL_SCISSOR_TEST);
        // Starts transparent, so blending straight colours onto it leaves them multiplied by their
        // coverage: red at half alpha is stored as (0.5, 0, 0, 0.5).
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Passing the layer's rectangle as the target shifts window coordinates so that its
        // top-left corner becomes the picture's.
        draw_batches(frame, frame.layer_batches.subspan(l.first_batch, l.batch_count), l.rect, false);
    }
}

// Draws one whole frame; the counters are reset even if nothing can be drawn. Uploads, copies and
// blurs happen along the way as batches call for them.
void GlBackend::render(const FrameData& frame) {
    _draw_calls = 0;
    _screen_copies = _screen_blurs = 0;
    _blur_count = 0;
    if (!_valid || frame.width <= 0 || frame.height <= 0) return;
    for (const Texture::Released& r : Texture::take_released_handles(_backend_id))
        glDeleteTextures(1, &r.handle);

    // Before stream, which changes the index binding and attribute pointers kept in it.
    glBindVertexArray(_vao);
    stream(frame);
    draw_pictures(frame);

    // Straight into the window when it shows the frame and nothing else keeps it: the off-screen
    // target would cost a copy of every pixel, and on a software driver a wait for the whole frame.
    _direct = _present && _to_window;
    if (_direct) {
        drop_target(_scene);
        _frame_fbo = 0;
    } else {
        ensure_target(_scene, frame.width, frame.height);
        _frame_fbo = _scene.fbo;
    }
    // capture needs the size when the frame went straight to the window, as there is no scene
    // target to ask.
    _frame_w = frame.width, _frame_h = frame.height;
    glBindFramebuffer(GL_FRAMEBUFFER, _frame_fbo);
    glViewport(0, 0, frame.width, frame.height);
    // glClear obeys the scissor, so one left on would clear only part of the frame.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(frame.clear_color.r, frame.clear_color.g, frame.clear_color.b, frame.clear_color.a);
    glClear(GL_COLOR_BUFFER_BIT);
    plan_screen_reads(frame);
    draw_batches(frame, frame.batches, {0, 0, frame.width, frame.height}, true);

    // Set after the last draw from this segment, pictures included; stream waits on it before the
    // segment is filled again.
    _fences[_segment] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glDisable(GL_SCISSOR_TEST);
    if (_present && !_direct) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _scene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, frame.width, frame.height, 0, 0, frame.width, frame.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, _scene.fbo);
    }
}

// Draws batches in the given order, which blending depends on, into the bound framebuffer.
// `target` is the window rectangle that framebuffer shows, and `scene` tells the frame itself from
// a cached picture. The caller sets the viewport and binds _vao, and attributes 3 to 8 must be in
// their constant state on entry.
void GlBackend::draw_batches(const FrameData& frame, std::span<const RenderBatch> batches,
                             const ClipRect& target, bool scene) {
    bool instanced = false;
    glEnable(GL_BLEND);
    Program* current = nullptr;
    for (const RenderBatch& b : batches) {
        Program* p = program_for(b.material ? b.material->shader().get() : nullptr);
        // A broken shader draws plainly rather than not at all; so does a screen reader in a picture,
        // which has no screen behind it.
        if (!p || (p->reads_screen && !scene)) p = program_for(nullptr);
        uint32_t blurred = 0;
        if (p->reads_screen) {
            blurred =
                screen_blur(frame, blur_radius_of(b.material), static_cast<size_t>(&b - batches.data()));
            glBindVertexArray(_vao);
            glEnable(GL_BLEND);  // the copy ran without blending
            // screen_blur may have switched programs, so the current one is forgotten and its
            // program and uniforms are set again below.
            current = nullptr;
        }
        if (p != current) {
            glUseProgram(p->id);
            glUniform2f(p->target_size, static_cast<float>(target.w), static_cast<float>(target.h));
            glUniform2f(p->target_origin, static_cast<float>(target.x), static_cast<float>(target.y));
            glUniform1i(p->texture, 0);
            glUniform2f(p->pixel_size, 1.0f / frame.width, 1.0f / frame.height);
            glUniform1f(p->time, static_cast<float>(frame.time));
            current = p;
        }
        // Unit 0 is kept for the batch's own texture. The screen and its blur take 1 and 2 if they
        // are read, and material textures follow, so they start at 3 or at 1.
        int unit = 1;
        if (p->reads_screen) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, _copy.tex);
            glBindSampler(unit, 0);
            glUniform1i(p->screen, unit++);
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, blurred);
            glBindSampler(unit, 0);
            glUniform1i(p->screen_blur, unit++);
        }
        if (b.material) {
            for (const auto& [name, value] : b.material->parameters()) {
                const GLint loc = p->uniform(name);
                if (loc < 0) continue;
                if (const float* f = std::get_if<float>(&value))
                    glUniform1f(loc, *f);
                else if (const Vec2* v2 = std::get_if<Vec2>(&value))
                    glUniform2f(loc, v2->x, v2->y);
                else if (const Vec3* v3 = std::get_if<Vec3>(&value))
                    glUniform3f(loc, v3->x, v3->y, v3->z);
                else if (const Color* c = std::get_if<Color>(&value))
                    glUniform4f(loc, c->r, c->g, c->b, c->a);
                else if (const auto* tex = std::get_if<std::shared_ptr<Texture>>(&value); tex && *tex) {
                    // The unit is chosen before the upload, which binds the texture and would
                    // otherwise replace the one on another unit.
                    glActiveTexture(GL_TEXTURE0 + unit);
                    if ((*tex)->backend_handle(_backend_id) == 0 || (*tex)->dirty().any()) upload(**tex);
                    glBindTexture(GL_TEXTURE_2D, (*tex)->backend_handle(_backend_id));
                    glBindSampler(unit, _samplers[1]);
                    glUniform1i(loc, unit++);
                }
            }
        }
        // Picture numbers start at 1 and 0 means none, so number 1 is slot 0.
        const Target* picture =
            b.picture > 0 && b.picture <= _pictures.size() ? &_pictures[b.picture - 1] : nullptr;
        if (picture) {
            // Colours already multiplied by their coverage: laid over the frame as they are.
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, picture->tex ? picture->tex : _white);
            glBindSampler(0, _samplers[0]);
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            bind_texture(b.texture, b.filter);
            if (b.blend == BlendMode::Add)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        // For a target at y = 100 and 200 high, a clip at y = 150 and 50 high starts 200 - (50 +
        // 50) = 100 pixels above the bottom.
        if (b.clip) {
            glEnable(GL_SCISSOR_TEST);
            // Scissor counts from the bottom of the target; clip rects from the window's top.
            glScissor(b.clip->x - target.x, target.h - (b.clip->y - target.y + b.clip->h), b.clip->w,
                      b.clip->h);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // The "pointer" is a byte offset into the bound index buffer. The indices themselves count
        // from the start of the frame's vertices, since the attribute pointers already contain the
        // segment's offset.
        const void* first = reinterpret_cast<void*>(_indices.offset +
                                                    static_cast<uintptr_t>(b.first_index) * sizeof(uint32_t));
        // A batch naming instances past the end of the frame's list is neither drawn instanced nor
        // as a plain batch, so nothing is read beyond the instances.
        const bool inst =
            b.instance_count > 0 && b.first_instance + b.instance_count <= frame.instances.size();
        // Needed for each instanced batch, whose first instance is part of the pointers, and once
        // when going back to plain ones. Runs of plain batches skip it.
        if (inst || instanced) set_instance_attributes(inst, b.first_instance);
        instanced = inst;
        // A picture fills the bottom left of its storage: the quad's UVs span only that part.
        const bool part = picture && !inst && picture->w > 0 && picture->h > 0 &&
                          (picture->used_w != picture->w || picture->used_h != picture->h);
        // A picture 100 wide in storage 128 wide gets a UV scale of 100 / 128 = 0.78125, so the
        // unused rest is not sampled.
        if (part)
            glVertexAttrib2f(7, static_cast<float>(picture->used_w) / static_cast<float>(picture->w),
                             static_cast<float>(picture->used_h) / static_cast<float>(picture->h));
        if (inst)
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(b.index_count), GL_UNSIGNED_INT, first,
                                    static_cast<GLsizei>(b.instance_count));
        else if (b.instance_count == 0)
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.index_count), GL_UNSIGNED_INT, first);
        // Later plain batches count on this constant being 1 and do not set it themselves.
        if (part) glVertexAttrib2f(7, 1.0f, 1.0f);
        ++_draw_calls;
    }
    // Leaves the constants in place for the next call, which assumes them from its start.
    if (instanced) set_instance_attributes(false, 0);
}

// Blocks until the GPU has carried out everything sent so far.
void GlBackend::finish() {
    if (_valid) glFinish();
}

// Reads back the last rendered frame, from the window or from the scene target, whichever it was
// drawn into. After drawing straight to the window it has to come before the buffers are swapped,
// since a swap leaves the back buffer undefined. With no frame to read it gives an empty image.
Image GlBackend::capture() {
    const int w = _direct ? _frame_w : _scene.w, h = _direct ? _frame_h : _scene.h;
    if (!_valid || w <= 0 || h <= 0 || (!_direct && !_scene.fbo)) return {};
    Image img(w, h);
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _frame_fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL rows run bottom-up; images top-down.
    auto dst = img.data();
    const size_t stride = static_cast<size_t>(w) * 4;
    // With h = 3, image row 0 comes from GL row 2, row 1 from 1 and row 2 from 0.
    for (int y = 0; y < h; ++y)
        std::copy_n(&rows[static_cast<size_t>(h - 1 - y) * stride], stride,
                    &dst[static_cast<size_t>(y) * stride]);
    return img;
}

}  // namespace qv
