#pragma once
// One song's packaged files, made in memory: the Ogg Vorbis audio, the chart and the melody curve.
#include <cstdint>
#include <string>
#include <vector>

namespace qv::assetgen {

struct SongAssets {
    std::string id;
    std::vector<uint8_t> ogg;
    std::string chart_json;
    std::string melody_json;
    double seconds = 0.0;
};

[[nodiscard]] SongAssets make_song_assets(int index);

}  // namespace qv::assetgen
