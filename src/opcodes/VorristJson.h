#pragma once

// The JSON forms the opcodes read and write, through a library type whose
// objects keep their members sorted by key (byte order).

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
inline std::string compact (const Json& value)
{
    return value.dump (-1, ' ', false, Json::error_handler_t::replace);
}

// text with every byte sequence that is not UTF-8 replaced by U+FFFD, as
// compact() writes it: keys made from it never collide with their own
// written form.
inline std::string validUtf8 (const std::string& text)
{
    return parse (compact (Json (text))).get<std::string>();
}

// Indented by four spaces, one member or element a line.
inline std::string indented (const Json& value)
{
    return value.dump (4, ' ', false, Json::error_handler_t::replace);
}
} // namespace VorristJson
