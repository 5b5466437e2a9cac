#pragma once
// A texture drawn in the control's rect. The expand mode says what the texture adds to the minimum
// size; the stretch mode how it fills the rect.
#include <memory>

#include "platform/render/texture.h"
#include "platform/ui/control.h"

namespace qv {

enum class ExpandMode : uint8_t {
    KeepSize,
    IgnoreSize,
    FitWidth,
    FitWidthProportional,
    FitHeight,
    FitHeightProportional
};
enum class StretchMode : uint8_t {
    Scale,
    Tile,
    Keep,
    KeepCentered,
    KeepAspect,
    KeepAspectCentered,
    KeepAspectCovered
};

class TextureRect : public Control {
  public:
    explicit TextureRect(std::string name = {});
    [[nodiscard]] const char* class_name() const override { return "TextureRect"; }

    void set_texture(std::shared_ptr<Texture> texture);
    [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return _texture; }
    void set_expand_mode(ExpandMode m);
    void set_stretch_mode(StretchMode m);
    // Where the texture lands and which part of it shows, for the current mode (local space).
    void draw_rects(Rect2& dest, Rect2& source) const;

  protected:
    Vec2 _get_minimum_size() const override;
    void _draw(DrawList& list) override;
    void _size_changed_hook() override;

  private:
    std::shared_ptr<Texture> _texture;
    ExpandMode _expand = ExpandMode::KeepSize;
    StretchMode _stretch = StretchMode::Scale;
};

}  // namespace qv
