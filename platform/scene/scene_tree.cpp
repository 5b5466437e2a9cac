/*
 * Drives the scene one frame at a time through step(), either called by hand or looped by run() on
 * a real clock. Nodes report arrivals and departures through node_entered() and node_exiting(),
 * which mark the flat visiting lists stale; rebuild_process_list() remakes them from a pre-order
 * walk before a pass. Passes go by index, and a leaving node's slot is set to null, so handlers
 * may change the tree while a pass runs. Deferred calls, frees, new timers and task sweeps wait in
 * queues that step() drains at fixed points, and their order there decides what takes effect in
 * the same frame.
 */
#include "platform/scene/scene_tree.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/ticks.h"
#include "platform/scene/task.h"
#include "platform/scene/tween.h"
#include "platform/text/font_library.h"

namespace qv {
namespace {
SceneTree* g_current = nullptr;
}

// Signal::emit() comes here for CONNECT_DEFERRED handlers; with no live tree the function is
// dropped after the warning.
void post_deferred_call(std::function<void()> fn) {
    if (g_current) {
        g_current->call_deferred(std::move(fn));
    } else {
        log_warning("call_deferred: 没有场景树，调用被丢弃");
    }
}

SceneTree::SceneTree() : _fonts(std::make_shared<FontLibrary>()) {
    if (g_current) log_warning("SceneTree: 已有一个场景树");
    g_current = this;
    _root = std::make_unique<Node>("root");
    // No add_child() call brings the top node in, so it is entered by hand and its ready flag set
    // directly.
    _root->enter_tree(this);
    _root->_ready_done = true;
}

SceneTree::~SceneTree() {
    // Nodes leave while g_current is still set, so a call they defer on the way out still finds a
    // tree, though no later flush runs it.
    _root->exit_tree();
    _root.reset();
    _timers.clear();
    _new_timers.clear();
    if (g_current == this) g_current = nullptr;
}

SceneTree* SceneTree::current() {
    return g_current;
}

Node* SceneTree::add_service(std::unique_ptr<Node> service) {
    // Services sit before the main scene so they process first and outlive its reloads.
    const int at = _main_view ? _main_view->index_in_parent() : _root->child_count();
    return _root->add_child_at(std::move(service), at);
}

void SceneTree::set_main_scene_factory(std::function<std::unique_ptr<Node>()> factory) {
    _main_factory = std::move(factory);
}

// Builds at once and returns the new scene when there is none yet. With a scene in place it
// returns null, as it does without a factory, and step() builds the replacement, found afterwards
// through main_scene().
Node* SceneTree::reload_main_scene() {
    if (!_main_factory) return nullptr;
    if (_main_view) {
        // The old scene leaves at the end of this frame; the new one enters right after it.
        Node* old = _main_view;
        _main_view = nullptr;
        old->queue_free();
        _main_reload_pending = true;
        return nullptr;
    }
    _main_view = _root->add_child(_main_factory());
    return _main_view;
}

void SceneTree::set_physics_ticks_per_second(int rate) {
    // Kept at 1 or more because step() divides by it.
    _physics_rate = std::max(1, rate);
}

void SceneTree::push_input(const InputEvent& event) {
    _input_queue.push_back(event);
}

void SceneTree::dispatch_input(InputEvent& event) {
    rebuild_process_list();
    // First pass: the topmost node sees the event first. The order is kept as process-list slots,
    // which go null when a handler removes a node, so no freed node is reached. A handler that
    // dispatches an event of its own gets fresh buffers, leaving the outer walk intact.
    std::vector<int> nested_order;
    std::vector<int>& order = _dispatch_depth == 0 ? _input_order : nested_order;
    order.clear();
    if (_hooks.input_order) {
        std::vector<Node*> nested_nodes;
        std::vector<Node*>& nodes = _dispatch_depth == 0 ? _input_order_nodes : nested_nodes;
        nodes.clear();
        _hooks.input_order(_root.get(), nodes);
        for (Node* n : nodes) {
            // A node with index -1 has no slot in the current list and is left out.
            if (n && n->_process_index >= 0) order.push_back(n->_process_index);
        }
    } else {
        // Without the hook, three slots give the order 2, 1, 0.
        for (size_t i = _process_list.size(); i-- > 0;) order.push_back(static_cast<int>(i));
    }
    ++_dispatch_depth;
    for (size_t k = 0; k < order.size() && !event.handled; ++k) {
        const auto slot = static_cast<size_t>(order[k]);
        // A nested dispatch may have rebuilt the list to a shorter one since the order was taken.
        if (slot >= _process_list.size()) continue;
        Node* n = _process_list[slot];
        if (n) n->dispatch_input(event);
    }
    --_dispatch_depth;
    if (!event.handled && _hooks.gui_input && _hooks.gui_input(event)) event.handled = true;
    // This pass runs from the last node in tree order to the first even when input_order is set.
    for (size_t i = _process_list.size(); i-- > 0 && !event.handled;) {
        Node* n = _process_list[i];
        if (n && n->_unhandled_on) n->dispatch_unhandled_input(event);
    }
}

void SceneTree::notify_all(int what) {
    _root->propagate_notification(what);
}

std::vector<Node*> SceneTree::nodes_in_group(std::string_view group) const {
    auto it = _groups.find(std::string(group));
    if (it == _groups.end()) return {};
    return it->second;
}

void SceneTree::call_group(std::string_view group, const std::function<void(Node&)>& fn) {
    // A copy of weak handles: members may leave or be freed while the call runs.
    std::vector<WeakRef<Node>> members;
    for (Node* n : nodes_in_group(group)) members.emplace_back(n);
    // A member freed by an earlier call is skipped; one that merely left the group is still
    // called.
    for (auto& m : members)
        if (Node* n = m.get()) fn(*n);
}

SceneTreeTimer* SceneTree::create_timer(double seconds) {
    // Kept apart until run_timers(), so a timeout handler can create a timer without growing the
    // list being walked. Such a timer starts counting in the next frame.
    _new_timers.push_back(std::make_unique<SceneTreeTimer>(seconds));
    return _new_timers.back().get();
}

void SceneTree::call_deferred(std::function<void()> fn) {
    _deferred.push_back(std::move(fn));
}

void SceneTree::queue_free(Node* node) {
    // Held weakly, so a node queued twice or freed earlier is simply skipped by flush_frees().
    _free_queue.emplace_back(node);
}

void SceneTree::add_frame_waiter(std::shared_ptr<TaskControl> control, std::coroutine_handle<> h) {
    _frame_waiters.push_back({control, h});
}

void SceneTree::schedule_task_sweep(Node* owner) {
    if (owner) _task_sweeps.emplace_back(owner);
}

void SceneTree::register_tween(Tween* tween) {
    _tweens.push_back(tween);
}

void SceneTree::unregister_tween(Tween* tween) {
    // Nulled, not erased, to keep the indexes of a running run_tweens() valid; that pass erases
    // the nulls afterwards.
    for (auto& t : _tweens)
        if (t == tween) t = nullptr;
}

void SceneTree::node_entered(Node* node) {
    // The node gets its slot at the next rebuild, so a pass already running does not reach it
    // before then.
    _process_dirty = true;
    node_added.emit(node);
}

void SceneTree::node_exiting(Node* node) {
    // The slot must still hold this node before it is cleared, so a stale index cannot wipe
    // another node's entry.
    if (node->_process_index >= 0 && node->_process_index < static_cast<int>(_process_list.size()) &&
        _process_list[node->_process_index] == node)
        _process_list[node->_process_index] = nullptr;
    node->_process_index = -1;
    if (node->_tick_index >= 0 && node->_tick_index < static_cast<int>(_tick_list.size()) &&
        _tick_list[node->_tick_index] == node)
        _tick_list[node->_tick_index] = nullptr;
    node->_tick_index = -1;
    _process_dirty = true;
    node_removed.emit(node);
}

void SceneTree::add_to_group(Node* node, std::string_view group) {
    auto& v = _groups[std::string(group)];
    if (std::find(v.begin(), v.end(), node) == v.end()) v.push_back(node);
}

void SceneTree::remove_from_group(Node* node, std::string_view group) {
    auto it = _groups.find(std::string(group));
    if (it != _groups.end()) std::erase(it->second, node);
}

void SceneTree::rebuild_process_list() {
    if (!_process_dirty) return;
    _process_dirty = false;
    for (Node* n : _process_list)
        if (n) n->_process_index = -1, n->_tick_index = -1;
    _process_list.clear();
    _tick_list.clear();
    _root->walk([this](Node& n) {
        n._process_index = static_cast<int>(_process_list.size());
        _process_list.push_back(&n);
        // For root, A with both switches off, and B, the process slots are 0, 1, 2 and the tick
        // slots 0, -1, 1.
        if (n._process_on || n._physics_on) {
            n._tick_index = static_cast<int>(_tick_list.size());
            _tick_list.push_back(&n);
        }
    });
}

void SceneTree::step(double delta) {
    const int64_t start_usec = ticks_usec();
    delta = std::max(0.0, delta);
    ++_frames;
    _time += delta;

    // 1. Input
    if (_hooks.poll_input) _hooks.poll_input(*this);
    for (size_t i = 0; i < _input_queue.size(); ++i) {
        // Copied and reached by index because a handler may push more events and reallocate the
        // queue; those are dispatched in this same loop.
        InputEvent e = _input_queue[i];
        dispatch_input(e);
    }
    _input_queue.clear();

    // 2. Fixed ticks
    const double tick = 1.0 / _physics_rate;
    _physics_accum += delta;
    int steps = 0;
    // At 60 ticks per second a delta of 0.05 owes three ticks; the 1e-9 keeps rounding from
    // pushing the third into the next frame.
    while (_physics_accum >= tick - 1e-9 && steps < _max_physics_steps) {
        _physics_accum -= tick;
        ++steps;
        physics_frame.emit();
        rebuild_process_list();
        for (size_t i = 0; i < _tick_list.size(); ++i) {
            Node* n = _tick_list[i];
            if (n && n->_physics_on) n->dispatch_physics(tick);
        }
    }
    // At 60 ticks per second and a limit of 8, a delta of 0.25 owes 15 ticks: 8 run, and the 7
    // left are cut to one.
    if (steps == _max_physics_steps)
        _physics_accum = std::min(_physics_accum, tick);  // no spiral after a stall

    // 3. Timers, then per-frame callbacks, waiting functions and tweens
    run_timers(delta);
    process_frame.emit();
    rebuild_process_list();
    for (size_t i = 0; i < _tick_list.size(); ++i) {
        Node* n = _tick_list[i];
        if (n && n->_process_on) n->dispatch_process(delta);
    }
    run_frame_waiters();
    run_tweens(delta);

    // 4. Deferred calls, 5. frees
    flush_deferred();
    // Runs after the deferred calls, so a node they queue for freeing goes in this frame.
    flush_frees();
    sweep_tasks();
    // The old scene was removed by the frees above, so the new one does not share the tree with
    // it.
    if (_main_reload_pending && _main_factory) {
        _main_reload_pending = false;
        _main_view = _root->add_child(_main_factory());
        // Calls deferred while the new scene was being built run before its first draw.
        flush_deferred();
    }
    // Taken before the draw hook, so drawing is not counted.
    _last_process_usec = static_cast<double>(ticks_usec() - start_usec);

    // 6. Draw
    if (_hooks.draw) _hooks.draw(*this);
}

int SceneTree::run() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    // quit() is noticed only here, so the current frame still finishes, its drawing and cap wait
    // included.
    while (!_quit) {
        const auto now = clock::now();
        const int64_t now_usec = ticks_usec();
        double delta = std::chrono::duration<double>(now - last).count();
        last = now;
        // After a three-second stall the scene advances by a quarter of a second.
        step(std::min(delta, 0.25));
        if (_max_fps > 0) {
            // Measured from the frame's start: at 60 fps the target is 16666 microseconds on, so
            // 10000 of work leaves 6666 to wait.
            const int64_t target_usec = now_usec + 1000000 / _max_fps;
            if (_hooks.wait) {
                _hooks.wait(target_usec);
            } else {
                const int64_t left = target_usec - ticks_usec();
                if (left > 0) std::this_thread::sleep_for(std::chrono::microseconds(left));
            }
        }
    }
    return _exit_code;
}

void SceneTree::quit(int exit_code) {
    _quit = true;
    _exit_code = exit_code;
}

void SceneTree::run_timers(double delta) {
    for (auto& t : _new_timers) _timers.push_back(std::move(t));
    _new_timers.clear();
    for (size_t i = 0; i < _timers.size(); ++i) _timers[i]->advance(delta);
    // Cancelled timers also report fired() and are dropped here.
    std::erase_if(_timers, [](const std::unique_ptr<SceneTreeTimer>& t) { return t->fired(); });
}

void SceneTree::run_frame_waiters() {
    // Waiters added while resuming wait for the next frame.
    std::swap(_frame_waiters, _frame_waiters_running);
    for (auto& w : _frame_waiters_running) resume_task(w.control, w.handle);
    _frame_waiters_running.clear();
}

void SceneTree::run_tweens(double delta) {
    const size_t count = _tweens.size();  // tweens made during this pass start next frame
    for (size_t i = 0; i < count; ++i) {
        Tween* t = _tweens[i];
        if (!t) continue;
        Node* owner = t->owner();
        // A tween whose owner is outside the tree stands still but stays registered.
        if (owner && !owner->is_inside_tree()) continue;
        // If the step unregistered the tween its slot is now null, and neither it nor its owner is
        // touched again.
        if (!t->step(delta) && _tweens[i] == t && owner) schedule_task_sweep(owner);
    }
    std::erase(_tweens, nullptr);
    for (size_t i = 0; i < _tweens.size(); ++i)
        if (!_tweens[i]->is_valid() && _tweens[i]->owner()) schedule_task_sweep(_tweens[i]->owner());
}

void SceneTree::flush_deferred() {
    // Calls queued by deferred calls run in the same flush; a runaway chain is cut off.
    for (int round = 0; round < 64 && !_deferred.empty(); ++round) {
        // A function that queues itself again runs once per round, 64 times in all, and then waits
        // for the next flush.
        std::swap(_deferred, _deferred_running);
        for (auto& fn : _deferred_running) fn();
        _deferred_running.clear();
    }
}

void SceneTree::flush_frees() {
    // Destroying a node may queue further frees, which this loop handles before returning.
    while (!_free_queue.empty()) {
        auto queue = std::move(_free_queue);
        _free_queue.clear();
        for (auto& ref : queue) {
            Node* n = ref.get();
            if (!n) continue;
            if (Node* p = n->parent()) {
                std::unique_ptr<Node> owned = p->remove_child(n);
                // Destroyed before the next handle is read, so a queued descendant that died with
                // it resolves to null.
                owned.reset();
            } else if (n == _root.get()) {
                log_error("SceneTree: 不能释放根节点");
            }
            // A free node without a parent belongs to whoever holds its unique_ptr.
        }
    }
}

void SceneTree::sweep_tasks() {
    auto sweeps = std::move(_task_sweeps);
    _task_sweeps.clear();
    for (auto& ref : sweeps)
        if (Node* n = ref.get()) n->sweep_tasks();
}

}  // namespace qv
