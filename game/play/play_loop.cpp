/*
 * Runs the judging of one play: notes go from pending, through active for long ones, to done as
 * the song clock advances. tick cuts time into fixed steps that start, sample and expire notes,
 * handle_input judges presses, keys and flicks as they arrive, and frame settles leftover pointer
 * motion before it moves the views and the backdrop levels. They share one note list sorted by
 * time and a cursor to its first unjudged note, so scans start there and stop at the first note
 * too far ahead. Verdicts go to the tally and are queued as events for the screen. start has to
 * come first, since it binds the notes and resets this state.
 */
#include "game/play/play_loop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/data/lane_math.h"
#include "platform/input/key.h"

namespace qv {

namespace {

constexpr double SCAN_MARGIN = 0.01;  // beyond the note sort's tolerance: later notes lie later still
constexpr double TRAIL_RATE = 5.0;    // hold trail sparks per second
// Differences within a microsecond (the stamps' resolution) are ties: the note met first wins.
constexpr double TIE = 1e-9;
constexpr uint8_t KEY_Q = 1, KEY_LEFT = 2, KEY_E = 4, KEY_RIGHT = 8;
constexpr double FOREVER = std::numeric_limits<double>::infinity();
// A long note's end is reached this little before its time; samples due by the end still count.
constexpr double END_EARLY = 0.0001;

double dist(FieldPoint a, FieldPoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

FieldPoint to_point(Vec2 v) {
    return {v.x, v.y};
}

// A trace starts by itself at its time, so no key press can begin one; a held lane key still
// counts for its samples.
bool key_playable(NoteKind k) {
    return k != NoteKind::Trace;
}

}  // namespace

PlayLoop::PlayLoop(PlayField& field, AudioClockSource* audio, BandSource* spectrum)
    : _field(field), _clock(audio, field.config().offset), _spectrum(spectrum) {}

// ---- set-up ------------------------------------------------------------------------------------

void PlayLoop::start() {
    _notes = &_field.notes();
    // One entry per note, under the same index as the note list. Adding or reordering notes after
    // this would pair them with the wrong windows and columns.
    _info.assign(_notes->size(), NoteInfo{});
    refresh_windows();
    _tally.reset(_field.chart().total_weight(), static_cast<int>(_notes->size()));
    _events.clear();
    _events.reserve(1024);
    _seen_kinds = 0;
    _clock.set_offset(_field.config().offset);
    _clock.reset();
    _duration = std::max(_field.duration(), 0.0);
    _first_open = 0;
    _first_view = 0;
    _judge_accumulator = 0.0;
    _tilt = 0.0;
    _energy = 0.35;
    _ember = 1.0;
    _glitch = 0.0;
    _steps = 0;
    _ending = _finished = _paused = false;
    clear_input();
    _started = true;
}

void PlayLoop::raise_duration(double seconds) {
    // The end of the song can only move later; a smaller or non-finite value leaves it as it was.
    if (std::isfinite(seconds)) _duration = std::max(_duration, seconds);
}

// Copies each note's kind, column, time window and hit radius into a flat table, so the scans need
// not work them out per note. Window and radius come from the field's settings and layout, so this
// has to run again after either changes. Before start there are no notes, and only the clock
// offset is set.
void PlayLoop::refresh_windows() {
    _clock.set_offset(_field.config().offset);
    if (!_notes) return;
    _info.resize(_notes->size());
    for (size_t i = 0; i < _notes->size(); ++i) {
        const PlayNote& n = (*_notes)[i];
        _info[i] = {n.kind, lane_column(n.lane), _field.good_window(n.kind), _field.hit_radius(n.kind)};
    }
}

// ---- loops -------------------------------------------------------------------------------------

void PlayLoop::tick(double delta) {
    if (!_started || _paused || _finished || !std::isfinite(delta) || delta <= 0.0) return;
    _judge_accumulator += delta;
    // The remainder stays in the accumulator for the next tick, so every step has the same length
    // whatever the frame rate. A long tick runs several steps in a row.
    while (_judge_accumulator >= JUDGE_STEP) {
        _judge_accumulator -= JUDGE_STEP;
        judge_step();
    }
}

void PlayLoop::judge_step() {
    // The clock moves first, so the notes of this step are judged at the step's new time.
    _clock.update(JUDGE_STEP);
    update_tilt(JUDGE_STEP);
    update_notes(_clock.now(), JUDGE_STEP);
    ++_steps;
}

void PlayLoop::frame(double delta) {
    if (!_started || _paused || _finished) return;
    if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
    _frame_delta = delta;
    _clock.set_frame_delta(delta);
    _clock.update(0.0);
    // Moves that pointer_move held back as too close together are read here at the latest, once
    // per frame, so a flick that ends in such a move still counts.
    for (PointerTrack& p : _pointers)
        if (p.live && p.moved) flush_motion(p);
    _clock.update_view(delta);
    const double view = _clock.view_now();
    update_energy(delta);
    _field.slots().update(view, delta, _energy);
    update_note_views(view, delta);
    if (_field.config().desktop()) update_key_rail(view);
    update_tilt_focus(view);
    // If nobody has reported the end of the music, the play ends itself END_FALLBACK seconds after
    // the song's duration.
    if (!_ending && _clock.now() >= _duration + END_FALLBACK) on_music_finished();
}

// Moves both cursors forward, never back. The first stops at the earliest unjudged note, so judged
// notes behind it in the list are still met and must be skipped by the scans. The second follows
// no further than the first and waits at a note that still has a view, because update_note_views
// starts there and must reach that view until it expires.
void PlayLoop::advance_cursors() {
    std::vector<PlayNote>& notes = *_notes;
    while (_first_open < notes.size() && notes[_first_open].judged()) ++_first_open;
    while (_first_view < _first_open && !notes[_first_view].view()) ++_first_view;
}

void PlayLoop::update_notes(double now, double delta) {
    if (!_notes) return;
    advance_cursors();
    std::vector<PlayNote>& notes = *_notes;
    const double lead = _field.layout().hint_lead();
    for (size_t i = _first_open; i < notes.size(); ++i) {
        PlayNote& n = notes[i];
        // The list is sorted only within a small tolerance, so a note just past the look-ahead is
        // skipped and only one past the margin ends the scan. At 10.0 s with a lead of 2.45 s, a
        // note at 12.455 is skipped and one at 12.47 stops the loop.
        if (n.state == NoteState::pending && !n.verdict_done && n.t > now + lead) {
            if (n.t > now + lead + SCAN_MARGIN) break;
            continue;
        }
        if (n.verdict_done) continue;
        const int index = static_cast<int>(i);
        if (_autoplay)
            autoplay_step(index, now);
        else
            normal_step(index, now, delta);
        // Tested after the step, so a note judged in this very step no longer asks for a hint.
        if (n.state == NoteState::pending && now >= n.t - HINT_LEAD) mark_seen(index, now);
    }
}

// Keeps one bit per note kind, so a kind's hint is sent once per play, for the first note of that
// kind that comes due.
void PlayLoop::mark_seen(int i, double) {
    const uint32_t bit = 1u << note_kind_index(_info[static_cast<size_t>(i)].kind);
    if (_seen_kinds & bit) return;
    _seen_kinds |= bit;
    emit(PlayEventKind::Hint, i);
}

// Advances one note in normal play. Pending drags are judged here by what covers them and traces
// are started here; the other kinds are only expired, since a press or flick judges them from the
// input handlers. Active long notes go on to their sampling.
void PlayLoop::normal_step(int i, double now, double delta) {
    PlayNote& n = (*_notes)[static_cast<size_t>(i)];
    const NoteInfo& info = _info[static_cast<size_t>(i)];
    if (n.state == NoteState::pending) {
        switch (info.kind) {
            case NoteKind::Drag:
                // A drag needs no fresh press: the first step that finds it covered settles it.
                // With a finger already resting there, a note at 10.0 s is taken at about 9.95 s,
                // with a delta near -0.05.
                if (now >= n.t - 0.05 && now <= n.t + info.good && drag_covered(i)) {
                    const int grade = _field.grade_time(std::abs(now - n.t), n.kind);
                    if (grade >= 0) resolve_single(i, grade, now - n.t);
                }
                if (!n.judged() && now > n.t + info.good) miss_note(i, false);
                break;
            case NoteKind::Trace:
                if (now >= n.t) start_trace(i, now);
                break;
            default:  // tap, hold, flick and pulse: a strict deadline
                if (now > n.t + info.good) miss_note(i, false);
                break;
        }
    } else if (n.state == NoteState::active) {
        if (info.kind == NoteKind::Hold)
            update_hold(i, now, delta);
        else if (info.kind == NoteKind::Trace)
            update_trace(i, now, delta);
    }
}

// Single notes get grade 0 at the first step that reaches their time. Long notes are started there
// and settled at their end, with no sampling in between.
void PlayLoop::autoplay_step(int i, double now) {
    PlayNote& n = (*_notes)[static_cast<size_t>(i)];
    const NoteKind k = _info[static_cast<size_t>(i)].kind;
    if (n.state == NoteState::pending && now >= n.t) {
        if (k == NoteKind::Hold || k == NoteKind::Trace)
            autoplay_start_long(i, now);
        else
            resolve_single(i, 0, now - n.t);
    } else if (n.state == NoteState::active && now >= n.t + n.dur - 0.0001) {
        if (!n.verdict_done) {
            // Only the part not yet earned is added: a hold of weight 6 whose head gave 1 gets 5
            // more. This has to precede finish_long, which closes the note's account in the tally.
            _tally.add_earned(n, n.weight - n.earned);
            n.earned = n.weight;
            finish_long(i, true);
        }
    }
}

void PlayLoop::autoplay_start_long(int i, double now) {
    PlayNote& n = (*_notes)[static_cast<size_t>(i)];
    const bool trace = _info[static_cast<size_t>(i)].kind == NoteKind::Trace;
    n.state = NoteState::active;
    n.combo_started = true;
    n.last_cover_at = now;
    NoteView* view = n.view();
    if (view) {
        view->set_active();
        view->set_progress(0.0);
    }
    // The head of a hold is worth one point by itself, while a trace draws its whole weight from
    // samples.
    if (!trace) _tally.add_earned(n, 1.0);
    _field.slots().mark_slot_active(n);
    increment_combo();
    PlayEvent& e = emit(PlayEventKind::LongStart, i);
    e.grade = 0;
    const int slot = LineSlots::note_slot(n);
    if (view)
        e.pos =
            _field.slots().slot_to_global(slot, trace ? view->trace_local_point(0.0) : view->rest_local());
    else
        e.pos = {0.0, 0.0};  // the screen's origin
    check_milestone();
}

// ---- verdicts ----------------------------------------------------------------------------------

PlayEvent& PlayLoop::emit(PlayEventKind kind, int note) {
    // The returned reference points into the event list and may dangle once another event is
    // added, so callers fill it in before they call check_milestone or emit again. The combo is
    // copied here, which is why callers change the combo first.
    PlayEvent& e = _events.emplace_back();
    e.kind = kind;
    e.note = note;
    if (note >= 0) {
        const PlayNote& n = (*_notes)[static_cast<size_t>(note)];
        e.note_kind = _info[static_cast<size_t>(note)].kind;
        e.lane = n.lane;
        e.time = n.t;
    }
    e.combo = _tally.combo();
    return e;
}

// Works out where a note rests on its line without needing a view. A lane of -0.5 lies at x =
// -240, and the line's bend at that x is added to the note's own height.
FieldPoint PlayLoop::rest_local(const PlayNote& note) const {
    const double x = note.lane * PlayLayout::LANE_HALF;
    return {x, note.line_y + _field.slots().slot_curve_y(LineSlots::note_slot(note), x)};
}

FieldPoint PlayLoop::slot_rest_global(const PlayNote& note) const {
    return _field.slots().slot_to_global(LineSlots::note_slot(note), rest_local(note));
}

FieldPoint PlayLoop::head_or_rest(const PlayNote& note) const {
    const NoteView* view = note.view();
    return view ? view->head_global() : slot_rest_global(note);
}

void PlayLoop::set_progress(PlayNote& note, double now) const {
    if (NoteView* view = note.view())
        view->set_progress(std::clamp((now - note.t) / std::max(note.dur, 0.01), 0.0, 1.0));
}

void PlayLoop::increment_combo() {
    _tally.increment_combo();
}

// Gives a single note its verdict. A note that is no longer pending is left alone, so two inputs
// cannot judge it twice.
void PlayLoop::resolve_single(int i, int grade, double delta) {
    PlayNote& n = (*_notes)[static_cast<size_t>(i)];
    if (n.state != NoteState::pending || n.judged()) return;
    grade = std::clamp(grade, 0, 3);
    // The position is read before finish_hit, while the view still shows the note in its approach.
    const FieldPoint pos = head_or_rest(n);
    n.state = NoteState::done;
    _tally.add_earned(n, PlayTally::GRADE_WEIGHT[static_cast<size_t>(grade)]);
    _tally.register_verdict(n, grade);
    increment_combo();
    if (NoteView* view = n.view()) view->finish_hit(grade);
    PlayEvent& e = emit(PlayEventKind::Hit, i);
    e.grade = grade;
    e.delta = delta;
    e.pos = pos;
    e.combo_rose = true;
    if (grade == 0) _ember = std::min(1.0, _ember + 0.006);
    check_milestone();
}

// Starts a hold from its head. The grade is limited to 2, so a poor head still lets the hold run,
// and it is kept in head_grade because the final verdict may not be better than it.
void PlayLoop::begin_hold(int i, int grade, double now) {
    PlayNote& n = (*_notes)[static_cast<size_t>(i)];
    if (n.state != NoteState::pending || n.judged()) return;
    grade = std::clamp(grade, 0, 2);
    n.state = NoteState::active;
    n.head_grade = grade;
    n.sample_i = 0;
    n.next_sample_at = n.t + n.sample_interval;
    n.last_cover_at = now;
    n.combo_started = true;
    _tally.add_earned(n, PlayTally::GRADE_WEIGHT[static_cast<size_t>(grade)]);
    NoteView* view = n.view();
    if (view) {
        view->set_active();
        view->set_progress(0.0);
    }
    increment_combo();
    PlayEvent& e = emit(PlayEventKind::HoldHead, i);
    e.grade = grade;
    e.delta = now - n.t;
    e.combo_rose = true;
    e.pos = view ? _field.slots().slot_to_global(LineSlots::note_slot(n), view->rest_local())
                 : slot_rest_global(n);
    _field.slots().mark_slot_active(n);
    check_milestone();
}

// Judges a running hold by contact at its sample times. A sample without contact earns nothing,
// and its distance from the last contact decides whether the hold merely loses points, breaks the
// combo or ends.
void PlayLoop::update_hold(int i, double now, double delta) {
    PlayNote& n = (*_notes)[static_cast<size_t>(i)];
    set_progress(n, now);
    NoteView* view = n.view();
    const double progress = std::clamp((now - n.t) / std::max(n.dur, 0.01), 0.0, 1.0);
    // Scaling the chance by the step length keeps the average at TRAIL_RATE sparks per second: a
    // step of 0.01 s has a 5 % chance.
    if (view && progress > 0.12 && _rng.randf() < TRAIL_RATE * delta) {
        PlayEvent& e = emit(PlayEventKind::TrailSpark, i);
        e.pos = _field.slots().slot_to_global(LineSlots::note_slot(n), view->rest_local());
    }
    // Each sample is judged by the contact at its own time, however late this step comes; at the end
    // the samples due by the note's end are all taken.
    const double end = n.t + std::max(n.dur, 0.01);
    const bool ending = now >= end - END_EARLY;
    const double horizon = ending ? std::max(now, end + END_EARLY) : now;
    while (n.sample_i < n.sample_n && horizon >= n.next_sample_at) {
        const double at = n.next_sample_at;
        // Near the end a sample can lie slightly ahead of the clock, so contact is asked for no
        // later than now.
        if (hold_contact_at(i, std::min(at, now))) {
            // Once broken, a hold earns nothing more. Its samples still run, and renewed contact
            // keeps it from being ended early.
            if (!n.long_broken) _tally.add_earned(n, 1.0);
            n.last_cover_at = at;
        } else {
            const double gap = at - n.last_cover_at;
            // A gap of exactly HOLD_GAP_FAIL breaks the combo but lets the hold go on; a longer
            // one also ends it with what it has earned.
            if (!n.long_broken && gap >= HOLD_GAP_FAIL) mark_long_broken(i);
            if (gap > HOLD_GAP_FAIL) {
                finish_long(i, false);
                return;
            }
        }
        ++n.sample_i;
        n.next_sample_at = n.t + n.sample_i * n.sample_interval;
    }
    if (ending) finish_long(i, false);
}

// Starts a trace without any press. Its first sample is due at once and the last contact is set to
// the note's time, so the allowed gap is counted from the start. The combo rises later, at a
// perfect sample.
void PlayLoop::start_trace(int i, double) {
    PlayNote& n = (*_notes)[static_cast<size_t>(i)];
    if (n.state != NoteState::pending || n.judged()) return;
    n.state = NoteState::active;
    n.sample_i = 0;
    n.next_sample_at = n.t;
    n.last_cover_at = n.t;
    n.combo_started = false;
    if (NoteView* view = n.view()) {
        view->set_active();
        view->set_progress(0.0);
    }
    _field.slots().mark_slot_active(n);
}

void PlayLoop::update_trace(int i, double now, double) {
    PlayNote& n = (*_notes)[static_cast<size_t>(i)];
    NoteView* view = n.view();
    if (!view) return;
    set_progress(n, now);
    const int slot = LineSlots::note_slot(n);
    const double end = n.t + std::max(n.dur, 0.01);
    const bool ending = now >= end - END_EARLY;
    const double horizon = ending ? std::max(now, end + END_EARLY) : now;
    while (n.sample_i < n.sample_n && horizon >= n.next_sample_at) {
        const int s = n.sample_i;
        const double at = n.next_sample_at;
        const double asked = std::min(at, now);
        // The samples spread evenly over the path from start to end: five of them lie at 0, 0.25,
        // 0.5, 0.75 and 1. A single sample lies at the start, because the divisor is at least 1.
        const FieldPoint expected =
            view->trace_local_point(static_cast<double>(s) / std::max(n.sample_n - 1, 1));
        double d = nearest_pointer_distance_at(slot, expected, asked);
        // A held key in the note's column stands in for a finger exactly on the path, but is
        // looked up only when no pointer is close enough.
        if (d > TRACE_PERFECT && lane_held_at(_info[static_cast<size_t>(i)].column, asked)) d = 0.0;
        // The distance picks one of four bands. Perfect earns 1; the next two earn 0.72 and 0.38
        // but break the combo; outside all of them nothing is earned. Only the first two renew the
        // last contact, so a pointer that stays in the outer band does not reset the gap that can
        // end the trace.
        if (d <= TRACE_PERFECT) {
            _tally.add_earned(n, 1.0);
            n.last_cover_at = at;
        } else if (d <= TRACE_RADIUS) {
            _tally.add_earned(n, 0.72);
            n.last_cover_at = at;
            mark_long_broken(i);
        } else if (d <= TRACE_OUTER) {
            _tally.add_earned(n, 0.38);
            mark_long_broken(i);
        } else if (at - n.last_cover_at > HOLD_GAP_FAIL) {
            finish_long(i, false);
            return;
        } else {
            mark_long_broken(i);
        }
        // In normal play a trace raises the combo once, at its first perfect sample, and not at
        // all if it was broken before that.
        if (d <= TRACE_PERFECT && !n.combo_started && !n.long_broken) {
            n.combo_started = true;
            increment_combo();
            PlayEvent& e = emit(PlayEventKind::TraceCombo, i);
            e.grade = 1;
            e.combo_rose = true;
            e.pos = _field.slots().slot_to_global(slot, expected);
            check_milestone();
        }
        if (s >= 1 && s % 4 == 0 && d <= TRACE_PERFECT) {
            PlayEvent& e = emit(PlayEventKind::TrailSpark, i);
            e.pos = _field.slots().slot_to_global(slot, expected);
        }
        n.sample_i = s + 1;
        n.next_sample_at = n.t + (s + 1) * n.sample_interval;
    }
    if (ending) finish_long(i, false);
}

// Breaks a long note's combo once. Later calls for the same note do nothing, so a combo built up
// on other notes in the meantime survives. The note itself runs on, and finish_long decides its
// verdict.
void PlayLoop::mark_long_broken(int i) {
    PlayNote& n = (*_notes)[static_cast<size_t>(i)];
    if (n.long_broken) return;
    n.long_broken = true;
    _tally.reset_combo();
    PlayEvent& e = emit(PlayEventKind::Break, i);
    if (NoteView* view = n.view()) {
        e.at_view = true;
        e.pos = _field.slots().slot_to_global(LineSlots::note_slot(n), view->rest_local());
    } else {
        e.pos = slot_rest_global(n);
    }
    _ember = std::max(0.25, _ember - 0.02);
}

int PlayLoop::classify_ratio(double ratio) {
    // The top limit lies just under 1, so rounding in a sum of many samples cannot cost a full
    // score its grade 0.
    if (ratio >= 0.9995) return 0;
    if (ratio >= 0.85) return 1;
    if (ratio >= 0.5) return 2;
    return 3;
}

// Settles a hold or trace from the share of its weight it has earned, at its end, when contact was
// lost too long or when the song ends. A forced verdict from automatic play is grade 0 whatever
// was earned.
void PlayLoop::finish_long(int i, bool forced) {
    PlayNote& n = (*_notes)[static_cast<size_t>(i)];
    if (n.verdict_done) return;
    const bool trace = _info[static_cast<size_t>(i)].kind == NoteKind::Trace;
    // A trace of weight 10 with one sample at 0.72 and the rest full has 0.972, which is grade 1.
    int grade = classify_ratio(n.earned / std::max(n.weight, 0.0001));
    // A higher number is a worse grade, so the maximum holds a hold down to its head: perfect
    // samples after a grade 2 head still give 2.
    if (!trace && _info[static_cast<size_t>(i)].kind == NoteKind::Hold) grade = std::max(grade, n.head_grade);
    if (forced) grade = 0;
    _tally.release_pending(n);
    _field.slots().mark_slot_released(n);
    n.state = NoteState::done;
    const int slot = LineSlots::note_slot(n);
    NoteView* view = n.view();
    FieldPoint pos;
    if (view && trace) {
        const double progress = std::clamp((_clock.now() - n.t) / std::max(n.dur, 0.01), 0.0, 1.0);
        // A failed trace shows its effect where it had got to, any other at the end of its path.
        pos = _field.slots().slot_to_global(slot, view->trace_local_point(grade == 3 ? progress : 1.0));
    } else if (view) {
        pos = _field.slots().slot_to_global(slot, view->rest_local());
    } else {
        pos = slot_rest_global(n);
    }
    if (view) {
        if (grade == 3)
            view->finish_miss();
        else
            view->finish_hit(grade);
    }
    _tally.register_verdict(n, grade);
    if (grade == 3) {
        _tally.reset_combo();
        miss_feedback();
    } else if (grade == 0) {
        _ember = std::min(1.0, _ember + 0.006);
    }
    PlayEvent& e = emit(PlayEventKind::LongFinish, i);
    e.grade = grade;
    e.pos = pos;
    check_milestone();
}

// Settles a note as missed and resets the combo. The lost combo is kept to decide on the break
// sound: losing 25 or more sounds, 24 does not, and a quiet miss never does.
void PlayLoop::miss_note(int i, bool quiet) {
    PlayNote& n = (*_notes)[static_cast<size_t>(i)];
    if (n.judged()) return;
    _field.slots().mark_slot_released(n);
    const FieldPoint pos = head_or_rest(n);
    if (NoteView* view = n.view()) view->finish_miss();
    n.state = NoteState::done;
    _tally.register_verdict(n, 3);
    const int lost = _tally.reset_combo();
    miss_feedback();
    PlayEvent& e = emit(PlayEventKind::Miss, i);
    e.grade = 3;
    e.pos = pos;
    e.quiet = quiet;
    e.combo_break_sound = !quiet && lost >= 25;
}

void PlayLoop::miss_feedback() {
    // A miss costs 0.045 and a grade 0 verdict gives back 0.006, so it takes eight of them to make
    // up for one miss. The floor of 0.22 keeps a run of misses from putting the ember out.
    _ember = std::max(0.22, _ember - 0.045);
    const double f = _field.config().fx_scale;
    _glitch = std::min(0.5, _glitch + 0.18 * f);
    _field.slots().raise_shake(0.4 * f);
}

void PlayLoop::check_milestone() {
    const int c = _tally.combo();
    // Zero is a multiple of 25 too, so it is ruled out first; otherwise an empty combo would count
    // as a milestone.
    if (c <= 0 || c % 25 != 0) return;
    PlayEvent& e = emit(PlayEventKind::Milestone, -1);
    e.pos = _field.slots().slot_to_global(PlayNote::SLOT_MID, {0.0, 0.0});
}

// ---- end of song -------------------------------------------------------------------------------

void PlayLoop::on_music_finished() {
    if (!_started || _finished || _ending) return;
    // Set first, so a second report of the end does nothing and input is refused from here on. The
    // clock is brought to its end before the notes are settled, because finish_long reads it to
    // place a failed trace.
    _ending = true;
    _clock.finish(_duration);
    finalize_remaining();
}

// Gives every note still open a verdict, so none is left out of the tally. Running long notes are
// judged on what they have earned so far, and the others become quiet misses.
void PlayLoop::finalize_remaining() {
    std::vector<PlayNote>& notes = *_notes;
    for (size_t i = 0; i < notes.size(); ++i) {
        PlayNote& n = notes[i];
        if (n.verdict_done) continue;
        const NoteKind k = _info[i].kind;
        if (n.state == NoteState::active && (k == NoteKind::Hold || k == NoteKind::Trace))
            finish_long(static_cast<int>(i), false);
        else
            miss_note(static_cast<int>(i), true);
    }
}

void PlayLoop::finish() {
    if (_finished) return;
    _finished = true;
    _tally.clear_pending();
    _lane_down.fill(false);
}

void PlayLoop::set_paused(bool paused) {
    if (paused == _paused) return;
    if (paused) {
        _clock.update(0.0);
        _tilt = 0.0;
    }
    _paused = paused;
    // Input is cleared on pausing and again on resuming. Releases during a pause are not
    // processed, so a finger or key held when it began would otherwise still count as down
    // afterwards.
    clear_input();
}

// Drops the key history as well as the current presses, so samples judged later find no contact
// from before the clearing.
void PlayLoop::clear_input() {
    for (PointerTrack& p : _pointers) p = PointerTrack{};
    _lane_down.fill(false);
    for (auto& spans : _lane_spans) spans.fill(KeySpan{});
}

// ---- per frame ---------------------------------------------------------------------------------

void PlayLoop::update_note_views(double now, double delta) {
    if (!_notes || !_field.pool()) return;
    advance_cursors();
    std::vector<PlayNote>& notes = *_notes;
    const double lead = _field.layout().hint_lead();
    for (size_t i = _first_view; i < notes.size(); ++i) {
        PlayNote& n = notes[i];
        NoteView* view = n.view();
        if (!view) {
            // A judged note whose view has already gone needs no new one.
            if (n.judged()) continue;
            if (n.t > now + lead) {
                if (n.t > now + lead + SCAN_MARGIN) break;
                continue;
            }
            view = _field.ensure_note_view(n);
            // When no view is free the note is skipped for now and asks again next frame.
            if (!view) continue;
        }
        const NoteKind k = _info[i].kind;
        if (n.state == NoteState::active && (k == NoteKind::Hold || k == NoteKind::Trace))
            set_progress(n, now);
        view->update_visual(now, _field.slots().slot_curve(LineSlots::note_slot(n)), delta);
        // Handing the view back also lets the view cursor move past this note once it is judged.
        if (view->expired()) _field.release_note_view(n);
    }
}

void PlayLoop::update_energy(double delta) {
    const double spb = std::max(_field.seconds_per_beat(), 0.1);
    const double phase = std::fmod(std::max(_clock.now(), 0.0), spb) / spb;
    // The pulse is 1 on the beat and falls quickly, to about 0.06 halfway to the next one.
    const double beat = std::exp(-5.5 * phase);
    _energy_tick -= delta;
    // The spectrum is read at most once every 0.05 s; the level is kept for the frames between.
    if (_energy_tick <= 0.0) {
        _energy_tick = 0.05;
        if (_spectrum) {
            const double low = std::max(0.0, _spectrum->band_magnitude(40.0, 220.0));
            const double mid = std::max(0.0, _spectrum->band_magnitude(220.0, 2200.0));
            const double level = 2.0 * std::sqrt(low) + 0.9 * std::sqrt(mid);
            // A level that is not a number would spread into the energy and stay there, so it
            // counts as silence.
            _spec_level = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
        } else {
            _spec_level = 0.0;
        }
    }
    const double target = std::clamp(0.22 + 0.42 * beat + 0.55 * _spec_level, 0.1, 1.35);
    // The weight is clamped: a long frame lands on the target instead of overshooting it.
    _energy += (target - _energy) * std::clamp(7.0 * delta, 0.0, 1.0);
    _glitch = std::max(0.0, _glitch - 1.6 * delta);
}

void PlayLoop::update_tilt(double delta) {
    if (!_field.config().desktop()) {
        const double len = std::sqrt(_accel.x * _accel.x + _accel.y * _accel.y + _accel.z * _accel.z);
        // Written as a negation so that a reading that is not a number is caught as well. Without
        // a usable reading the tilt returns to 0 at 60 degrees per second.
        if (!(len >= 0.5)) {
            const double step = 60.0 * delta;
            _tilt = std::abs(_tilt) <= step ? 0.0 : _tilt - std::copysign(step, _tilt);
            return;
        }
        // A sideways pull of a quarter of gravity, about 2.45, gives 22.5 degrees. Targets under 3
        // degrees count as level, so a hand's tremor does not tilt the field.
        double target = std::clamp(_accel.x / 9.81 * 90.0, -45.0, 45.0);
        if (std::abs(target) < 3.0) target = 0.0;
        _tilt += (target - _tilt) * std::clamp(9.0 * delta, 0.0, 1.0);
        return;
    }
    const bool left = (_tilt_keys & (KEY_Q | KEY_LEFT)) != 0;
    const bool right = (_tilt_keys & (KEY_E | KEY_RIGHT)) != 0;
    // Keys for both sides cancel out. Each side has two keys, and letting go of one keeps the tilt
    // while the other is held.
    const double target = left && !right ? -22.0 : right && !left ? 22.0 : 0.0;
    const double step = 150.0 * delta;
    // Moves at 150 degrees per second and lands exactly on the target, so level to full tilt takes
    // about 0.15 s.
    _tilt = std::abs(target - _tilt) <= step ? target : _tilt + std::copysign(step, target - _tilt);
}

void PlayLoop::update_key_rail(double now) {
    // The flags are rebuilt every frame, so a column goes dark as soon as its last nearby note is
    // judged or has passed.
    _lane_near.fill(false);
    if (!_notes) return;
    const std::vector<PlayNote>& notes = *_notes;
    for (size_t i = _first_open; i < notes.size(); ++i) {
        const PlayNote& n = notes[i];
        if (n.t - now >= KEY_RAIL_AHEAD) {
            if (n.t - now >= KEY_RAIL_AHEAD + SCAN_MARGIN) break;
            continue;
        }
        if (now - n.t >= KEY_RAIL_BEHIND || n.state != NoteState::pending || n.judged()) continue;
        if (!key_playable(_info[i].kind)) continue;
        _lane_near[static_cast<size_t>(_info[i].column)] = true;
    }
}

// Finds the first pending pulse from 0.25 s behind to 3.2 s ahead and reports its side, -1 or 1.
// With none in reach it stays 0.
void PlayLoop::update_tilt_focus(double now) {
    _tilt_focus = 0;
    if (!_notes) return;
    const std::vector<PlayNote>& notes = *_notes;
    for (size_t i = _first_open; i < notes.size(); ++i) {
        const PlayNote& n = notes[i];
        if (n.t - now >= 3.2 + SCAN_MARGIN) break;
        if (n.t - now >= 3.2 || now - n.t >= 0.25) continue;
        if (_info[i].kind == NoteKind::Pulse && n.state == NoteState::pending && !n.judged()) {
            _tilt_focus = n.dir < 0 ? -1 : 1;
            return;
        }
    }
}

// ---- input -------------------------------------------------------------------------------------

PlayInput PlayLoop::handle_input(const InputEvent& e) {
    // Tilt keys are tracked before any early return, so a release during a pause or at the end of
    // the song is still noticed and no key stays stuck.
    if (e.kind == InputKind::Key && !e.echo) {
        uint8_t bit = 0;
        switch (e.physical_keycode) {
            case Key::Q:
                bit = KEY_Q;
                break;
            case Key::LEFT:
                bit = KEY_LEFT;
                break;
            case Key::E:
                bit = KEY_E;
                break;
            case Key::RIGHT:
                bit = KEY_RIGHT;
                break;
            default:
                break;
        }
        if (bit) _tilt_keys = e.pressed ? (_tilt_keys | bit) : (_tilt_keys & ~bit);
    }
    if (!_started || _ending || _finished || _input_blocked) return PlayInput::Ignored;
    _clock.update(0.0);
    // Two times are kept apart: the raw stamp in seconds measures how fast a pointer moves, while
    // input_time gives the song time a note is judged at.
    const double stamp = static_cast<double>(e.time_usec) / 1e6;
    switch (e.kind) {
        case InputKind::Key: {
            if (e.echo) return PlayInput::Ignored;
            if (e.keycode == Key::ESCAPE || e.physical_keycode == Key::ESCAPE)
                return e.pressed ? PlayInput::TogglePause : PlayInput::Consumed;
            int column = -1;
            // The physical position is tried over all columns before the printed key, so the rail
            // keeps its shape on other keyboard layouts.
            for (int c = 0; c < LANE_COUNT && column < 0; ++c)
                if (e.physical_keycode == LANE_KEYCODES[static_cast<size_t>(c)]) column = c;
            for (int c = 0; c < LANE_COUNT && column < 0; ++c)
                if (e.keycode == LANE_KEYCODES[static_cast<size_t>(c)]) column = c;
            if (column < 0) return PlayInput::Ignored;
            if (_paused) return PlayInput::Consumed;
            if (e.pressed)
                key_down(column, _clock.input_time(e.time_usec));
            else
                key_up(column, _clock.input_time(e.time_usec));
            return PlayInput::Consumed;
        }
        case InputKind::ScreenTouch: {
            // Record 0 belongs to the mouse, so touch n uses record n + 1, and a touch that would
            // land past the last record is ignored.
            if (_paused || e.index < 0 || e.index + 1 >= MAX_POINTERS) return PlayInput::Ignored;
            _input_lead = _field.config().handheld ? std::clamp(_field.config().touch_lead, 0.0, 0.04) : 0.0;
            const double now = _clock.input_time(e.time_usec, _input_lead);
            if (e.pressed)
                pointer_down(e.index + 1, to_point(e.position), stamp, now);
            else
                pointer_up(e.index + 1, to_point(e.position), stamp, now);
            _input_lead = 0.0;
            return PlayInput::Consumed;
        }
        case InputKind::ScreenDrag:
            if (_paused || e.index < 0 || e.index + 1 >= MAX_POINTERS) return PlayInput::Ignored;
            pointer_move(e.index + 1, to_point(e.position), stamp, _clock.input_time(e.time_usec));
            return PlayInput::Consumed;
        case InputKind::MouseButton: {
            if (_paused || e.button != MouseButton::Left) return PlayInput::Ignored;
            const double now = _clock.input_time(e.time_usec);
            if (e.pressed)
                pointer_down(0, to_point(e.position), stamp, now);
            else
                pointer_up(0, to_point(e.position), stamp, now);
            return PlayInput::Consumed;
        }
        case InputKind::MouseMotion:
            if (_paused) return PlayInput::Ignored;
            _hover = to_point(e.position);
            if (_pointers[0].live) pointer_move(0, _hover, stamp, _clock.input_time(e.time_usec));
            return PlayInput::Consumed;
        default:
            return PlayInput::Ignored;
    }
}

void PlayLoop::key_down(int column, double now) {
    // A key that is already down is ignored, so one press can judge one note only.
    if (_autoplay || _paused || _finished || _lane_down[static_cast<size_t>(column)]) return;
    const auto c = static_cast<size_t>(column);
    _lane_down[c] = true;
    // An open span ends at FOREVER until the key is released. The spans form a ring, so only the
    // latest KEY_SPANS presses of a column can be looked back on.
    _lane_spans[c][_lane_span_next[c]] = {now, FOREVER};
    _lane_span_next[c] = static_cast<uint8_t>((_lane_span_next[c] + 1) % KEY_SPANS);
    try_lane_press(column, now);
}

void PlayLoop::key_up(int column, double now) {
    const auto c = static_cast<size_t>(column);
    if (!_lane_down[c]) return;
    _lane_down[c] = false;
    for (KeySpan& s : _lane_spans[c])
        if (s.up == FOREVER) s.up = std::max(now, s.down);
}

// Asks about a past moment, because a sample may be judged after the key has already gone up. The
// start counts and the end does not: held from 10.0 to 10.2, a key covers 10.0 but not 10.2.
bool PlayLoop::lane_held_at(int column, double at) const {
    for (const KeySpan& s : _lane_spans[static_cast<size_t>(column)])
        if (s.down <= at && at < s.up) return true;
    return false;
}

void PlayLoop::try_lane_press(int column, double now) {
    if (_autoplay || !_notes) return;
    advance_cursors();
    const std::vector<PlayNote>& notes = *_notes;
    const double stop = now + PRESS_LOOKAHEAD + _field.config().assist_delta;
    int best = -1;
    double best_d = 0.0;
    for (size_t i = _first_open; i < notes.size(); ++i) {
        const PlayNote& n = notes[i];
        if (n.t > stop) break;
        const NoteInfo& info = _info[i];
        if (n.state != NoteState::pending || n.judged() || !key_playable(info.kind) || info.column != column)
            continue;
        const double d = std::abs(now - n.t);
        if (d > info.good) continue;
        // The note nearest in time wins: for a press at 10.00 with notes at 9.96 and 10.03 in
        // reach, the second is taken.
        if (best < 0 || d < best_d - TIE) {
            best = static_cast<int>(i);
            best_d = d;
        }
    }
    if (best < 0) return;
    const PlayNote& n = notes[static_cast<size_t>(best)];
    int grade = _field.grade_time(best_d, n.kind);
    if (grade < 0) return;
    const NoteKind k = _info[static_cast<size_t>(best)].kind;
    if (k == NoteKind::Hold) {
        begin_hold(best, grade, now);
    } else {
        if (k == NoteKind::Pulse) grade = pulse_checked(n, grade);
        resolve_single(best, grade, now - n.t);
    }
    if (_field.config().desktop()) {
        PlayEvent& e = emit(PlayEventKind::LanePulse, best);
        e.column = column;
        e.grade = grade;
    }
}

bool PlayLoop::tilt_keys_held() const {
    return _tilt_keys != 0;
}

// Checks a pulse's tilt without refusing the press: a wrong or weak tilt makes the grade 2 at
// best. On the desktop no tilt is asked for while no tilt key is held, but holding one means it
// has to match. A direction of 0 counts as right.
int PlayLoop::pulse_checked(const PlayNote& note, int grade) const {
    const double dir = note.dir < 0 ? -1.0 : 1.0;
    const bool matches =
        _tilt != 0.0 && (_tilt > 0.0) == (dir > 0.0) && std::abs(_tilt) >= _field.config().tilt_threshold;
    const bool passes = (_field.config().desktop() && !tilt_keys_held()) || matches;
    return passes ? grade : std::max(grade, 2);
}

// Starts a fresh record, replacing the last press under this id along with the contact it could
// still prove. All anchors begin at the press point, so the first speed is measured from there.
void PlayLoop::pointer_down(int id, FieldPoint pos, double stamp, double now) {
    PointerTrack& p = _pointers[static_cast<size_t>(id)];
    p = PointerTrack{};
    p.pos = p.press = p.anchor = p.reading_anchor = pos;
    p.down_time = p.last_time = p.reading_time = stamp;
    p.live = true;
    p.down_at = now;
    p.up_at = FOREVER;
    try_press(pos, now);
}

void PlayLoop::pointer_move(int id, FieldPoint pos, double stamp, double now) {
    PointerTrack& p = _pointers[static_cast<size_t>(id)];
    if (!p.live) return;
    p.pos = pos;
    p.moved = true;
    p.move_time = stamp;
    p.move_input_time = now;
    // A move stamped well apart from the last reading is read at once, by the stamps alone: a slow
    // frame that hands over a whole flick together must not average it with the still hold before.
    if (stamp - p.last_time < MIN_READING_GAP) return;
    // A slower reading keeps 30 % of the previous speed: 1000 followed by a standstill reads 300,
    // so a flick does not vanish at once when the finger stops.
    p.speed = std::max(dist(p.anchor, pos) / (stamp - p.last_time), p.speed * 0.3);
    // The start of this reading is remembered, so that flush_motion can stretch it over later
    // moves that come too close behind.
    p.reading_anchor = p.anchor;
    p.reading_time = p.last_time;
    p.anchor = pos;
    p.last_time = stamp;
    p.moved = false;
    try_flick(pos, p.speed, now);
}

void PlayLoop::flush_motion(PointerTrack& p) {
    // Moves stamped too close to the last reading to be read alone (handed over together, or
    // within the stamps' resolution) widen that reading instead, over at least the frame's length
    // (capped at 1/30 s): moves handled together cannot make up a speed.
    const double floor_dt = std::clamp(_frame_delta, MIN_READING_GAP, 1.0 / 30.0);
    const double dt = std::max(p.move_time - p.reading_time, floor_dt);
    // With a floor of 0.016 s, moves of 20 px stamped 0.002 s apart read 1250 px/s instead of
    // 10000. The result can raise the speed but not lower it.
    p.speed = std::max(dist(p.reading_anchor, p.pos) / dt, p.speed);
    p.anchor = p.pos;
    p.last_time = std::max(p.last_time, p.move_time);
    p.moved = false;
    try_flick(p.pos, p.speed, p.move_input_time);
}

void PlayLoop::pointer_up(int id, FieldPoint pos, double stamp, double now) {
    PointerTrack& p = _pointers[static_cast<size_t>(id)];
    if (!p.live) return;
    p.pos = pos;
    if (p.moved) flush_motion(p);
    // The average over the whole press is also considered, so a quick swipe that reported no moves
    // between press and release can still be a flick. The floor of 0.001 s covers equal stamps.
    const double speed = std::max(dist(pos, p.press) / std::max(stamp - p.down_time, 0.001), p.speed);
    if (speed >= FLICK_SPEED) try_flick(pos, speed, now);
    // The released record keeps where the press began and ended and how fast it went at the end,
    // so a press that came and went within one frame can still be looked back on.
    const PointerTrack released = p;
    p = PointerTrack{};
    p.pos = released.pos;
    p.press = released.press;
    p.speed = speed;
    const double down_at = released.down_at;
    p.down_at = down_at;
    // The release time marks the record as past, so samples due before it still find the contact.
    p.up_at = std::max(now, down_at);
}

// Judges the pending note that best fits a press in time and place. Only notes with a view can be
// chosen, since the distance is measured to where the view stands at that moment.
void PlayLoop::try_press(FieldPoint pos, double now) {
    if (_autoplay || !_notes) return;
    advance_cursors();
    const std::vector<PlayNote>& notes = *_notes;
    const double stop = now + PRESS_LOOKAHEAD + _field.config().assist_delta;
    std::array<FieldPoint, LineSlots::MAX_SLOTS> local{};
    std::array<bool, LineSlots::MAX_SLOTS> mapped{};
    int best = -1;
    double best_score = 0.0;
    for (size_t i = _first_open; i < notes.size(); ++i) {
        const PlayNote& n = notes[i];
        if (n.t > stop) break;
        const NoteInfo& info = _info[i];
        if (n.state != NoteState::pending || n.judged() || info.kind == NoteKind::Trace) continue;
        const double d = std::abs(now - n.t);
        if (d > info.good) continue;
        const NoteView* view = n.view();
        if (!view) continue;
        const int slot = LineSlots::note_slot(n);
        // The press is converted into a line's own space once per line, the first time a note
        // there needs it.
        if (!mapped[static_cast<size_t>(slot)]) {
            local[static_cast<size_t>(slot)] = _field.slots().slot_to_local(slot, pos);
            mapped[static_cast<size_t>(slot)] = true;
        }
        const double distance = dist(view->local_position(), local[static_cast<size_t>(slot)]);
        if (distance > info.radius) continue;
        // Time and distance are weighed together. With a window of 0.1 s, a note 0.02 s off at 130
        // px scores 0.7, and one 0.05 s off at 26 px scores 0.6 and wins.
        const double score = d / info.good + distance / 260.0;
        if (best < 0 || score < best_score - TIE) {
            best = static_cast<int>(i);
            best_score = score;
        }
    }
    if (best < 0) return;
    const PlayNote& n = notes[static_cast<size_t>(best)];
    int grade = _field.grade_time(std::abs(now - n.t), n.kind);
    if (grade < 0) return;
    const NoteKind k = _info[static_cast<size_t>(best)].kind;
    if (k == NoteKind::Hold) {
        begin_hold(best, grade, now);
        return;
    }
    if (k == NoteKind::Pulse) grade = pulse_checked(n, grade);
    resolve_single(best, grade, now - n.t);
}

// Judges the first flick note in list order that is within its window and radius, not the best fit
// as try_press does. It stops after that note, so one reading settles at most one flick.
void PlayLoop::try_flick(FieldPoint pos, double speed, double now) {
    if (_autoplay || !_notes || !(speed >= FLICK_SPEED)) return;
    advance_cursors();
    const std::vector<PlayNote>& notes = *_notes;
    const double stop = now + PRESS_LOOKAHEAD + _field.config().assist_delta;
    for (size_t i = _first_open; i < notes.size(); ++i) {
        const PlayNote& n = notes[i];
        if (n.t > stop) break;
        const NoteInfo& info = _info[i];
        if (n.state != NoteState::pending || n.judged() || info.kind != NoteKind::Flick) continue;
        const double d = std::abs(now - n.t);
        if (d > info.good) continue;
        const NoteView* view = n.view();
        if (!view) continue;
        const int slot = LineSlots::note_slot(n);
        if (dist(view->local_position(), _field.slots().slot_to_local(slot, pos)) > info.radius) continue;
        const int grade = _field.grade_time(d, n.kind);
        if (grade >= 0) resolve_single(static_cast<int>(i), grade, now - n.t);
        return;
    }
}

bool PlayLoop::lane_key_covered(int i) const {
    return _lane_down[static_cast<size_t>(_info[static_cast<size_t>(i)].column)];
}

bool PlayLoop::any_pointer_near(int slot, FieldPoint local, double radius) const {
    // Looks at pointers that are down right now; released records do not count, unlike in the
    // checks for a given time.
    for (const PointerTrack& p : _pointers)
        if (p.live && dist(_field.slots().slot_to_local(slot, p.pos), local) <= radius) return true;
    return false;
}

namespace {
// Works for held and released records alike, since a held one has its end at FOREVER.
bool down_at(const PointerTrack& p, double at) {
    return p.down_at <= at && at < p.up_at;
}
}  // namespace

double PlayLoop::nearest_pointer_distance_at(int slot, FieldPoint local, double at) const {
    // Stays at this far value when no pointer was down at that time. The time only selects the
    // pointers; their distance is taken from the last position recorded, not the one they had
    // then.
    double best = 99999.0;
    for (const PointerTrack& p : _pointers)
        if (down_at(p, at)) best = std::min(best, dist(_field.slots().slot_to_local(slot, p.pos), local));
    return best;
}

// Tells whether a hold was touched at a given time, by its column's key or by a pointer within the
// cover radius of its resting place. The place is worked out from the lane when there is no view,
// so a hold can be judged without one.
bool PlayLoop::hold_contact_at(int i, double at) const {
    if (lane_held_at(_info[static_cast<size_t>(i)].column, at)) return true;
    const PlayNote& n = (*_notes)[static_cast<size_t>(i)];
    const NoteView* view = n.view();
    const int slot = LineSlots::note_slot(n);
    const FieldPoint rest = view ? view->rest_local() : rest_local(n);
    const double r = _field.cover_radius();
    for (const PointerTrack& p : _pointers)
        if (down_at(p, at) && dist(_field.slots().slot_to_local(slot, p.pos), rest) <= r) return true;
    return false;
}

bool PlayLoop::drag_covered(int i) const {
    if (lane_key_covered(i)) return true;
    const PlayNote& n = (*_notes)[static_cast<size_t>(i)];
    const int slot = LineSlots::note_slot(n);
    const FieldPoint rest = rest_local(n);
    const double r = _field.cover_radius();
    if (any_pointer_near(slot, rest, r)) return true;
    // The mouse covers a drag just by hovering over it, with no button pressed.
    return dist(_field.slots().slot_to_local(slot, _hover), rest) <= r;
}

}  // namespace qv
