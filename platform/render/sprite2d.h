#pragma once
// Sprite2D: draws a texture (or a region of it), centred on its position by default.
#include <memory>

#include "platform/render/node2d.h"
#include "platform/render/texture.h"

namespace qv {

class Sprite2D : public Node2D {
  public:
    explicit Sprite2D(std::string name = {}) : Node2D(std::move(name)) {}
    [[nodiscard]] const char* class_name() const override { return "Sprite2D"; }

    void set_texture(std::shared_ptr<Texture> texture);
    [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return _texture; }
    void set_centered(bool on);
    [[nodiscard]] bool is_centered() const { return _centered; }
    void set_offset(Vec2 offset);
    [[nodiscard]] Vec2 offset() const { return _offset; }
    void set_flip_h(bool on);
    void set_flip_v(bool on);
    void set_region_enabled(bool on);
    [[nodiscard]] bool is_region_enabled() const { return _region_on; }
    void set_region_rect(const Rect2& rect);  // in texture pixels
    [[nodiscard]] const Rect2& region_rect() const { return _region; }
    [[nodiscard]] Rect2 get_rect() const;  // the drawn rectangle in local space

  protected:
    void _draw(DrawList& list) override;

  private:
    std::shared_ptr<Texture> _texture;
    Rect2 _region;
    Vec2 _offset;
    bool _centered = true;
    bool _region_on = false;
    bool _flip_h = false;
    bool _flip_v = false;
};

}  // namespace qv
