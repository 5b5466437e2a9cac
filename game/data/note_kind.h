#pragma once
// The kinds of note a chart holds. Files and logs spell them as text; the game reads the enum, turned
// from text once when a chart is read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

enum class NoteKind : uint8_t { Tap, Drag, Flick, Hold, Pulse, Trace };

inline constexpr size_t NOTE_KIND_COUNT = 6;
// The file spelling of each kind, in enum order.
inline constexpr std::array<std::string_view, NOTE_KIND_COUNT> NOTE_KIND_NAMES = {"tap",  "drag",  "flick",
                                                                                  "hold", "pulse", "trace"};

[[nodiscard]] constexpr std::string_view note_kind_name(NoteKind kind) {
    return NOTE_KIND_NAMES[static_cast<size_t>(kind)];
}

[[nodiscard]] constexpr size_t note_kind_index(NoteKind kind) {
    return static_cast<size_t>(kind);
}

// Nothing for a text that names no kind (such a note is dropped by the chart reader).
[[nodiscard]] constexpr std::optional<NoteKind> note_kind_from_text(std::string_view text) {
    for (size_t i = 0; i < NOTE_KIND_COUNT; ++i)
        if (NOTE_KIND_NAMES[i] == text) return static_cast<NoteKind>(i);
    return std::nullopt;
}

}  // namespace qv
