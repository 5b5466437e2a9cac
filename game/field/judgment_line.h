#pragma once
// The drawn judgment line of one slot: a bowed polyline from -half width to +half width in the four-
// colour palette stepped per bar, the accent (or a temporary one), a brightness that follows the
// field's energy and a flash after hits. While straight and not split, a pulsing sprite carries the
// body; otherwise layered bands do. It decides nothing: the play screen sets and updates it, and lends
// it the field context it takes its textures and shader from.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "game/data/palette.h"
#include "game/field/note_node.h"
#include "game/play/judgment_line_view.h"
#include "platform/core/color.h"
#include "platform/render/node2d.h"
#include "platform/render/shader_material.h"
#include "platform/render/sprite2d.h"

namespace qv {

class FieldContext;

class JudgmentLine : public Node2D, public JudgmentLineView {
  public:
    static constexpr double HALF_WIDTH = 560.0;
    static constexpr int SEGMENTS = 48;
    // Text paths, so the start-up can hand them to the texture streamer as they are.
    static inline const std::array<std::string, 4> LINE_TEX = {
        "assets/sprites/judgment/line_cyan.png", "assets/sprites/judgment/line_white.png",
        "assets/sprites/judgment/line_purple.png", "assets/sprites/judgment/line_magenta.png"};
    // The note views' own halos.
    static inline const std::array<std::string, 4> HALO_TEX = {
        std::string(NoteNode::HALO_PATHS[0]), std::string(NoteNode::HALO_PATHS[1]),
        std::string(NoteNode::HALO_PATHS[2]), std::string(NoteNode::HALO_PATHS[3])};
    static constexpr auto& PALETTE = palette::HALO_TINTS;
    static constexpr std::string_view PULSE_SHADER = "shaders/fx_bgm_pulse";

    // `field` is the owner's, which outlives the line.
    explicit JudgmentLine(FieldContext& field);
    [[nodiscard]] const char* class_name() const override { return "JudgmentLine"; }

    // JudgmentLineView
    [[nodiscard]] std::weak_ptr<Object::Life> life_token() const override { return Object::life_token(); }
    void set_curve(double c) override { curve = c; }
    void set_flat_draw(bool flat) override { flat_draw = flat; }
    void set_line_opacity(double opacity) override;
    void set_line_visible(bool visible) override { set_visible(visible); }
    void update_visual(double delta, double beat_pulse) override;
    void advance_palette() override { _step = (_step + 1) % 4; }
    void set_accent(Color c, double duration) override;
    void hit_flash(double strength) override { flash = std::max(flash, strength); }

    void set_accent(Color c) { set_accent(c, 1.6); }
    void hit_flash() { hit_flash(1.0); }
    void set_bpm(double v);
    void set_base_accent(Color c);
    [[nodiscard]] Color palette_color() const { return PALETTE[_step]; }
    [[nodiscard]] double curve_y(double x) const;
    [[nodiscard]] int palette_step() const { return _step; }
    [[nodiscard]] double line_time() const { return _time; }
    [[nodiscard]] Sprite2D* sprite() const { return _sprite; }
    [[nodiscard]] bool sprite_in_use() const { return _sprite && _sprite->is_visible(); }
    [[nodiscard]] const std::array<Vec2, SEGMENTS + 1>& points() const { return _points; }
    [[nodiscard]] int point_builds() const { return _point_builds; }

    double curve = 0.0;
    bool flat_draw = false;
    double half_width = HALF_WIDTH;
    double energy = 0.4;
    double flash = 0.0;
    Color accent = PALETTE[0];
    Color base_accent = PALETTE[0];
    double bpm = 120.0;

  protected:
    void _draw(DrawList& list) override;

  private:
    void compute_points();
    void update_sprite();

    FieldContext* _field;
    double _accent_timer = 0.0;
    double _time = 0.0;
    int _step = 0;
    int _sprite_step = -1;
    std::array<Vec2, SEGMENTS + 1> _points{};
    double _points_curve = 0.0;
    double _points_half = -1.0;
    int _point_builds = 0;
    Sprite2D* _sprite = nullptr;
    std::shared_ptr<ShaderMaterial> _pulse;
};

}  // namespace qv
