/*
 * Holds the tree of nodes: each parent owns its children, and a node's raw parent and tree
 * pointers follow where it is placed. Entering a tree runs from the parent down, then ready runs
 * from the leaves up; leaving runs from the leaves up, last child first. Handlers called on the
 * way may free or move any node, so the walks go over weak snapshots and check after each call
 * whether to go on. A node also owns its coroutine tasks and tweens, which sweep_tasks clears once
 * they are finished.
 */
#include "platform/scene/node.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/scene/scene_tree.h"
#include "platform/scene/task.h"
#include "platform/scene/tween.h"

namespace qv {

Node::Node(std::string name) : _name(std::move(name)) {}

Node::Node(std::string name, DrawKind kind) : _name(std::move(name)), _draw_kind(kind) {}

Node::~Node() {
    // Coroutine frames may hold references into this node, so they go before its children and
    // members do.
    destroy_tasks();
    _tweens.clear();
    // Children go first, last to first, while this node is still whole.
    while (!_children.empty()) _children.pop_back();
}

void Node::set_name(std::string name) {
    if (name == _name) return;
    _name = std::move(name);
    renamed.emit();
}

Node* Node::add_child(std::unique_ptr<Node> child) {
    return add_child_at(std::move(child), -1);
}

// An index below 0 or past the end appends. The result is null when the child is null or a handler
// freed it; a child that a handler moved elsewhere is still returned.
Node* Node::add_child_at(std::unique_ptr<Node> child, int index) {
    if (!child) {
        log_error("Node::add_child: 空节点");
        return nullptr;
    }
    Node* raw = child.get();
    const int n = child_count();
    if (index < 0 || index > n) index = n;
    // The child is linked and in the list before any handler runs, so handlers already see it in
    // its place.
    raw->_parent = this;
    _children.insert(_children.begin() + index, std::move(child));
    mark_render_changed();
    // Lifecycle handlers may remove, move or free this node or the child: check after each.
    WeakRef<Node> self(this);
    WeakRef<Node> added(raw);
    if (_tree) {
        // The whole subtree enters before the first _ready, so a _ready can count on its
        // descendants being in the tree.
        raw->enter_tree(_tree);
        if (added) ready_walk(raw);
        if (self && added && raw->_parent == this && raw->_tree) child_entered_tree.emit(raw);
    }
    if (self) _children_changed();
    return added.get();
}

void Node::ready_walk(Node* node) {
    // Ready runs bottom-up once the whole subtree has entered; children taken out by a handler are skipped.
    WeakRef<Node> self(node);
    for (const WeakRef<Node>& c : node->child_snapshot()) {
        Node* child = c.get();
        if (child && child->_parent == node) ready_walk(child);
        if (!self) return;
    }
    if (!node->_ready_done && node->_tree) {
        // Set before the call, so a walk started from inside _ready does not run it a second time.
        node->_ready_done = true;
        node->_ready();
        if (!self) return;
        node->ready.emit();
    }
}

// Weak references let a walk outlast changes to _children: a freed child reads as null, and a
// moved one is found out by its _parent.
std::vector<WeakRef<Node>> Node::child_snapshot() const {
    std::vector<WeakRef<Node>> out;
    out.reserve(_children.size());
    for (const auto& c : _children) out.emplace_back(c.get());
    return out;
}

// Hands ownership to the caller; dropping the result frees the child. Null means it was no child
// of this node, or a handler freed it or placed it elsewhere.
std::unique_ptr<Node> Node::remove_child(Node* child) {
    auto it =
        std::find_if(_children.begin(), _children.end(), [child](const auto& c) { return c.get() == child; });
    if (it == _children.end()) {
        log_error("Node::remove_child: 不是子节点");
        return nullptr;
    }
    // A child already leaving the tree (removed again from one of its own exit handlers) is handed
    // over as it is; the outer removal then finds it gone.
    if (child->_tree && !child->_exiting) {
        WeakRef<Node> self(this);
        WeakRef<Node> leaving(child);
        child_exiting_tree.emit(child);
        if (self && leaving && child->_parent == this && child->_tree && !child->_exiting) child->exit_tree();
        if (!self || !leaving) return nullptr;  // freed by a handler
        // Find again: exit handlers may have moved children around, or taken this one elsewhere
        // (removed it, or put it back into a tree). The handler's move wins.
        it = std::find_if(_children.begin(), _children.end(),
                          [child](const auto& c) { return c.get() == child; });
        if (it == _children.end() || child->_tree) return nullptr;
    }
    std::unique_ptr<Node> owned = std::move(*it);
    _children.erase(it);
    // Cleared only after exit_tree, so exit handlers can still reach the parent.
    owned->_parent = nullptr;
    mark_render_changed();
    _children_changed();
    return owned;
}

// Reorders without leaving the tree, so no enter or exit handlers run. A negative index counts
// from the end and the rest is clamped: with 4 children, -1 becomes 3 and -6 becomes 0.
void Node::move_child(Node* child, int index) {
    const int from = child ? child->index_in_parent() : -1;
    if (from < 0 || child->_parent != this) return;
    const int n = child_count();
    if (index < 0) index += n;
    index = std::clamp(index, 0, n - 1);
    if (index == from) return;
    std::unique_ptr<Node> owned = std::move(_children[from]);
    _children.erase(_children.begin() + from);
    // The index is the final position, counted after the removal: moving B to 2 in A B C D gives A
    // C B D.
    _children.insert(_children.begin() + index, std::move(owned));
    mark_render_changed();
    mark_tree_dirty();
    _children_changed();
}

Node* Node::child(int index) const {
    const int n = child_count();
    if (index < 0) index += n;
    if (index < 0 || index >= n) return nullptr;
    return _children[index].get();
}

int Node::index_in_parent() const {
    if (!_parent) return -1;
    for (size_t i = 0; i < _parent->_children.size(); ++i)
        if (_parent->_children[i].get() == this) return static_cast<int>(i);
    return -1;
}

Node* Node::find_child(std::string_view name) const {
    for (const auto& c : _children)
        if (c->_name == name) return c.get();
    return nullptr;
}

// Walks part by part: "../hud/bar" goes to the parent, its child hud, then bar. Empty parts and
// "." stay put, so "/a//b" reads as "a/b" from this node. A missing name, or ".." above the root,
// gives null.
Node* Node::get_node(std::string_view path) const {
    const Node* at = this;
    while (!path.empty() && at) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (part == "..") {
            at = at->_parent;
        } else if (!part.empty() && part != ".") {
            at = at->find_child(part);
        }
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(at);
}

std::string Node::path() const {
    if (!_parent) return "/" + _name;
    return _parent->path() + "/" + _name;
}

// A node is not its own ancestor, and null gives false.
bool Node::is_ancestor_of(const Node* node) const {
    for (const Node* p = node ? node->_parent : nullptr; p; p = p->_parent)
        if (p == this) return true;
    return false;
}

void Node::queue_free() {
    // The flag keeps a node from being queued twice.
    if (_queued_free) return;
    _queued_free = true;
    mark_render_changed();
    if (SceneTree* t = _tree ? _tree : SceneTree::current()) t->queue_free(this);
}

void Node::queue_free_children() {
    for (auto& c : _children) c->queue_free();
}

void Node::set_process(bool on) {
    if (_process_on == on) return;
    _process_on = on;
    mark_tree_dirty();
}

void Node::set_physics_process(bool on) {
    if (_physics_on == on) return;
    _physics_on = on;
    mark_tree_dirty();
}

void Node::add_to_group(std::string_view group) {
    if (is_in_group(group)) return;
    // The node keeps its own list of groups, so membership outlasts leaving a tree; enter_tree
    // registers it again.
    _groups.emplace_back(group);
    if (_tree) _tree->add_to_group(this, group);
}

void Node::remove_from_group(std::string_view group) {
    auto it = std::find(_groups.begin(), _groups.end(), group);
    if (it == _groups.end()) return;
    // The tree is told before the erase, because the view passed in may point into the very string
    // being erased.
    if (_tree) _tree->remove_from_group(this, group);
    _groups.erase(it);
}

bool Node::is_in_group(std::string_view group) const {
    return std::find(_groups.begin(), _groups.end(), group) != _groups.end();
}

// The node owns the tween and the tree gets a plain pointer. The returned pointer lasts until the
// tween turns invalid and sweep_tasks deletes it, or the node dies.
Tween* Node::create_tween() {
    _tweens.push_back(std::make_unique<Tween>(this));
    Tween* t = _tweens.back().get();
    if (auto* tree = SceneTree::current()) tree->register_tween(t);
    return t;
}

void Node::start(Task task) {
    auto control = task.release();
    if (!control || !control->handle) return;
    // Owner and list entry come before resume, because the body runs inside this call up to its
    // first suspension.
    control->owner = this;
    _tasks.push_back(control);
    control->handle.resume();
}

void Node::call_deferred(std::function<void()> fn) {
    WeakRef<Node> self(this);
    post_deferred_call([self, fn = std::move(fn)]() {
        // The node may die before the call comes due; fn is then skipped, so it may capture this.
        if (self.valid()) fn();
    });
}

void Node::after(double seconds, std::function<void()> fn) {
    SceneTree* t = SceneTree::current();
    if (!t) return;
    t->create_timer(seconds)->timeout.connect(this, std::move(fn));
}

void Node::propagate_notification(int what) {
    _notification(what);
    // Walks by index and reads the size anew each turn, so a child added by a handler cannot
    // invalidate the loop.
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->propagate_notification(what);
}

void Node::enter_tree(SceneTree* tree) {
    WeakRef<Node> self(this);
    _exiting = false;  // put back into a tree by one of its own exit handlers: that placement wins
    // The tree pointer and the groups are set before _enter_tree, so that handler can already use
    // both.
    _tree = tree;
    tree->node_entered(this);
    for (const auto& g : _groups) tree->add_to_group(this, g);
    _enter_tree();
    if (!self || _tree != tree) return;
    tree_entered.emit();
    if (!self || _tree != tree) return;
    for (const WeakRef<Node>& c : child_snapshot()) {
        Node* child = c.get();
        // A child added by _enter_tree has entered already, through add_child_at, and must not
        // enter twice.
        if (child && child->_parent == this && !child->_tree) child->enter_tree(tree);
        if (!self || _tree != tree) return;
    }
}

void Node::exit_tree() {
    WeakRef<Node> self(this);
    _exiting = true;
    const std::vector<WeakRef<Node>> children = child_snapshot();
    for (size_t i = children.size(); i-- > 0;) {
        Node* child = children[i].get();
        if (child && child->_parent == this && child->_tree && !child->_exiting) child->exit_tree();
        // enter_tree clears _exiting, so a false flag here means a handler put this node back into
        // a tree; going on would tear that new placement down.
        if (!self || !_exiting) return;
    }
    _exit_tree();
    if (!self || !_exiting) return;
    tree_exiting.emit();
    if (!self || !_exiting) return;
    if (_tree) {
        // Groups and registration are undone after the exit handlers, which can thus still use the
        // tree.
        for (const auto& g : _groups) _tree->remove_from_group(this, g);
        _tree->node_exiting(this);
        if (!self) return;
    }
    // Cleared before tree_exited, whose listeners see a node that is already outside.
    _tree = nullptr;
    _exiting = false;
    tree_exited.emit();
}

void Node::mark_tree_dirty() {
    if (_tree) _tree->mark_process_dirty();
}

void Node::destroy_tasks() {
    // Take the list first: destroying a frame may run code that touches this node's tasks.
    auto tasks = std::move(_tasks);
    _tasks.clear();
    for (auto& c : tasks) {
        c->owner = nullptr;
        c->cancelled = true;
        if (c->handle) {
            // The handle is emptied before the frame is destroyed, so code run by that destruction
            // cannot destroy it again.
            auto h = std::exchange(c->handle, {});
            h.destroy();
        }
    }
}

void Node::sweep_tasks() {
    for (size_t i = 0; i < _tasks.size();) {
        auto& c = _tasks[i];
        if (c->done || c->cancelled) {
            // Keeps the control block alive past the erase, which leaves the reference c pointing
            // at the next entry; i stays put for the same reason.
            auto control = c;
            _tasks.erase(_tasks.begin() + static_cast<std::ptrdiff_t>(i));
            control->owner = nullptr;
            if (control->handle) std::exchange(control->handle, {}).destroy();
        } else {
            ++i;
        }
    }
    std::erase_if(_tweens, [](const std::unique_ptr<Tween>& t) { return !t->is_valid(); });
}

}  // namespace qv
