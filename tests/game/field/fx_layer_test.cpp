// The hit effects layer: burst counts and resets, pools and cursors, record caps, clearing, aging,
// the spark folder filter and the fallbacks for missing files.
#include "game/field/fx_layer.h"
#include "game/data/palette.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

// Drives FxLayer through a fake environment of lambdas, so bursts, rings, cracks and trail sparks
// can be checked without real files or shaders. A test puts a layer in the tree, triggers effects
// and then moves time on: update() ages the layer's own records and flashes, while tree.step()
// also runs the particle emitters. Results are read from the record lists, pool cursors and draw
// lists. The lambdas read the fixture's flags at the moment they are called, so a test can change
// the effect scale or make textures appear while a layer is running.
class FxLayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FxLayer::Env& e = env;
        // A fixed seed makes random spreads and crack shapes repeat from run to run, so a failure
        // can be reproduced.
        e.seed = [] { return uint64_t{1234}; };
        e.fx_scale = [this] { return fx; };
        e.exists = [this](std::string_view p) {
            // The prefix covers both the drovan_hit and drovan_base folders. Clearing the flag
            // makes their files look absent while list_files still names them, which separates the
            // two questions for the fallback test.
            return !std::string(p).starts_with("assets/particles/drovan") || drovan;
        };
        e.list_files = [](std::string_view folder) -> std::vector<std::string> {
            if (folder == "assets/particles/drovan_hit")
                return {"flame_02.png", "smoke_01.png", "spark_02.png", "notes.txt"};
            return {"circle_01.png", "dirt_3.png",   "magic_05.png",
                    "scorch_1.png",  "symbol_a.png", "window_b.png"};
        };
        e.texture = [this](std::string_view p) -> std::shared_ptr<Texture> {
            if (!textures) return nullptr;
            // The map lookup inserts a null entry for a new path, and the reference then fills it,
            // so a path gives the same texture on every call. The 256 px width is the divisor in
            // the flash scale test.
            auto& t = made[std::string(p)];
            if (!t) t = Texture::create(256, 256);
            return t;
        };
        e.request = [this](std::span<const std::string> paths) {
            requested.insert(paths.begin(), paths.end());
        };
        e.load_shader = [](std::string_view) { return std::shared_ptr<Shader>(); };
    }
    FxLayer* add_layer() { return tree.root()->add(std::make_unique<FxLayer>(env)); }

    FxLayer::Env env;  // lent to the layers, which the tree below frees first
    double fx = 1.0;
    bool textures = true;
    bool drovan = true;
    std::map<std::string, std::shared_ptr<Texture>> made;
    std::set<std::string> requested;
    SceneTree tree;
};

TEST_F(FxLayerTest, NothingHappensBeforeTheLayerStarts) {
    // This layer never joins the tree, so it has not started, and a burst on it must leave no
    // record.
    FxLayer layer(env);
    layer.burst({100, 100}, Color{1, 1, 1, 1});
    EXPECT_FALSE(layer.started());
    EXPECT_TRUE(layer.glows().empty());
}

TEST_F(FxLayerTest, BurstCountsScaleWithEffectsAndStayInRange) {
    FxLayer* layer = add_layer();
    struct Row {
        double fx;
        int count, amount;
    };
    // Counts are scaled, rounded to the nearest whole and held within 3 to 18: 12 x 0.55 = 6.6
    // gives 7 and 12 x 1.35 = 16.2 gives 16, while 1 rises to 3 and 30 drops to 18.
    const Row rows[] = {{1.0, 1, 3}, {1.0, 30, 18}, {0.55, 12, 7}, {1.35, 12, 16}, {1.0, 12, 12}};
    for (const Row& r : rows) {
        fx = r.fx;
        // The cursor names the emitter the next burst will take and moves on with that burst, so
        // it has to be read first.
        const int i = layer->emitter_cursor(0);
        layer->burst({100, 100}, Color{1, 1, 1, 1}, r.count);
        EXPECT_EQ(layer->emitter(0, i)->amount(), r.amount) << r.fx << " " << r.count;
    }
}

TEST_F(FxLayerTest, GradeOutsideRangeUsesGoodEmittersAndFlash) {
    FxLayer* layer = add_layer();
    // Grade 3 is outside 0 to 2 and is treated as 2: pool 2 advances, pool 0 stays put, and the
    // glow record stores 2 rather than the value passed in.
    layer->burst({10, 10}, Color{1, 0, 0, 1}, 12, 1.0, 3);
    EXPECT_EQ(layer->emitter_cursor(2), 1);
    EXPECT_EQ(layer->emitter_cursor(0), 0);
    const auto& f = layer->flash(0);
    EXPECT_TRUE(f.sprite->is_visible());
    // w = 1 - 0.36; px = (112 + 84) x w; over a 256 px texture.
    EXPECT_NEAR(f.base_scale, 196.0 * 0.64 / 256.0, 1e-9);
    EXPECT_EQ(std::get<float>(*f.material->get_shader_parameter("strength")), 0.64f);
    ASSERT_EQ(layer->glows().size(), 1u);
    EXPECT_EQ(layer->glows()[0].grade, 2);
}

TEST_F(FxLayerTest, APulseBurstLeavesNothingBehindForTheNextBurstOnItsEmitter) {
    textures = false;  // 1 px squares: the drawing shows where each particle is
    FxLayer* layer = add_layer();
    const Vec2 at{400, 300};
    // How far the emitter's particles lie from the burst point (its own origin).
    auto spread = [&] {
        float far = 0;
        for (const Vertex& v : layer->emitter(0, 0)->update_draw_list().vertices())
            far = std::max(far, v.position.length());
        return far;
    };
    layer->burst(at, Color{1, 1, 1, 1}, 18, 1.0, 0, NoteKind::Pulse);
    // The step is long enough to emit the particles but too short for them to travel, so the
    // spread shows the shape they started from.
    tree.step(1e-4);
    EXPECT_GT(spread(), 8.0f);  // from the ring
    // Four more bursts take the other emitters of the pool, which brings the cursor back to
    // emitter 0 for the tap that follows.
    for (int i = 1; i < 5; ++i) layer->burst(at, Color{1, 1, 1, 1}, 18);
    layer->burst(at, Color{1, 1, 1, 1}, 18, 1.0, 0, NoteKind::Tap);  // the same emitter again
    tree.step(1e-4);
    EXPECT_EQ(layer->emitter(0, 0)->active_count(), 18);
    EXPECT_LT(spread(), 2.0f);  // from one point
}

TEST_F(FxLayerTest, RecordCapsDropTheOldest) {
    FxLayer* layer = add_layer();
    // Radii run from 100 to 124. The 25th ring pushes out the one with radius 100, so 101 is now
    // in front. No time passes in this test, so a record can leave only through its cap.
    for (int i = 0; i < 25; ++i) layer->ring({0, 0}, Color{1, 1, 1, 1}, 100.0 + i);
    ASSERT_EQ(layer->rings().size(), 24u);
    EXPECT_EQ(layer->rings().front().max_radius, 101.0);
    EXPECT_EQ(layer->rings().front().tex, 1);  // the ring textures cycle
    // Nine misses of four cracks make 36, six over the cap of 30. The x of the origin tells which
    // miss a remaining crack came from.
    for (int i = 0; i < 9; ++i) layer->miss_crack({static_cast<float>(i), 0});
    ASSERT_EQ(layer->cracks().size(), 30u);
    EXPECT_EQ(layer->cracks().front().origin.x, 1.0f);  // the first crack's four and two of the second gone
    EXPECT_EQ(layer->cracks()[1].origin.x, 1.0f);
    EXPECT_EQ(layer->cracks()[2].origin.x, 2.0f);
    for (int i = 0; i < 130; ++i) layer->trail_dot({0, 0}, Color{1, 1, 1, 1});
    EXPECT_EQ(layer->trails().size(), 120u);
    for (int i = 0; i < 30; ++i) layer->burst({0, 0}, Color{1, 1, 1, 1});
    EXPECT_EQ(layer->glows().size(), 24u);
}

TEST_F(FxLayerTest, CrackSegmentsStayWithinTheirStepLengths) {
    FxLayer* layer = add_layer();
    layer->miss_crack({50, 50});
    ASSERT_EQ(layer->cracks().size(), 4u);
    for (const auto& c : layer->cracks()) {
        Vec2 p = c.origin;
        // A crack is a chain: the first length is measured from the origin and later ones from the
        // previous point. The small tolerance absorbs float rounding.
        for (Vec2 q : c.points) {
            EXPECT_GE(p.distance_to(q), 18.0f - 1e-3f);
            EXPECT_LE(p.distance_to(q), 46.0f + 1e-3f);
            p = q;
        }
        EXPECT_TRUE(c.color.is_equal_approx(palette::RED));
    }
}

TEST_F(FxLayerTest, RingGrowsTowardsItsRadiusAndFadesIn042Seconds) {
    FxLayer* layer = add_layer();
    layer->ring({0, 0}, Color{1, 1, 1, 1});
    double last = 14;
    int frames = 0;
    // The frame limit ends the loop if a ring never expires. Since 0.42 x 60 = 25.2, the ring
    // outlives frame 25 and is removed on frame 26.
    while (!layer->rings().empty() && frames < 100) {
        layer->update(1.0 / 60.0);
        ++frames;
        if (!layer->rings().empty()) {
            EXPECT_GT(layer->rings()[0].radius, last);
            EXPECT_LT(layer->rings()[0].radius, 96.0);
            last = layer->rings()[0].radius;
        }
    }
    EXPECT_EQ(frames, 26);  // 0.42 s at 60 frames per second
    EXPECT_GT(last, 85.0);
}

TEST_F(FxLayerTest, LongFrameLandsARingOnItsRadius) {
    FxLayer* layer = add_layer();
    layer->ring({0, 0}, Color{1, 1, 1, 1}, 60.0);
    // The frame is shorter than the 0.42 s life, so the ring survives it. An unclamped step of
    // 2.55 times the remaining way would carry it past 60.
    layer->update(0.3);  // 8.5 x 0.3 = 2.55: clamped to one full step
    ASSERT_EQ(layer->rings().size(), 1u);
    EXPECT_DOUBLE_EQ(layer->rings()[0].radius, 60.0);
    layer->update(-1.0);  // a backwards frame ages nothing
    EXPECT_EQ(layer->rings().size(), 1u);
}

TEST_F(FxLayerTest, TrailSparkRisesThenSinks) {
    FxLayer* layer = add_layer();
    layer->trail_dot({200, 200}, Color{1, 1, 1, 1});
    const float y0 = layer->trails()[0].pos.y;
    // Screen y grows downwards, so the smallest y seen here is the highest point of the spark's
    // path.
    float lowest = y0;
    for (int i = 0; i < 18; ++i) {
        layer->update(1.0 / 60.0);
        if (layer->trails().empty()) break;
        lowest = std::min(lowest, layer->trails()[0].pos.y);
    }
    EXPECT_LT(lowest, y0);
    EXPECT_GT(layer->trails()[0].vel.y, 0.0f);  // falling by now
}

TEST_F(FxLayerTest, ClearHidesAFlashAtOnceAndLeavesNothingToDraw) {
    FxLayer* layer = add_layer();
    layer->burst({100, 100}, Color{1, 1, 1, 1});
    layer->ring({100, 100}, Color{1, 1, 1, 1});
    layer->update(0.01);
    EXPECT_FALSE(layer->update_draw_list().is_empty());
    layer->clear();
    // Checked before any update, so clear() itself has to hide the flash. The records are judged
    // by the next draw list and the particles after a tree step.
    EXPECT_FALSE(layer->flash(0).sprite->is_visible());
    layer->update(0.01);
    EXPECT_TRUE(layer->update_draw_list().is_empty());
    tree.step(0.01);
    EXPECT_EQ(layer->emitter(0, 0)->active_count(), 0);
}

TEST_F(FxLayerTest, FlashLastsSixteenHundredthsAndGrows) {
    FxLayer* layer = add_layer();
    layer->burst({0, 0}, Color{1, 1, 1, 1}, 12, 1.0, 0);
    const auto& f = layer->flash(0);
    // Half of 0.16 s leaves a life of 0.5, and the sprite has grown to 1 + 0.55 x 0.5 = 1.275
    // times its base scale. The next update brings the total to 0.17 s, past the end.
    layer->update(0.08);
    EXPECT_NEAR(f.life, 0.5, 1e-9);
    EXPECT_NEAR(f.sprite->scale().x, f.base_scale * (1 + 0.55 * 0.5), 1e-6);
    layer->update(0.09);
    EXPECT_FALSE(f.sprite->is_visible());
    for (int i = 0; i < 13; ++i) layer->burst({0, 0}, Color{1, 1, 1, 1});
    EXPECT_TRUE(layer->flash(1).sprite->is_visible());  // the 13th flash reused the first's neighbour in turn
}

TEST_F(FxLayerTest, SparkFoldersAreFilteredAndMissingFilesFallBack) {
    // Set before the layer joins the tree, so it already holds when the texture paths are chosen.
    drovan = false;
    FxLayer* layer = add_layer();
    // The hit folder comes before the base folder, and flame, spark, circle and magic images stay.
    // Smoke, dirt, scorch, symbol and window images and the text file are dropped. The list
    // follows the folder listing, even though exists() denies these files.
    const std::vector<std::string> want = {
        "assets/particles/drovan_hit/flame_02.png", "assets/particles/drovan_hit/spark_02.png",
        "assets/particles/drovan_base/circle_01.png", "assets/particles/drovan_base/magic_05.png"};
    EXPECT_EQ(layer->spark_list(), want);
    EXPECT_EQ(layer->emitter_texture_path(0, 1), "assets/sprites/notes/hit_magic.png");
    EXPECT_EQ(layer->emitter_texture_path(1, 1), "assets/particles/hit_star.png");
    EXPECT_EQ(layer->emitter_texture_path(2, 0), "assets/sprites/notes/hit_circle.png");
    EXPECT_EQ(layer->emitter_texture_path(2, 2), "assets/particles/hit_flare.png");
    for (const auto& s : want) EXPECT_TRUE(requested.count(s)) << s;
    EXPECT_TRUE(requested.count(std::string(FxLayer::FLASH_TEXTURE)));
    EXPECT_TRUE(requested.count(std::string(FxLayer::TRAIL_TEXTURE)));
    EXPECT_EQ(requested.size(), 1u + 4 + 3 + 1 + 15 + 4 - 7);  // shared paths counted once
}

TEST_F(FxLayerTest, WithoutTexturesEverythingStillDrawsItsFallback) {
    textures = false;
    FxLayer* layer = add_layer();
    layer->burst({10, 10}, Color{1, 1, 1, 1});
    layer->ring({10, 10}, Color{1, 1, 1, 1});
    layer->miss_crack({10, 10});
    layer->trail_dot({10, 10}, Color{1, 1, 1, 1});
    layer->update(0.01);
    EXPECT_NEAR(layer->flash(0).base_scale, 196.0 / 512.0, 1e-9);  // width assumed 512
    EXPECT_FALSE(layer->emitter_has_texture(0, 0));
    const DrawList& list = layer->update_draw_list();
    EXPECT_FALSE(list.is_empty());
    for (const auto& cmd : list.commands()) EXPECT_EQ(cmd.texture, nullptr);  // outlines, cracks and discs
    // The environment reads this flag on every call, so the next update can obtain the textures
    // that were refused at the start.
    textures = true;
    layer->update(0.01);  // textures that arrive later are filled in
    EXPECT_TRUE(layer->emitter_has_texture(0, 0));
    EXPECT_NE(layer->flash(0).sprite->texture(), nullptr);
}

}  // namespace
}  // namespace qv
