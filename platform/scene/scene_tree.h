#pragma once
// SceneTree: owns the top node and runs frames. One frame:
//   input -> fixed ticks (accumulator) -> timers -> process -> tweens -> deferred calls -> frees -> draw
// It runs on a real clock (run()) or is stepped by hand with a fake clock (step(delta)) in tests.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/transform2d.h"
#include "platform/input/input_event.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_tree_timer.h"
#include "platform/scene/signal.h"

namespace qv {

class FontLibrary;
class Tween;
struct TaskControl;

class SceneTree {
  public:
    SceneTree();
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    [[nodiscard]] static SceneTree* current();  // the live tree (one per process)

    [[nodiscard]] Node* root() const { return _root.get(); }  // the top node, named "root"

    // Global services are added under the top node before the main scene and survive its reloads.
    Node* add_service(std::unique_ptr<Node> service);
    template <class T>
    T* add_service_of(std::unique_ptr<T> s) {
        return static_cast<T*>(add_service(std::move(s)));
    }
    // The tree's GUI service, kept by the tree for whoever asks for it (its controls); the GUI layer
    // sets it when installed and clears it when it goes.
    void set_gui_service(Node* gui) { _gui_service = gui; }
    [[nodiscard]] Node* gui_service() const { return _gui_service; }

    void set_main_scene_factory(std::function<std::unique_ptr<Node>()> factory);
    Node* reload_main_scene();  // frees the current main scene at the end of the frame, then builds a new one
    [[nodiscard]] Node* main_scene() const { return _main_view; }

    // Frames
    void step(double delta);  // one frame with a given delta (fake clock)
    int run();                // frames on the real clock until quit(); returns the exit code
    void quit(int exit_code = 0);
    [[nodiscard]] bool quit_requested() const { return _quit; }
    [[nodiscard]] uint64_t frame_count() const { return _frames; }
    [[nodiscard]] double time() const { return _time; }  // sum of frame deltas
    void set_physics_ticks_per_second(int rate);
    [[nodiscard]] int physics_ticks_per_second() const { return _physics_rate; }
    void set_max_physics_steps_per_frame(int steps) { _max_physics_steps = steps; }
    void set_max_fps(int fps) { _max_fps = fps; }  // 0 = no cap (run() sleeps to hold the cap)
    [[nodiscard]] int max_fps() const { return _max_fps; }
    [[nodiscard]] double last_process_usec() const { return _last_process_usec; }

    // Where the fonts of this tree's controls load their faces from. Fonts keep it, so it outlives
    // the tree while any of them is alive.
    [[nodiscard]] const std::shared_ptr<FontLibrary>& fonts() const { return _fonts; }

    // Design units -> window pixels (the content scaling), under every canvas layer of this tree.
    // The window that drives the tree sets it; a headless tree keeps plain design units.
    void set_screen_transform(const Transform2D& t) { _screen_transform = t; }
    [[nodiscard]] const Transform2D& screen_transform() const { return _screen_transform; }

    // Platform hooks
    struct Hooks {
        std::function<void(SceneTree&)> poll_input;  // pushes events with push_input()
        std::function<bool(InputEvent&)> gui_input;  // the control pass; returns true if handled
        std::function<void(SceneTree&)> draw;        // renders and presents
        // The order of the first input pass: fills every node below the top node, the one drawn on
        // top first. Unset, the pass runs from the last node in tree order to the first.
        std::function<void(Node* root, std::vector<Node*>& topmost_first)> input_order = nullptr;
        // The frame cap's wait until a ticks_usec() time; unset, run() sleeps. A window pumps its
        // events meanwhile, so they are stamped when they arrive.
        std::function<void(int64_t until_usec)> wait = nullptr;
    };
    void set_hooks(Hooks hooks) { _hooks = std::move(hooks); }
    [[nodiscard]] Hooks& hooks() { return _hooks; }
    void push_input(const InputEvent& event);
    void dispatch_input(InputEvent& event);  // the three passes, right now
    void notify_all(int what);               // window notifications to every node

    // Groups
    [[nodiscard]] std::vector<Node*> nodes_in_group(std::string_view group) const;
    void call_group(std::string_view group, const std::function<void(Node&)>& fn);

    // Scheduling
    SceneTreeTimer* create_timer(double seconds);  // valid until it fires (then freed in that frame)
    void call_deferred(std::function<void()> fn);
    void queue_free(Node* node);

    Signal<> process_frame;  // at the start of the process step
    Signal<> physics_frame;  // before each fixed tick
    Signal<Node*> node_added;
    Signal<Node*> node_removed;

    // Used by the scene pieces
    void add_frame_waiter(std::shared_ptr<TaskControl> control, std::coroutine_handle<> h);
    void schedule_task_sweep(Node* owner);
    void register_tween(Tween* tween);
    void unregister_tween(Tween* tween);
    void node_entered(Node* node);
    void node_exiting(Node* node);
    void mark_process_dirty() { _process_dirty = true; }
    void add_to_group(Node* node, std::string_view group);
    void remove_from_group(Node* node, std::string_view group);

  private:
    void rebuild_process_list();
    void run_timers(double delta);
    void run_frame_waiters();
    void run_tweens(double delta);
    void flush_deferred();
    void flush_frees();
    void sweep_tasks();

    std::unique_ptr<Node> _root;
    Node* _main_view = nullptr;  // a child of the top node
    Node* _gui_service = nullptr;
    bool _main_reload_pending = false;
    std::function<std::unique_ptr<Node>()> _main_factory;
    Hooks _hooks;
    Transform2D _screen_transform;
    std::shared_ptr<FontLibrary> _fonts;

    std::vector<InputEvent> _input_queue;
    std::vector<Node*> _process_list;
    // Of those, the ones that process per frame or at the fixed rate, in the same order: the frame's
    // passes visit only these (a play's thousands of note views process nothing).
    std::vector<Node*> _tick_list;
    std::vector<Node*> _input_order_nodes;
    std::vector<int> _input_order;  // slots in _process_list, topmost first
    int _dispatch_depth = 0;
    bool _process_dirty = true;
    std::vector<std::unique_ptr<SceneTreeTimer>> _timers;
    std::vector<std::unique_ptr<SceneTreeTimer>> _new_timers;
    struct FrameWaiter {
        std::weak_ptr<TaskControl> control;
        std::coroutine_handle<> handle;
    };
    std::vector<FrameWaiter> _frame_waiters;
    std::vector<FrameWaiter> _frame_waiters_running;
    std::vector<Tween*> _tweens;
    std::vector<std::function<void()>> _deferred;
    std::vector<std::function<void()>> _deferred_running;
    std::vector<WeakRef<Node>> _free_queue;
    std::vector<WeakRef<Node>> _task_sweeps;
    std::unordered_map<std::string, std::vector<Node*>> _groups;

    bool _quit = false;
    int _exit_code = 0;
    uint64_t _frames = 0;
    double _time = 0.0;
    int _physics_rate = 60;
    int _max_physics_steps = 8;
    double _physics_accum = 0.0;
    int _max_fps = 0;
    double _last_process_usec = 0.0;
};

}  // namespace qv
