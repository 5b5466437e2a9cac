/*
 * Accumulates the weights, grade counts and combo from which score, accuracy and the final result
 * are computed on demand. Earnings and verdicts arrive separately, so a note under way can raise
 * the earned weight before its own weight is resolved; the pending weight keeps that lead out of
 * the accuracy.
 */
#include "game/play/play_tally.h"

#include <algorithm>
#include <cmath>

#include "game/data/result_format.h"

namespace qv {

void PlayTally::reset(double total_weight, int note_count) {
    *this = PlayTally{};
    // An infinite or NaN total becomes 0, which score and result answer with 0 instead of
    // dividing.
    _total_weight = std::isfinite(total_weight) ? std::max(total_weight, 0.0) : 0.0;
    _note_count = note_count;
}

void PlayTally::register_verdict(PlayNote& note, int grade) {
    const int g = grade >= 0 && grade <= 2 ? grade : 3;
    note.verdict_done = true;
    note.verdict = g;
    ++_resolved_notes;
    _resolved_weight += note.weight;
    ++_counts[g];
}

void PlayTally::add_earned(PlayNote& note, double amount) {
    note.earned += amount;
    _earned_weight += amount;
    // Depends on call order: once the verdict is registered, further earnings no longer count as
    // pending.
    if (note.state == NoteState::active && !note.verdict_done) _pending_earned += amount;
}

void PlayTally::release_pending(const PlayNote& note) {
    _pending_earned = std::max(0.0, _pending_earned - note.earned);
}

void PlayTally::increment_combo() {
    ++_combo;
    _max_combo = std::max(_max_combo, _combo);
    combo_pop = 1.0;
}

int PlayTally::reset_combo() {
    const int lost = _combo;
    _combo = 0;
    _combo_broken = true;
    combo_break_flash = 1.0;
    return lost;
}

int64_t PlayTally::score() const {
    if (_total_weight <= 0.0) return 0;
    return static_cast<int64_t>(std::round(_earned_weight / _total_weight * 1e6));
}

double PlayTally::accuracy() const {
    if (!(_resolved_weight > 0.001)) return 100.0;
    // With 2.5 earned, 0.5 of it pending, and 2.0 resolved, this gives 100; without the
    // subtraction it would be 125 before the clamp.
    return std::clamp(std::max(0.0, _earned_weight - _pending_earned) / _resolved_weight * 100.0, 0.0, 100.0);
}

PlayResult PlayTally::result() const {
    PlayResult r;
    r.acc = _total_weight > 0.0 ? std::clamp(_earned_weight / _total_weight * 100.0, 0.0, 100.0) : 0.0;
    r.score = std::clamp<int64_t>(static_cast<int64_t>(std::round(r.acc / 100.0 * 1e6)), 0, 1000000);
    r.perfect = _counts[0];
    r.great = _counts[1];
    r.good = _counts[2];
    r.miss = _counts[3];
    r.max_combo = _max_combo;
    r.ap = _note_count > 0 && _counts[0] >= _note_count;
    // A combo reset costs fc even when no miss was counted.
    r.fc = _counts[3] == 0 && !_combo_broken;
    r.pm = r.fc && r.acc >= 99.0 && !r.ap;
    r.rank = ResultFormat::rank_for(r.acc, r.ap);
    return r;
}

}  // namespace qv
