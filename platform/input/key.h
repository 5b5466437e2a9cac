#pragma once
// Key codes used by InputEvent::keycode (logical, from the layout) and physical_keycode (position,
// named after the US layout). Letters and digits are their upper-case ASCII codes.
#include <cstdint>

namespace qv {

namespace Key {
constexpr int32_t NONE = 0;
constexpr int32_t SPECIAL = 0x400000;
constexpr int32_t ESCAPE = SPECIAL | 0x01;
constexpr int32_t TAB = SPECIAL | 0x02;
constexpr int32_t BACKSPACE = SPECIAL | 0x04;
constexpr int32_t ENTER = SPECIAL | 0x05;
constexpr int32_t KP_ENTER = SPECIAL | 0x06;
constexpr int32_t INSERT = SPECIAL | 0x07;
constexpr int32_t DELETE = SPECIAL | 0x08;
constexpr int32_t PAUSE = SPECIAL | 0x09;
constexpr int32_t HOME = SPECIAL | 0x0C;
constexpr int32_t END = SPECIAL | 0x0D;
constexpr int32_t LEFT = SPECIAL | 0x0E;
constexpr int32_t UP = SPECIAL | 0x0F;
constexpr int32_t RIGHT = SPECIAL | 0x10;
constexpr int32_t DOWN = SPECIAL | 0x11;
constexpr int32_t PAGE_UP = SPECIAL | 0x12;
constexpr int32_t PAGE_DOWN = SPECIAL | 0x13;
constexpr int32_t SHIFT = SPECIAL | 0x14;
constexpr int32_t CTRL = SPECIAL | 0x15;
constexpr int32_t META = SPECIAL | 0x16;
constexpr int32_t ALT = SPECIAL | 0x17;
constexpr int32_t F1 = SPECIAL | 0x20;    // F1..F12 are consecutive
constexpr int32_t BACK = SPECIAL | 0x40;  // the system back key
constexpr int32_t SPACE = ' ';
constexpr int32_t A = 'A', B = 'B', C = 'C', D = 'D', E = 'E', F = 'F', G = 'G', H = 'H', I = 'I', J = 'J',
                  K = 'K', L = 'L', M = 'M', N = 'N', O = 'O', P = 'P', Q = 'Q', R = 'R', S = 'S', T = 'T',
                  U = 'U', V = 'V', W = 'W', X = 'X', Y = 'Y', Z = 'Z';
constexpr int32_t KEY_0 = '0';  // digits '0'..'9'
}  // namespace Key

}  // namespace qv
