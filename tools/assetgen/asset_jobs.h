#pragma once
// The generator's work split into independent jobs, longest first, for a thread pool.
#include <functional>
#include <string>
#include <vector>

namespace qv::assetgen {

struct AssetJob {
    std::string name;
    std::function<bool(const std::string& out_dir)> run;
};

[[nodiscard]] std::vector<AssetJob> asset_jobs();

}  // namespace qv::assetgen
