#pragma once
// MelodyCurves: each song's melody curve (lane and pitch over time), read on first use and kept for
// the run. An empty id means the selected song; a song without a curve file has an empty curve, whose
// values are NaN.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "game/data/game_data_options.h"
#include "game/data/melody_curve.h"

namespace qv {

class SongCatalogue;

class MelodyCurves {
  public:
    static constexpr std::string_view MELODY_DIR = "assets/chart/_melody/";

    MelodyCurves(const GameDataOptions& options, const SongCatalogue& catalogue)
        : _options(options), _catalogue(catalogue) {}

    [[nodiscard]] const MelodyCurve& curve(std::string_view id = {});
    [[nodiscard]] double lane_at(double t, std::string_view id = {}) { return curve(id).lane_at(t); }
    [[nodiscard]] double midi_at(double t, std::string_view id = {}) { return curve(id).midi_at(t); }
    [[nodiscard]] double center(std::string_view id = {}) { return curve(id).mid(); }
    [[nodiscard]] double span(std::string_view id = {});

  private:
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    const GameDataOptions& _options;
    const SongCatalogue& _catalogue;
    std::unordered_map<std::string, MelodyCurve, TextHash, std::equal_to<>> _curves;
};

}  // namespace qv
