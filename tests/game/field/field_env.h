#pragma once
// A frozen world for the play-field views: a fixed decoration clock, textures made in memory (or none
// at all, for the empty resource folder), the desktop mode and an effects scale the test sets.
#include <map>
#include <string>

#include "game/field/note_node.h"
#include "platform/render/image.h"

namespace qv::test {

struct FieldEnv {
    double clock = 12.5;
    double fx = 1.0;
    bool desktop = true;
    bool textures = true;
    std::map<std::string, int> loads;  // image loads per path

    FieldEnv() {
        NoteNode::reset_env();
        NoteNode::Env& e = NoteNode::env();
        e.clock = [this] { return clock; };
        e.fx_scale = [this] { return fx; };
        e.desktop = [this] { return desktop; };
        e.key_font = [] { return std::shared_ptr<Font>(); };
        e.load_image = [this](std::string_view path) {
            ++loads[std::string(path)];
            if (!textures) return Image{};
            Image img(64, 64);
            img.fill(Color{0.8f, 0.6f, 0.4f, 1.0f});
            return img;
        };
        e.load_shader = [](std::string_view) { return std::shared_ptr<Shader>(); };
    }
    ~FieldEnv() { NoteNode::reset_env(); }
    FieldEnv(const FieldEnv&) = delete;
    FieldEnv& operator=(const FieldEnv&) = delete;
};

}  // namespace qv::test
