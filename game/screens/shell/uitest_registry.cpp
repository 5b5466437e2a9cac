/*
 * A process-wide table from driver name to factory, filled by add and read by create, which makes
 * a new call to the factory for every request.
 */
#include "game/screens/shell/uitest_registry.h"

#include <map>

#include "platform/scene/node.h"

namespace qv {

namespace {
// Built on first use, so entries registered during static initialisation of other sources find it
// ready whatever the order.
std::map<std::string, UitestRegistry::Factory, std::less<>>& drivers() {
    static std::map<std::string, UitestRegistry::Factory, std::less<>> map;
    return map;
}
}  // namespace

void UitestRegistry::add(std::string name, Factory factory) {
    // A second registration under the same name replaces the first.
    drivers()[std::move(name)] = std::move(factory);
}

std::unique_ptr<Node> UitestRegistry::create(std::string_view name) {
    auto it = drivers().find(name);
    if (it == drivers().end() || !it->second) return nullptr;
    return it->second();
}

void UitestRegistry::clear() {
    drivers().clear();
}

}  // namespace qv
