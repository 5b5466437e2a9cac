/*
 * Parameters sit in a list searched by name; setting a known name overwrites its value in place.
 */
#include "platform/render/shader_material.h"

namespace qv {

void ShaderMaterial::set_shader_parameter(std::string_view name, ShaderParameter value) {
    ++_version;
    for (auto& [key, v] : _params)
        if (key == name) {
            v = std::move(value);
            return;
        }
    _params.emplace_back(std::string(name), std::move(value));
}

// The pointer holds only until a new name is added, which may move the list.
const ShaderParameter* ShaderMaterial::get_shader_parameter(std::string_view name) const {
    for (const auto& [key, v] : _params)
        if (key == name) return &v;
    return nullptr;
}

}  // namespace qv
