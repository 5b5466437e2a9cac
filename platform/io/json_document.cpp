#include "platform/io/json_document.h"

#include <simdjson.h>

#include <locale.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

namespace qv {

namespace od = simdjson::ondemand;

struct JsonDocument::Impl {
    od::parser parser;
    // The text with the parser's padding after it; kept from one parse to the next, so a document read
    // over and over copies but does not allocate.
    std::unique_ptr<char[]> buffer;
    size_t capacity = 0;
};

namespace {

using Node = JsonDocument::Node;
using Kind = JsonDocument::Kind;

// A member name or string up to its closing quote when it holds no escape: a view into the text itself,
// the same characters the unescaping copy would give, without the copy. Nothing when an escape has to be
// unescaped (or no quote comes before the end of the text).
std::optional<std::string_view> plain_string(const char* content, const char* end) {
    const char* p = content;
    while (p < end && *p != '"' && *p != '\\') ++p;
    if (p == end || *p != '"') return std::nullopt;
    return std::string_view(content, static_cast<size_t>(p - content));
}

// Characters of a number token (sign, digits, point, exponent) up to which the parser reads it right.
constexpr size_t LONGEST_TRUSTED_NUMBER = 18;

// strtod in the "C" locale, whatever the process's locale: a JSON number's point is always '.'.
double c_strtod(std::string_view text) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string copy(text);  // NUL-terminated
    return c_locale ? strtod_l(copy.c_str(), nullptr, c_locale) : std::strtod(copy.c_str(), nullptr);
}

// The JSON number grammar, for telling a number too large for a double from a malformed one (the
// parser gives the same error for both).
bool is_number_text(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i > from;
    };
    if (i < s.size() && s[i] == '-') ++i;
    if (i < s.size() && s[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == s.size();
}

class Builder {
  public:
    Builder(std::vector<Node>& nodes, const char* end) : _nodes(nodes), _end(end) {}

    template <typename V>
    simdjson::error_code walk(V& v, std::string_view key, size_t depth) {
        od::json_type type;
        if (auto e = v.type().get(type)) return e;
        const uint32_t at = static_cast<uint32_t>(_nodes.size());
        _nodes.emplace_back();
        _nodes[at].key = key;
        switch (type) {
            case od::json_type::object: {
                if (depth >= JsonDocument::MAX_DEPTH) return simdjson::DEPTH_ERROR;
                _nodes[at].kind = Kind::Object;
                od::object obj;
                if (auto e = v.get_object().get(obj)) return e;
                uint32_t count = 0;
                for (auto member : obj) {
                    od::field field;
                    if (auto e = std::move(member).get(field)) return e;
                    std::string_view name;
                    if (auto plain = plain_string(field.key().raw(), _end))
                        name = *plain;
                    else if (auto e = field.unescaped_key().get(name))
                        return e;
                    if (auto e = walk(field.value(), name, depth + 1)) return e;
                    ++count;
                }
                _nodes[at].count = count;
                break;
            }
            case od::json_type::array: {
                if (depth >= JsonDocument::MAX_DEPTH) return simdjson::DEPTH_ERROR;
                _nodes[at].kind = Kind::Array;
                od::array arr;
                if (auto e = v.get_array().get(arr)) return e;
                uint32_t count = 0;
                for (auto element : arr) {
                    od::value child;
                    if (auto e = element.get(child)) return e;
                    if (auto e = walk(child, {}, depth + 1)) return e;
                    ++count;
                }
                _nodes[at].count = count;
                break;
            }
            case od::json_type::string: {
                _nodes[at].kind = Kind::String;
                if constexpr (std::is_same_v<V, od::value>) {
                    // The token starts at the opening quote.
                    if (auto plain = plain_string(v.raw_json_token().data() + 1, _end)) {
                        od::raw_json_string raw;
                        if (auto e = v.get_raw_json_string().get(raw)) return e;
                        _nodes[at].text = *plain;
                        break;
                    }
                }
                if (auto e = v.get_string().get(_nodes[at].text)) return e;
                break;
            }
            case od::json_type::boolean: {
                bool b = false;
                if (auto e = v.get_bool().get(b)) return e;
                _nodes[at].kind = Kind::Bool;
                _nodes[at].i = b ? 1 : 0;
                break;
            }
            case od::json_type::null: {
                bool is_null = false;
                if (auto e = v.is_null().get(is_null)) return e;
                if (!is_null) return simdjson::TAPE_ERROR;  // "nul", "nulll"
                break;
            }
            case od::json_type::number:
                if (auto e = number(v, _nodes[at])) return e;
                break;
        }
        _nodes[at].end = static_cast<uint32_t>(_nodes.size());
        return simdjson::SUCCESS;
    }

  private:
    std::vector<Node>& _nodes;
    const char* _end;  // of the text

    template <typename V>
    static simdjson::error_code number(V& v, Node& node) {
        od::number_type nt;
        if (auto e = v.get_number_type().get(nt)) return e;
        if (nt == od::number_type::signed_integer) {
            int64_t i = 0;
            if (!v.get_int64().get(i)) {
                node.kind = Kind::Int;
                node.i = i;
                return simdjson::SUCCESS;
            }
            // Below int64: read as a real below, as a positive one beyond it is.
        }
        if (nt == od::number_type::unsigned_integer) {
            uint64_t u = 0;
            if (!v.get_uint64().get(u)) {
                // Beyond int64: kept as a real, like every integer too large for one.
                if (u <= static_cast<uint64_t>(INT64_MAX)) {
                    node.kind = Kind::Int;
                    node.i = static_cast<int64_t>(u);
                } else {
                    node.kind = Kind::Real;
                    node.r = static_cast<double>(u);
                }
                return simdjson::SUCCESS;
            }
        }
        std::string_view token = v.raw_json_token();
        while (!token.empty() &&
               (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
            token.remove_suffix(1);
        double r = 0.0;
        // The parser's own reading is trusted for short numbers only: with more digits than a double
        // holds it misreads some ("0.123" and 18 zeros came out as 0.0123...).
        if (token.size() <= LONGEST_TRUSTED_NUMBER && !v.get_double().get(r)) {
            node.kind = Kind::Real;
            node.r = r;
            return simdjson::SUCCESS;
        }
        if (!is_number_text(token)) return simdjson::NUMBER_ERROR;
        // Long numbers, and exponents past the parser's own range (small ones included), are read by
        // the C library: a real that underflows is a zero and only one beyond a double stays out.
        const double again = c_strtod(token);
        if (std::isfinite(again)) {
            node.kind = Kind::Real;
            node.r = again;
            return simdjson::SUCCESS;
        }
        node.kind = Kind::OutOfRange;
        return simdjson::SUCCESS;
    }
};

}  // namespace

JsonDocument::JsonDocument() : _impl(std::make_unique<Impl>()) {}
JsonDocument::~JsonDocument() = default;

bool JsonDocument::parse(std::string_view text, std::string* error) {
    _nodes.clear();
    const size_t needed = text.size() + simdjson::SIMDJSON_PADDING;
    if (_impl->capacity < needed) {
        _impl->buffer = std::make_unique_for_overwrite<char[]>(needed);
        _impl->capacity = needed;
    }
    char* buffer = _impl->buffer.get();
    if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
    std::memset(buffer + text.size(), 0, simdjson::SIMDJSON_PADDING);
    od::document doc;
    simdjson::error_code e =
        _impl->parser.iterate(simdjson::padded_string_view(buffer, text.size(), _impl->capacity)).get(doc);
    const bool iterating = !e;  // only a started document can say where it stopped
    if (!e) {
        _nodes.reserve(text.size() / 8 + 1);
        Builder builder(_nodes, buffer + text.size());
        e = builder.walk(doc, {}, 0);
    }
    // Anything but whitespace after the value is an error too.
    if (!e) {
        const char* rest = nullptr;
        if (!doc.current_location().get(rest)) e = simdjson::TRAILING_CONTENT;
    }
    if (!e) return true;
    if (error) {
        size_t offset = iterating ? text.size() : 0;
        const char* where = nullptr;
        if (iterating && !doc.current_location().get(where) && where >= buffer)
            offset = static_cast<size_t>(where - buffer);
        *error = "at byte " + std::to_string(offset) + ": " + simdjson::error_message(e);
    }
    _nodes.clear();
    return false;
}

Variant JsonDocument::to_variant(uint32_t index) const {
    const Node& n = _nodes[index];
    switch (n.kind) {
        case Kind::Null:
        case Kind::OutOfRange:
            return {};
        case Kind::Bool:
            return Variant(n.i != 0);
        case Kind::Int:
            return Variant(n.i);
        case Kind::Real:
            return Variant(n.r);
        case Kind::String:
            return Variant(n.text);
        case Kind::Array: {
            VariantArray out;
            out.reserve(n.count);
            for (uint32_t c = first_child(index); c < n.end; c = next(c)) out.push_back(to_variant(c));
            return Variant(std::move(out));
        }
        case Kind::Object: {
            VariantDict out;
            for (uint32_t c = first_child(index); c < n.end; c = next(c))
                out.set(_nodes[c].key, to_variant(c));
            return Variant(std::move(out));
        }
    }
    return {};
}

}  // namespace qv
