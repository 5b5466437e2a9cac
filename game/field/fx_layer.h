#pragma once
// The hit effects of the play field: particle bursts with a hit flash and a glow at hits, expanding
// rings, crack lines at misses and small rising sparks along held long notes. Emitters and flash
// sprites are pooled and reused in turn; the records the layer draws itself are capped, dropping the
// oldest. Every operation takes a screen position.
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/note_kind.h"
#include "game/data/palette.h"
#include "platform/core/color.h"
#include "platform/core/rng.h"
#include "platform/render/cpu_particles_2d.h"
#include "platform/render/node2d.h"
#include "platform/render/shader_material.h"
#include "platform/render/sprite2d.h"
#include "platform/render/texture.h"

namespace qv {

class FxLayer : public Node2D {
  public:
    static constexpr int EMITTERS_PER_GRADE = 5;
    static constexpr int FLASH_POOL = 12;
    static constexpr int MAX_TRAIL_PARTICLES = 120;
    static constexpr size_t GLOW_CAP = 24, RING_CAP = 24, CRACK_CAP = 30;
    static constexpr double GLOW_LIFE = 0.15, RING_LIFE = 0.42, CRACK_LIFE = 0.5, TRAIL_LIFE = 0.32;
    static constexpr std::array<std::array<std::string_view, 5>, 3> GRADE_TEXTURES = {{
        {"assets/sprites/notes/hit_magic.png", "assets/particles/drovan_hit/spark_02.png",
         "assets/particles/drovan_base/magic_05.png", "assets/sprites/notes/hit_star.png",
         "assets/particles/drovan_hit/flame_02.png"},
        {"assets/sprites/notes/hit_star.png", "assets/particles/drovan_base/star_09.png",
         "assets/particles/drovan_hit/slash_02.png", "assets/particles/hit_spark.png",
         "assets/particles/drovan_base/magic_03.png"},
        {"assets/sprites/notes/hit_circle.png", "assets/particles/drovan_base/circle_03.png",
         "assets/particles/hit_flare.png", "assets/particles/drovan_hit/spark_04.png",
         "assets/particles/drovan_base/light_02.png"},
    }};
    static constexpr std::array<std::string_view, 3> PARTICLE_TEXTURES = {
        "assets/sprites/notes/hit_magic.png", "assets/particles/hit_star.png",
        "assets/sprites/notes/hit_circle.png"};
    static constexpr std::array<std::string_view, 4> RING_TEXTURES = {
        "assets/particles/ring_soft.png", "assets/particles/drovan_base/circle_01.png",
        "assets/particles/drovan_base/circle_04.png", "assets/particles/drovan_base/circle_05.png"};
    static constexpr std::string_view RING_TEXTURE = RING_TEXTURES[0];
    static constexpr std::string_view TRAIL_TEXTURE = "assets/sprites/notes/trace_flame.png";
    static constexpr std::string_view FLASH_TEXTURE = "assets/particles/light_soft.png";
    static constexpr std::string_view FLASH_SHADER = "shaders/fx_hit_flash";
    static constexpr std::array<std::string_view, 2> DROVAN_DIRS = {"assets/particles/drovan_hit",
                                                                    "assets/particles/drovan_base"};
    static constexpr std::array<std::string_view, 5> SPARK_SKIP_PREFIXES = {"smoke_", "dirt_", "window_",
                                                                            "symbol_", "scorch_"};

    // What the layers of a play read from outside, and the shader they share. Whoever makes the play
    // owns one and lends it to its layers (FieldWiring fills it from the texture streamer and the
    // settings); tests fill their own.
    struct Env {
        std::function<std::shared_ptr<Texture>(std::string_view)> texture;  // loaded, else null
        std::function<void(std::span<const std::string>)> request;
        std::function<bool(std::string_view)> exists;
        std::function<std::vector<std::string>(std::string_view)> list_files;
        std::function<double()> fx_scale;
        std::function<uint64_t()> seed;
        std::function<std::shared_ptr<Shader>(std::string_view)> load_shader;
        // Says that a file is missing; the play screen's says so once per file through its field context.
        std::function<void(std::string_view)> missing;
        // The flash shader, loaded by the first layer that starts and shared by later ones, a failure
        // included.
        std::shared_ptr<Shader> flash_shader;
        bool flash_tried = false;
    };
    // The packaged resources, the full effects scale and the clock; no textures and no loads queued;
    // a missing file is logged each time it is found missing.
    [[nodiscard]] static Env resource_env();

    // Queues background loads of every effect texture (and the spark files of both folders).
    static void prewarm(const Env& env);
    // The spark texture files of the folders, in listing order.
    [[nodiscard]] static std::vector<std::string> spark_files(const Env& env);

    // `env` is the owner's, which outlives the layer.
    explicit FxLayer(Env& env);
    ~FxLayer() override;
    [[nodiscard]] const char* class_name() const override { return "FxLayer"; }

    void burst(Vec2 global_pos, Color color, int count = 12, double power = 1.0, int grade = 0,
               NoteKind note_kind = NoteKind::Tap, Color halo = Color{0, 0, 0, 0});
    void ring(Vec2 global_pos, Color color, double max_radius = 96.0, double width = 2.2);
    void miss_crack(Vec2 global_pos, Color color = palette::RED);
    void trail_dot(Vec2 global_pos, Color color, double size = 3.0);
    void update(double delta);
    void clear();

    struct Glow {
        Vec2 pos;
        double life = 0, full = GLOW_LIFE;
        Color color;
        int grade = 0;
    };
    struct Ring {
        Vec2 pos;
        double radius = 14, max_radius = 96, life = 0, full = RING_LIFE;
        Color color;
        double width = 2.2;
        int tex = 0;
    };
    struct Crack {
        Vec2 origin;
        std::array<Vec2, 4> points{};
        double life = 0, full = CRACK_LIFE;
        Color color;
    };
    struct Trail {
        Vec2 pos, vel;
        double life = 0, full = TRAIL_LIFE, size = 3;
        Color color;
        int tex = 0;
    };
    struct Flash {
        Sprite2D* sprite = nullptr;
        std::shared_ptr<ShaderMaterial> material;
        double life = 0.0;
        double base_scale = 0.2;
    };

    [[nodiscard]] bool started() const { return _started; }
    [[nodiscard]] const std::vector<Glow>& glows() const { return _glows; }
    [[nodiscard]] const std::vector<Ring>& rings() const { return _rings; }
    [[nodiscard]] const std::vector<Crack>& cracks() const { return _cracks; }
    [[nodiscard]] const std::vector<Trail>& trails() const { return _trails; }
    [[nodiscard]] const Flash& flash(int i) const { return _flashes[static_cast<size_t>(i)]; }
    [[nodiscard]] CpuParticles2D* emitter(int grade, int i) const { return _emitters[grade][i]; }
    [[nodiscard]] int emitter_cursor(int grade) const { return _cursor[grade]; }
    [[nodiscard]] const std::string& emitter_texture_path(int grade, int i) const {
        return _emitter_paths[grade][i];
    }
    [[nodiscard]] const std::vector<std::string>& spark_list() const { return _sparks; }
    [[nodiscard]] bool emitter_has_texture(int grade, int i) const { return _emitter_tex[grade][i]; }

  protected:
    void _enter_tree() override;
    void _draw(DrawList& list) override;

  private:
    void start();
    void hit_flash(Vec2 local, Color color, double power, int grade);
    void fill_textures();
    [[nodiscard]] double rand_range(double a, double b) { return a + (b - a) * _rng.randf(); }

    [[nodiscard]] Env& env() const { return *_env; }

    Env* _env;
    bool _started = false;
    Rng _rng;
    std::array<std::array<CpuParticles2D*, 5>, 3> _emitters{};
    std::array<std::array<std::string, 5>, 3> _emitter_paths;
    std::array<std::array<bool, 5>, 3> _emitter_tex{};  // the emitter has its texture
    std::array<int, 3> _cursor{};
    std::array<Flash, FLASH_POOL> _flashes{};
    int _flash_cursor = 0;
    int _ring_cursor = 0;
    std::vector<std::string> _sparks;
    std::vector<Glow> _glows;
    std::vector<Ring> _rings;
    std::vector<Crack> _cracks;
    std::vector<Trail> _trails;
    bool _had_records = false;
};

}  // namespace qv
