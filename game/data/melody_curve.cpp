/*
 * Turns a list of pitch samples into a curve that can be asked for a pitch or a lane at a given
 * time. Both readers check the same two members and hand over to from_samples, which alone fills
 * the fields. The queries by time rest on raw_pitch_at, and its NaN passes up through lane_at and
 * midi_at. A sample's time is its index times _step, so unvoiced samples keep their place in the
 * list.
 */
#include "game/data/melody_curve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "game/data/value_rules.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/io/json.h"
#include "platform/io/json_document.h"

namespace qv {

namespace {
constexpr double NO_VALUE = std::numeric_limits<double>::quiet_NaN();
constexpr double MAX_DISTANCE = 0.4;
constexpr int SEARCH_RADIUS = 8;

int floor_mod(int64_t a, int m) {
    // In C++ the remainder takes the sign of a, hence the second step: for -5 and 12 it goes -5,
    // 7, 7.
    return static_cast<int>(((a % m) + m) % m);
}

// The pitch class of round(v), computed on the real number: a pitch beyond the integer range (a
// damaged file) must not be cast to an integer.
int pitch_class(double v) {
    // fmod keeps the sign too, so -1 becomes 11 below; 59.6 rounds to 60 and gives class 0.
    const double c = std::fmod(std::round(v), 12.0);
    return static_cast<int>(c < 0.0 ? c + 12.0 : c);
}

MelodyCurve refuse(std::string_view path) {
    log_warning(format_text("旋律曲线 %s 无效，已忽略", path));
    return {};
}
}  // namespace

MelodyCurve MelodyCurve::from_json(std::string_view text, std::string_view path) {
    JsonDocument doc;
    if (!doc.parse(text) || doc.root().kind != JsonDocument::Kind::Object) return refuse(path);
    using Kind = JsonDocument::Kind;
    auto is_num = [](const JsonDocument::Node& n) { return n.kind == Kind::Int || n.kind == Kind::Real; };
    auto real = [](const JsonDocument::Node& n) { return n.kind == Kind::Int ? static_cast<double>(n.i) : n.r; };
    // A member given twice: the later one counts.
    uint32_t step_at = UINT32_MAX, midi_at = UINT32_MAX;
    for (uint32_t c = doc.first_child(0); c < doc.root().end; c = doc.next(c)) {
        if (doc.at(c).key == "step") step_at = c;
        if (doc.at(c).key == "midi") midi_at = c;
    }
    double step = DEFAULT_STEP;
    if (step_at != UINT32_MAX) {
        const JsonDocument::Node& s = doc.at(step_at);
        // The negated comparison refuses a NaN step as well, which a plain "less than" would let
        // through.
        if (!is_num(s) || !(real(s) >= MIN_STEP)) return refuse(path);
        step = real(s);
    }
    if (midi_at == UINT32_MAX || doc.at(midi_at).kind != Kind::Array) return refuse(path);
    std::vector<double> samples;
    samples.reserve(doc.at(midi_at).count);
    for (uint32_t c = doc.first_child(midi_at); c < doc.at(midi_at).end; c = doc.next(c)) {
        // One bad entry refuses the whole track: skipping it would move each later sample one step
        // earlier.
        if (!is_num(doc.at(c))) return refuse(path);
        samples.push_back(real(doc.at(c)));
    }
    return from_samples(step, std::move(samples));
}

MelodyCurve MelodyCurve::from_variant(const Variant& root, std::string_view path) {
    if (root.type() != Variant::Type::Dict) return refuse(path);
    const VariantDict& d = root.dict();
    double step = DEFAULT_STEP;
    if (const Variant* s = d.find("step")) {
        // A zero or negative step would divide by zero when a time is turned into a sample index.
        if (!is_number(*s) || !(s->as_real() >= MIN_STEP)) return refuse(path);
        step = s->as_real();
    }
    const Variant* midi = d.find("midi");
    if (!midi || midi->type() != Variant::Type::Array) return refuse(path);
    std::vector<double> samples;
    samples.reserve(midi->array().size());
    for (const Variant& v : midi->array()) {
        if (!is_number(v)) return refuse(path);
        samples.push_back(v.as_real());
    }
    return from_samples(step, std::move(samples));
}

// Expects a step of at least MIN_STEP, already checked by the caller, since raw_pitch_at divides
// by it.
MelodyCurve MelodyCurve::from_samples(double step, std::vector<double> samples) {
    std::vector<double> voiced;
    for (double v : samples)
        if (v > 0.0) voiced.push_back(v);
    MelodyCurve c;
    // Too few voiced samples give the empty curve without a warning, unlike refuse.
    if (static_cast<int>(voiced.size()) < MIN_PITCHES) return c;
    std::sort(voiced.begin(), voiced.end());
    const size_t n = voiced.size();
    c._step = step;
    c._midi = std::move(samples);
    // Percentiles rather than the extremes, so a few stray pitches do not stretch the lane range.
    // With 8 voiced samples the indices are 0, 7 and 4.
    c._lo = voiced[static_cast<size_t>(static_cast<double>(n) * 0.05)];
    c._hi = voiced[std::min(n - 1, static_cast<size_t>(static_cast<double>(n) * 0.95))];
    c._mid = voiced[static_cast<size_t>(static_cast<double>(n) * 0.5)];
    std::array<int64_t, 12> counts{};
    for (double v : voiced) ++counts[static_cast<size_t>(pitch_class(v))];
    std::array<int, 12> classes{};
    for (int i = 0; i < 12; ++i) classes[static_cast<size_t>(i)] = i;
    // Stable, so of classes used equally often the lower one comes first and takes the last of the
    // seven places.
    std::stable_sort(classes.begin(), classes.end(), [&](int a, int b) {
        return counts[static_cast<size_t>(a)] > counts[static_cast<size_t>(b)];
    });
    for (int cls : classes)
        if (counts[static_cast<size_t>(cls)] > 0 && c._scale.size() < 7) c._scale.push_back(cls);
    std::sort(c._scale.begin(), c._scale.end());
    return c;
}

double MelodyCurve::raw_pitch_at(double t) const {
    if (_midi.empty() || !std::isfinite(t)) return NO_VALUE;
    const int64_t n = static_cast<int64_t>(_midi.size());
    // Far outside the list no sample can be near; the clamp also keeps the index arithmetic in range.
    const double c_real =
        std::clamp(std::round(t / _step), -static_cast<double>(n) - 64.0, static_cast<double>(n) + 64.0);
    const int64_t c = static_cast<int64_t>(c_real);
    double best = NO_VALUE;
    double best_distance = MAX_DISTANCE;
    // The index window and MAX_DISTANCE both limit the search. At a step of 0.05 they roughly
    // agree; at 0.005 the window ends about 0.04 s away.
    for (int64_t k = c - SEARCH_RADIUS; k <= c + SEARCH_RADIUS; ++k) {
        if (k < 0 || k >= n) continue;
        const double v = _midi[static_cast<size_t>(k)];
        if (!(v > 0.0)) continue;
        const double distance = std::abs(static_cast<double>(k) * _step - t);
        if (distance < best_distance) {  // strict: the lower index wins a tie
            best_distance = distance;
            best = v;
        }
    }
    return best;
}

double MelodyCurve::lane_at(double t) const {
    // Also catches the empty curve, and keeps the division below away from a zero range.
    if (_hi - _lo < 3.0) return NO_VALUE;
    const double raw = raw_pitch_at(t);
    if (std::isnan(raw)) return NO_VALUE;
    // With _lo 50 and _hi 70, a pitch of 65 gives 0.75 and so lane 0.4; pitches outside the range
    // stay on the outer lanes.
    const double n = std::clamp((raw - _lo) / (_hi - _lo), 0.0, 1.0);
    return -0.8 + 1.6 * n;
}

double MelodyCurve::midi_at(double t) const {
    const double raw = raw_pitch_at(t);
    if (std::isnan(raw)) return NO_VALUE;
    return snap_to_scale(raw, _scale);
}

double MelodyCurve::snap_to_scale(double raw, const std::vector<int>& scale) {
    if (!std::isfinite(raw)) return NO_VALUE;
    // Clamped before the cast, because converting a real beyond the integer range is undefined.
    const int64_t s = static_cast<int64_t>(std::clamp(std::round(raw), -1.0e9, 1.0e9));
    if (scale.empty()) return static_cast<double>(s);
    int best = 99;
    for (int p : scale) {
        // The shortest signed way from s to class p, -6..5. For s = 61 and p = 0: -43 becomes 5,
        // then -1, giving 60.
        const int d = floor_mod(p - s + 18, 12) - 6;
        if (std::abs(d) < std::abs(best)) best = d;
    }
    return static_cast<double>(s + best);
}

}  // namespace qv
