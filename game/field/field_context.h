#pragma once
// What the play-field views share: the hooks they read from outside (the effects scale, the input
// mode, the decoration clock, the key-tag font, the packaged images and shaders), the textures,
// shaders and glow materials they draw with, each processed once, and the one warning per missing
// file. Whoever owns the plays owns one and lends it to the note views, the judgment lines and the
// hit effects: the main scene lends its own to every play screen and tutorial, so the textures last
// from one play to the next; a screen built alone, a test or a bench keeps one of its own.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "game/data/settings.h"
#include "game/field/note_node.h"
#include "platform/core/color.h"
#include "platform/render/draw_list.h"
#include "platform/render/image.h"
#include "platform/render/shader.h"
#include "platform/render/shader_material.h"
#include "platform/render/texture.h"

namespace qv {

class Font;

class FieldContext {
  public:
    // An unset hook reads as the full effects scale, the desktop, clock 0, no font and no file.
    struct Env {
        std::function<double()> fx_scale;  // the effects scale
        std::function<bool()> desktop;     // key tags show only on the desktop
        std::function<double()> clock;     // decoration clock, seconds
        std::function<std::shared_ptr<Font>()> key_font;
        std::function<Image(std::string_view)> load_image;  // a packaged image, empty when missing
        std::function<std::shared_ptr<Shader>(std::string_view)> load_shader;
        // A packaged image already decoded off the main thread, handed over; empty when none is at
        // hand, and the image is then loaded through `load_image`.
        std::function<Image(std::string_view)> take_decoded;
        // Whether an image is still being decoded off the main thread, to be handed over soon.
        std::function<bool(std::string_view)> decoding_ahead;
        // An image decoded ahead that came too late: its texture was made without it, so the copy
        // on its way is not to be kept.
        std::function<void(std::string_view)> forgo_decoded;
    };
    // Every picture `prebake` loads: the note textures, then the halos.
    static constexpr std::array<std::string_view, 13> PREBAKE_PATHS = {
        NoteNode::TEX_ORB,      NoteNode::TEX_RING,      NoteNode::TEX_STAR,      NoteNode::TEX_SPARK,
        NoteNode::TEX_TRACE,    NoteNode::TEX_SIGIL,     NoteNode::TEX_AURA,      NoteNode::TEX_FIRE,
        NoteNode::TEX_CFLAME,   NoteNode::HALO_PATHS[0], NoteNode::HALO_PATHS[1], NoteNode::HALO_PATHS[2],
        NoteNode::HALO_PATHS[3]};
    static constexpr size_t PREBAKE_MASKS = 4;  // the first ones are drawn as their silhouettes
    // The two large flame sheets, which only the ornate decoration level draws: a prebake for another
    // level leaves them out (11 MB of pictures a play would never show), and the first ornate view
    // loads them should the level change later.
    static constexpr std::array<std::string_view, 2> ORNATE_PATHS = {NoteNode::TEX_FIRE,
                                                                     NoteNode::TEX_CFLAME};
    [[nodiscard]] static bool ornate_only(std::string_view path);
    // What a prebake for `style` loads, in the order of PREBAKE_PATHS.
    [[nodiscard]] static std::vector<std::string_view> prebake_paths(NoteStyle style);
    // The full effects scale, the desktop, the process clock, no key font and the packaged resources.
    [[nodiscard]] static Env resource_env();

    FieldContext() : FieldContext(resource_env()) {}
    explicit FieldContext(Env env);
    ~FieldContext();
    FieldContext(const FieldContext&) = delete;
    FieldContext& operator=(const FieldContext&) = delete;

    Env env;

    [[nodiscard]] double fx_scale() const { return env.fx_scale ? env.fx_scale() : 1.0; }
    [[nodiscard]] bool desktop() const { return env.desktop ? env.desktop() : true; }
    [[nodiscard]] double clock() const { return env.clock ? env.clock() : 0.0; }
    [[nodiscard]] std::shared_ptr<Font> key_font() const { return env.key_font ? env.key_font() : nullptr; }

    // Texture caches: the processed texture per packaged path, or null (a failure is remembered).
    [[nodiscard]] std::shared_ptr<Texture> smooth_tex(std::string_view path);
    [[nodiscard]] std::shared_ptr<Texture> mask_tex(std::string_view path);  // its white silhouette
    [[nodiscard]] std::shared_ptr<Texture> halo_atlas();  // the four note halos in 2 x 2 cells
    // One halo (by its index in the note views' halo list) as a view of its atlas cell, so whoever
    // draws a halo beside the notes shares their one texture; the halo's own texture when there is no
    // atlas, null when the halo is missing.
    [[nodiscard]] std::shared_ptr<Texture> halo_tex(int index);
    // Loads the note textures `style` draws, before the first note needs them; all but the ornate
    // sheets go into one atlas. A later prebake for the ornate level adds its sheets.
    void prebake(NoteStyle style);
    [[nodiscard]] bool prebaked() const { return _prebaked; }
    [[nodiscard]] bool prebaked(NoteStyle style) const;
    // Whether a picture a prebake for `style` would load is still being decoded off the main thread:
    // a play's build may wait a little for it rather than decode it again itself.
    [[nodiscard]] bool awaiting_decoded(NoteStyle style) const;
    // A packaged shader by name ("shaders/fx_note_glow"), loaded once, a failure included.
    [[nodiscard]] std::shared_ptr<Shader> shared_shader(std::string_view name);
    // The note glow material of one colour and halo layout, shared by every view that matches, so
    // their glows go out together.
    [[nodiscard]] std::shared_ptr<ShaderMaterial> glow_material(Color color, float cells);
    // The recorded drawing of one key letter, by font (as it is shaped now), letter, place and raster;
    // empty until the caller records it. The font is held while its letters are kept, so no other
    // font can take its address and be given them.
    [[nodiscard]] std::shared_ptr<DrawList>& key_label(const std::shared_ptr<Font>& font, int letter,
                                                       int place, int raster_key);

    [[nodiscard]] static Image silhouette_image(const Image& source);  // the white silhouette rule

    // Logs that a file the views need is missing, the first time only: the views try each file once
    // and then draw without it, and a broken install should say so once rather than every frame or play.
    void report_missing(std::string_view path);

  private:
    std::shared_ptr<Texture> cached(std::map<std::string, std::shared_ptr<Texture>, std::less<>>& map,
                                    std::string_view path, bool silhouette, bool mipmaps = true);
    bool pack_note_atlas();  // false when the textures stay apart
    // What makes a packaged picture's pixels again, and the preparing both paths share.
    [[nodiscard]] std::function<Image()> pixel_source(std::string_view path, bool silhouette) const;
    [[nodiscard]] static Image prepared(Image img, bool silhouette);

    std::map<std::string, std::shared_ptr<Texture>, std::less<>> _smooth;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> _mask;
    std::map<uint64_t, std::shared_ptr<ShaderMaterial>> _glow_materials;
    std::shared_ptr<Texture> _halo_atlas;
    bool _halo_atlas_tried = false;
    bool _prebaked = false;
    std::array<std::shared_ptr<Texture>, 4> _halo_cells;
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> _shaders;  // null: missing
    // Key letters as drawn: a tag is rebuilt with its view many times, and shaping its letter each
    // time would cost more than the rest of the view.
    std::map<std::tuple<const Font*, uint64_t, int, int, int>, std::shared_ptr<DrawList>> _labels;
    std::vector<std::shared_ptr<Font>> _label_fonts;
    std::set<std::string, std::less<>> _reported;
};

}  // namespace qv
