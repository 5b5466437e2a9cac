#pragma once
// The tallies of one play: weights behind the score and the accuracy, verdict counts and the combo.
// Kept in double so that a play of only Perfects scores exactly 1,000,000.
#include <array>
#include <cstdint>

#include "game/data/play_result.h"
#include "game/play/play_note.h"

namespace qv {

class PlayTally {
  public:
    static constexpr std::array<double, 4> GRADE_WEIGHT = {1.0, 0.72, 0.38, 0.0};

    void reset(double total_weight, int note_count);

    // "verdict_done", resolved notes and weight, and the grade's count (outside 0..2 counts a miss).
    void register_verdict(PlayNote& note, int grade);
    // The note's and the play's earned weight; an active, unjudged note's earning is also pending.
    void add_earned(PlayNote& note, double amount);
    void release_pending(const PlayNote& note);  // a long note's earning leaves the pending weight
    void clear_pending() { _pending_earned = 0.0; }

    void increment_combo();
    int reset_combo();  // returns the combo lost

    // round(earned / total x 1e6), half away from zero; 0 without weight.
    [[nodiscard]] int64_t score() const;
    // Percent: 100 until something is resolved, then (earned - pending) / resolved.
    [[nodiscard]] double accuracy() const;
    [[nodiscard]] PlayResult result() const;

    [[nodiscard]] double total_weight() const { return _total_weight; }
    [[nodiscard]] double earned_weight() const { return _earned_weight; }
    [[nodiscard]] double pending_earned() const { return _pending_earned; }
    [[nodiscard]] double resolved_weight() const { return _resolved_weight; }
    [[nodiscard]] int resolved_notes() const { return _resolved_notes; }
    [[nodiscard]] int note_count() const { return _note_count; }
    [[nodiscard]] int count(int grade) const { return _counts[grade >= 0 && grade <= 2 ? grade : 3]; }
    [[nodiscard]] int combo() const { return _combo; }
    [[nodiscard]] int max_combo() const { return _max_combo; }
    [[nodiscard]] bool combo_broken() const { return _combo_broken; }

    // Set to 1 on a combo rise and on a reset; the HUD decays them.
    double combo_pop = 0.0;
    double combo_break_flash = 0.0;

  private:
    double _total_weight = 0.0;
    double _earned_weight = 0.0;
    double _pending_earned = 0.0;
    double _resolved_weight = 0.0;
    int _resolved_notes = 0;
    int _note_count = 0;
    std::array<int, 4> _counts = {0, 0, 0, 0};
    int _combo = 0;
    int _max_combo = 0;
    bool _combo_broken = false;
};

}  // namespace qv
