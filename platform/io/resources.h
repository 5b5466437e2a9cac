#pragma once
// The packaged resources: read-only files under one root, addressed by names such as
// "assets/chart/x.json". A name that is absolute, holds "." or ".." or an empty segment, or carries
// a scheme ("res://", "file:") is refused with a warning: resources never leave the root.
//
// The root, first found wins: the flag "--resource-dir=PATH" (or "--resource-dir PATH"), the
// environment switch QV_RESOURCE_DIR, a "res" folder next to the executable (an install, and the
// build tree, where the game sits beside its "res"), then the build tree's folder of this checkout.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Resources {
  public:
    [[nodiscard]] static std::string find_root(std::span<const std::string> args);
    // The program sets the root at start-up from its own arguments: set_root(find_root(args)).
    static void set_root(std::string root);   // "" finds it again
    [[nodiscard]] static std::string root();  // unset: found on first use without arguments

    [[nodiscard]] static bool is_valid_name(std::string_view name);                  // silent check
    [[nodiscard]] static std::optional<std::string> path_of(std::string_view name);  // warns when refused
    [[nodiscard]] static bool exists(std::string_view name);  // a file (not a folder) under the root
    [[nodiscard]] static std::optional<std::string> read_text(std::string_view name);
    [[nodiscard]] static std::optional<std::vector<uint8_t>> read_bytes(std::string_view name);
    // The names of the files (not folders) directly in a folder, sorted; "" is the root itself.
    [[nodiscard]] static std::vector<std::string> list_files(std::string_view folder);
};

}  // namespace qv
