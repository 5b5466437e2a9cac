#include "game/field/field_context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "game/field/field_draw.h"
#include "game/field/note_node.h"
#include "platform/core/ticks.h"
#include "platform/io/resources.h"
#include "platform/text/font.h"

namespace qv {

namespace {

uint64_t color_key(Color c) {
    auto q = [](float v) { return static_cast<uint64_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)); };
    return q(c.r) << 48 | q(c.g) << 32 | q(c.b) << 16 | q(c.a);
}

}  // namespace

FieldContext::Env FieldContext::resource_env() {
    Env e;
    e.clock = [] { return static_cast<double>(ticks_msec()) / 1000.0; };
    e.load_image = [](std::string_view path) -> Image {
        if (!Resources::exists(path)) return {};
        const auto full = Resources::path_of(path);
        return full ? Image::load_png(*full) : Image{};
    };
    e.load_shader = [](std::string_view name) { return Shader::load(std::string(name) + ".glsl"); };
    return e;
}

FieldContext::FieldContext(Env p_env) : env(std::move(p_env)) {}

FieldContext::~FieldContext() = default;

Image FieldContext::silhouette_image(const Image& source) {
    Image img = source;
    img.convert(ImageFormat::Rgba8);
    auto px = img.data();
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        const double l = (0.299 * px[i] + 0.587 * px[i + 1] + 0.114 * px[i + 2]) / 255.0;
        const double a = px[i + 3] * std::clamp(1.3 * l, 0.0, 1.0);
        px[i] = px[i + 1] = px[i + 2] = 255;
        px[i + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0, 255.0)));
    }
    return img;
}

std::function<Image()> FieldContext::pixel_source(std::string_view path, bool silhouette) const {
    // The source holds its own copy of the hook, so a texture may outlive the context.
    return [file = std::string(path), silhouette, load_image = env.load_image] {
        return prepared(load_image ? load_image(file) : Image{}, silhouette);
    };
}

Image FieldContext::prepared(Image img, bool silhouette) {
    if (img.is_empty()) return img;
    img.decompress();
    return silhouette ? silhouette_image(img) : img;
}

std::shared_ptr<Texture> FieldContext::cached(
    std::map<std::string, std::shared_ptr<Texture>, std::less<>>& map, std::string_view path, bool silhouette,
    bool mipmaps) {
    if (auto it = map.find(path); it != map.end()) return it->second;
    // The GPU keeps the pixels; the file gives them again should a new GPU context need them.
    auto load = pixel_source(path, silhouette);
    // Pictures the streamer decoded ahead are taken as they are, so a play does not decode them
    // again on the main thread.
    Image img = prepared(env.take_decoded ? env.take_decoded(path) : Image{}, silhouette);
    if (img.is_empty()) {
        // Still on its way: decoded here instead, so the copy that comes later would be a second one.
        if (env.forgo_decoded && env.decoding_ahead && env.decoding_ahead(path)) env.forgo_decoded(path);
        img = load();
    }
    std::shared_ptr<Texture> tex;
    if (!img.is_empty()) {
        tex = std::make_shared<Texture>(std::move(img), mipmaps);
        tex->set_pixel_source(std::move(load));
    }
    if (!tex) report_missing(path);
    map.emplace(std::string(path), tex);
    return tex;
}

std::shared_ptr<Texture> FieldContext::smooth_tex(std::string_view path) {
    return cached(_smooth, path, false);
}

std::shared_ptr<Texture> FieldContext::mask_tex(std::string_view path) {
    return cached(_mask, path, true);
}

std::shared_ptr<Shader> FieldContext::shared_shader(std::string_view name) {
    if (auto it = _shaders.find(name); it != _shaders.end()) return it->second;
    auto shader = env.load_shader ? env.load_shader(name) : nullptr;
    _shaders.emplace(std::string(name), shader);
    return shader;
}

std::shared_ptr<ShaderMaterial> FieldContext::glow_material(Color color, float cells) {
    // The strength is one look's, the same for every view of the play, so sharing changes nothing.
    auto& m = _glow_materials[color_key(color) ^ (cells > 1.0f ? 1ULL << 63 : 0)];
    if (!m) {
        m = std::make_shared<ShaderMaterial>(shared_shader(NoteNode::GLOW_SHADER));
        m->set_shader_parameter("strength", 1.35f);
        m->set_shader_parameter("radius", 0.3f);
        m->set_shader_parameter("glow_color", color);
        m->set_shader_parameter("cells", cells);
    }
    return m;
}

std::shared_ptr<DrawList>& FieldContext::key_label(const std::shared_ptr<Font>& font, int letter, int place,
                                                   int raster_key) {
    if (std::ranges::find(_label_fonts, font) == _label_fonts.end()) _label_fonts.push_back(font);
    return _labels[{font.get(), font ? font->version() : 0, letter, place, raster_key}];
}

void FieldContext::report_missing(std::string_view path) {
    if (_reported.count(path)) return;
    _reported.emplace(path);
    field_draw::log_missing(path);
}

// The four halos side by side in one texture: every glow of the field then draws from the same
// texture and material and goes out in one batch, where four textures made a batch of each glow.
// Null when the halos are missing or not of one square size (each view then uses its own halo).
std::shared_ptr<Texture> FieldContext::halo_atlas() {
    if (_halo_atlas_tried) return _halo_atlas;
    _halo_atlas_tried = true;
    int side = 0;
    std::array<std::shared_ptr<Texture>, NoteNode::HALO_PATHS.size()> halos;
    for (size_t i = 0; i < halos.size(); ++i) {
        halos[i] = smooth_tex(NoteNode::HALO_PATHS[i]);
        const auto& t = halos[i];
        if (!t || t->width() != t->height() || (side && t->width() != side)) return nullptr;
        side = t->width();
    }
    // Empty when a halo's pixels no longer match (a file changed since it was loaded).
    const auto compose = [side, halos] {
        Image atlas(side * 2, side * 2);
        auto dst = atlas.data();
        for (size_t i = 0; i < halos.size(); ++i) {
            const auto& halo = halos[i];
            const Image& src = halo->pixels();
            if (src.width() != side || src.height() != side || src.format() != ImageFormat::Rgba8)
                return Image{};
            const auto px = src.data();
            const size_t x0 = (i % 2) * side, y0 = (i / 2) * side, stride = static_cast<size_t>(side) * 2 * 4;
            for (int y = 0; y < side; ++y)
                std::copy_n(px.begin() + static_cast<ptrdiff_t>(y) * side * 4, side * 4,
                            dst.begin() + static_cast<ptrdiff_t>((y0 + y) * stride + x0 * 4));
            // Views draw the atlas from now on: the halo keeps no copy of its own.
            halo->release_pixels();
        }
        return atlas;
    };
    Image atlas = compose();
    if (atlas.is_empty()) return nullptr;
    _halo_atlas = std::make_shared<Texture>(std::move(atlas), true);
    _halo_atlas->set_pixel_source(compose);
    return _halo_atlas;
}

std::shared_ptr<Texture> FieldContext::halo_tex(int index) {
    if (index < 0 || static_cast<size_t>(index) >= NoteNode::HALO_PATHS.size()) return nullptr;
    const auto atlas = halo_atlas();
    if (!atlas) return smooth_tex(NoteNode::HALO_PATHS[index]);
    auto& cell = _halo_cells[index];
    if (!cell) {
        const float side = static_cast<float>(atlas->width()) * 0.5f;
        cell = Texture::create_view(atlas, {{(index % 2) * side, (index / 2) * side}, {side, side}});
    }
    return cell;
}

namespace {

// The note textures a view draws, packed into one mipmapped texture; the cached entries become views
// of it, so a field of mixed notes draws from one texture instead of changing it at every part.
// Cells sit on multiples of 8 with a gap of 8, so the smaller levels the views are drawn at do not
// bleed neighbours together. The size fits the 256 px sigil sheet with the six 128 px pictures in
// two rows beside it; the ornate flame sheets stay out (they would make it 20 times larger).
constexpr int NOTE_ATLAS_GAP = 8;
constexpr int NOTE_ATLAS_WIDTH = 672;
constexpr int NOTE_ATLAS_HEIGHT = 264;

}  // namespace

bool FieldContext::pack_note_atlas() {
    struct Member {
        std::shared_ptr<Texture>* entry;
        std::function<Image()> source;  // its pixels again, once the atlas has dropped its own
        int x = 0, y = 0;
    };
    std::vector<Member> members;
    const auto add = [&](auto& map, std::string_view path, bool silhouette) {
        auto it = map.find(path);
        if (it != map.end() && it->second && !it->second->view_parent() && it->second->width() > 0)
            members.push_back({&it->second, pixel_source(path, silhouette)});
    };
    for (size_t i = 0; i < PREBAKE_PATHS.size(); ++i)
        if (std::ranges::find(NoteNode::HALO_PATHS, PREBAKE_PATHS[i]) == NoteNode::HALO_PATHS.end() &&
            !ornate_only(PREBAKE_PATHS[i]))
            i < PREBAKE_MASKS ? add(_mask, PREBAKE_PATHS[i], true) : add(_smooth, PREBAKE_PATHS[i], false);
    if (members.size() < 2) return false;
    // Skyline packing in columns of the gap's width, tallest first: each goes where it sits lowest.
    std::sort(members.begin(), members.end(),
              [](const Member& a, const Member& b) { return (*a.entry)->height() > (*b.entry)->height(); });
    constexpr int COLUMNS = NOTE_ATLAS_WIDTH / NOTE_ATLAS_GAP;
    std::array<int, COLUMNS> sky{};
    // The last cell keeps a white block, so the plain shapes a view draws between its textures
    // join their batch.
    sky[COLUMNS - 1] = NOTE_ATLAS_GAP * 2;
    struct Cell {
        int x, y, w, h;
        std::function<Image()> source;
    };
    std::vector<Cell> cells;
    for (Member& m : members) {
        const int cols = ((*m.entry)->width() + NOTE_ATLAS_GAP - 1) / NOTE_ATLAS_GAP;
        const int h = (*m.entry)->height();
        int best_y = INT32_MAX, best_col = -1;
        for (int col = 0; col + cols <= COLUMNS; ++col) {
            const int y = *std::max_element(sky.begin() + col, sky.begin() + col + cols);
            if (y < best_y) best_y = y, best_col = col;
        }
        if (best_col < 0 || best_y + h > NOTE_ATLAS_HEIGHT) return false;  // does not fit: keep them apart
        m.x = best_col * NOTE_ATLAS_GAP, m.y = best_y;
        const int top = (best_y + h + NOTE_ATLAS_GAP - 1) / NOTE_ATLAS_GAP * NOTE_ATLAS_GAP + NOTE_ATLAS_GAP;
        for (int col = best_col; col < std::min(COLUMNS, best_col + cols + 1); ++col) sky[col] = top;
        cells.push_back({m.x, m.y, (*m.entry)->width(), h, m.source});
    }
    // Empty when a member's picture is not the size it was packed at (a file changed since).
    const auto compose = [](const std::vector<Cell>& cells, const auto& picture_of) {
        Image atlas(NOTE_ATLAS_WIDTH, NOTE_ATLAS_HEIGHT);
        auto dst = atlas.data();
        for (size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = cells[i];
            const Image& src = picture_of(i);
            if (src.format() != ImageFormat::Rgba8 || src.width() != c.w || src.height() != c.h)
                return Image{};
            const auto px = src.data();
            const size_t row = static_cast<size_t>(c.w) * 4;
            for (int r = 0; r < c.h; ++r)
                std::copy_n(px.begin() + static_cast<ptrdiff_t>(r * row), row,
                            dst.begin() + static_cast<ptrdiff_t>(
                                              (static_cast<size_t>(c.y + r) * NOTE_ATLAS_WIDTH + c.x) * 4));
        }
        constexpr int WHITE_X = NOTE_ATLAS_WIDTH - NOTE_ATLAS_GAP;
        for (int r = 0; r < NOTE_ATLAS_GAP; ++r)
            std::fill_n(dst.begin() +
                            static_cast<ptrdiff_t>((static_cast<size_t>(r) * NOTE_ATLAS_WIDTH + WHITE_X) * 4),
                        NOTE_ATLAS_GAP * 4, uint8_t{255});
        return atlas;
    };
    Image atlas = compose(cells, [&](size_t i) -> const Image& { return (*members[i].entry)->pixels(); });
    if (atlas.is_empty()) return false;
    const auto texture = std::make_shared<Texture>(std::move(atlas), true);
    // The GPU keeps the atlas; its members' files give it again should a new GPU context need it.
    texture->set_pixel_source([cells = std::move(cells), compose] {
        std::vector<Image> pictures(cells.size());
        return compose(cells, [&](size_t i) -> const Image& { return pictures[i] = cells[i].source(); });
    });
    // The block's centre stays white down to the third mipmap level.
    constexpr int WHITE_X = NOTE_ATLAS_WIDTH - NOTE_ATLAS_GAP;
    texture->set_white_texel(
        {(WHITE_X + NOTE_ATLAS_GAP * 0.5f) / NOTE_ATLAS_WIDTH, NOTE_ATLAS_GAP * 0.5f / NOTE_ATLAS_HEIGHT});
    for (const Member& m : members) {
        const Rect2 region{{static_cast<float>(m.x), static_cast<float>(m.y)}, (*m.entry)->size()};
        if (auto view = Texture::create_view(texture, region)) *m.entry = std::move(view);
    }
    return true;
}

bool FieldContext::ornate_only(std::string_view path) {
    return std::ranges::find(ORNATE_PATHS, path) != ORNATE_PATHS.end();
}

std::vector<std::string_view> FieldContext::prebake_paths(NoteStyle style) {
    std::vector<std::string_view> paths;
    for (std::string_view p : PREBAKE_PATHS)
        if (style == NoteStyle::Ornate || !ornate_only(p)) paths.push_back(p);
    return paths;
}

void FieldContext::prebake(NoteStyle style) {
    if (!_prebaked) {
        // The note textures go into the atlas, which makes its own mipmaps: theirs would be thrown
        // away, so they are made only for a texture left apart.
        const auto is_halo = [](std::string_view p) {
            return std::ranges::find(NoteNode::HALO_PATHS, p) != NoteNode::HALO_PATHS.end();
        };
        for (size_t i = 0; i < PREBAKE_PATHS.size(); ++i) {
            if (ornate_only(PREBAKE_PATHS[i])) continue;
            const bool mask = i < PREBAKE_MASKS;
            (void)cached(mask ? _mask : _smooth, PREBAKE_PATHS[i], mask, is_halo(PREBAKE_PATHS[i]));
        }
        (void)halo_atlas();
        if (!pack_note_atlas()) {
            for (size_t i = 0; i < PREBAKE_PATHS.size(); ++i) {
                const bool mask = i < PREBAKE_MASKS;
                auto& map = mask ? _mask : _smooth;
                auto it = map.find(PREBAKE_PATHS[i]);
                if (it == map.end() || !it->second || it->second->has_mipmaps()) continue;
                auto tex = std::make_shared<Texture>(it->second->pixels(), true);
                tex->set_pixel_source(pixel_source(PREBAKE_PATHS[i], mask));
                it->second = std::move(tex);
            }
        }
        _prebaked = true;
    }
    if (style == NoteStyle::Ornate)
        for (std::string_view p : ORNATE_PATHS) (void)smooth_tex(p);
}

bool FieldContext::prebaked(NoteStyle style) const {
    if (!_prebaked) return false;
    if (style != NoteStyle::Ornate) return true;
    return std::ranges::all_of(ORNATE_PATHS, [this](std::string_view p) { return _smooth.count(p) > 0; });
}

bool FieldContext::awaiting_decoded(NoteStyle style) const {
    if (prebaked(style) || !env.decoding_ahead) return false;
    for (size_t i = 0; i < PREBAKE_PATHS.size(); ++i) {
        if (style != NoteStyle::Ornate && ornate_only(PREBAKE_PATHS[i])) continue;
        const auto& map = i < PREBAKE_MASKS ? _mask : _smooth;
        if (!map.count(PREBAKE_PATHS[i]) && env.decoding_ahead(PREBAKE_PATHS[i])) return true;
    }
    return false;
}

}  // namespace qv
