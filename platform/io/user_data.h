#pragma once
// The per-user data folder: $XDG_DATA_HOME/quorvale, else ~/.local/share/quorvale (created on demand).
#include <string>
#include <string_view>

namespace qv {

// The folder's path, created with its parents when missing. Empty when it cannot be created.
[[nodiscard]] std::string user_data_dir();
// A file in the folder: user_data_path("quorvale.cfg").
[[nodiscard]] std::string user_data_path(std::string_view name);
// Points the folder elsewhere (tests, a portable install); an empty path restores the default.
void set_user_data_dir(std::string path);

}  // namespace qv
