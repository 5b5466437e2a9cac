#pragma once
// The pool of note views of a play: views made ahead during the build, reused last in, first out, never
// more than a cap; when every view is taken, the latest unjudged note in the list gives its view up.
// A finished note's view is reset and kept, not freed.
#include <vector>

#include "game/play/note_view.h"
#include "game/play/play_layout.h"
#include "game/play/play_note.h"
#include "platform/core/object.h"

namespace qv {

class NoteViewPool {
  public:
    static constexpr int NOTE_POOL_MIN = 56;   // views made during the build
    static constexpr int NOTE_VIEW_MAX = 320;  // the most views a play ever makes

    explicit NoteViewPool(NoteViewHost& host);

    void warm(int count = NOTE_POOL_MIN);  // make, reset and keep idle views
    // The note's view: its own when it has a live one, else an idle, new or evicted one, configured
    // for the note and placed in its slot. Null when none can be had; the note asks again next frame.
    NoteView* ensure(std::vector<PlayNote>& notes, PlayNote& note, const PlayLayout& layout);
    // Frees one view for `requesting`: the latest note in the list, not judged and not `requesting`,
    // that holds a live view gives it up. False when there is none.
    bool evict_farthest(std::vector<PlayNote>& notes, const PlayNote& requesting);
    void release(PlayNote& note);  // detaches the note's view; a live one is reset and kept idle
    void free_idle();              // teardown: the host frees every idle view

    [[nodiscard]] int view_count() const { return _view_count; }
    [[nodiscard]] size_t idle_count() const { return _idle.size(); }

  private:
    [[nodiscard]] NoteView* pop_idle();
    NoteView* create();

    NoteViewHost& _host;
    std::vector<WeakRef<NoteView>> _idle;
    int _view_count = 0;
};

}  // namespace qv
