/*
 * Stores keyed values in insertion order and implements the conversions, display and comparison of
 * the tagged value. The dict keeps keys and values in two parallel vectors, so position i in one
 * belongs to position i in the other, and a hash index from key to position joins them once 16
 * keys are reached. Lookups by key go through index_of, which picks the scan or the index. The
 * value's type tag decides which member is read, and a typed read of a type that does not convert
 * gives the fallback or an empty container.
 */
#include "platform/core/variant.h"

#include <charconv>
#include <cmath>

namespace qv {

bool VariantDict::has(std::string_view key) const {
    return find(key) != nullptr;
}

// An empty index means the dict is still small, so the keys are scanned. Once the index holds
// entries it must cover every key, because a miss there is final.
ptrdiff_t VariantDict::index_of(std::string_view key) const {
    if (!_index.empty()) {
        auto it = _index.find(key);
        return it == _index.end() ? -1 : static_cast<ptrdiff_t>(it->second);
    }
    for (size_t i = 0; i < _keys.size(); ++i)
        if (_keys[i] == key) return static_cast<ptrdiff_t>(i);
    return -1;
}

const Variant* VariantDict::find(std::string_view key) const {
    const ptrdiff_t i = index_of(key);
    return i < 0 ? nullptr : &_values[static_cast<size_t>(i)];
}

Variant* VariantDict::find(std::string_view key) {
    const ptrdiff_t i = index_of(key);
    return i < 0 ? nullptr : &_values[static_cast<size_t>(i)];
}

// Returns a copy, so the result stays valid after the dict changes, unlike the pointers from find,
// which a later set or erase can leave dangling.
Variant VariantDict::get(std::string_view key, const Variant& fallback) const {
    const Variant* v = find(key);
    return v ? *v : fallback;
}

// An existing key keeps its place and only its value changes. The value arrives as its own object,
// so growing the vectors cannot disturb it.
void VariantDict::set(std::string_view key, Variant value) {
    if (Variant* v = find(key)) {
        *v = std::move(value);
        return;
    }
    _keys.emplace_back(key);
    _values.push_back(std::move(value));
    // Adding the 16th key builds the index for all 16 at once; from then on each new key adds one
    // entry. Erasing below 16 keeps the index in use until the last key goes.
    if (!_index.empty()) {
        _index.emplace(_keys.back(), _keys.size() - 1);
    } else if (_keys.size() >= INDEX_FROM) {
        _index.reserve(_keys.size() * 2);
        for (size_t i = 0; i < _keys.size(); ++i) _index.emplace(_keys[i], i);
    }
}

// Order is kept: erasing "b" from a, b, c leaves c at position 1, and its index entry drops from 2
// to 1 to match.
bool VariantDict::erase(std::string_view key) {
    const ptrdiff_t i = index_of(key);
    if (i < 0) return false;
    if (!_index.empty()) {
        // Before the key itself goes (the caller's view may point into it); later keys move down one.
        _index.erase(_index.find(key));
        for (auto& [k, at] : _index)
            if (at > static_cast<size_t>(i)) --at;
    }
    _keys.erase(_keys.begin() + i);
    _values.erase(_values.begin() + i);
    return true;
}

// There is no range check: i must be below size(). The body is here because Variant is still
// incomplete where the header defines the dict.
const Variant& VariantDict::value_at(size_t i) const {
    return _values[i];
}

void VariantDict::clear() {
    _keys.clear();
    _values.clear();
    _index.clear();
}

// Order counts: {a: 1, b: 2} differs from {b: 2, a: 1}. The index is derived from the keys and
// needs no comparing.
bool VariantDict::operator==(const VariantDict& o) const {
    return _keys == o._keys && _values == o._values;
}

Variant::Variant(VariantArray v) : _type(Type::Array), _array(std::move(v)) {}
// The dict readers call front() without a check, so a value tagged Dict has to hold the one
// element pushed here.
Variant::Variant(VariantDict v) : _type(Type::Dict) {
    _dict.push_back(std::move(v));
}
Variant::Variant(const WeakRef<Object>& object) : _type(Type::Object), _object(object) {}

// Bools are kept as 0 or 1 in the integer field, so both types share a test. Strings are not
// parsed, and a NaN real counts as true because it differs from zero.
bool Variant::as_bool(bool fallback) const {
    switch (_type) {
        case Type::Bool:
        case Type::Int:
            return _i != 0;
        case Type::Real:
            return _r != 0.0;
        default:
            return fallback;
    }
}

int64_t Variant::as_int(int64_t fallback) const {
    switch (_type) {
        case Type::Bool:
        case Type::Int:
            return _i;
        case Type::Real:
            // Casting a real outside the int64 range is undefined, so values near the limit of
            // about 9.22e18 are refused along with infinities and NaN. Inside it the cast drops
            // the fraction: -2.7 gives -2.
            if (!std::isfinite(_r) || _r >= 9.2e18 || _r <= -9.2e18) return fallback;
            return static_cast<int64_t>(_r);
        default:
            return fallback;
    }
}

// A bool gives the fallback here, although as_int reads it as 0 or 1.
double Variant::as_real(double fallback) const {
    switch (_type) {
        case Type::Int:
            return static_cast<double>(_i);
        case Type::Real:
            return _r;
        default:
            return fallback;
    }
}

std::string Variant::as_string(std::string_view fallback) const {
    return _type == Type::String ? _s : std::string(fallback);
}

Object* Variant::as_object() const {
    return _type == Type::Object ? _object.get() : nullptr;
}

// The shared static gives other types something to refer to, so the returned reference never
// points at a temporary.
const VariantArray& Variant::array() const {
    static const VariantArray empty;
    return _type == Type::Array ? _array : empty;
}

const VariantDict& Variant::dict() const {
    static const VariantDict empty;
    return _type == Type::Dict ? _dict.front() : empty;
}

// A value of another type is lost: 5 becomes []. Assigning a whole new Variant also resets the
// fields of the old type.
VariantArray& Variant::array_mut() {
    if (_type != Type::Array) *this = Variant(VariantArray{});
    return _array;
}

VariantDict& Variant::dict_mut() {
    if (_type != Type::Dict) *this = Variant(VariantDict{});
    return _dict.front();
}

namespace {
// to_chars writes the shortest text that reads back as the same double, whatever the locale, and
// that fits well within the buffer. A whole real has no decimal point, so 1.0 shows as "1", just
// like the int.
std::string real_text(double r) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, r);
    return std::string(buf, res.ptr);
}
}  // namespace

std::string Variant::to_display() const {
    switch (_type) {
        case Type::Nil:
            return "null";
        case Type::Bool:
            return _i ? "true" : "false";
        case Type::Int:
            return std::to_string(_i);
        case Type::Real:
            return real_text(_r);
        case Type::String:
            return _s;
        case Type::Vec2:
            return "(" + real_text(_v2.x) + ", " + real_text(_v2.y) + ")";
        case Type::Color:
            return "(" + real_text(_color.r) + ", " + real_text(_color.g) + ", " + real_text(_color.b) +
                   ", " + real_text(_color.a) + ")";
        case Type::Array: {
            std::string out = "[";
            // Nested containers recurse, and strings are added without quotes, so an array of "a"
            // and 1 shows as [a, 1].
            for (size_t i = 0; i < _array.size(); ++i) out += (i ? ", " : "") + _array[i].to_display();
            return out + "]";
        }
        case Type::Dict: {
            std::string out = "{";
            const auto& d = _dict.front();
            for (size_t i = 0; i < d.size(); ++i)
                out += (i ? ", " : "") + d.key_at(i) + ": " + d.value_at(i).to_display();
            return out + "}";
        }
        case Type::Object:
            return _object.valid() ? "<object>" : "<freed>";
    }
    return {};
}

// Tags are compared first, with no conversion: int 1 differs from real 1.0 and from true. Reals
// follow floating-point rules, so NaN is unequal to itself.
bool Variant::operator==(const Variant& o) const {
    if (_type != o._type) return false;
    switch (_type) {
        case Type::Nil:
            return true;
        case Type::Bool:
        case Type::Int:
            return _i == o._i;
        case Type::Real:
            return _r == o._r;
        case Type::String:
            return _s == o._s;
        case Type::Vec2:
            return _v2 == o._v2;
        case Type::Color:
            return _color == o._color;
        case Type::Array:
            return _array == o._array;
        case Type::Dict:
            return _dict.front() == o._dict.front();
        case Type::Object:
            return _object.get() == o._object.get();
    }
    return false;
}

// The names are string literals, so the caller never frees them. A new type needs a case here, or
// it is reported as "?".
const char* variant_type_name(Variant::Type type) {
    switch (type) {
        case Variant::Type::Nil:
            return "nil";
        case Variant::Type::Bool:
            return "bool";
        case Variant::Type::Int:
            return "int";
        case Variant::Type::Real:
            return "real";
        case Variant::Type::String:
            return "string";
        case Variant::Type::Vec2:
            return "vec2";
        case Variant::Type::Color:
            return "color";
        case Variant::Type::Array:
            return "array";
        case Variant::Type::Dict:
            return "dict";
        case Variant::Type::Object:
            return "object";
    }
    return "?";
}

}  // namespace qv
