#pragma once
// QuorvaleButton: the game's one push button. Six looks ("normal", "primary", "ghost", "danger",
// "chip", "icon") in an accent colour, keyboard focus, the interface click on every press, a moving
// glass layer behind the two main looks when glass is on, and scale animations on hover and press.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/color.h"
#include "platform/ui/button.h"

namespace qv {

class ShaderMaterial;
class TextureRect;
class Tween;

class QuorvaleButton : public Button {
  public:
    static constexpr float HOVER_SCALE = 1.028f;
    static constexpr float PRESS_SCALE = 0.95f;

    explicit QuorvaleButton(std::string text = {}, std::string variant = "normal");
    [[nodiscard]] const char* class_name() const override { return "QuorvaleButton"; }
    void theme_type_chain(std::vector<std::string_view>& out) const override;  // styled as a Button

    void set_variant(std::string_view variant);  // applied at once while in the tree
    [[nodiscard]] const std::string& variant() const { return _variant; }
    void set_accent(Color color);
    [[nodiscard]] Color accent() const { return _accent; }

    [[nodiscard]] TextureRect* fluid() const { return _fluid; }
    [[nodiscard]] const std::shared_ptr<ShaderMaterial>& fluid_material() const { return _fluid_mat; }
    [[nodiscard]] double fluid_level() const { return _fluid_level; }

  protected:
    void _enter_tree() override;

  private:
    void apply_look();
    void on_hover(bool entered);
    void on_down();
    void on_up();
    void scale_to(float target, double seconds, bool overshoot);
    void fluid_to(double level, double seconds);
    void set_fluid_level(double level);

    std::string _variant;
    Color _accent;
    TextureRect* _fluid = nullptr;
    std::shared_ptr<ShaderMaterial> _fluid_mat;
    double _fluid_level = 0.0;
    WeakRef<Tween> _hover_tween;
    bool _entered_once = false;
};

}  // namespace qv
