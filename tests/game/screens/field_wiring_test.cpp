// The field wiring points the play views at the effects scale and input mode of the live data service,
// and at the pictures the texture streamer decodes ahead.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "game/field/field_context.h"
#include "game/field/field_ui.h"
#include "game/field/fx_layer.h"
#include "game/screens/shell/field_wiring.h"
#include "game/services/game_data.h"
#include "game/services/tex_stream.h"
#include "platform/io/resources.h"
#include "platform/scene/scene_tree.h"
#include "support/memory_file_system.h"

namespace qv {
namespace {

TEST(FieldWiring, ViewsReadTheEffectsScaleAndModeOfTheLiveService) {
    test::MemoryFileSystem fs;
    fs.install_as_current();
    std::map<std::string, std::string> env = {{"QV_FAKE_HANDHELD", "1"}};
    FieldContext field;  // the note views', as the main scene builds it
    FieldUi ui;          // the HUD's, as a play screen builds it
    FxLayer::Env fx;     // the hit effects', likewise
    {
        SceneTree tree;
        GameDataOptions o;
        o.resource_root = "/res";
        o.save_path = "/user/quorvale.cfg";
        o.env = [&env](std::string_view name) {
            const auto it = env.find(std::string(name));
            return it == env.end() ? std::string() : it->second;
        };
        o.today = [] { return std::string("2026-12-31"); };
        GameData* gd = tree.add_service_of(std::make_unique<GameData>(std::move(o)));
        tree.step(0.0);
        EXPECT_TRUE(field.desktop()) << "before the wiring, the field knows no service";
        field.env = FieldWiring::field_env(GameDataParts(gd));
        ui = FieldWiring::field_ui(GameDataParts(gd));
        fx = FieldWiring::fx_env(GameDataParts(gd), field);
        EXPECT_FALSE(field.desktop());
        EXPECT_FALSE(ui.desktop());
        EXPECT_DOUBLE_EQ(field.fx_scale(), 0.55);  // a handheld starts at the low level
        gd->settings().set_setting(SettingKey::FxLevel, EffectLevel::High);
        EXPECT_DOUBLE_EQ(field.fx_scale(), 1.35);
        EXPECT_DOUBLE_EQ(fx.fx_scale(), 1.35);
        gd->settings().set_session_quality(0.4, false);
        EXPECT_DOUBLE_EQ(fx.fx_scale(), 0.4);
    }
    // With the service gone the views fall back to the full scale on the desktop.
    EXPECT_DOUBLE_EQ(field.fx_scale(), 1.0);
    EXPECT_TRUE(field.desktop());
    EXPECT_TRUE(ui.desktop());
    EXPECT_DOUBLE_EQ(fx.fx_scale(), 1.0);
}

// What a play's prebake loads is asked of the texture streamer as the play is chosen: the build then
// waits for it while it is on its way and decodes none of it itself. The trail the hit effects draw from
// the streamer keeps its copy there; the rest leave only the GPU's. The flame sheets are asked for only
// when the play's notes are ornate.
TEST(FieldWiring, APrebakeTakesThePicturesStreamedAheadAndLeavesTheTrailItsCopy) {
    Resources::set_root(QV_TEST_RESOURCE_DIR);
    for (const NoteStyle style : {NoteStyle::Standard, NoteStyle::Ornate}) {
        SCOPED_TRACE(static_cast<int>(style));
        TexStream::reset();
        int decodes = 0;
        FieldContext::Env env = FieldWiring::field_env(GameDataParts());
        env.load_image = [&decodes, load = env.load_image](std::string_view p) { return ++decodes, load(p); };
        FieldContext field(std::move(env));
        EXPECT_FALSE(field.awaiting_decoded(style)) << "nothing was asked for";
        FieldWiring::request_prebake(field, style);
        EXPECT_TRUE(field.awaiting_decoded(style));
        for (std::string_view p : FieldContext::ORNATE_PATHS)
            EXPECT_EQ(TexStream::is_pending(p), style == NoteStyle::Ornate) << p;
        for (int i = 0; i < 2000 && TexStream::pending_count() > 0; ++i) {
            (void)TexStream::poll(100.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(TexStream::pending_count(), 0);
        EXPECT_FALSE(field.awaiting_decoded(style));
        field.prebake(style);
        EXPECT_EQ(decodes, 0);
        EXPECT_NE(field.smooth_tex(NoteNode::TEX_SIGIL)->view_parent(), nullptr) << "packed";
        ASSERT_NE(TexStream::get_tex(FxLayer::TRAIL_TEXTURE), nullptr);
        EXPECT_TRUE(TexStream::get_tex(FxLayer::TRAIL_TEXTURE)->has_pixels());
        EXPECT_FALSE(TexStream::get_tex(NoteNode::TEX_SIGIL)->has_pixels());
        EXPECT_FALSE(TexStream::get_tex(NoteNode::HALO_PATHS[0])->has_pixels());
        // A prebaked context asks for nothing more.
        TexStream::reset();
        FieldWiring::request_prebake(field, style);
        EXPECT_EQ(TexStream::pending_count(), 0);
    }
    TexStream::reset();
    Resources::set_root("");
}

}  // namespace
}  // namespace qv
