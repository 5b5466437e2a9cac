#pragma once
// A frozen world for the play-field views: a field context with a fixed decoration clock, textures
// made in memory (or none at all, for the empty resource folder), the desktop mode and an effects
// scale the test sets. The views are lent `field` and must go before it.
#include <map>
#include <string>

#include "game/field/field_context.h"
#include "game/field/note_node.h"
#include "platform/render/image.h"

namespace qv::test {

struct FieldEnv {
    double clock = 12.5;
    double fx = 1.0;
    bool desktop = true;
    bool textures = true;
    std::map<std::string, int> loads;  // image loads per path
    FieldContext field{FieldContext::Env{
        .fx_scale = [this] { return fx; },
        .desktop = [this] { return desktop; },
        .clock = [this] { return clock; },
        .key_font = [] { return std::shared_ptr<Font>(); },
        .load_image =
            [this](std::string_view path) {
                ++loads[std::string(path)];
                if (!textures) return Image{};
                Image img(64, 64);
                img.fill(Color{0.8f, 0.6f, 0.4f, 1.0f});
                return img;
            },
        .load_shader = [](std::string_view) { return std::shared_ptr<Shader>(); },
        .take_decoded = {},  // nothing is streamed ahead: every picture is loaded
        .decoding_ahead = {},
        .forgo_decoded = {},
    }};

    FieldEnv() = default;
    FieldEnv(const FieldEnv&) = delete;
    FieldEnv& operator=(const FieldEnv&) = delete;
};

}  // namespace qv::test
