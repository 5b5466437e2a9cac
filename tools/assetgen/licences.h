#pragma once
// The licence list shipped with the packaged resources: what we generated and what we fetched.
#include <string>

namespace qv::assetgen {

bool write_licences(const std::string& out_dir);

}  // namespace qv::assetgen
