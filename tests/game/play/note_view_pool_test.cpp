/*
 * Checks how NoteViewPool hands a limited number of views to notes and takes them back. A fake
 * host creates, places and frees the views and owns them, while the pool keeps the idle ones on a
 * stack and each note refers to the one it holds. A request goes through three stages: an idle
 * view, a new one from the host while fewer than 320 exist, then one taken from another unjudged
 * note. Views can also die outside the pool, which both the stack and the notes have to notice.
 */
#include "game/play/note_view_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv {
namespace {

// Only the calls the pool makes are recorded; the rest of the view interface is stubbed. The life
// token from Object lets a note notice that its view is gone.
struct FakeView : Object, NoteView {
    std::weak_ptr<Object::Life> life_token() const override { return Object::life_token(); }
    void reset_view() override { ++resets; }
    void configure(const ChartNote& n, double time, double dist) override {
        ++configures;
        note_t = n.t;
        approach_time = time;
        approach_dist = dist;
    }
    void set_size_scale(double s) override { size_scale = s; }
    void set_line_half(double h) override { line_half = h; }
    bool expired() const override { return false; }
    void update_visual(double, double, double) override {}
    void set_active() override {}
    void set_progress(double) override {}
    void finish_hit(int) override {}
    void finish_miss() override {}
    FieldPoint local_position() const override { return {}; }
    FieldPoint rest_local() const override { return {}; }
    FieldPoint head_global() const override { return {}; }
    FieldPoint trace_local_point(double) const override { return {}; }

    // The slot starts at -9, a value that neither creation (-1) nor the placements here (0 to 2)
    // write, so an unplaced view stands out.
    int id = 0, resets = 0, configures = 0, slot = -9;
    double note_t = 0, approach_time = 0, approach_dist = 0, size_scale = 0, line_half = 0;
};

struct FakeHost : NoteViewHost {
    NoteView* create_view() override {
        if (refuse) return nullptr;
        views.push_back(std::make_unique<FakeView>());
        // Ids count from 1 in order of creation, so a view with id 3 sits at index 2 of the list.
        views.back()->id = static_cast<int>(views.size());
        views.back()->slot = -1;  // under the line root
        return views.back().get();
    }
    void place_view(NoteView& v, int slot) override { static_cast<FakeView&>(v).slot = slot; }
    void free_view(NoteView& v) override {
        // The entry is emptied, not erased, so the indices of the other views stay valid.
        for (auto& p : views)
            if (p.get() == &v) p.reset();
        ++freed;
    }
    std::vector<std::unique_ptr<FakeView>> views;
    bool refuse = false;
    int freed = 0;
};

// Times rise by 0.1 s with the index, so the note with the highest index is also the latest one.
// The eviction tests rely on this.
std::vector<PlayNote> notes_at(int count) {
    std::vector<PlayNote> notes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        notes[static_cast<size_t>(i)].t = 1.0 + i * 0.1;
        notes[static_cast<size_t>(i)].slot = i % 3;
    }
    return notes;
}

class NoteViewPoolTest : public ::testing::Test {
  protected:
    // The approach time, size scale and line half width expected by the tests come from this
    // layout, so changing a call here changes those numbers.
    NoteViewPoolTest() {
        layout.set_mode(true);
        layout.compute(1280, 720);
        layout.apply_note_speed("IN", 1.0);
    }
    FakeView* view_of(const PlayNote& n) { return static_cast<FakeView*>(n.view()); }

    FakeHost host;
    // Declared after the host, whose reference it takes: the host is then constructed first and
    // destroyed last.
    NoteViewPool pool{host};
    PlayLayout layout;
};

TEST_F(NoteViewPoolTest, WarmMakesResetIdleViews) {
    pool.warm();
    EXPECT_EQ(pool.view_count(), 56);
    EXPECT_EQ(pool.idle_count(), 56u);
    // One reset per view, done while warming; the release in the next test therefore brings the
    // count to 2.
    for (auto& v : host.views) EXPECT_EQ(v->resets, 1);
}

TEST_F(NoteViewPoolTest, EnsureConfiguresAndPlacesLastInFirstOut) {
    // The views get the ids 1 to 3, and 3 ends on top of the stack.
    pool.warm(3);
    auto notes = notes_at(4);
    FakeView* v = static_cast<FakeView*>(pool.ensure(notes, notes[2], layout));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->id, 3);  // the most recently pushed
    EXPECT_EQ(v->note_t, notes[2].t);
    EXPECT_EQ(v->approach_time, 1.32);
    EXPECT_EQ(v->approach_dist, layout.approach_dist());
    EXPECT_EQ(v->size_scale, 1.2);
    EXPECT_EQ(v->line_half, 820.0);
    EXPECT_EQ(v->slot, notes[2].slot);
    EXPECT_EQ(pool.ensure(notes, notes[2], layout), v);  // a note keeps its live view
    EXPECT_EQ(v->configures, 1);

    pool.release(notes[2]);
    EXPECT_EQ(notes[2].view(), nullptr);
    EXPECT_EQ(v->resets, 2);
    EXPECT_EQ(v->slot, notes[2].slot);                   // kept under its last holder until reused
    EXPECT_EQ(pool.ensure(notes, notes[0], layout), v);  // released last, taken first
    EXPECT_EQ(v->slot, notes[0].slot);
}

TEST_F(NoteViewPoolTest, CreatesBeyondTheWarmCountUpToTheCap) {
    // Ten notes more than the cap, of which only the first 320 ask for a view, so nothing has to
    // be evicted.
    auto notes = notes_at(330);
    for (int i = 0; i < 320; ++i)
        ASSERT_NE(pool.ensure(notes, notes[static_cast<size_t>(i)], layout), nullptr);
    EXPECT_EQ(pool.view_count(), 320);
    EXPECT_EQ(host.views.size(), 320u);
}

TEST_F(NoteViewPoolTest, Eviction) {
    struct Case {
        const char* what;
        std::vector<int> judged;  // notes done before the request
        int requesting;
        int evicted;  // whose view is taken; -1: none
    };
    const Case cases[] = {
        {"the latest unjudged note, even earlier than the requester", {}, 320, 319},
        {"judged notes are passed over", {319, 318}, 320, 317},
        {"or later than it", {}, 319, 320},
    };
    // Each case uses its own host and pool, since eviction leaves the views with different notes.
    for (const Case& c : cases) {
        FakeHost h;
        NoteViewPool p(h);
        auto notes = notes_at(321);
        for (int i = 0; i < 320; ++i) p.ensure(notes, notes[static_cast<size_t>(i)], layout);
        // In the third case note 319 gives up its view and note 320 takes it. When 319 asks again
        // the pool is full, and the latest unjudged holder is 320, a note later than the
        // requester.
        if (c.requesting < 320) p.release(notes[static_cast<size_t>(c.requesting)]);  // it asks again
        if (c.requesting < 320) {
            // Fill the freed view again with the last note so that the pool is full.
            p.ensure(notes, notes[320], layout);
        }
        // Judged only after the views were handed out, so these notes still hold one and have to
        // be passed over on account of their state.
        for (int j : c.judged) notes[static_cast<size_t>(j)].state = NoteState::done;
        NoteView* before = notes[static_cast<size_t>(c.evicted)].view();
        NoteView* got = p.ensure(notes, notes[static_cast<size_t>(c.requesting)], layout);
        EXPECT_NE(got, nullptr) << c.what;
        // The requester receives the very view that was taken, which shows it was handed on and
        // not newly created.
        EXPECT_EQ(got, before) << c.what;
        EXPECT_EQ(notes[static_cast<size_t>(c.evicted)].view(), nullptr) << c.what;
        EXPECT_EQ(p.view_count(), 320) << c.what;
    }
}

TEST_F(NoteViewPoolTest, NothingToEvictLeavesTheNoteWithoutAView) {
    auto notes = notes_at(321);
    for (int i = 0; i < 320; ++i) pool.ensure(notes, notes[static_cast<size_t>(i)], layout);
    // A finished verdict protects a view just as the done state does, so no candidate is left
    // among the 320 holders.
    for (int i = 0; i < 320; ++i) notes[static_cast<size_t>(i)].verdict_done = true;
    EXPECT_EQ(pool.ensure(notes, notes[320], layout), nullptr);
    EXPECT_EQ(notes[320].view(), nullptr);
    EXPECT_FALSE(pool.evict_farthest(notes, notes[320]));
    notes[5].verdict_done = false;  // the requester itself never gives its view up
    EXPECT_FALSE(pool.evict_farthest(notes, notes[5]));
    // With another requester, note 5 is the one open holder and loses its view.
    EXPECT_TRUE(pool.evict_farthest(notes, notes[320]));
    EXPECT_EQ(notes[5].view(), nullptr);
}

TEST_F(NoteViewPoolTest, FreedViewsAreSkippedAndTeardownFreesTheIdle) {
    pool.warm(4);
    // Id 4 is dead but still on the stack, so the request has to drop it and go on to id 3.
    host.views[3].reset();  // freed by someone else: the top of the stack is dead
    auto notes = notes_at(2);
    FakeView* v = static_cast<FakeView*>(pool.ensure(notes, notes[0], layout));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->id, 3);
    host.views[2].reset();  // a view freed while attached: the note has none any more
    EXPECT_EQ(notes[0].view(), nullptr);
    pool.release(notes[0]);  // harmless
    pool.free_idle();
    // Ids 3 and 4 died outside the pool, which leaves ids 1 and 2 to be freed through the host.
    EXPECT_EQ(host.freed, 2);
    EXPECT_EQ(pool.idle_count(), 0u);
    // The stack is empty now, so the request must ask the host, and its refusal reaches the caller
    // as null.
    host.refuse = true;
    EXPECT_EQ(pool.ensure(notes, notes[1], layout), nullptr);
}

}  // namespace
}  // namespace qv
