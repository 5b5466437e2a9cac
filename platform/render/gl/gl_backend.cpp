#include "platform/render/gl/gl_backend.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/shader_material.h"

namespace qv {

namespace {

const char* VERTEX_SRC = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_target_size;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_position;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_position = a_pos;
    gl_Position = vec4(a_pos.x / u_target_size.x * 2.0 - 1.0, 1.0 - a_pos.y / u_target_size.y * 2.0, 0.0, 1.0);
}
)";

const char* FRAGMENT_PRELUDE = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
in vec2 v_position;
uniform sampler2D u_texture;
uniform sampler2D u_screen;
uniform sampler2D u_screen_blur;
uniform vec2 u_screen_pixel_size;
uniform float u_time;
out vec4 frag_color;
vec2 screen_uv() { return gl_FragCoord.xy * u_screen_pixel_size; }
)";

const char* DEFAULT_SHADE = "vec4 shade(vec4 color) { return color; }\n";
const char* FRAGMENT_MAIN = "\nvoid main() { frag_color = shade(texture(u_texture, v_uv) * v_color); }\n";

// Separable 9-tap Gaussian over a full-screen triangle; u_dir is one texel along x or y.
const char* BLUR_VERTEX = R"(#version 330 core
out vec2 v_uv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    v_uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* BLUR_FRAGMENT = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_dir;
out vec4 frag_color;
void main() {
    const float w[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
    vec4 sum = texture(u_source, v_uv) * w[0];
    for (int i = 1; i < 5; ++i) {
        sum += texture(u_source, v_uv + u_dir * float(i) * 1.5) * w[i];
        sum += texture(u_source, v_uv - u_dir * float(i) * 1.5) * w[i];
    }
    frag_color = sum;
}
)";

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

struct GlBackend::Program {
    GLuint id = 0;
    GLint target_size = -1, texture = -1, screen = -1, screen_blur = -1, pixel_size = -1, time = -1;
    std::unordered_map<std::string, GLint> uniforms;  // material parameters by name
    bool reads_screen = false;

    void locate() {
        target_size = glGetUniformLocation(id, "u_target_size");
        texture = glGetUniformLocation(id, "u_texture");
        screen = glGetUniformLocation(id, "u_screen");
        screen_blur = glGetUniformLocation(id, "u_screen_blur");
        pixel_size = glGetUniformLocation(id, "u_screen_pixel_size");
        time = glGetUniformLocation(id, "u_time");
    }
    GLint uniform(const std::string& name) {
        auto it = uniforms.find(name);
        if (it != uniforms.end()) return it->second;
        const GLint loc = glGetUniformLocation(id, name.c_str());
        uniforms.emplace(name, loc);
        return loc;
    }
};

GlBackend::GlBackend() {
    static uint32_t next_id = 1;
    _backend_id = next_id++;
    if (epoxy_gl_version() < 33) {
        log_error("需要 OpenGL 3.3");
        return;
    }
    glGenVertexArrays(1, &_vao);
    glBindVertexArray(_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ebo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ebo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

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
    _valid = _blur->id != 0 && program_for(nullptr) != nullptr;
}

GlBackend::~GlBackend() {
    for (auto& [id, p] : _programs)
        if (p->id) glDeleteProgram(p->id);
    if (_blur && _blur->id) glDeleteProgram(_blur->id);
    for (Target* t : {&_scene, &_copy, &_blur_a, &_blur_b}) {
        if (t->fbo) glDeleteFramebuffers(1, &t->fbo);
        if (t->tex) glDeleteTextures(1, &t->tex);
    }
    if (_samplers[0]) glDeleteSamplers(3, _samplers);
    if (_white) glDeleteTextures(1, &_white);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_ebo) glDeleteBuffers(1, &_ebo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
}

GlBackend::Program* GlBackend::program_for(const ShaderMaterial* material) {
    const Shader* shader = material ? material->shader().get() : nullptr;
    const uint64_t key = shader ? shader->id() : 0;
    auto it = _programs.find(key);
    if (it != _programs.end()) return it->second->id ? it->second.get() : nullptr;
    auto p = std::make_unique<Program>();
    const std::string body = shader ? "#line 1\n" + shader->code() : std::string(DEFAULT_SHADE);
    p->id = link(VERTEX_SRC, std::string(FRAGMENT_PRELUDE) + body + FRAGMENT_MAIN,
                 shader ? shader->name() : "default");
    if (p->id) p->locate();
    p->reads_screen = shader && shader->reads_screen();
    Program* raw = p.get();
    _programs.emplace(key, std::move(p));
    return raw->id ? raw : nullptr;
}

void GlBackend::upload(const Texture& t) {
    const Image& img = t.image();
    const bool l8 = img.format() == ImageFormat::L8;
    const GLenum fmt = l8 ? GL_RED : GL_RGBA;
    const GLint internal = l8 ? GL_R8 : GL_RGBA8;
    GLuint handle = t.backend_handle(_backend_id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (handle == 0 || t.dirty().full) {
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
        const int levels = t.has_mipmaps() ? img.mipmap_count() : 0;
        for (int l = 1; l <= levels; ++l) {
            const Image& m = img.mipmap(l);
            glTexImage2D(GL_TEXTURE_2D, l, internal, m.width(), m.height(), 0, fmt, GL_UNSIGNED_BYTE,
                         m.data().data());
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels);
    } else {
        const auto& d = t.dirty();
        glBindTexture(GL_TEXTURE_2D, handle);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, img.width());
        const size_t offset = (static_cast<size_t>(d.y0) * img.width() + d.x0) * img.bytes_per_pixel();
        glTexSubImage2D(GL_TEXTURE_2D, 0, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0, fmt, GL_UNSIGNED_BYTE,
                        img.data().data() + offset);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    t.clear_dirty();
}

void GlBackend::bind_texture(const Texture* t, TextureFilter filter) {
    glActiveTexture(GL_TEXTURE0);
    if (!t || t->width() <= 0) {
        glBindTexture(GL_TEXTURE_2D, _white);
        glBindSampler(0, _samplers[1]);
        return;
    }
    if (t->backend_handle(_backend_id) == 0 || t->dirty().any()) upload(*t);
    glBindTexture(GL_TEXTURE_2D, t->backend_handle(_backend_id));
    int s = 1;
    if (filter == TextureFilter::Nearest)
        s = 0;
    else if (filter == TextureFilter::LinearMipmap && t->has_mipmaps())
        s = 2;
    glBindSampler(0, _samplers[s]);
}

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

void GlBackend::copy_screen(const FrameData& frame) {
    const int w = frame.width, h = frame.height;
    const int bw = std::max(1, w / 4), bh = std::max(1, h / 4);
    ensure_target(_copy, w, h);
    ensure_target(_blur_a, bw, bh);
    ensure_target(_blur_b, bw, bh);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _scene.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _copy.fbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _blur_a.fbo);
    glBlitFramebuffer(0, 0, w, h, 0, 0, bw, bh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // Two blur passes at quarter size: wide enough for frosted glass, cheap on software GL.
    glUseProgram(_blur->id);
    glViewport(0, 0, bw, bh);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glUniform1i(glGetUniformLocation(_blur->id, "u_source"), 0);
    const GLint dir = glGetUniformLocation(_blur->id, "u_dir");
    for (int pass = 0; pass < 2; ++pass) {
        glBindFramebuffer(GL_FRAMEBUFFER, _blur_b.fbo);
        glBindTexture(GL_TEXTURE_2D, _blur_a.tex);
        glUniform2f(dir, 1.0f / bw, 0.0f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindFramebuffer(GL_FRAMEBUFFER, _blur_a.fbo);
        glBindTexture(GL_TEXTURE_2D, _blur_b.tex);
        glUniform2f(dir, 0.0f, 1.0f / bh);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _scene.fbo);
    glViewport(0, 0, w, h);
}

void GlBackend::render(const FrameData& frame) {
    _draw_calls = 0;
    if (!_valid || frame.width <= 0 || frame.height <= 0) return;
    for (const Texture::Released& r : Texture::take_released_handles(_backend_id))
        glDeleteTextures(1, &r.handle);

    ensure_target(_scene, frame.width, frame.height);
    glBindFramebuffer(GL_FRAMEBUFFER, _scene.fbo);
    glViewport(0, 0, frame.width, frame.height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(frame.clear_color.r, frame.clear_color.g, frame.clear_color.b, frame.clear_color.a);
    glClear(GL_COLOR_BUFFER_BIT);

    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    const size_t vbytes = frame.vertices.size_bytes(), ibytes = frame.indices.size_bytes();
    if (vbytes > _vbo_capacity) {
        _vbo_capacity = vbytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vbo_capacity), nullptr, GL_STREAM_DRAW);
    }
    if (vbytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), frame.vertices.data());
    if (ibytes > _ebo_capacity) {
        _ebo_capacity = ibytes * 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_ebo_capacity), nullptr,
                     GL_STREAM_DRAW);
    }
    if (ibytes)
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), frame.indices.data());

    glEnable(GL_BLEND);
    Program* current = nullptr;
    for (const RenderBatch& b : frame.batches) {
        Program* p = program_for(b.material);
        if (!p) p = program_for(nullptr);  // a broken shader draws plainly rather than not at all
        if (p->reads_screen) {
            copy_screen(frame);
            glBindVertexArray(_vao);
            glEnable(GL_BLEND);  // the copy ran without blending
            current = nullptr;
        }
        if (p != current) {
            glUseProgram(p->id);
            glUniform2f(p->target_size, static_cast<float>(frame.width), static_cast<float>(frame.height));
            glUniform1i(p->texture, 0);
            glUniform2f(p->pixel_size, 1.0f / frame.width, 1.0f / frame.height);
            glUniform1f(p->time, static_cast<float>(frame.time));
            current = p;
        }
        int unit = 1;
        if (p->reads_screen) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, _copy.tex);
            glBindSampler(unit, 0);
            glUniform1i(p->screen, unit++);
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, _blur_a.tex);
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
                    glActiveTexture(GL_TEXTURE0 + unit);
                    if ((*tex)->backend_handle(_backend_id) == 0 || (*tex)->dirty().any()) upload(**tex);
                    glBindTexture(GL_TEXTURE_2D, (*tex)->backend_handle(_backend_id));
                    glBindSampler(unit, _samplers[1]);
                    glUniform1i(loc, unit++);
                }
            }
        }
        bind_texture(b.texture, b.filter);
        if (b.blend == BlendMode::Add)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (b.clip) {
            glEnable(GL_SCISSOR_TEST);
            // Scissor counts from the bottom; our clip rects from the top.
            glScissor(b.clip->x, frame.height - (b.clip->y + b.clip->h), b.clip->w, b.clip->h);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.index_count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.first_index) * sizeof(uint32_t)));
        ++_draw_calls;
    }
    glDisable(GL_SCISSOR_TEST);
    if (_present) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _scene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, frame.width, frame.height, 0, 0, frame.width, frame.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, _scene.fbo);
    }
}

void GlBackend::finish() {
    if (_valid) glFinish();
}

Image GlBackend::capture() {
    if (!_valid || !_scene.fbo) return {};
    Image img(_scene.w, _scene.h);
    std::vector<uint8_t> rows(static_cast<size_t>(_scene.w) * _scene.h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _scene.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _scene.w, _scene.h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL rows run bottom-up; images top-down.
    auto dst = img.data();
    const size_t stride = static_cast<size_t>(_scene.w) * 4;
    for (int y = 0; y < _scene.h; ++y)
        std::copy_n(&rows[static_cast<size_t>(_scene.h - 1 - y) * stride], stride,
                    &dst[static_cast<size_t>(y) * stride]);
    return img;
}

}  // namespace qv
