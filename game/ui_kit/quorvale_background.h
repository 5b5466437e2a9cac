#pragma once
// QuorvaleBackground: the full-screen animated backdrop, drawn by its shader from a star field made
// once per run, the kit's noise, an accent and a few live values. In menu mode it drives the values
// itself and adds the gradient veil; on the play screen the owner pushes them every frame.
#include <memory>

#include "game/services/game_data_parts.h"
#include "platform/core/color.h"
#include "platform/render/image.h"
#include "platform/ui/control.h"

namespace qv {

class ColorRect;
class ShaderMaterial;
class Texture;

class QuorvaleBackground : public Control {
  public:
    static constexpr uint64_t STAR_SEED = 20261025;
    static constexpr int STAR_WIDTH = 1920;
    static constexpr int STAR_HEIGHT = 1080;
    static constexpr float MAX_PARALLAX = 36.0f;
    // Shown in place of the drawing when the backdrop shader cannot be built: the veil's deep top.
    static constexpr Color BASE_COLOR{0.03f, 0.05f, 0.11f, 1.0f};

    // Follows the brightness and effect level of `data`'s settings as they change.
    explicit QuorvaleBackground(GameDataParts data);
    ~QuorvaleBackground() override;
    [[nodiscard]] const char* class_name() const override { return "QuorvaleBackground"; }

    // Set by the owner before adding the backdrop.
    bool menu_mode = false;
    Color accent;

    void set_accent(Color tint);
    void set_live(double energy_v, double ember_v, double glitch_v = 0.0);
    void set_parallax(Vec2 offset);
    void set_low_power(bool on);
    void set_brightness(double value);
    void flash_glitch(double amount = 0.5);
    void reread_settings();  // brightness and low power from the settings

    [[nodiscard]] double energy() const { return _energy; }
    [[nodiscard]] double ember() const { return _ember; }
    [[nodiscard]] double glitch() const { return _glitch; }
    [[nodiscard]] double target_energy() const { return _target_energy; }
    [[nodiscard]] double target_ember() const { return _target_ember; }
    [[nodiscard]] double target_glitch() const { return _target_glitch; }
    [[nodiscard]] double brightness() const { return _brightness; }
    [[nodiscard]] bool low_power() const { return _low_power; }
    [[nodiscard]] Vec2 parallax_offset() const { return _parallax_offset; }
    [[nodiscard]] Vec2 parallax_want() const { return _parallax_want; }
    [[nodiscard]] double elapsed() const { return _t; }
    [[nodiscard]] const std::shared_ptr<ShaderMaterial>& bg_material() const { return _material; }
    [[nodiscard]] ColorRect* veil() const { return _veil; }
    [[nodiscard]] const std::shared_ptr<Texture>& star_texture() const { return _star_tex; }

    // The star field's pixels: the same bytes on every run.
    [[nodiscard]] static Image make_star_field();
    [[nodiscard]] static std::shared_ptr<Texture> star_field_texture();  // drops its pixels once drawn

  protected:
    void _enter_tree() override;
    void _process(double delta) override;
    void _draw(DrawList& list) override;

  private:
    void send_values();

    bool _entered_once = false;
    std::shared_ptr<Texture> _star_tex;
    std::shared_ptr<ShaderMaterial> _material;
    std::shared_ptr<ShaderMaterial> _veil_material;
    ColorRect* _veil = nullptr;
    double _energy = 0.35, _ember = 1.0, _glitch = 0.0;
    double _target_energy = 0.35, _target_ember = 1.0, _target_glitch = 0.0;
    double _brightness = 1.0;
    Color _accent_target;
    Vec2 _parallax_offset, _parallax_want;
    bool _low_power = false;
    double _t = 0.0;
    GameDataParts _data;
};

}  // namespace qv
