#pragma once
// The fixed documents of the legal and credits panels, in Chinese and English. Headings carry the
// heading placeholder as their colour; the panels put their accent in its place.
#include <string>
#include <string_view>

namespace qv::legal_texts {

// "terms", "guardian", anything else the privacy policy.
[[nodiscard]] std::string document(std::string_view tab_id, bool chinese);
[[nodiscard]] std::string credits(bool chinese);

}  // namespace qv::legal_texts
