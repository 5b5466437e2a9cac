#pragma once
// One catalogue entry: a chart file after sanitising. Members the file leaves out stay absent
// (std::nullopt) unless the catalogue completes them; the accessors of SongCatalogue supply defaults.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/data/difficulty_chart.h"
#include "platform/core/variant.h"

namespace qv {

struct SongChart {
    using Difficulty = std::pair<std::string, DifficultyChart>;

    std::vector<Difficulty> difficulties;  // valid difficulties only, in file order
    double bpm = 150.0;                    // 30..400
    double duration = 5.0;                 // seconds, 5..1800
    double preview = 0.3;                  // fraction of the audio where the menu preview starts, 0..0.9

    // Kept from the file whatever their type (converted to text or a number), completed by the catalogue.
    std::optional<std::string> id;
    std::optional<std::string> accent;
    std::optional<int> sector;
    std::optional<std::string> sector_name;

    // Carried over as text, unvalidated.
    std::optional<std::string> title, subtitle, artist, chapter, tagline;
    std::optional<std::string> audio;  // a resource name; refused when it could leave the resources

    VariantDict extra;  // every other top-level member of the file

    [[nodiscard]] bool empty() const { return difficulties.empty(); }
    [[nodiscard]] const DifficultyChart* difficulty(std::string_view key) const {
        for (const auto& [k, d] : difficulties)
            if (k == key) return &d;
        return nullptr;
    }
};

}  // namespace qv
