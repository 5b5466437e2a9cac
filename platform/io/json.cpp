/*
 * Converts JSON text to a Variant and back. For reading, nlohmann's parser sends events to
 * VariantSax, which keeps a stack of open containers and leaves the finished root in result;
 * parse_json() returns that or the reason for failure. For writing, to_nlohmann() copies the
 * Variant recursively into an order-keeping Json tree, which to_json() prints.
 */
#include "platform/io/json.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace qv {
namespace {

using Json = nlohmann::ordered_json;

// Builds the Variant directly from SAX events: no intermediate DOM, and depth is bounded.
class VariantSax : public nlohmann::json_sax<Json> {
  public:
    std::optional<Variant> result;
    std::string error;

    bool null() override { return put(Variant()); }
    bool boolean(bool v) override { return put(Variant(v)); }
    bool number_integer(number_integer_t v) override { return put(Variant(static_cast<int64_t>(v))); }
    bool number_unsigned(number_unsigned_t v) override {
        // An integer above INT64_MAX becomes a real: 9223372036854775807 stays an Int,
        // 9223372036854775808 turns into a double and may lose low digits in general.
        if (v > static_cast<number_unsigned_t>(INT64_MAX)) return put(Variant(static_cast<double>(v)));
        return put(Variant(static_cast<int64_t>(v)));
    }
    bool number_float(number_float_t v, const string_t&) override {
        if (!std::isfinite(v)) {
            error = "non-finite number";
            return false;
        }
        return put(Variant(static_cast<double>(v)));
    }
    bool string(string_t& v) override { return put(Variant(std::move(v))); }
    bool binary(binary_t&) override {
        error = "binary value";
        return false;
    }
    bool start_object(std::size_t) override { return open(Variant(VariantDict{})); }
    bool key(string_t& k) override {
        _keys.back() = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Variant(VariantArray{})); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        error = "at byte " + std::to_string(position) + ": " + ex.what();
        return false;
    }

  private:
    static constexpr size_t MAX_DEPTH = 256;
    std::vector<Variant> _stack;
    // Runs parallel to _stack, one slot per open container. An array's slot stays empty, but it
    // keeps back() pointing at the innermost object's own pending name.
    std::vector<std::string> _keys;

    // Places a finished value in the innermost open container, or makes it the root when none is
    // open.
    bool put(Variant v) {
        if (_stack.empty()) {
            result = std::move(v);
            return true;
        }
        Variant& top = _stack.back();
        if (top.type() == Variant::Type::Array) {
            top.array_mut().push_back(std::move(v));
        } else {
            top.dict_mut().set(_keys.back(), std::move(v));
        }
        return true;
    }
    bool open(Variant v) {
        // Checked before the push, so 256 containers may be open at once and the 257th stops the
        // parse.
        if (_stack.size() >= MAX_DEPTH) {
            error = "nesting too deep";
            return false;
        }
        _stack.push_back(std::move(v));
        _keys.emplace_back();
        return true;
    }
    // A container joins its parent only once complete. For {"a":[1]}, the array is popped along
    // with its key slot, which uncovers "a" again, and put() stores [1] under it.
    bool close() {
        Variant v = std::move(_stack.back());
        _stack.pop_back();
        _keys.pop_back();
        return put(std::move(v));
    }
};

Json to_nlohmann(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Nil:
            return nullptr;
        case Variant::Type::Bool:
            return v.as_bool();
        case Variant::Type::Int:
            return v.as_int();
        case Variant::Type::Real: {
            const double r = v.as_real();
            // JSON has no infinity or NaN, so such reals are written as null.
            return std::isfinite(r) ? Json(r) : Json(nullptr);
        }
        case Variant::Type::String:
            return v.as_string();
        case Variant::Type::Vec2:
            return Json::array({v.as_vec2().x, v.as_vec2().y});
        case Variant::Type::Color: {
            const Color c = v.as_color();
            return Json::array({c.r, c.g, c.b, c.a});
        }
        case Variant::Type::Array: {
            Json out = Json::array();
            for (const auto& e : v.array()) out.push_back(to_nlohmann(e));
            return out;
        }
        case Variant::Type::Dict: {
            Json out = Json::object();
            const auto& d = v.dict();
            for (size_t i = 0; i < d.size(); ++i) out[d.key_at(i)] = to_nlohmann(d.value_at(i));
            return out;
        }
        case Variant::Type::Object:
            return nullptr;
    }
    return nullptr;
}

}  // namespace

std::optional<Variant> parse_json(std::string_view text, std::string* error) {
    VariantSax sax;
    const bool ok =
        Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, true, false);
    // Returning false from an event stops the parser, and the text set by that event is preferred
    // over the generic message. On success, error is left untouched.
    if (!ok || !sax.result) {
        if (error) *error = sax.error.empty() ? "invalid JSON" : sax.error;
        return std::nullopt;
    }
    return sax.result;
}

std::string to_json(const Variant& value, int indent) {
    // Text that is not valid UTF-8 gets replacement characters; the default handler would throw.
    return to_nlohmann(value).dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace qv
