#include "LineParsing.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

// The argument terms and number conversions of the widget-line parser, which
// the handlers and the code writer share.

namespace LineParsing
{
juce::String piece (const juce::StringArray& arguments, int index)
{
    return arguments[index];
}

juce::String asText (const juce::StringArray& arguments)
{
    return piece (arguments, 0).trim();
}

namespace
{
constexpr double largestFloat = std::numeric_limits<float>::max();
constexpr double smallestNormalFloat = std::numeric_limits<float>::min();
} // namespace

double toSingle (double value)
{
    // Below the smallest normal float the conversion would flush to zero in
    // a thread whose flush-to-zero mode is on; the subnormal step, 2^-149,
    // is rounded to in double precision instead, where that value is normal.
    if (std::abs (value) < smallestNormalFloat)
        return std::nearbyint (value * 0x1p149) * 0x1p-149;

    if (std::abs (value) > largestFloat)
        return std::copysign (largestFloat, value);

    return static_cast<double> (static_cast<float> (value));
}

double asFullPrecisionNumber (const juce::String& text)
{
    const auto value = text.trim().getDoubleValue();

    // Widgets read their numbers in single precision: a value beyond the
    // largest float would be infinite there, and no reader takes inf or nan.
    if (std::isnan (value))
    {
        logMessage ("Widget line: \"" + text.trim() + "\" is not a number; 0 is used instead");
        return 0.0;
    }

    // Up to half a float step above the largest float, a value rounds to it.
    constexpr double overflow = 0x1.ffffffp+127;

    if (std::abs (value) > largestFloat)
    {
        const auto clamped = std::copysign (largestFloat, value);

        if (std::abs (value) >= overflow)
            logMessage ("Widget line: " + text.trim() + " is beyond the largest number a widget holds; "
                        + juce::String (clamped) + " is used instead");

        return clamped;
    }

    return value;
}

double asNumber (const juce::String& text)
{
    return toSingle (asFullPrecisionNumber (text));
}

int asInteger (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    constexpr juce::int64 limit = static_cast<juce::int64> (std::numeric_limits<int>::max()) + 1;
    juce::int64 magnitude = 0;

    while (juce::CharacterFunctions::isDigit (*p))
    {
        magnitude = juce::jmin (limit, magnitude * 10 + (*p - '0'));
        ++p;
    }

    const auto value = negative ? -magnitude : magnitude;
    return static_cast<int> (juce::jlimit<juce::int64> (std::numeric_limits<int>::min(),
                                                        std::numeric_limits<int>::max(), value));
}

int toInt (const juce::var& value)
{
    if (! value.isDouble())
        return static_cast<int> (value);

    const auto number = static_cast<double> (value);

    if (std::isnan (number))
        return 0;

    return static_cast<int> (juce::jlimit (static_cast<double> (std::numeric_limits<int>::min()),
                                           static_cast<double> (std::numeric_limits<int>::max()),
                                           std::trunc (number)));
}

namespace
{
// The digits and exponent of a scientific form std::to_chars wrote, so that
// no locale can change the decimal point.
ShortestDecimal readScientific (const char* begin, const char* end)
{
    ShortestDecimal decimal;
    const std::string written (begin, end);
    const auto exponentAt = written.find ('e');

    for (size_t i = 0; i < exponentAt; ++i)
        if (written[i] != '.')
            decimal.digits += written[i];

    decimal.exponent = std::atoi (written.c_str() + exponentAt + 1);
    return decimal;
}

template <typename Number>
ShortestDecimal shortestDecimalOf (Number value)
{
    char text[64];

    if (! std::isfinite (value))
        return {};

    const auto result = std::to_chars (text, text + sizeof (text), std::abs (value), std::chars_format::scientific);
    return result.ec == std::errc() ? readScientific (text, result.ptr) : ShortestDecimal {};
}
} // namespace

ShortestDecimal shortestDecimal (double value)
{
    return shortestDecimalOf (value);
}

ShortestDecimal shortestSingleDecimal (double value)
{
    const auto magnitude = toSingle (std::abs (value));

    if (magnitude == 0.0 || ! std::isfinite (magnitude))
        return shortestDecimalOf (magnitude);

    // The parser reads a number in double precision and then rounds it to a
    // float, so a text is only good when it comes back through both steps.
    char text[64];

    const auto readsBack = [magnitude, &text] (const char* end)
    {
        double readBack = 0.0;
        std::from_chars (text, end, readBack);
        return toSingle (readBack) == magnitude;
    };

    // A subnormal float would be flushed to zero by the conversion, or read
    // as zero, in a thread whose flush-to-zero mode is on.
    if (magnitude >= smallestNormalFloat)
    {
        const auto written = std::to_chars (text, text + sizeof (text), static_cast<float> (magnitude), std::chars_format::scientific);

        if (written.ec == std::errc() && readsBack (written.ptr))
            return readScientific (text, written.ptr);
    }

    // Otherwise the fewest correctly rounded digits of the value that read
    // back as it.
    for (int precision = 0;; ++precision)
    {
        const auto written = std::to_chars (text, text + sizeof (text), magnitude, std::chars_format::scientific, precision);

        if (readsBack (written.ptr) || precision >= std::numeric_limits<float>::max_digits10)
            return readScientific (text, written.ptr);
    }
}

juce::var toArray (const juce::StringArray& strings)
{
    juce::Array<juce::var> array;
    array.ensureStorageAllocated (strings.size());

    for (const auto& s : strings)
        array.add (s);

    return array;
}

juce::var toArrayOrVoid (const juce::StringArray& strings)
{
    return strings.isEmpty() ? juce::var() : toArray (strings);
}

juce::var toArrayOrVoid (const juce::Array<juce::var>& elements)
{
    return elements.isEmpty() ? juce::var() : juce::var (elements);
}

juce::Array<juce::var> asList (const juce::var& value)
{
    if (const auto* elements = value.getArray())
        return *elements;

    juce::Array<juce::var> list;

    if (! value.isVoid())
        list.add (value);

    return list;
}
} // namespace LineParsing
