#include "tools/assetgen/asset_jobs.h"

#include "tools/assetgen/file_util.h"
#include "tools/assetgen/song_assets.h"
#include "tools/assetgen/song_style.h"

namespace qv::assetgen {

std::vector<AssetJob> asset_jobs() {
    std::vector<AssetJob> jobs;
    const int count = static_cast<int>(song_styles().size());
    // Longer songs first so the pool finishes together.
    for (int i = count - 1; i >= 0; --i) {
        jobs.push_back({std::string("song ") + song_styles()[i].id, [i](const std::string& out) {
                            const SongAssets a = make_song_assets(i);
                            return write_bytes(out + "/assets/audio/" + a.id + ".ogg", a.ogg) &&
                                   write_text(out + "/assets/chart/" + a.id + ".json", a.chart_json) &&
                                   write_text(out + "/assets/chart/_melody/" + a.id + ".json", a.melody_json);
                        }});
    }
    return jobs;
}

}  // namespace qv::assetgen
