#pragma once
// The key codes the controls react to (the window layer reports SDL-compatible key codes).
#include <cstdint>

namespace qv::ui_key {

inline constexpr int32_t ENTER = 13;
inline constexpr int32_t ESCAPE = 27;
inline constexpr int32_t TAB = 9;
inline constexpr int32_t SPACE = 32;
inline constexpr int32_t KP_ENTER = 0x40000058;
inline constexpr int32_t RIGHT = 0x4000004F;
inline constexpr int32_t LEFT = 0x40000050;
inline constexpr int32_t DOWN = 0x40000051;
inline constexpr int32_t UP = 0x40000052;
inline constexpr int32_t HOME = 0x4000004A;
inline constexpr int32_t END = 0x4000004D;
inline constexpr int32_t PAGE_UP = 0x4000004B;
inline constexpr int32_t PAGE_DOWN = 0x4000004E;

[[nodiscard]] constexpr bool is_accept(int32_t key) {
    return key == ENTER || key == KP_ENTER || key == SPACE;
}

}  // namespace qv::ui_key
