#pragma once
// ShaderMaterial: one shader plus its parameter values by uniform name. One instance per item
// (items sharing an instance batch together).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/vec2.h"
#include "platform/core/vec3.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"

namespace qv {

using ShaderParameter = std::variant<float, Vec2, Vec3, Color, std::shared_ptr<Texture>>;

class ShaderMaterial {
  public:
    ShaderMaterial() = default;
    explicit ShaderMaterial(std::shared_ptr<Shader> shader) : _shader(std::move(shader)) {}

    [[nodiscard]] const std::shared_ptr<Shader>& shader() const { return _shader; }

    void set_shader_parameter(std::string_view name, ShaderParameter value);
    [[nodiscard]] const ShaderParameter* get_shader_parameter(std::string_view name) const;  // null if unset
    [[nodiscard]] const std::vector<std::pair<std::string, ShaderParameter>>& parameters() const {
        return _params;
    }
    [[nodiscard]] bool reads_screen() const { return _shader && _shader->reads_screen(); }
    // Grows with every change of the shader or a parameter (a cached picture is then stale).
    [[nodiscard]] uint64_t version() const { return _version; }

  private:
    std::shared_ptr<Shader> _shader;
    std::vector<std::pair<std::string, ShaderParameter>> _params;
    uint64_t _version = 0;
};

}  // namespace qv
