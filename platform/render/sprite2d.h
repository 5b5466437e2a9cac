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
    void set_offset(Vec2 offset);
    [[nodiscard]] Vec2 offset() const { return _offset; }
    void set_region_enabled(bool on);
    void set_region_rect(const Rect2& rect);  // in texture pixels
    [[nodiscard]] Rect2 get_rect() const;     // the drawn rectangle in local space

  protected:
    void _draw(DrawList& list) override;

  private:
    std::shared_ptr<Texture> _texture;
    Rect2 _region;
    Vec2 _offset;
    bool _centered = true;
    bool _region_on = false;
};

}  // namespace qv
