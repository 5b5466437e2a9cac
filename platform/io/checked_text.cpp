/*
 * Frames a text between a marker line and a closing line that holds its length and checksum, then
 * verifies and strips both on the way back. wrap and unwrap share HEAD, TAIL and checksum, so a
 * change to any of them makes texts framed earlier fail or read as Unchecked.
 */
#include "platform/io/checked_text.h"

#include <charconv>
#include <cstdint>

namespace qv {
namespace {

constexpr std::string_view HEAD = "; checked\n";
constexpr std::string_view TAIL = "; check ";

uint64_t checksum(std::string_view data) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a, 64 bits: catches cuts and stray bytes
    for (const char c : data) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

std::string CheckedText::wrap(std::string_view body) {
    std::string out;
    out.reserve(HEAD.size() + body.size() + 48);
    out += HEAD;
    out += body;
    // The closing line must start on its own line. A body "a" therefore comes back from unwrap as
    // "a\n".
    if (!body.empty() && body.back() != '\n') out += '\n';
    // Counts HEAD and body, which equals the offset `tail` that unwrap finds.
    const size_t length = out.size();
    char hex[17];
    const auto end = std::to_chars(hex, hex + 16, checksum(out), 16).ptr;
    out += TAIL;
    out += std::to_string(length);
    out += ' ';
    out.append(hex, end);
    out += '\n';
    return out;
}

CheckedText::Result CheckedText::unwrap(std::string_view text) {
    if (text.substr(0, HEAD.size()) != HEAD) {
        // A file cut inside the first line is as damaged as one cut anywhere else.
        if (!text.empty() && HEAD.substr(0, text.size()) == text) return {Status::Damaged, {}};
        return {Status::Unchecked, text};
    }
    // The 4 is the least that can follow TAIL: a digit, a space, a hex digit and the newline. It
    // also keeps size() - 2 from wrapping.
    if (text.size() < HEAD.size() + TAIL.size() + 4 || text.back() != '\n') return {Status::Damaged, {}};
    const size_t tail = text.rfind('\n', text.size() - 2) + 1;  // HEAD ends in '\n', so one is found
    std::string_view line = text.substr(tail, text.size() - 1 - tail);
    if (line.substr(0, TAIL.size()) != TAIL) return {Status::Damaged, {}};
    line.remove_prefix(TAIL.size());
    size_t length = 0;
    uint64_t sum = 0;
    const char* p = line.data();
    const char* end = line.data() + line.size();
    auto r = std::from_chars(p, end, length);
    if (r.ec != std::errc() || r.ptr == end || *r.ptr != ' ') return {Status::Damaged, {}};
    r = std::from_chars(r.ptr + 1, end, sum, 16);
    if (r.ec != std::errc() || r.ptr != end) return {Status::Damaged, {}};
    if (length != tail || sum != checksum(text.substr(0, tail))) return {Status::Damaged, {}};
    return {Status::Ok, text.substr(HEAD.size(), tail - HEAD.size())};
}

}  // namespace qv
