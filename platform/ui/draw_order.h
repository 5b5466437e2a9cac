#pragma once
// DrawOrder: the order in which the canvas draws the nodes of a tree (canvas layer, then z index,
// then tree order, with children shown behind their parent placed before it). The pointer hit test
// and the first input pass walk it from the top down, so what is drawn over something else also
// sees the pointer and the events first, wherever it sits in the tree.
#include <cstdint>
#include <span>
#include <vector>

namespace qv {

class Node;

class DrawOrder {
  public:
    struct Entry {
        Node* node;
        int layer;           // canvas layer number (the base canvas is 0)
        uint32_t layer_seq;  // tree order of the layer, for layers with the same number
        int z;               // effective z index (relative ones summed, clamped)
        uint32_t seq;        // drawing order within the layer before z sorts it
        bool drawn;          // this and every canvas ancestor and its layer are visible
    };

    // Every node below `root` (root excluded), first drawn first. Keeps its buffer between calls.
    void build(Node* root);
    [[nodiscard]] std::span<const Entry> entries() const { return _entries; }

  private:
    void visit_children(Node* parent, int layer, uint32_t layer_seq, int z, bool drawn);
    void visit(Node* node, int layer, uint32_t layer_seq, int z, bool drawn);

    std::vector<Entry> _entries;
    uint32_t _seq = 0;
    uint32_t _layer_seq = 0;
};

}  // namespace qv
