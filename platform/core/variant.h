#pragma once
// A small tagged value for node metas and the keyed values the game passes by name.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/core/vec2.h"

namespace qv {

class Variant;
using VariantArray = std::vector<Variant>;

// String-keyed map that keeps insertion order. Small maps are searched in place; a large one (a file
// can hold any number of keys) also keeps a hash index, so filling it stays linear.
class VariantDict {
  public:
    [[nodiscard]] bool has(std::string_view key) const;
    [[nodiscard]] const Variant* find(std::string_view key) const;
    Variant* find(std::string_view key);
    [[nodiscard]] Variant get(std::string_view key, const Variant& fallback) const;
    void set(std::string_view key, Variant value);
    bool erase(std::string_view key);
    [[nodiscard]] size_t size() const { return _keys.size(); }
    [[nodiscard]] bool empty() const { return _keys.empty(); }
    [[nodiscard]] const std::vector<std::string>& keys() const { return _keys; }
    [[nodiscard]] const std::vector<Variant>& values() const { return _values; }
    [[nodiscard]] const std::string& key_at(size_t i) const { return _keys[i]; }
    [[nodiscard]] const Variant& value_at(size_t i) const;
    void clear();
    bool operator==(const VariantDict& o) const;

  private:
    static constexpr size_t INDEX_FROM = 16;  // below this many keys a scan is faster than hashing
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    [[nodiscard]] ptrdiff_t index_of(std::string_view key) const;

    std::vector<std::string> _keys;
    std::vector<Variant> _values;
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> _index;  // empty while small
};

class Variant {
  public:
    enum class Type { Nil, Bool, Int, Real, String, Vec2, Color, Array, Dict, Object };

    Variant() = default;
    Variant(bool v) : _type(Type::Bool), _i(v ? 1 : 0) {}
    Variant(int v) : _type(Type::Int), _i(v) {}
    Variant(int64_t v) : _type(Type::Int), _i(v) {}
    Variant(double v) : _type(Type::Real), _r(v) {}
    Variant(float v) : _type(Type::Real), _r(v) {}
    Variant(const char* v) : _type(Type::String), _s(v) {}
    Variant(std::string v) : _type(Type::String), _s(std::move(v)) {}
    Variant(std::string_view v) : _type(Type::String), _s(v) {}
    Variant(Vec2 v) : _type(Type::Vec2), _v2(v) {}
    Variant(Color v) : _type(Type::Color), _color(v) {}
    Variant(VariantArray v);
    Variant(VariantDict v);
    Variant(const WeakRef<Object>& object);

    [[nodiscard]] Type type() const { return _type; }
    [[nodiscard]] bool is_nil() const { return _type == Type::Nil; }
    [[nodiscard]] bool is_number() const { return _type == Type::Int || _type == Type::Real; }

    // Typed reads: the value when the type matches (ints and reals convert), else the fallback.
    [[nodiscard]] bool as_bool(bool fallback = false) const;
    [[nodiscard]] int64_t as_int(int64_t fallback = 0) const;
    [[nodiscard]] double as_real(double fallback = 0.0) const;
    [[nodiscard]] std::string as_string(std::string_view fallback = {}) const;
    [[nodiscard]] Vec2 as_vec2(Vec2 fallback = {}) const { return _type == Type::Vec2 ? _v2 : fallback; }
    [[nodiscard]] Color as_color(Color fallback = {}) const {
        return _type == Type::Color ? _color : fallback;
    }
    [[nodiscard]] Object* as_object() const;

    // Containers; empty for other types.
    [[nodiscard]] const VariantArray& array() const;
    [[nodiscard]] const VariantDict& dict() const;
    VariantArray& array_mut();  // turns the value into an array first when it is not one
    VariantDict& dict_mut();    // turns the value into a dict first when it is not one

    // A readable rendering for logs and labels ("[1, 2]", "{a: 1}").
    [[nodiscard]] std::string to_display() const;

    bool operator==(const Variant& o) const;

  private:
    Type _type = Type::Nil;
    int64_t _i = 0;
    double _r = 0.0;
    std::string _s;
    Vec2 _v2;
    Color _color;
    std::vector<Variant> _array;
    std::vector<VariantDict> _dict;  // zero or one element: keeps Variant's size independent of the dict
    WeakRef<Object> _object;
};

[[nodiscard]] const char* variant_type_name(Variant::Type type);

}  // namespace qv
