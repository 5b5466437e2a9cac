// Every play-field view over an empty resource folder, with the views' own defaults (texture
// streamer, packaged files, the kit's fonts): each still draws its fallback, and each missing file is
// named in the log once however many views and plays ask for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/field/field_context.h"
#include "game/field/field_ui.h"
#include "game/field/fx_layer.h"
#include "game/field/judgment_line.h"
#include "game/field/key_rail.h"
#include "game/field/note_node.h"
#include "game/field/rank_medallion.h"
#include "game/field/tilt_gauge.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/core/log.h"
#include "platform/io/resources.h"
#include "platform/render/glyph_cache.h"
#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

class FieldEmptyResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("qv_field_empty_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(dir);
        Resources::set_root(dir.string());
        field.env.clock = [] { return 4.0; };
        // The kit's font for the key tags, as the main scene lends it.
        field.env.key_font = []() -> std::shared_ptr<Font> {
            return UiKit::get() ? UiKit::get()->font_ui() : nullptr;
        };
        fx_env.seed = [] { return uint64_t{9}; };
        fx_env.missing = [this](std::string_view p) { field.report_missing(p); };
    }
    void TearDown() override {
        Resources::set_root("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    size_t vertices(CanvasItem& item) {
        return item.update_draw_list(1.0f, true, {}, nullptr, &glyphs).vertices().size();
    }
    GlyphCache glyphs;  // the recorder's, as a renderer lends it
    // One play's views, driven for a few frames; returns how much each drew.
    struct Drawn {
        std::vector<size_t> notes;
        std::vector<size_t> lines;
        size_t fx = 0, medallion = 0, rail = 0, gauge = 0;
    };
    Drawn play(SceneTree& tree) {
        Drawn d;
        Node* root = tree.root()->make_child<Node2D>("Field");
        for (NoteKind k : {NoteKind::Tap, NoteKind::Drag, NoteKind::Flick, NoteKind::Hold, NoteKind::Pulse,
                           NoteKind::Trace}) {
            auto* v = root->add(std::make_unique<NoteNode>(field));
            ChartNote n;
            n.kind = k;
            n.t = 1.0;
            n.dur = 0.6;
            if (k == NoteKind::Trace) n.path = {{-40, 0}, {0, -30}, {40, 0}};
            v->configure(n, 1.0, 600);
            v->update_visual(1.0, 0, 1.0 / 60.0);
            if (k == NoteKind::Hold || k == NoteKind::Trace) {
                v->set_active();
                v->set_progress(0.5);
            }
            v->update_visual(1.0, 0, 1.0 / 60.0);
            size_t n_drawn = vertices(*v);
            for (size_t i = 0; i < NotePart::LAYERS; ++i)
                n_drawn += vertices(*v->part(static_cast<NotePart::Layer>(i)));
            d.notes.push_back(n_drawn);
        }
        for (int i = 0; i < 3; ++i) {
            auto* l = root->add(std::make_unique<JudgmentLine>(field));
            l->set_curve(i == 1 ? 40 : 0);
            l->set_flat_draw(i == 2);
            l->update_visual(1.0 / 60.0, 0.8);
            d.lines.push_back(vertices(*l));
        }
        auto* fx = root->add(std::make_unique<FxLayer>(fx_env));
        fx->burst({300, 300}, Color{0, 1, 0.8f, 1});
        fx->ring({300, 300}, Color{0, 1, 0.8f, 1});
        fx->miss_crack({500, 300});
        fx->trail_dot({600, 300}, Color{0.3f, 1, 0.7f, 1});
        fx->update(1.0 / 60.0);
        d.fx = vertices(*fx);
        auto* m = tree.root()->add(std::make_unique<RankMedallion>(ui));
        m->set_size({248, 248});
        m->configure("S", Color{1, 0.3f, 0.6f, 1}, Color{0, 1, 0.8f, 1});
        m->set_reveal_amount(1.0);
        d.medallion = vertices(*m);
        auto* rail = tree.root()->add(std::make_unique<KeyRail>(ui));
        rail->set_size(KeyRail::PANEL_SIZE);
        d.rail = vertices(*rail);
        auto* gauge = tree.root()->add(std::make_unique<TiltGauge>(ui));
        gauge->update_state(12, 10, 1, 0.1);
        d.gauge = vertices(*gauge);
        for (int i = 0; i < 5; ++i) {
            tree.step(1.0 / 60.0);
            fx->update(1.0 / 60.0);
        }
        root->queue_free();
        m->queue_free();
        rail->queue_free();
        gauge->queue_free();
        tree.step(0.0);
        return d;
    }

    std::filesystem::path dir;
    FieldContext field;                             // lent to the views, as the main scene lends its own
    FxLayer::Env fx_env = FxLayer::resource_env();  // lent to the effect layers
    // The kit's fonts when a test installs it, as the play screen lends them; texts stay keys.
    FieldUi ui{FieldUi::Env{
        .font_ui = []() -> std::shared_ptr<Font> { return UiKit::get() ? UiKit::get()->font_ui() : nullptr; },
        .font_display = []() -> std::shared_ptr<Font> {
            return UiKit::get() ? UiKit::get()->font_display() : nullptr;
        },
        .text = {},
        .desktop = {}}};
};

TEST_F(FieldEmptyResourcesTest, EveryViewDrawsItsFallbackAndEachMissingFileIsLoggedOnce) {
    LogCapture log;
    SceneTree tree;
    UiKit::install(tree, GameDataParts());  // no data service: the default settings
    tree.step(0.0);
    FxLayer::prewarm(fx_env);  // as the main scene does at start-up
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const Drawn d = play(tree);
        for (size_t i = 0; i < d.notes.size(); ++i) EXPECT_GT(d.notes[i], 0u) << "note " << i;
        for (size_t i = 0; i < d.lines.size(); ++i) EXPECT_GT(d.lines[i], 0u) << "line " << i;
        EXPECT_GT(d.fx, 0u);
        EXPECT_GT(d.medallion, 0u);
        EXPECT_GT(d.rail, 0u);
        EXPECT_GT(d.gauge, 0u);
    }
    // The files only some looks or palette steps use, tried now as well.
    JudgmentLine line(field);
    for (int step = 0; step < 4; ++step) {
        line.update_visual(1.0 / 60.0, 0.8);
        line.advance_palette();
    }
    field.prebake(NoteStyle::Ornate);
    auto times = [&](std::string_view path) {
        int n = 0;
        for (const auto& e : log.entries()) n += e.message.ends_with(path);
        return n;
    };
    std::vector<std::string> want;
    for (auto p :
         {NoteNode::TEX_ORB, NoteNode::TEX_RING, NoteNode::TEX_STAR, NoteNode::TEX_SPARK, NoteNode::TEX_TRACE,
          NoteNode::TEX_SIGIL, NoteNode::TEX_AURA, NoteNode::TEX_FIRE, NoteNode::TEX_CFLAME})
        want.emplace_back(p);
    for (const std::string& p : JudgmentLine::LINE_TEX) want.push_back(p);
    for (const std::string& p : JudgmentLine::HALO_TEX) want.push_back(p);
    for (auto p : FxLayer::DROVAN_DIRS) want.emplace_back(p);
    for (auto p : FxLayer::RING_TEXTURES) want.emplace_back(p);
    for (auto p : FxLayer::PARTICLE_TEXTURES) want.emplace_back(p);
    want.emplace_back(FxLayer::FLASH_TEXTURE);
    for (const auto& grade : FxLayer::GRADE_TEXTURES)
        for (auto p : grade) want.emplace_back(p);
    for (const std::string& p : want) EXPECT_EQ(times(p), 1) << p;
    // The three shaders: the loader names each once, not once per view or per play.
    for (std::string_view s : {"fx_note_glow.glsl", "fx_bgm_pulse.glsl", "fx_hit_flash.glsl"})
        EXPECT_EQ(times(s), 1) << s;
}

}  // namespace
}  // namespace qv
