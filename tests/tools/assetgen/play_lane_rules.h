#pragma once
// What the play screen does to a chart's lanes before a play, through the play model's own chart
// preparation: the melody curve's lane where it has one, then lane smoothing, then column
// de-duplication at the default note speed on a 1920 x 1080 desktop. Counts what each step moves.
#include <string>
#include <vector>

#include "game/data/chart_note.h"
#include "game/data/melody_curve.h"
#include "game/play/play_note.h"

namespace qv::assetgen {

struct PlayLanes {
    std::vector<PlayNote> notes;  // in play order, lanes as the player meets them
    int moved_by_smoothing = 0;
    int moved_by_dedupe = 0;
};

class PlayLaneRules {
  public:
    static constexpr double DEFAULT_NOTE_SPEED = 1.1;

    // The play layout's column clear time for a difficulty key at a note speed.
    [[nodiscard]] static double clear_time(const std::string& key, double speed = DEFAULT_NOTE_SPEED);
    [[nodiscard]] static PlayLanes prepare(const std::vector<ChartNote>& notes, const MelodyCurve& curve,
                                           const std::string& key);
    [[nodiscard]] static int column(double lane);
};

}  // namespace qv::assetgen
