#pragma once
// Shader: a GLSL fragment program for canvas items. The file holds a function
//     vec4 shade(vec4 color)   // color = texture sample * vertex colour; returns the final colour
// and any `uniform` it needs. The prelude provides: v_uv (texture UV; 0..1 across a filled rect),
// v_position (window pixels), local_position() (the fragment in the item's own space, e.g. across a
// label's text for a gradient), u_texture, u_time, u_screen_pixel_size, screen_uv(), and, when the code
// uses them, u_screen (the frame drawn so far) and u_screen_blur (a blurred copy) for glass effects.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class Shader {
  public:
    Shader(std::string name, std::string code);

    [[nodiscard]] static std::shared_ptr<Shader> from_code(std::string name, std::string code);
    [[nodiscard]] static std::shared_ptr<Shader> load_file(
        const std::string& path);  // null + warning on failure
    // By resource name ("shaders/vignette.glsl"): the packaged resources, or the loader set below.
    [[nodiscard]] static std::shared_ptr<Shader> load(std::string_view resource_name);
    using SourceLoader = std::function<std::optional<std::string>(std::string_view resource_name)>;
    static void set_source_loader(SourceLoader loader);  // the resource layer plugs in here

    // Builds the shader's program on the drawing backend now rather than at its first draw. The
    // backend installs the preparer; without one (headless) this does nothing and returns true.
    using Preparer = std::function<bool(const Shader&)>;
    static void set_preparer(Preparer preparer);
    static bool prepare(const Shader& shader);

    [[nodiscard]] const std::string& name() const { return _name; }
    [[nodiscard]] const std::string& code() const { return _code; }
    [[nodiscard]] bool reads_screen() const { return _reads_screen; }       // uses u_screen or u_screen_blur
    [[nodiscard]] bool reads_sharp_screen() const { return _reads_sharp; }  // uses u_screen itself
    // Uses local_position(): its items are drawn in their own space, one instance each. Shaders that
    // do not can be batched with their neighbours like plain drawing.
    [[nodiscard]] bool reads_local() const { return _reads_local; }
    [[nodiscard]] uint64_t id() const { return _id; }

  private:
    std::string _name;
    std::string _code;
    bool _reads_screen = false;
    bool _reads_sharp = false;
    bool _reads_local = false;
    uint64_t _id = 0;
};

}  // namespace qv
