#pragma once
// VideoRect: shows a VideoStreamPlayer's current picture stretched over the rectangle (0, 0)-size.
// The three Y'CbCr planes go up into single-channel textures, made once per picture size and
// refilled only when the player shows a new picture; the shader SHADER turns them into RGB.
// Nothing is drawn before the first picture. The tint (modulate) multiplies the picture.
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/object.h"
#include "platform/render/node2d.h"
#include "platform/render/texture.h"
#include "platform/scene/signal.h"

namespace qv {

class VideoStreamPlayer;

class VideoRect : public Node2D {
  public:
    static constexpr const char* SHADER = "shaders/video_yuv.glsl";

    explicit VideoRect(std::string name = {});
    ~VideoRect() override;
    [[nodiscard]] const char* class_name() const override { return "VideoRect"; }

    void set_player(VideoStreamPlayer* player);  // held weakly; null shows nothing
    [[nodiscard]] VideoStreamPlayer* player() const { return _player.get(); }
    void set_size(Vec2 size);
    [[nodiscard]] Vec2 size() const { return _size; }

    [[nodiscard]] int64_t upload_count() const { return _uploads; }  // pictures uploaded (3 planes each)
    // 0 = Y', 1 = Cb, 2 = Cr; null before the first picture
    [[nodiscard]] const std::shared_ptr<Texture>& plane(int index) const {
        assert(index >= 0 && index < 3 && "a picture has three planes");
        return _planes[index];
    }

  protected:
    void _draw(DrawList& list) override;

  private:
    void sync();  // uploads the player's picture if it is one not uploaded yet

    WeakRef<VideoStreamPlayer> _player;
    Connection _frame_connection;
    std::shared_ptr<Texture> _planes[3];
    Vec2 _size;
    uint64_t _serial = 0;  // the player's frame_serial() last uploaded
    int64_t _uploads = 0;
};

}  // namespace qv
