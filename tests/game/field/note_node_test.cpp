// Note views: configuration defaults, the approach over the remaining time, finishes, trace points,
// hold bodies, halos and tags, the look settings and the texture caches.
#include "game/field/note_node.h"
#include "game/data/palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "field_env.h"
#include "platform/render/glyph_cache.h"
#include "platform/render/image.h"
#include "platform/text/font_file.h"

namespace qv {
namespace {

class NoteNodeTest : public ::testing::Test {
  protected:
    test::FieldEnv env;

    static ChartNote note(NoteKind kind, double t, double lane = 0.0) {
        ChartNote n;
        n.kind = kind;
        n.t = t;
        n.lane = lane;
        return n;
    }
    // The drawing of the view and its layers, recorded now.
    static Rect2 bounds(NoteNode& v) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        auto take = [&](CanvasItem& item) {
            for (const Vertex& p : item.update_draw_list().vertices()) {
                x0 = std::min(x0, p.position.x), y0 = std::min(y0, p.position.y);
                x1 = std::max(x1, p.position.x), y1 = std::max(y1, p.position.y);
            }
        };
        take(v);
        take(*v.part(NotePart::Layer::HoldBody));
        return Rect2{{x0, y0}, {x1 - x0, y1 - y0}};
    }
    static size_t vertex_count(CanvasItem& item) { return item.update_draw_list().vertices().size(); }
};

TEST_F(NoteNodeTest, EmptyRecordGivesAHiddenTapAtLaneZeroAndApproachIsAtLeastFiftyMs) {
    NoteNode v(env.field);
    v.configure(ChartNote{}, 0.01, 600);
    EXPECT_EQ(v.note_type, NoteKind::Tap);
    EXPECT_EQ(v.lane_x, 0.0);
    EXPECT_EQ(v.hit_time, 0.0);
    EXPECT_EQ(v.line_y, 0.0);
    EXPECT_EQ(v.duration, 0.0);
    EXPECT_EQ(v.tilt_dir, 1);
    EXPECT_DOUBLE_EQ(v.approach_time, 0.05);
    EXPECT_EQ(v.state, NoteNode::State::Pending);
    EXPECT_FALSE(v.is_visible());
    EXPECT_TRUE(v.accent.is_equal_approx(palette::CYAN));
    EXPECT_TRUE(v.glow()->is_visible());
    EXPECT_FLOAT_EQ(v.glow()->scale().x, 92.0f / 256.0f);
    EXPECT_FALSE(v.expired());
}

TEST_F(NoteNodeTest, ApproachOverRemainingTime) {
    // approach 1.0 s over 600 px, lineY 20, lane 0.4 (x 192), line half 560, curve 30.
    struct Row {
        double now;
        bool visible;
        double y;
        double alpha;
    };
    const double bow = -30.0 * (1.0 - (192.0 / 560.0) * (192.0 / 560.0));
    const double rest = 20.0 + bow;
    const Row rows[] = {
        {8.79, false, 0, 0},                   // 1.21 s left: hidden
        {8.81, true, rest - 600, 0},           // 1.19 s: at the top, transparent
        {9.0, true, rest - 600, 0},            // 1.0 s: starts to fall and fade in
        {9.16, true, rest - 600 * 0.84, 0.5},  // half faded in
        {9.32, true, rest - 600 * 0.68, 1.0},  // opaque 0.32 s into the fall
        {10.0, true, rest, 1.0},               // on time: on the rest point
        {10.5, true, rest, 1.0},               // late: stays on the rest point
    };
    for (const Row& r : rows) {
        NoteNode v(env.field);
        ChartNote n = note(NoteKind::Tap, 10.0, 0.4);
        n.line_y = 20;
        v.configure(n, 1.0, 600);
        v.update_visual(r.now, 30.0, 1.0 / 60.0);
        SCOPED_TRACE(r.now);
        EXPECT_EQ(v.is_visible(), r.visible);
        if (!r.visible) continue;
        EXPECT_NEAR(v.position().x, 192.0, 1e-4);
        EXPECT_NEAR(v.position().y, r.y, 1e-3);
        EXPECT_NEAR(v.alpha, r.alpha, 1e-9);
        EXPECT_NEAR(v.modulate().a, r.alpha, 1e-6);
        EXPECT_NEAR(v.rest_local().y, rest, 1e-9);
    }
}

TEST_F(NoteNodeTest, TraceFadesInWhereItLiesAtTheLineOrigin) {
    NoteNode v(env.field);
    ChartNote n = note(NoteKind::Trace, 5.0, 0.4);
    n.line_y = 40;
    n.path = {{0, 0}, {100, -50}, {200, 0}};
    v.configure(n, 1.0, 600);
    EXPECT_FALSE(v.glow()->is_visible());
    v.update_visual(4.0 - 0.2 + 0.275, 25.0, 0.016);  // half of the 0.55 s fade
    EXPECT_EQ(v.position(), Vec2(0, 0));
    EXPECT_NEAR(v.alpha, 0.46, 1e-9);
    EXPECT_EQ(v.rest_y, 0.0);
    v.set_size_scale(1.2);
    v.update_visual(5.0, 25.0, 0.016);
    EXPECT_NEAR(v.scale().x, 1.2, 1e-6);  // no pop for a trace: drawn 1.2 times about the line origin
}

TEST_F(NoteNodeTest, FinishesAreIdempotentAndExpireOnTime) {
    NoteNode hit(env.field), miss(env.field);
    hit.configure(note(NoteKind::Tap, 1.0), 1.0, 600);
    miss.configure(note(NoteKind::Tap, 1.0), 1.0, 600);
    hit.update_visual(1.0, 0, 1.0 / 60.0);
    miss.update_visual(1.0, 0, 1.0 / 60.0);
    EXPECT_FALSE(hit.expired());
    hit.finish_hit(Color{0.2f, 0.4f, 0.9f, 1.0f});
    hit.finish_miss();
    EXPECT_TRUE(hit.result_color.is_equal_approx(Color{0.2f, 0.4f, 0.9f, 1.0f}));
    EXPECT_DOUBLE_EQ(hit.anim_scale, 1.18);
    miss.finish_miss();
    miss.finish_hit(Color{1, 1, 1, 1});
    EXPECT_TRUE(miss.result_color.is_equal_approx(NoteNode::MISS_COLOR));
    EXPECT_DOUBLE_EQ(miss.alpha, 0.9);

    int hit_frames = 0, miss_frames = 0;
    for (int f = 1; f <= 30; ++f) {
        hit.update_visual(1.0 + f / 60.0, 0, 1.0 / 60.0);
        miss.update_visual(1.0 + f / 60.0, 0, 1.0 / 60.0);
        if (!hit_frames && hit.expired()) hit_frames = f;
        if (!miss_frames && miss.expired()) miss_frames = f;
    }
    EXPECT_EQ(hit_frames, 12);
    EXPECT_EQ(miss_frames, 11);  // 0.88 / 5.2 = 0.17 s
    EXPECT_FALSE(hit.is_visible());
    EXPECT_LT(hit.anim_scale, 1.5);
    EXPECT_GT(hit.anim_scale, 1.45);
}

TEST_F(NoteNodeTest, LongFrameLandsTheFinishScaleWithoutOvershoot) {
    NoteNode v(env.field);
    v.configure(note(NoteKind::Tap, 1.0), 1.0, 600);
    v.finish_hit(Color{1, 1, 1, 1});
    v.update_visual(2.0, 0, 0.5);  // 12 x 0.5 = 6: clamped to one full step
    EXPECT_DOUBLE_EQ(v.anim_scale, 1.5);
    EXPECT_TRUE(v.expired());
}

TEST_F(NoteNodeTest, TraceLocalPointEndsAndMiddle) {
    NoteNode v(env.field);
    ChartNote n = note(NoteKind::Trace, 1.0);
    n.path = {{0, 0}, {100, 0}, {100, 200}};
    v.configure(n, 1.0, 600);
    struct Row {
        double p, x, y;
    };
    for (const Row& r : {Row{-1, 0, 0}, Row{0, 0, 0}, Row{0.25, 50, 0}, Row{0.75, 100, 100}, Row{1, 100, 200},
                         Row{7, 100, 200}}) {
        const FieldPoint q = v.trace_local_point(r.p);
        EXPECT_NEAR(q.x, r.x, 1e-9) << r.p;
        EXPECT_NEAR(q.y, r.y, 1e-9) << r.p;
    }
    NoteNode none(env.field);
    none.configure(note(NoteKind::Trace, 1.0), 1.0, 600);
    EXPECT_EQ(none.trace_local_point(0.5), (FieldPoint{0, 0}));
    EXPECT_EQ(none.head_local(), (FieldPoint{0, 0}));
    EXPECT_EQ(vertex_count(none), 0u);  // fewer than two points: nothing drawn
    n.path = {{7, 9}};
    none.configure(n, 1.0, 600);
    EXPECT_EQ(none.trace_local_point(0.5), (FieldPoint{7, 9}));
}

TEST_F(NoteNodeTest, HoldBodyLengthBounds) {
    // Standard look, circle chassis: the body's outer bar is grown by 2 px above its visible length.
    struct Row {
        double dur, progress, body;
    };
    const Row rows[] = {{0.0, 0.0, 82},  {0.16, 0.0, 82}, {1.0, 0.0, 222},       {1.58, 0.0, 319.44},
                        {5.0, 0.0, 320}, {5.0, 0.5, 160}, {5.0, 1.0, 320 * 0.08}};
    for (const Row& r : rows) {
        NoteNode v(env.field);
        ChartNote n = note(NoteKind::Hold, 1.0);
        n.dur = r.dur;
        v.configure(n, 1.0, 600);
        v.update_visual(1.0, 0, 0.016);
        if (r.progress > 0) {
            v.set_active();
            v.set_progress(r.progress);
        }
        const Rect2 b = bounds(v);
        SCOPED_TRACE(r.dur);
        EXPECT_NEAR(-b.position.y, r.body + 2.0, 1.0);  // 1 px of soft edge
        EXPECT_NEAR(b.size.x, 2 * 22 + 4, 1.0);
    }
}

TEST_F(NoteNodeTest, HalosFollowKeyColumnsAndTagsShowOnlyOnDesktop) {
    const Color want[9] = {NoteNode::HALO_TINTS[0], NoteNode::HALO_TINTS[1], NoteNode::HALO_TINTS[2],
                           NoteNode::HALO_TINTS[3], NoteNode::HALO_TINTS[0], NoteNode::HALO_TINTS[1],
                           NoteNode::HALO_TINTS[2], NoteNode::HALO_TINTS[3], NoteNode::HALO_TINTS[0]};
    for (int k = 0; k < 9; ++k) {
        NoteNode v(env.field);
        v.configure(note(NoteKind::Tap, 1.0, -0.8 + 0.2 * k), 1.0, 600);
        EXPECT_EQ(v.halo_index, k % 4);
        EXPECT_TRUE(v.halo_color.is_equal_approx(want[k]));
    }
    NoteNode v(env.field);
    v.configure(note(NoteKind::Tap, 1.0), 1.0, 600);
    EXPECT_GT(vertex_count(*v.part(NotePart::Layer::Tag)), 0u);
    env.desktop = false;
    v.configure(note(NoteKind::Tap, 1.0), 1.0, 600);
    v.update_visual(1.0, 0, 0.016);
    EXPECT_EQ(vertex_count(*v.part(NotePart::Layer::Tag)), 0u);
}

// The tags of all nine keys, recorded with the recorder's glyph images as a renderer records them:
// each is one run, and all of one texture, so a field of tags goes out in one draw call.
TEST_F(NoteNodeTest, TagsOfEveryKeyAreOneRunOfOneGlyphPage) {
    const auto font = FontFile::load(std::make_shared<FontLibrary>(),
                                     std::string(QV_SOURCE_DIR) + "/assets/fonts/Rajdhani-Regular.ttf");
    ASSERT_TRUE(font);
    env.field.env.key_font = [font] { return font; };
    GlyphCache glyphs;
    const Texture* page = nullptr;
    for (int k = 0; k < 9; ++k) {
        NoteNode v(env.field);
        v.configure(note(NoteKind::Tap, 1.0, -0.8 + 0.2 * k), 1.0, 600);
        const DrawList& tag =
            v.part(NotePart::Layer::Tag)->update_draw_list(1.0f, true, {}, nullptr, &glyphs);
        ASSERT_EQ(tag.commands().size(), 1u) << "key " << k;
        const Texture* t = tag.commands()[0].texture.get();
        ASSERT_NE(t, nullptr);
        if (!page) page = t;
        EXPECT_EQ(t, page) << "key " << k;
    }
}

// Every tag of one key draws the same kept recording, shared rather than copied into each view, so a
// frame places them all from one copy; another key's tag is a recording of its own.
TEST_F(NoteNodeTest, TagsOfOneKeyShareOneRecording) {
    const auto font = FontFile::load(std::make_shared<FontLibrary>(),
                                     std::string(QV_SOURCE_DIR) + "/assets/fonts/Rajdhani-Regular.ttf");
    ASSERT_TRUE(font);
    env.field.env.key_font = [font] { return font; };
    GlyphCache glyphs;
    struct Case {
        NoteKind kind;
        double lane;
    };
    const Case cases[] = {{NoteKind::Tap, -0.4},
                          {NoteKind::Flick, -0.4},
                          {NoteKind::Tap, 0.6},
                          {NoteKind::Hold, -0.4},
                          {NoteKind::Hold, -0.4}};
    std::vector<std::unique_ptr<NoteNode>> views;
    std::vector<const Vertex*> data;
    for (const Case& c : cases) {
        views.push_back(std::make_unique<NoteNode>(env.field));
        views.back()->configure(note(c.kind, 1.0, c.lane), 1.0, 600);
        const DrawList& tag =
            views.back()->part(NotePart::Layer::Tag)->update_draw_list(1.0f, true, {}, nullptr, &glyphs);
        EXPECT_TRUE(tag.is_shared());
        ASSERT_FALSE(tag.is_empty());
        data.push_back(tag.vertices().data());
    }
    EXPECT_EQ(data[0], data[1]);  // a tap's and a flick's tag of one key
    EXPECT_NE(data[0], data[2]);  // another key
    EXPECT_NE(data[0], data[3]);  // a hold's label is drawn apart from the tags under heads
    EXPECT_EQ(data[3], data[4]);
}

// A kept letter belongs to the font as it was shaped: a font whose glyphs change (new settings) or a
// font that takes another's place is recorded afresh, never handed the old letters.
TEST_F(NoteNodeTest, KeptKeyLettersFollowTheFontTheyWereDrawnWith) {
    const std::string path = std::string(QV_SOURCE_DIR) + "/assets/fonts/Rajdhani-Regular.ttf";
    auto font = FontFile::load(std::make_shared<FontLibrary>(), path);
    ASSERT_TRUE(font);
    auto& first = env.field.key_label(font, 2, -1, 128);
    first = std::make_shared<DrawList>();
    EXPECT_EQ(env.field.key_label(font, 2, -1, 128), first);

    FontSettings sharper = font->settings();
    sharper.hinting = FontHinting::None;
    font->set_settings(sharper);
    EXPECT_FALSE(env.field.key_label(font, 2, -1, 128)) << "a font with new settings reused old letters";

    // The kept letters hold their font, so a new one cannot land at its address while they are kept.
    const Font* const old_address = font.get();
    const std::weak_ptr<Font> old = font;
    font.reset();
    EXPECT_FALSE(old.expired());
    auto other = FontFile::load(std::make_shared<FontLibrary>(), path);
    ASSERT_TRUE(other);
    EXPECT_NE(other.get(), old_address);
    EXPECT_FALSE(env.field.key_label(other, 2, -1, 128));
}

TEST_F(NoteNodeTest, LookChangeRedrawsEveryViewSharingItAtItsNextFrame) {
    NoteLook look;
    NoteNode v(env.field), own(env.field);
    v.set_look(&look);
    own.configure(note(NoteKind::Tap, 1.0), 1.0, 600);
    own.update_visual(1.0, 0, 0.016);
    v.configure(note(NoteKind::Tap, 1.0), 1.0, 600);
    v.update_visual(1.0, 0, 0.016);
    v.update_visual(1.0, 0, 0.016);
    const int before = v.redraw_count();
    v.update_visual(1.0, 0, 0.016);
    EXPECT_EQ(v.redraw_count(), before);  // a still, opaque note is not rebuilt
    const int own_before = own.redraw_count();
    look = {NoteStyle::Ornate, NoteShape::Square};
    v.update_visual(1.0, 0, 0.016);
    own.update_visual(1.0, 0, 0.016);
    EXPECT_EQ(v.redraw_count(), before + 1);
    EXPECT_EQ(own.redraw_count(), own_before) << "a view with a look of its own keeps it";
    EXPECT_EQ(own.look().style, NoteStyle::Standard);
    const Rect2 b = bounds(v);  // the square chassis, grown by 4 px
    EXPECT_NEAR(b.size.x, 84.0, 1.0);
    EXPECT_EQ(NoteNode::style_rank(NoteStyle::Minimal), 0);
    EXPECT_EQ(NoteNode::style_rank(NoteStyle::Ornate), 2);
}

TEST_F(NoteNodeTest, FadingInRebuildsOnlyViewsWithClockDetails) {
    // During the 0.32 s fade the opacity changes by more than 0.03 every frame at 60 frames per second.
    NoteNode tap(env.field), drag(env.field);
    tap.configure(note(NoteKind::Tap, 10.0), 1.0, 600);
    drag.configure(note(NoteKind::Drag, 10.0), 1.0, 600);
    tap.update_visual(9.0, 0, 1.0 / 60.0);
    drag.update_visual(9.0, 0, 1.0 / 60.0);
    const int tap0 = tap.redraw_count(), drag0 = drag.redraw_count();
    for (int f = 1; f <= 19; ++f) {
        tap.update_visual(9.0 + f / 60.0, 0, 1.0 / 60.0);
        drag.update_visual(9.0 + f / 60.0, 0, 1.0 / 60.0);
    }
    EXPECT_EQ(tap.redraw_count(), tap0);         // the same drawing, only its tint changed
    EXPECT_GE(drag.redraw_count(), drag0 + 18);  // the chevrons take the clock at each rebuild
    EXPECT_NEAR(tap.modulate().a, drag.modulate().a, 1e-9);
}

TEST_F(NoteNodeTest, GlowStrengthFollowsEffectsScaleAndIsWrittenOnlyOnChange) {
    NoteNode v(env.field);
    v.configure(note(NoteKind::Tap, 1.0), 1.0, 600);
    env.fx = 0.55;
    NoteLook look;
    look.glow_strength = 0.35;
    v.set_look(&look);
    v.update_visual(0.9, 0, 0.016);
    const auto* s = v.glow()->material()->get_shader_parameter("strength");
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(std::get<float>(*s), 1.35 * 0.55 * 0.35, 1e-6);
    // 0.1 s before: nearness 1 - 0.1 / 0.35.
    EXPECT_NEAR(v.glow()->scale().x, 92.0 / 256.0 * (1 + 0.12 * (1 - 0.1 / 0.35)), 1e-6);
}

TEST_F(NoteNodeTest, TextureCachesRememberFailuresAndMakeWhiteSilhouettes) {
    env.textures = false;
    EXPECT_EQ(env.field.mask_tex(NoteNode::TEX_ORB), nullptr);
    EXPECT_EQ(env.field.mask_tex(NoteNode::TEX_ORB), nullptr);
    EXPECT_EQ(env.loads[std::string(NoteNode::TEX_ORB)], 1);
    // Without any texture every type still draws its lines and shapes and changes state.
    for (NoteKind k : {NoteKind::Tap, NoteKind::Drag, NoteKind::Flick, NoteKind::Hold, NoteKind::Pulse}) {
        NoteNode v(env.field);
        v.configure(note(k, 1.0), 1.0, 600);
        v.update_visual(1.0, 0, 0.016);
        size_t total = vertex_count(v);
        for (size_t i = 0; i < NotePart::LAYERS; ++i)
            total += vertex_count(*v.part(static_cast<NotePart::Layer>(i)));
        EXPECT_GT(total, 0u) << note_kind_name(k);
        v.finish_hit(Color{1, 1, 1, 1});
        EXPECT_EQ(v.state, NoteNode::State::Done);
    }

    Image src(2, 1);
    src.set_pixel(0, 0, Color{1, 1, 1, 1});
    src.set_pixel(1, 0, Color{0.2f, 0.2f, 0.2f, 0.8f});
    const Image m = FieldContext::silhouette_image(src);
    EXPECT_EQ(m.get_pixel(0, 0), (Color{1, 1, 1, 1}));
    const Color dark = m.get_pixel(1, 0);
    EXPECT_EQ(dark.r, 1.0f);
    EXPECT_NEAR(dark.a, 0.8 * 0.26, 0.005);  // L 0.2 x 1.3
}

TEST_F(NoteNodeTest, PrebakeFillsBothCachesOnce) {
    env.field.prebake(NoteStyle::Ornate);
    env.field.prebake(NoteStyle::Ornate);
    EXPECT_EQ(env.loads.size(), 13u);
    for (const auto& [path, n] : env.loads) EXPECT_EQ(n, 1) << path;
    EXPECT_NE(env.field.smooth_tex(NoteNode::HALO_PATHS[2]), nullptr);
    EXPECT_TRUE(env.field.smooth_tex(NoteNode::TEX_FIRE)->has_mipmaps());
}

TEST_F(NoteNodeTest, ActiveHoldPulsesAndRedrawsOnProgress) {
    NoteNode v(env.field);
    ChartNote n = note(NoteKind::Hold, 1.0);
    n.dur = 1.0;
    v.configure(n, 1.0, 600);
    v.update_visual(1.0, 0, 0.016);
    v.set_active();
    const int before = v.redraw_count();
    v.set_progress(0.0005);  // below 0.001: ignored
    EXPECT_EQ(v.redraw_count(), before);
    v.set_progress(0.5);
    EXPECT_EQ(v.redraw_count(), before + 1);
    v.update_visual(1.1, 0, 0.1);
    EXPECT_NEAR(v.scale().x, 1.0 + 0.025 * std::sin(0.9), 1e-6);
    EXPECT_EQ(v.position(), Vec2(0, 0));
}

}  // namespace
}  // namespace qv
