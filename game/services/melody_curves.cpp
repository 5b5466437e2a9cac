/*
 * Turns an id into a cache key, then answers from the map or parses the song's JSON file into it.
 */
#include "game/services/melody_curves.h"

#include "game/data/song_order.h"
#include "game/services/song_catalogue.h"

namespace qv {

const MelodyCurve& MelodyCurves::curve(std::string_view id) {
    // Called for every hit sound: a cached curve is found without building a string.
    const auto& meta_id = _catalogue.song_meta().id;
    const std::string_view key = !id.empty() ? id : meta_id ? std::string_view(*meta_id) : FIRST_SONG_ID;
    auto it = _curves.find(key);
    if (it != _curves.end()) return it->second;
    const std::string path = std::string(MELODY_DIR) + std::string(key) + ".json";
    MelodyCurve curve;
    // A failed read leaves the curve empty, and that is cached too, so the file is not tried again
    // on later calls.
    if (std::optional<std::string> text = _options.read_resource(path))
        curve = MelodyCurve::from_json(*text, path);
    // Map elements stay in place when others are added, so references returned earlier remain
    // valid.
    return _curves.emplace(std::string(key), std::move(curve)).first->second;
}

double MelodyCurves::span(std::string_view id) {
    const MelodyCurve& c = curve(id);
    return c.hi() - c.lo();
}

}  // namespace qv
