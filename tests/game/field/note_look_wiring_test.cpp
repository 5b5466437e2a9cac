// GameData's note-look hook reaches the note views: the settings at start and every change after.
#include <gtest/gtest.h>

#include "field_env.h"
#include "game/field/note_node.h"
#include "game/services/game_data.h"
#include "platform/scene/scene_tree.h"
#include "support/memory_file_system.h"

namespace qv {
namespace {

// Installing the hook copies the current settings into the static look of NoteNode, and later
// setting changes pass through it to the same place. A view without a look of its own reads that
// static look and redraws at its next update. The look starts at non-default values so that the
// install has something visible to replace.
TEST(NoteLookWiring, SettingsReachEveryViewThroughTheHook) {
    test::FieldEnv env;
    test::MemoryFileSystem fs;
    fs.install_as_current();
    SceneTree tree;
    GameDataOptions o;
    o.resource_root = "/res";
    o.save_path = "/user/quorvale.cfg";
    o.env = [](std::string_view) { return std::string(); };
    o.today = [] { return std::string("2026-12-31"); };
    GameData* gd = tree.add_service_of(std::make_unique<GameData>(std::move(o)));
    NoteNode::set_look(NoteStyle::Minimal, NoteShape::Star);
    NoteNode::install_look_hook(*gd);
    EXPECT_EQ(NoteNode::style_mode, NoteStyle::Standard);
    EXPECT_EQ(NoteNode::shape_mode, NoteShape::Circle);
    tree.step(0.0);
    NoteNode v;
    v.configure(ChartNote{}, 1.0, 600);
    v.update_visual(0.0, 0, 0.016);
    const int before = v.redraw_count();
    gd->set_setting(SettingKey::NoteStyle, NoteStyle::Ornate);
    gd->set_setting(SettingKey::NoteShape, NoteShape::Star);
    EXPECT_EQ(NoteNode::style_mode, NoteStyle::Ornate);
    EXPECT_EQ(NoteNode::shape_mode, NoteShape::Star);
    v.update_visual(0.0, 0, 0.016);
    // Two settings changed between frames cost one redraw, not two.
    EXPECT_EQ(v.redraw_count(), before + 1);
    // The look is static and outlives this test, so it is put back for later ones.
    NoteNode::set_look(NoteStyle::Standard, NoteShape::Circle);
}

}  // namespace
}  // namespace qv
