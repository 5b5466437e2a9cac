// Placeholder translation unit so the game library exists before its first service lands.
namespace qv::game {
const char* version() {
    return "0.1.0";
}
}  // namespace qv::game
