#pragma once
// DrawList: the recorded drawing of one canvas item, in the item's local space. Every call becomes
// triangles (position, UV, colour) grouped by texture; the renderer transforms and batches them.
// Widths: a width <= 0 draws a one-device-pixel hairline. Antialiased strokes keep the asked width
// and fade over one device pixel centred on their edges; filled shapes always do.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/rect2.h"
#include "platform/core/transform2d.h"
#include "platform/core/vec2.h"
#include "platform/render/texture.h"

namespace qv {

struct GlyphScratch;
class GlyphCache;

struct Vertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

class DrawList {
  public:
    // A run of triangles sharing one texture (null = plain colour). Its indices name only its own
    // vertices: the list's from first_vertex up to the next command's first (or the list's end).
    struct Command {
        std::shared_ptr<Texture> texture;
        uint32_t first_index = 0;
        uint32_t index_count = 0;
        uint32_t first_vertex = 0;
    };

    void clear();
    [[nodiscard]] bool is_empty() const { return indices().empty(); }
    // Changes whenever the list is cleared for a new recording, to a value no other list has had
    // (renderers key caches on it, also across items that come and go).
    [[nodiscard]] uint64_t generation() const { return _generation; }

    // Transform applied to everything recorded after it (reset by clear()).
    void draw_set_transform(Vec2 position, float rotation = 0.0f, Vec2 scale = {1.0f, 1.0f});
    void draw_set_transform_matrix(const Transform2D& transform) { _xf = transform; }
    [[nodiscard]] const Transform2D& current_transform() const { return _xf; }

    // Lines and curves
    void draw_line(Vec2 from, Vec2 to, Color color, float width = -1.0f, bool antialiased = false);
    void draw_dashed_line(Vec2 from, Vec2 to, Color color, float width = -1.0f, float dash = 2.0f,
                          bool aligned = true);
    void draw_polyline(std::span<const Vec2> points, Color color, float width = -1.0f,
                       bool antialiased = false);
    // Arc from start to end angle (radians) with point_count points along it.
    void draw_arc(Vec2 center, float radius, float start_angle, float end_angle, int point_count, Color color,
                  float width = -1.0f, bool antialiased = false);

    // Filled shapes
    void draw_circle(Vec2 center, float radius, Color color);  // filled disc
    void draw_colored_polygon(std::span<const Vec2> points, Color color, std::span<const Vec2> uvs = {},
                              std::shared_ptr<Texture> texture = nullptr);
    void draw_rect(const Rect2& rect, Color color, bool filled = true, float width = -1.0f);

    // Textures (modulate tints the texture)
    void draw_texture(const std::shared_ptr<Texture>& texture, Vec2 position, Color modulate = {});
    void draw_texture_rect(const std::shared_ptr<Texture>& texture, const Rect2& rect, bool tile = false,
                           Color modulate = {}, bool transpose = false);
    void draw_texture_rect_region(const std::shared_ptr<Texture>& texture, const Rect2& rect,
                                  const Rect2& src_rect, Color modulate = {}, bool transpose = false);

    // `recording` as this list's whole drawing, its buffers shared rather than copied: the many lists
    // that draw one kept recording (a key tag on every note) then read a single copy of it. Into a
    // list that already holds something or has a transform set, it is copied in as drawn triangles;
    // drawing anything after it gives the list a copy of its own first.
    void draw_recording(std::shared_ptr<const DrawList> recording);

    // Generic entries (glyphs from an atlas, meshes). UVs are normalised (0..1).
    void draw_textured_quad(const std::shared_ptr<Texture>& texture, const Vec2 (&points)[4],
                            const Vec2 (&uvs)[4], Color color);  // points in order TL, TR, BR, BL
    void draw_triangles(const std::shared_ptr<Texture>& texture, std::span<const Vertex> vertices,
                        std::span<const uint32_t> indices);  // indices into `vertices`

    // How the item lands on screen while recording, set by the renderer from its global transform:
    // device pixels per local unit, and whether local axes stay window axes. Text rasterises at that
    // scale, antialiased edges are one device pixel wide, and quads turned off the pixel grid get
    // soft edges. Reading either marks the list as depending on it, so the renderer records it again
    // when that changes.
    void set_raster(float scale, bool axis_aligned, Vec2 origin_fraction = {}) {
        _raster_scale = scale;
        _raster_axis_aligned = axis_aligned;
        _raster_origin = origin_fraction;
    }
    [[nodiscard]] float raster_scale() const {
        _uses_raster_scale = true;
        return _raster_scale;
    }
    [[nodiscard]] bool raster_axis_aligned() const {
        _uses_raster_alignment = true;
        return _raster_axis_aligned;
    }
    // Where the local origin falls inside its device pixel (0 to 1 on each axis; 0 when the local axes
    // are turned): text snaps its pen and baselines to the device grid with it, so glyphs keep the
    // spacing they have in a layout made for the window itself.
    [[nodiscard]] Vec2 raster_origin() const {
        _uses_raster_origin = true;
        return _raster_origin;
    }
    [[nodiscard]] bool uses_raster_scale() const { return _uses_raster_scale; }
    [[nodiscard]] bool uses_raster_origin() const { return _uses_raster_origin; }
    [[nodiscard]] bool uses_raster_alignment() const { return _uses_raster_alignment; }

    // Where text drawn into this list keeps its working buffers: the recorder's, lent for one
    // recording, or else ones of the list's own, made on first use.
    void lend_glyph_scratch(GlyphScratch* scratch) { _lent_glyphs = scratch; }
    [[nodiscard]] GlyphScratch& glyph_scratch();
    // The glyph images and textures text drawn into this list comes from: always the recorder's,
    // lent for one recording (a renderer's serve all its frames). Null when none is lent, and text
    // then draws nothing: an atlas of a list's own would hold a second copy of every glyph.
    void lend_glyph_cache(GlyphCache* cache) { _lent_cache = cache; }
    [[nodiscard]] GlyphCache* glyph_cache() const { return _lent_cache; }

    // Recorded data (local space, after draw_set_transform)
    [[nodiscard]] std::span<const Vertex> vertices() const {
        return _shared ? _shared->_vertices : _vertices;
    }
    [[nodiscard]] std::span<const uint32_t> indices() const { return _shared ? _shared->_indices : _indices; }
    [[nodiscard]] std::span<const Command> commands() const {
        return _shared ? _shared->_commands : _commands;
    }
    // Whether the drawing is a recording shared with other lists (see draw_recording).
    [[nodiscard]] bool is_shared() const { return _shared != nullptr; }
    // The leading bytes of a list that a frame reads (its state and buffer bounds), for prefetching.
    static constexpr size_t HOT_BYTES = 128;

  private:
    uint32_t begin(const std::shared_ptr<Texture>& texture, size_t vertex_count);
    void push_vertex(Vec2 p, Vec2 uv, Color c);
    void push_tri(uint32_t a, uint32_t b, uint32_t c);
    void stroke(std::span<const Vec2> points, std::span<const Color> colors, Color color, float width,
                bool closed, bool antialiased);
    void fill_convex_or_not(std::span<const Vec2> points, std::span<const Color> colors, Color color,
                            std::span<const Vec2> uvs, const std::shared_ptr<Texture>& texture,
                            bool convex = false);
    // Local units (before draw_set_transform) per device pixel.
    [[nodiscard]] float device_unit() const;
    // Per outline point, the outward offset that moves each edge out by `half`.
    void feather_offsets(std::span<const Vec2> points, float half, std::vector<Vec2>& out) const;
    // The band of triangles from the inner outline (first_inner..) to the outer one (first_outer..).
    void push_fringe(uint32_t first_inner, uint32_t first_outer, uint32_t count);

    // Gives a list that shares a recording buffers of its own, holding the same, before it draws more.
    void unshare();

    // What a frame reads comes first, within HOT_BYTES.
    uint64_t _generation = 0;
    float _raster_scale = 1.0f;
    Vec2 _raster_origin;
    bool _raster_axis_aligned = true;
    mutable bool _uses_raster_origin = false;
    mutable bool _uses_raster_scale = false;
    mutable bool _uses_raster_alignment = false;
    std::shared_ptr<const DrawList> _shared;  // the recording drawn in place of the buffers below
    std::vector<Vertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<Command> _commands;
    Transform2D _xf;
    std::vector<Vec2> _scratch;
    GlyphScratch* _lent_glyphs = nullptr;
    std::shared_ptr<GlyphScratch> _own_glyphs;
    GlyphCache* _lent_cache = nullptr;
    std::vector<Vec2> _offsets;
    std::vector<uint32_t> _ear_scratch;
};

}  // namespace qv
