#pragma once
// A read-only JSON tree for readers that turn a file straight into typed records: one flat node array
// (about a third of a Variant tree's memory), strings pointing into the parser's own buffers.
// A number too large for a double does not spoil the document: it reads as OutOfRange, so a reader
// can give that member its default.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/variant.h"

namespace qv {

class JsonDocument {
  public:
    enum class Kind : uint8_t { Null, Bool, Int, Real, OutOfRange, String, Array, Object };

    struct Node {
        Kind kind = Kind::Null;
        uint32_t count = 0;  // children of an array or object
        uint32_t end = 0;    // index just past this node's subtree (its next sibling)
        union {
            int64_t i;  // Int, Bool
            double r;   // Real
        };
        std::string_view key;   // member name, when the node is an object's member
        std::string_view text;  // String
        Node() : i(0) {}
    };

    static constexpr size_t MAX_DEPTH = 256;

    JsonDocument();
    ~JsonDocument();
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    // False on a syntax error, with "at byte N: ..." in error. The text is copied (the parser needs
    // padding after it), so it may go away after the call.
    bool parse(std::string_view text, std::string* error = nullptr);

    [[nodiscard]] bool empty() const { return _nodes.empty(); }
    [[nodiscard]] const Node& root() const { return _nodes.front(); }
    [[nodiscard]] uint32_t root_index() const { return 0; }
    [[nodiscard]] const Node& at(uint32_t index) const { return _nodes[index]; }
    [[nodiscard]] uint32_t first_child(uint32_t index) const { return index + 1; }
    [[nodiscard]] uint32_t next(uint32_t index) const { return _nodes[index].end; }

    // The subtree as a Variant, for members a reader carries along without reading them. OutOfRange
    // numbers become nil.
    [[nodiscard]] Variant to_variant(uint32_t index) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::vector<Node> _nodes;
};

}  // namespace qv
