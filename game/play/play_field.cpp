/*
 * Ties together the layout, prepared chart, line slots and optional view pool of one play, handing
 * each the numbers another has worked out. The layout turns screen size and note speed into
 * distances and times, the chart turns the chosen difficulty into notes and events, and those
 * events then drive the slots. begin has to run before load_chart, because it picks the difficulty
 * and line count the chart is built from. Without a host there is no pool, but windows and grades
 * are still answered.
 */
#include "game/play/play_field.h"

#include <algorithm>

#include "game/play/judge_rules.h"
#include "platform/core/format.h"

namespace qv {

PlayField::PlayField(const PlayConfig& config, NoteViewHost* host) : _config(config), _layout(config) {
    if (host) _pool.emplace(*host);
    _layout.compute(PlayLayout::DESIGN_SIZE.x, PlayLayout::DESIGN_SIZE.y);
    _layout.apply_note_speed(_diff, _config.note_speed);
    _slots.set_stage(_layout.stage_base(), _layout.field_scale());
}

void PlayField::begin(const SongChart& song, std::string_view difficulty) {
    const DifficultyChart* d = song.difficulty(difficulty);
    _diff = std::string(difficulty);
    if (!d) {
        _diff = std::string(FALLBACK_DIFFICULTY);
        d = song.difficulty(FALLBACK_DIFFICULTY);
    }
    _difficulty.reset();
    if (d) _difficulty = *d;
    _max_slots = _difficulty ? std::clamp(_difficulty->lines, 1, 3) : 1;  // a line count of 0 still has one line
    _layout.apply_note_speed(_diff, _config.note_speed);
    _duration = song.duration;
    _bpm = song.bpm;
    // The divisor is at least 1, so a tempo of 0 gives 60 s per beat instead of a division by
    // zero; 150 gives 0.4 s.
    _spb = 60.0 / std::max(_bpm, 1.0);
    _slots.set_bpm(_bpm);
}

void PlayField::resize(double width, double height) {
    _layout.compute(width, height);
    _slots.set_stage(_layout.stage_base(), _layout.field_scale());
}

void PlayField::apply_config(const PlayConfig& config) {
    _config = config;
    _layout.apply_note_speed(_diff, _config.note_speed);
}

void PlayField::build_slots() {
    _slots.build(_layout.line_half_width());
    // The motions start without events, since those are known only once load_chart has run and
    // configures the slots again.
    _slots.configure_motions({}, _bpm, _layout.field_scale());
}

void PlayField::warm_note_pool(int count) {
    if (_pool) _pool->warm(count);
}

void PlayField::load_chart(const MelodyCurve* melody) {
    // The clear time is read once here, so the note speed must already be applied; a later change
    // in apply_config does not spread the notes again.
    _chart.load(_difficulty ? &*_difficulty : nullptr, melody, _max_slots, _layout.clear_time());
    _slots.configure_motions(_chart.events(), _bpm, _layout.field_scale());
    _slots.set_allowed_slots(_chart.allowed_slots());
    _duration = _chart.song_duration(_duration);
}

std::string PlayField::melody_log_line(std::string_view song_id) const {
    return format_text("MELODY song=%s notes=%d melody=%d lanes=%s", song_id,
                       static_cast<int>(_chart.notes().size()), _chart.melody_note_count(),
                       _chart.lane_histogram_text());
}

NoteView* PlayField::ensure_note_view(PlayNote& note) {
    return _pool ? _pool->ensure(_chart.notes(), note, _layout) : nullptr;
}

void PlayField::release_note_view(PlayNote& note) {
    if (_pool) {
        _pool->release(note);
    } else {
        note.node.reset();
    }
}

void PlayField::free_idle_views() {
    if (_pool) _pool->free_idle();
}

double PlayField::good_window(NoteKind kind) const {
    return JudgeRules::good_window(kind, _config.assist_delta, _config.touch);
}

int PlayField::grade_time(double delta, NoteKind kind) const {
    return JudgeRules::grade_time(delta, kind, _config.assist_delta, _config.touch);
}

}  // namespace qv
