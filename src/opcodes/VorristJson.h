#pragma once

// The JSON forms the plug-in reads and writes: the opcodes' through a
// library type whose objects keep their members sorted by key (byte order),
// the preset files' through one that keeps them in order.

#include <nlohmann/json.hpp>

#include <string>

namespace VorristJson
{
using Json = nlohmann::json;

// The value of a text; a discarded value (is_discarded()) when the text is
// not valid JSON or not valid UTF-8. Never throws a parse error.
inline Json parse (const std::string& text)
{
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

inline OrderedJson parseOrdered (const std::string& text)
{
    return OrderedJson::parse (text, nullptr, false);
}

// Whether arrays and objects nest more than maxDepth levels deep in a JSON
// text (brackets inside strings are passed over). Writing or comparing a
// value recurses once per level, so a deeper one could overflow the stack.
inline bool nestsTooDeeply (const std::string& text, int maxDepth = 256)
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
            if (++depth > maxDepth)
                return true;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return false;
}
} // namespace VorristJson
