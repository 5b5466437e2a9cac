#pragma once
// Automation drivers by name. Test builds register theirs from their own sources; the shipped game
// registers none, so asking for a driver there gives nothing. Nothing is ever loaded from a path.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

class Node;

class UitestRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Node>()>;
    static void add(std::string name, Factory factory);
    [[nodiscard]] static std::unique_ptr<Node> create(std::string_view name);  // null when unknown
    static void clear();

    // Registers at static initialisation: `static UitestRegistry::Entry e{"name", [] {...}};`
    struct Entry {
        Entry(std::string name, Factory factory) { add(std::move(name), std::move(factory)); }
    };
};

}  // namespace qv
