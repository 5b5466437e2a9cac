#include "platform/video/video_rect.h"

#include <cstddef>
#include <span>

#include "platform/core/log.h"
#include "platform/render/shader.h"
#include "platform/render/shader_material.h"
#include "platform/video/video_stream_player.h"

namespace qv {
namespace {

// One shader for every video rect: each Shader instance is a program of its own on the GPU.
std::shared_ptr<Shader> video_shader() {
    static std::shared_ptr<Shader> shader;
    if (!shader) shader = Shader::load(VideoRect::SHADER);  // warns; tried again by the next rect
    return shader;
}

const char* const PLANE_UNIFORMS[3] = {"y_plane", "cb_plane", "cr_plane"};

}  // namespace

VideoRect::VideoRect(std::string name) : Node2D(std::move(name)) {
    if (auto shader = video_shader()) set_material(std::make_shared<ShaderMaterial>(std::move(shader)));
}

VideoRect::~VideoRect() {
    _frame_connection.disconnect();
}

void VideoRect::set_player(VideoStreamPlayer* player) {
    _frame_connection.disconnect();
    _player = player;
    _serial = 0;
    if (player) {
        _frame_connection = player->frame_changed.connect(this, [this] { sync(); });
        sync();  // a player that already shows a picture
    }
    queue_redraw();
}

void VideoRect::set_size(Vec2 size) {
    if (size.x == _size.x && size.y == _size.y) return;
    _size = size;
    queue_redraw();
}

void VideoRect::sync() {
    VideoStreamPlayer* player = _player.get();
    if (!player || player->frame_serial() == _serial) return;
    const VideoFrame& frame = player->get_frame();
    if (!frame.valid() || frame.width <= 0 || frame.height <= 0) return;
    _serial = player->frame_serial();
    const int widths[3] = {frame.width, frame.chroma_width(), frame.chroma_width()};
    const int heights[3] = {frame.height, frame.chroma_height(), frame.chroma_height()};
    const bool resized = !_planes[0] || _planes[0]->width() != widths[0] ||
                         _planes[0]->height() != heights[0] || _planes[1]->width() != widths[1] ||
                         _planes[1]->height() != heights[1];
    if (resized) {
        const std::shared_ptr<ShaderMaterial>& mat = material();
        for (int i = 0; i < 3; ++i) {
            _planes[i] = Texture::create(widths[i], heights[i], ImageFormat::L8);
            if (mat) mat->set_shader_parameter(PLANE_UNIFORMS[i], _planes[i]);
        }
        // Luma column x uses chroma column x >> 1: in UV, the luma width over twice the chroma width.
        const float sx = frame.layout == VideoFrame::CHROMA_444
                             ? 1.0f
                             : static_cast<float>(widths[0]) / static_cast<float>(2 * widths[1]);
        const float sy = frame.layout == VideoFrame::CHROMA_420
                             ? static_cast<float>(heights[0]) / static_cast<float>(2 * heights[1])
                             : 1.0f;
        if (mat) mat->set_shader_parameter("chroma_scale", Vec2{sx, sy});
        queue_redraw();
    }
    for (int i = 0; i < 3; ++i) {
        const size_t bytes = static_cast<size_t>(frame.strides[i]) * (heights[i] - 1) + widths[i];
        _planes[i]->update_region(0, 0, widths[i], heights[i], std::span(frame.planes[i], bytes),
                                  frame.strides[i]);
    }
    ++_uploads;
}

void VideoRect::_draw(DrawList& list) {
    if (!_planes[0] || !material() || _size.x <= 0.0f || _size.y <= 0.0f) return;
    // A plain white rectangle: the material paints the picture over its UVs.
    list.draw_rect({0.0f, 0.0f, _size.x, _size.y}, {1.0f, 1.0f, 1.0f, 1.0f});
}

}  // namespace qv
