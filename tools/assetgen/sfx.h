#pragma once
// The interface and hit sound effects, synthesised: short, tonal, with a clear fundamental.
#include <string>

namespace qv::assetgen {

bool write_sound_effects(const std::string& out_dir);

}  // namespace qv::assetgen
