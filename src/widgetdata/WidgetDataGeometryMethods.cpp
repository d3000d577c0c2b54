#include "WidgetData.h"

#include "LineParsing.h"

#include <cmath>

namespace ids = VorristIdentifierIds;

namespace
{
using namespace LineParsing;

// True when the decimal reader, reading the number at the start of the
// trimmed text, takes an exponent as part of it ("1e-3", "2.5E2").
bool isWrittenWithExponent (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto start = trimmed.getCharPointer();
    auto end = start;
    juce::CharacterFunctions::readDoubleValue (end);

    for (auto p = start; p != end; ++p)
        if (*p == 'e' || *p == 'E')
            return true;

    return false;
}

// The places after the decimal point of the shortest decimal text that gives
// back the single-precision value: 0.001f gives 3, 0.0025f gives 4, 150.0f 0.
int decimalPlacesOfValue (double singleValue)
{
    if (! std::isfinite (singleValue) || singleValue == 0.0)
        return 0;

    const auto decimal = shortestSingleDecimal (singleValue);
    return juce::jmax (0, static_cast<int> (decimal.digits.size()) - 1 - decimal.exponent);
}

// Decimal places shown for a `range` increment, from its text as written and
// the value read from it.
int decimalPlacesOfIncrement (const juce::String& incrementText, double increment)
{
    const auto t = incrementText.trim();
    const auto single = std::abs (increment);

    if (isWrittenWithExponent (t))
        return decimalPlacesOfValue (single);

    // A subnormal increment has no fraction digit to count in any mode.
    const auto f = static_cast<float> (single);

    // Counts the fraction's digits in single precision, limited by the digits
    // written after the point within the text's first ten characters.
    auto frac = f - std::trunc (f);
    int places = 0;

    while (std::abs (static_cast<double> (frac)) >= 1e-7)
    {
        frac = frac * 10.0f;
        ++places;
        frac = frac - std::trunc (frac);
    }

    if (const auto point = t.indexOfChar ('.'); point >= 0)
    {
        const auto written = juce::jmax (0, t.substring (point, 10).length() - 1);

        if (places >= written)
            places = written;
    }

    return places;
}

// Widgets and host parameters map values through a range's width in single
// precision: a width beyond the largest float leaves them no usable value.
bool hasFiniteWidth (double lo, double hi, const juce::String& item)
{
    const auto width = static_cast<float> (toSingle (hi)) - static_cast<float> (toSingle (lo));

    if (std::isfinite (width))
        return true;

    logMessage ("Widget line: " + item + " from " + juce::String (lo) + " to " + juce::String (hi)
                + " is wider than the largest number a widget holds; the item is ignored");
    return false;
}

void setFullRange (const juce::StringArray& arguments, juce::ValueTree tree)
{
    const auto lo = asFullPrecisionNumber (piece (arguments, 0));
    const auto hi = asFullPrecisionNumber (piece (arguments, 1));

    if (! hasFiniteWidth (lo, hi, "range"))
        return;

    WidgetData::setProperty (tree, ids::min, lo);
    WidgetData::setProperty (tree, ids::max, hi);

    if (const auto value = piece (arguments, 2); value.containsChar (':'))
    {
        juce::StringArray parts;
        parts.addTokens (value, ":", "");

        if (parts.size() == 2)
        {
            WidgetData::setProperty (tree, ids::minvalue, asNumber (parts[0]));
            WidgetData::setProperty (tree, ids::maxvalue, asNumber (parts[1]));
        }
    }
    else
    {
        WidgetData::setProperty (tree, ids::value, asNumber (value));
    }

    if (arguments.size() >= 4)
        WidgetData::setProperty (tree, ids::sliderskew, asNumber (piece (arguments, 3)));

    int decimalPlaces = 2;

    if (arguments.size() >= 5)
    {
        const auto increment = asNumber (piece (arguments, 4));
        WidgetData::setProperty (tree, ids::increment, increment);
        decimalPlaces = decimalPlacesOfIncrement (piece (arguments, 4), increment);
    }

    WidgetData::setProperty (tree, ids::decimalplaces, decimalPlaces);
    WidgetData::setProperty (tree, ids::range, hi - lo);
}

void setAxisRange (const juce::StringArray& arguments, juce::ValueTree tree, bool isX)
{
    const auto lo = asFullPrecisionNumber (piece (arguments, 0));
    const auto hi = asFullPrecisionNumber (piece (arguments, 1));

    if (! hasFiniteWidth (lo, hi, isX ? "rangeX" : "rangeY"))
        return;

    WidgetData::setProperty (tree, isX ? ids::minx : ids::miny, lo);
    WidgetData::setProperty (tree, isX ? ids::maxx : ids::maxy, hi);
    WidgetData::setProperty (tree, isX ? ids::valuex : ids::valuey, asFullPrecisionNumber (piece (arguments, 2)));

    // Each end is a float, so their difference in double precision is the
    // float difference before its rounding; it may exceed the float range.
    const auto span = toSingle (toSingle (hi) - toSingle (lo));
    WidgetData::setProperty (tree, isX ? ids::rangex : ids::rangey, span);
    WidgetData::setProperty (tree, ids::decimalplaces, asFullPrecisionNumber (piece (arguments, 3)));
}
} // namespace

void WidgetData::setRange (juce::StringArray arguments, juce::ValueTree tree, const juce::String& identifierName)
{
    if (arguments.size() < 3)
        return;

    if (identifierName == "range")
        setFullRange (arguments, tree);
    else if (identifierName == "rangeX")
        setAxisRange (arguments, tree, true);
    else if (identifierName == "rangeY")
        setAxisRange (arguments, tree, false);
}

namespace LineParsing
{
namespace
{
void setNumber (const Item& item, const juce::Identifier& name, int index)
{
    WidgetData::setProperty (item.tree, name, asNumber (piece (item.arguments, index)));
}
} // namespace

void handleBounds (const Item& item)
{
    if (item.arguments.size() < 4)
        return;

    setNumber (item, ids::left, 0);
    setNumber (item, ids::top, 1);
    setNumber (item, ids::width, 2);
    setNumber (item, ids::height, 3);
}

void handlePosition (const Item& item)
{
    setNumber (item, ids::left, 0);
    setNumber (item, ids::top, 1);
}

void handleSize (const Item& item)
{
    if (item.arguments.size() < 2)
        return;

    setNumber (item, ids::width, 0);
    setNumber (item, ids::height, 1);
}

void handleCrop (const Item& item)
{
    setNumber (item, ids::cropx, 0);
    setNumber (item, ids::cropy, 1);
    setNumber (item, ids::cropwidth, 2);
    setNumber (item, ids::cropheight, 3);
}

void handleRotation (const Item& item)
{
    setNumber (item, ids::pivotx, 1);
    setNumber (item, ids::pivoty, 2);
    setNumber (item, ids::rotate, 0);
}

void handleShape (const Item& item)
{
    const auto shape = asText (item.arguments);

    if (shape == "sharp")
    {
        WidgetData::setProperty (item.tree, ids::shape, "square");
    }
    else if (shape == "rounded")
    {
        WidgetData::setProperty (item.tree, ids::shape, "square");
        WidgetData::setProperty (item.tree, ids::corners, 5);
    }
    else
    {
        WidgetData::setProperty (item.tree, ids::shape, shape);
    }
}

void handleBoxBounds (const Item& item)
{
    WidgetData::setProperty (item.tree, juce::Identifier (item.identifier), toArray (item.arguments));
}

void handleFontStyle (const Item& item)
{
    static const std::pair<const char*, int> styles[] {
        { "bold", 1 }, { "italic", 2 }, { "bold italic", 3 }, { "underlined", 4 },
        { "bold underlined", 5 }, { "italic underlined", 6 }, { "bold italic underlined", 7 },
    };

    const auto text = asText (item.arguments);
    int style = 0;

    for (const auto& [name, flags] : styles)
        if (text == name)
            style = flags;

    WidgetData::setProperty (item.tree, ids::fontstyle, style);
}

void handleRange (const Item& item)
{
    WidgetData::setRange (item.arguments, item.tree, item.identifier);
}

void handleAmpRange (const Item& item)
{
    if (item.arguments.size() < 3)
        return;

    juce::Array<juce::var> elements;

    for (const auto& p : item.arguments)
        elements.add (asNumber (p));

    // The line's numbers take the first positions; a present array of more
    // than two elements keeps the elements the line does not reach. Any other
    // present value (such as the table widget's integer 0) is replaced, so the
    // positional copies below always hold this line's numbers.
    if (const auto* present = WidgetData::getProperty (item.tree, ids::amprange).getArray(); present != nullptr && present->size() > 2)
        for (int i = elements.size(); i < present->size(); ++i)
            elements.add (present->getReference (i));

    WidgetData::setProperty (item.tree, ids::amprange, elements);
    WidgetData::setProperty (item.tree, ids::amprange_min, elements[0]);
    WidgetData::setProperty (item.tree, ids::amprange_max, elements[1]);
    WidgetData::setProperty (item.tree, ids::amprange_tablenumber, elements[2]);

    if (elements.size() == 4)
        WidgetData::setProperty (item.tree, ids::amprange_quantise, elements[3]);
}

void handleScrubberPosition (const Item& item)
{
    juce::Array<juce::var> elements;
    elements.add (asInteger (piece (item.arguments, 0)));

    for (int i = 1; i < item.arguments.size(); ++i)
        elements.add (asFullPrecisionNumber (item.arguments[i]));

    WidgetData::setProperty (item.tree, ids::scrubberposition, elements);

    if (WidgetData::getProperty (item.tree, ids::type).toString() == VorristWidgetTypes::gentable)
    {
        WidgetData::setProperty (item.tree, ids::scrubberposition_sample, elements[0]);

        // Without a table number the table copy keeps what it held.
        if (elements.size() > 1)
            WidgetData::setProperty (item.tree, ids::scrubberposition_table, elements[1]);
    }
}

void handleSampleRange (const Item& item)
{
    setNumber (item, ids::startpos, 0);

    if (item.arguments.size() >= 2)
        setNumber (item, ids::endpos, 1);
    else
        WidgetData::setProperty (item.tree, ids::endpos, -1);
}

void handleMinimum (const Item& item)
{
    const auto max = static_cast<double> (WidgetData::getProperty (item.tree, ids::max));

    if (! hasFiniteWidth (asNumber (piece (item.arguments, 0)), max, "min"))
        return;

    WidgetData::setProperty (item.tree, ids::minenabled, 1);
    setNumber (item, ids::min, 0);
}

void handleMaximum (const Item& item)
{
    const auto min = static_cast<double> (WidgetData::getProperty (item.tree, ids::min));

    if (! hasFiniteWidth (min, asNumber (piece (item.arguments, 0)), "max"))
        return;

    WidgetData::setProperty (item.tree, ids::maxenabled, 1);
    setNumber (item, ids::max, 0);
}
} // namespace LineParsing
