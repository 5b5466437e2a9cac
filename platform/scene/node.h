#pragma once
// Node: the unit of the scene tree. Owns its children; lifecycle hooks; groups; metas; owned tweens
// and suspended functions, which die with it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/variant.h"
#include "platform/input/input_event.h"
#include "platform/scene/signal.h"

namespace qv {

class SceneTree;
class Tween;
class Task;
struct TaskControl;

// Notifications the tree sends to every node (see Node::_notification).
enum Notification : int {
    NOTIFICATION_WM_SIZE_CHANGED = 1,
    NOTIFICATION_APPLICATION_FOCUS_OUT = 2,
    NOTIFICATION_APPLICATION_FOCUS_IN = 3,
    NOTIFICATION_WM_GO_BACK_REQUEST = 4,
    NOTIFICATION_WM_CLOSE_REQUEST = 5,
    NOTIFICATION_WM_MOUSE_ENTER = 6,  // the pointer came over the window
    NOTIFICATION_WM_MOUSE_EXIT = 7,   // the pointer left the window
};

class Node : public Object {
  public:
    // What a node is to the renderer's walk: set once by the drawing classes' constructors, so the
    // walk needs no cast.
    enum class DrawKind : uint8_t { Plain, Item, Layer };

    explicit Node(std::string name = {});
    ~Node() override;
    [[nodiscard]] DrawKind draw_kind() const { return _draw_kind; }

    // Change stamps for renderers that keep what they found in a subtree between frames: every
    // change that can alter what is drawn (placement, tints, visibility, order, children, freeing)
    // stamps the node and its ancestors with the current epoch. A renderer advances the epoch as it
    // starts a frame; a subtree whose stamp is not newer than that frame's start has not changed.
    void mark_render_changed() {
        const uint64_t now = s_render_epoch;
        for (Node* n = this; n && n->_render_changed != now; n = n->_parent) n->_render_changed = now;
    }
    [[nodiscard]] uint64_t render_changed() const { return _render_changed; }
    // Returns the epoch that was current, and starts a new one.
    static uint64_t advance_render_epoch() { return s_render_epoch++; }

    // Identity
    [[nodiscard]] const std::string& name() const { return _name; }
    void set_name(std::string name);
    [[nodiscard]] virtual const char* class_name() const { return "Node"; }
    template <class T>
    [[nodiscard]] T* as() {
        return dynamic_cast<T*>(this);
    }
    template <class T>
    [[nodiscard]] const T* as() const {
        return dynamic_cast<const T*>(this);
    }
    template <class T>
    [[nodiscard]] bool is() const {
        return dynamic_cast<const T*>(this) != nullptr;
    }

    // Tree
    [[nodiscard]] Node* parent() const { return _parent; }
    [[nodiscard]] SceneTree* tree() const { return _tree; }
    [[nodiscard]] bool is_inside_tree() const { return _tree != nullptr; }
    Node* add_child(std::unique_ptr<Node> child);
    Node* add_child_at(std::unique_ptr<Node> child, int index);
    template <class T>
    T* add(std::unique_ptr<T> child) {
        return static_cast<T*>(add_child(std::move(child)));
    }
    template <class T, class... A>
    T* make_child(A&&... args) {
        return add(std::make_unique<T>(std::forward<A>(args)...));
    }
    std::unique_ptr<Node> remove_child(Node* child);  // the caller owns the node afterwards
    void move_child(Node* child, int index);          // negative index counts from the end
    [[nodiscard]] int child_count() const { return static_cast<int>(_children.size()); }
    [[nodiscard]] Node* child(int index) const;  // negative counts from the end; null when out of range
    [[nodiscard]] int index_in_parent() const;
    [[nodiscard]] Node* find_child(std::string_view name) const;  // a direct child by name
    [[nodiscard]] Node* get_node(std::string_view path) const;  // "A/B/C" relative to this node; ".." allowed
    [[nodiscard]] std::string path() const;                     // from the tree's top node
    [[nodiscard]] bool is_ancestor_of(const Node* node) const;
    template <class F>
    void walk(F&& visit);  // depth-first pre-order over this node and its descendants

    // Freeing
    void queue_free();  // freed at the end of the frame
    [[nodiscard]] bool is_queued_for_deletion() const { return _queued_free; }
    void queue_free_children();

    // Processing switches (all on by default). A node with both per-frame and fixed-rate processing
    // off (a view its owner drives) is not visited by the tree's frame passes at all.
    void set_process(bool on);
    void set_physics_process(bool on);
    void set_process_unhandled_input(bool on) { _unhandled_on = on; }
    [[nodiscard]] bool is_processing() const { return _process_on; }
    [[nodiscard]] bool is_physics_processing() const { return _physics_on; }

    // Groups
    void add_to_group(std::string_view group);
    void remove_from_group(std::string_view group);
    [[nodiscard]] bool is_in_group(std::string_view group) const;

    // Metas
    void set_meta(std::string_view key, Variant value) { _meta.set(key, std::move(value)); }
    [[nodiscard]] Variant get_meta(std::string_view key, const Variant& fallback = {}) const {
        return _meta.get(key, fallback);
    }
    [[nodiscard]] bool has_meta(std::string_view key) const { return _meta.has(key); }

    // Scheduling bound to this node's life
    Tween* create_tween();                         // runs from the next process step; dies with the node
    void start(Task task);                         // runs a suspended function owned by this node
    void call_deferred(std::function<void()> fn);  // at the end of the frame, unless freed first
    void after(double seconds, std::function<void()> fn);  // one-shot timer, unless freed first

    // Signals
    Signal<> tree_entered;
    Signal<> ready;
    Signal<> tree_exiting;
    Signal<> tree_exited;
    Signal<Node*> child_entered_tree;
    Signal<Node*> child_exiting_tree;
    Signal<> renamed;

    // Called by the tree
    void propagate_notification(int what);
    void dispatch_process(double delta) { _process(delta); }
    void dispatch_physics(double delta) { _physics_process(delta); }
    void dispatch_input(InputEvent& e) { _input(e); }
    void dispatch_unhandled_input(InputEvent& e) { _unhandled_input(e); }
    [[nodiscard]] const std::vector<std::unique_ptr<Node>>& children() const { return _children; }

  protected:
    Node(std::string name, DrawKind kind);

    virtual void _enter_tree() {}
    virtual void _ready() {}
    virtual void _process(double delta) {}
    virtual void _physics_process(double delta) {}
    virtual void _input(InputEvent& event) {}
    virtual void _unhandled_input(InputEvent& event) {}
    virtual void _exit_tree() {}
    virtual void _notification(int what) {}
    // Hook for subclasses reacting to child order changes (drawing, layout).
    virtual void _children_changed() {}

  private:
    friend class SceneTree;
    friend struct TaskSweep;
    void enter_tree(SceneTree* tree);
    void exit_tree();
    static void ready_walk(Node* node);
    [[nodiscard]] std::vector<WeakRef<Node>> child_snapshot() const;
    void mark_tree_dirty();
    void destroy_tasks();
    void sweep_tasks();

    std::string _name;
    Node* _parent = nullptr;
    SceneTree* _tree = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::string> _groups;
    VariantDict _meta;
    std::vector<std::unique_ptr<Tween>> _tweens;
    std::vector<std::shared_ptr<TaskControl>> _tasks;
    bool _ready_done = false;
    bool _exiting = false;  // inside exit_tree(): a removal from its handlers only detaches
    bool _queued_free = false;
    bool _process_on = true;
    bool _physics_on = true;
    bool _unhandled_on = true;
    int _process_index = -1;  // slot in the tree's process list
    int _tick_index = -1;     // and in its list of the nodes that process
    DrawKind _draw_kind = DrawKind::Plain;
    uint64_t _render_changed = 0;
    // The scene lives on the main thread, as do its renderers.
    static inline uint64_t s_render_epoch = 1;
};

template <class F>
void Node::walk(F&& visit) {
    visit(*this);
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->walk(visit);
}

}  // namespace qv
