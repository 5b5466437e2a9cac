#pragma once
// A texture drawn in the control's rect. `expand_mode` says what the texture adds to the minimum
// size; `stretch_mode` how it fills the rect.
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
    [[nodiscard]] ExpandMode expand_mode() const { return _expand; }
    void set_stretch_mode(StretchMode m);
    [[nodiscard]] StretchMode stretch_mode() const { return _stretch; }
    void set_flip_h(bool on);
    void set_flip_v(bool on);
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
    bool _flip_h = false, _flip_v = false;
};

}  // namespace qv
