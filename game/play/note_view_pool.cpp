/*
 * Lends note views to notes and takes them back through a stack of weak references. Ensure tries
 * the note's own view, an idle one, a new one, and last one evicted from another note; release
 * puts a reset view back on the stack. The host creates, places and frees the views, while the
 * pool only counts and hands them out.
 */
#include "game/play/note_view_pool.h"

namespace qv {

NoteViewPool::NoteViewPool(NoteViewHost& host) : _host(host) {
    // Room for every view there can be, so releasing never allocates during play.
    _idle.reserve(NOTE_VIEW_MAX);
}

NoteView* NoteViewPool::create() {
    // The count never goes down, so it limits views made in total, not views alive.
    if (_view_count >= NOTE_VIEW_MAX) return nullptr;
    NoteView* v = _host.create_view();
    if (v) ++_view_count;
    return v;
}

void NoteViewPool::warm(int count) {
    for (int i = 0; i < count; ++i) {
        NoteView* v = create();
        if (!v) return;
        v->reset_view();
        _idle.emplace_back(v);
    }
}

NoteView* NoteViewPool::pop_idle() {
    // A view freed behind the pool's back is skipped.
    while (!_idle.empty()) {
        NoteView* v = _idle.back().get();
        _idle.pop_back();
        if (v) return v;
    }
    return nullptr;
}

NoteView* NoteViewPool::ensure(std::vector<PlayNote>& notes, PlayNote& note, const PlayLayout& layout) {
    if (NoteView* own = note.view()) return own;
    NoteView* v = pop_idle();
    if (!v) v = create();
    // Eviction hands the view over through the idle stack, so it is popped from there.
    if (!v && evict_farthest(notes, note)) v = pop_idle();
    if (!v) return nullptr;
    v->configure(note, layout.approach_time(), layout.approach_dist());
    v->set_size_scale(layout.note_scale());
    v->set_line_half(layout.line_half_width());
    _host.place_view(*v, note.slot);
    note.node = v;
    return v;
}

bool NoteViewPool::evict_farthest(std::vector<PlayNote>& notes, const PlayNote& requesting) {
    // Walking from the back finds the note furthest ahead only while the list is sorted by time.
    for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
        PlayNote& n = *it;
        if (&n == &requesting || n.judged() || !n.view()) continue;
        release(n);
        return true;
    }
    return false;
}

void NoteViewPool::release(PlayNote& note) {
    NoteView* v = note.view();
    note.node.reset();
    if (!v) return;
    v->reset_view();
    _idle.emplace_back(v);  // stays under its last slot holder until reused
}

void NoteViewPool::free_idle() {
    while (NoteView* v = pop_idle()) _host.free_view(*v);
}

}  // namespace qv
