/*
 * Converts a best record to the map kept in the save and back. Writing copies the members as they
 * are; reading brings each number into its range and works out the rank anew.
 */
#include "game/data/best_record.h"

#include <algorithm>

#include "game/data/result_format.h"
#include "game/data/value_rules.h"

namespace qv {

Variant BestRecord::to_variant() const {
    VariantDict d;
    d.set("score", score);
    d.set("acc", acc);
    d.set("rank", rank);
    d.set("perfect", perfect);
    d.set("great", great);
    d.set("good", good);
    d.set("miss", miss);
    d.set("max_combo", max_combo);
    d.set("ap", ap);
    d.set("pm", pm);
    d.set("fc", fc);
    d.set("date", date);
    return d;
}

std::optional<BestRecord> BestRecord::from_variant(const Variant& value) {
    if (value.type() != Variant::Type::Dict) return std::nullopt;
    const VariantDict& d = value.dict();
    // A missing or negative count becomes 0; there is no upper limit.
    auto count = [&](std::string_view key) {
        return std::max<int64_t>(truncated_or(member_of(d, key), 0), 0);
    };
    BestRecord r;
    // Truncation comes before the zero test, so a stored 0.9 becomes 0 and the record is refused.
    r.score = clamped_truncated(member_of(d, "score"), 0, 0, 1000000);
    if (r.score <= 0) return std::nullopt;
    r.acc = clamped_number(member_of(d, "acc"), 0.0, 0.0, 100.0);
    r.perfect = count("perfect");
    r.great = count("great");
    r.good = count("good");
    r.miss = count("miss");
    r.max_combo = count("max_combo");
    r.ap = to_truth(member_of(d, "ap"), false);
    r.pm = to_truth(member_of(d, "pm"), false);
    r.fc = to_truth(member_of(d, "fc"), false);
    // Must stay below the lines that set acc and ap, which it reads.
    r.rank = ResultFormat::rank_for(r.acc, r.ap);  // the stored letter is never trusted
    r.date = to_text(member_of(d, "date"));
    return r;
}

}  // namespace qv
