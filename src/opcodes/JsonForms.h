#pragma once

// The JSON forms the plug-in reads and writes: the opcodes' through a
// library type whose objects keep their members sorted by key (byte order),
// the preset files' through one that keeps them in order.

#include <nlohmann/json.hpp>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace JsonForms
{
using Json = nlohmann::json;

// How deep arrays and objects may nest in JSON the plug-in takes in (the
// orchestra's data, a saved state's, preset and snapshot files). The
// library's parse and destruction keep their own stack, but writing,
// comparing and copying a value recurse once per level: a deeper value
// could overflow the stack of the thread at hand, the audio thread's
// included.
constexpr int maxDepth = 256;

// Whether arrays and objects nest more than maxDepth levels deep in a JSON
// text (brackets inside strings are passed over).
inline bool nestsTooDeeply (const std::string& text, int depthLimit = maxDepth)
{
    int depth = 0;
    bool inString = false;

    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = text[i];

        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > depthLimit)
                return true;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return false;
}

// The value of a text; a discarded value (is_discarded()) when the text is
// not valid JSON, not valid UTF-8 or nests more than maxDepth levels deep.
// Never throws a parse error.
inline Json parse (const std::string& text)
{
    if (nestsTooDeeply (text))
        return Json (Json::value_t::discarded);

    return Json::parse (text, nullptr, false);
}

// No spaces or line breaks; a whole floating-point number keeps its
// fraction, NaN and infinities become null, and bytes that are not UTF-8
// become U+FFFD instead of throwing.
template <typename Value>
std::string compact (const Value& value)
{
    return value.dump (-1, ' ', false, Value::error_handler_t::replace);
}

// text with every byte sequence that is not UTF-8 replaced by U+FFFD, as
// compact() writes it: keys made from it never collide with their own
// written form.
inline std::string validUtf8 (const std::string& text)
{
    return parse (compact (Json (text))).get<std::string>();
}

// Indented by four spaces, one member or element a line.
template <typename Value>
std::string indented (const Value& value)
{
    return value.dump (4, ' ', false, Value::error_handler_t::replace);
}

// Objects that keep their members in the order they were first set, for
// files whose order the user sees.
using OrderedJson = nlohmann::ordered_json;

namespace detail
{
// Builds an ordered value from a parse in time linear in its size: each
// object under construction finds its members by a hash index, where the
// library's own parser would look each new key up in the members so far
// (a file of many presets took minutes). A key given twice keeps its first
// place and takes the last value, as the library's parse does.
class OrderedBuilder
{
public:
    using number_integer_t = OrderedJson::number_integer_t;
    using number_unsigned_t = OrderedJson::number_unsigned_t;
    using number_float_t = OrderedJson::number_float_t;
    using string_t = OrderedJson::string_t;
    using binary_t = OrderedJson::binary_t;

    explicit OrderedBuilder (OrderedJson& result) : root (result) {}

    bool null() { return put (OrderedJson (nullptr)) != nullptr; }
    bool boolean (bool value) { return put (OrderedJson (value)) != nullptr; }
    bool number_integer (number_integer_t value) { return put (OrderedJson (value)) != nullptr; }
    bool number_unsigned (number_unsigned_t value) { return put (OrderedJson (value)) != nullptr; }
    bool number_float (number_float_t value, const string_t&) { return put (OrderedJson (value)) != nullptr; }
    bool string (string_t& value) { return put (OrderedJson (std::move (value))) != nullptr; }
    bool binary (binary_t& value) { return put (OrderedJson::binary (std::move (value))) != nullptr; }

    bool start_object (std::size_t)
    {
        levels.push_back ({ put (OrderedJson::object()), {} });
        return true;
    }

    bool key (string_t& name)
    {
        pendingKey = std::move (name);
        return true;
    }

    bool end_object()
    {
        levels.pop_back();
        return true;
    }

    bool start_array (std::size_t)
    {
        levels.push_back ({ put (OrderedJson::array()), {} });
        return true;
    }

    bool end_array()
    {
        levels.pop_back();
        return true;
    }

    template <typename Exception>
    bool parse_error (std::size_t, const std::string&, const Exception&)
    {
        return false;
    }

private:
    struct Level
    {
        OrderedJson* value;
        std::unordered_map<std::string, std::size_t> members;
    };

    // Places a value where the parse stands; the containers above it are
    // not changed until it is complete, so the pointers kept stay valid.
    OrderedJson* put (OrderedJson&& value)
    {
        if (levels.empty())
        {
            root = std::move (value);
            return &root;
        }

        auto& level = levels.back();

        if (level.value->is_array())
        {
            auto& elements = level.value->get_ref<OrderedJson::array_t&>();
            elements.push_back (std::move (value));
            return &elements.back();
        }

        auto& members = static_cast<OrderedJson::object_t::Container&> (level.value->get_ref<OrderedJson::object_t&>());

        // Small objects are searched; an index is kept once one grows.
        constexpr std::size_t searched = 16;
        auto index = members.size();

        if (members.size() < searched)
        {
            for (std::size_t i = 0; i < members.size(); ++i)
                if (members[i].first == pendingKey)
                    index = i;
        }
        else
        {
            if (level.members.empty())
                for (std::size_t i = 0; i < members.size(); ++i)
                    level.members.emplace (members[i].first, i);

            if (const auto found = level.members.find (pendingKey); found != level.members.end())
                index = found->second;
            else
                level.members.emplace (pendingKey, members.size());
        }

        if (index < members.size())
        {
            members[index].second = std::move (value);
            return &members[index].second;
        }

        members.emplace_back (pendingKey, std::move (value));
        return &members.back().second;
    }

    OrderedJson& root;
    std::vector<Level> levels;
    std::string pendingKey;
};
} // namespace detail

// The names of a text's top-level members, in order, without building the
// values: at most limit of them, and how many there are. Not valid when the
// text is not valid JSON.
struct TopLevelKeys
{
    bool valid = false;
    bool isObject = false;
    bool isNull = false;
    std::vector<std::string> keys;
    std::size_t total = 0;
};

namespace detail
{
class KeyReader
{
public:
    using number_integer_t = OrderedJson::number_integer_t;
    using number_unsigned_t = OrderedJson::number_unsigned_t;
    using number_float_t = OrderedJson::number_float_t;
    using string_t = OrderedJson::string_t;
    using binary_t = OrderedJson::binary_t;

    KeyReader (TopLevelKeys& r, std::size_t l) : result (r), limit (l) {}

    bool null() { return value (true); }
    bool boolean (bool) { return value(); }
    bool number_integer (number_integer_t) { return value(); }
    bool number_unsigned (number_unsigned_t) { return value(); }
    bool number_float (number_float_t, const string_t&) { return value(); }
    bool string (string_t&) { return value(); }
    bool binary (binary_t&) { return value(); }

    bool start_object (std::size_t)
    {
        if (depth++ == 0)
            result.isObject = true;

        return true;
    }

    bool key (string_t& name)
    {
        if (depth == 1 && result.total++ < limit)
            result.keys.push_back (std::move (name));

        return true;
    }

    bool end_object()
    {
        --depth;
        return true;
    }

    bool start_array (std::size_t)
    {
        ++depth;
        return true;
    }

    bool end_array()
    {
        --depth;
        return true;
    }

    template <typename Exception>
    bool parse_error (std::size_t, const std::string&, const Exception&)
    {
        return false;
    }

private:
    bool value (bool isNull = false)
    {
        if (depth == 0)
            result.isNull = isNull;

        return true;
    }

    TopLevelKeys& result;
    const std::size_t limit;
    int depth = 0;
};
} // namespace detail

inline TopLevelKeys readTopLevelKeys (const std::string& text, std::size_t limit)
{
    TopLevelKeys result;
    detail::KeyReader reader (result, limit);
    result.valid = OrderedJson::sax_parse (text, &reader);
    return result;
}

// The value of a text, objects keeping their members in file order; a
// discarded value when the text is not valid JSON, not valid UTF-8 or
// nests more than maxDepth levels deep. Takes time linear in the text's
// size. Never throws a parse error.
inline OrderedJson parseOrdered (const std::string& text)
{
    if (nestsTooDeeply (text))
        return OrderedJson (OrderedJson::value_t::discarded);

    OrderedJson result;
    detail::OrderedBuilder builder (result);

    if (! OrderedJson::sax_parse (text, &builder))
        return OrderedJson (OrderedJson::value_t::discarded);

    return result;
}
} // namespace JsonForms
