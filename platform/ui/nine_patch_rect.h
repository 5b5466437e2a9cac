#pragma once
// A texture cut into nine parts by four patch margins: corners keep their size, edges stretch
// along one axis, the centre along both. Minimum size = the margins.
#include <memory>

#include "platform/render/texture.h"
#include "platform/ui/control.h"

namespace qv {

class NinePatchRect : public Control {
  public:
    explicit NinePatchRect(std::string name = {});
    [[nodiscard]] const char* class_name() const override { return "NinePatchRect"; }

    void set_texture(std::shared_ptr<Texture> texture);
    [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return _texture; }
    void set_patch_margin_all(int margin);
    void set_region_rect(const Rect2& region);  // empty = the whole texture
    void set_draw_center(bool on);

  protected:
    Vec2 _get_minimum_size() const override;
    void _draw(DrawList& list) override;

  private:
    std::shared_ptr<Texture> _texture;
    int _margin[4] = {0, 0, 0, 0};
    Rect2 _region;
    bool _draw_center = true;
};

}  // namespace qv
