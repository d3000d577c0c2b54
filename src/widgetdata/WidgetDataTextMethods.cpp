/*
 * Turns the properties of a widget tree back into widget-line text such as range(0, 1, 0.5, 1,
 * 0.01). makeContext first parses a bare line of the widget's type to learn the defaults, and the
 * emitters receive tree and defaults together in a Context. codeFor finds the family of a spelling
 * and calls its emitter, which returns an item, or an empty string when there is nothing to write.
 * The range item is found by parsing candidate texts into a copy of the tree, and the choice stays
 * in the Context so that `range`, `value` and `increment` agree.
 */
#include "WidgetCodeEmitters.h"

#include "IdentifierStrings.h"
#include "LineParsing.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// The code writer's emitters: the text of each identifier family, written
// only where the tree differs from the defaults of the widget's type, in the
// form the widget-line parser reads back as the same value.

namespace ids = VorristIdentifierIds;

namespace WidgetCodeEmitters
{
namespace
{
// JUCE's == converts between types, so the text "1" equals the number 1. Comparing the type flags
// as well tells such values apart where the stored type matters, as in multiItemText.
bool sameKind (const juce::var& a, const juce::var& b)
{
    return a.isVoid() == b.isVoid() && a.isUndefined() == b.isUndefined() && a.isInt() == b.isInt()
        && a.isInt64() == b.isInt64() && a.isBool() == b.isBool() && a.isDouble() == b.isDouble()
        && a.isString() == b.isString() && a.isArray() == b.isArray() && a.isBinaryData() == b.isBinaryData()
        && a.isMethod() == b.isMethod() && a.isObject() == b.isObject();
}

// How the parser reads a number back: rounded through single precision, or
// at full precision (the ends of `range`, `rangeX` and `rangeY`).
enum class Reading
{
    // Used for most arguments; the text needs just enough digits to give the same float again.
    single,
    // The text needs enough digits to give the same double again.
    full
};

// The shortest decimal of a value, written in general notation: fixed for
// exponents from -4 up to the digit count, else with an exponent of at least
// two digits (0.001, 0.0001, 1e-05, 2.5e+20).
juce::String generalNotation (const LineParsing::ShortestDecimal& decimal, bool negative)
{
    // The digits carry no decimal point, and the exponent is the power of ten of the first digit:
    // "125" with exponent 1 is 12.5.
    const auto& [digits, exponent] = decimal;
    std::string written = negative ? "-" : "";
    const auto count = static_cast<int> (digits.size());

    // With an exponent at or beyond the digit count, fixed notation would need filler zeros the
    // digits do not vouch for, so "25" with exponent 20 becomes 2.5e+20.
    if (exponent < -4 || exponent >= count)
    {
        written += digits.substr (0, 1);

        // A single digit gets no point: 1e-05, not 1.e-05.
        if (count > 1)
            written += "." + digits.substr (1);

        const auto magnitude = std::to_string (std::abs (exponent));
        written += std::string (exponent < 0 ? "e-" : "e+") + (magnitude.size() < 2 ? "0" : "") + magnitude;
    }
    else if (exponent < 0)
    {
        // The first digit of a value below one stands at place -exponent, so one zero fewer goes
        // before it: "1" with exponent -3 gives 0.001.
        written += "0." + std::string (static_cast<size_t> (-exponent - 1), '0') + digits;
    }
    else
    {
        // One more digit than the exponent stands before the point. When that uses up the digits,
        // the point is left out, so "7" with exponent 0 is written as 7.
        const auto point = static_cast<size_t> (exponent) + 1;
        written += digits.substr (0, point) + (point < digits.size() ? "." + digits.substr (point) : std::string());
    }

    return juce::String (written);
}

// Properties the parser never writes: they do not count in comparisons.
bool isOutsideTheLine (const juce::Identifier& name)
{
    return name == ids::macronames || name == ids::macrostrings;
}

// Collected by the caller that decides whether the text is written, or
// logged at once.
void warn (const Context& c, const juce::String& warning)
{
    // One value can be turned into text several times for the same item, so a collected warning is
    // kept once.
    if (c.warnings != nullptr)
        c.warnings->addIfNotAlreadyThere (warning);
    else
        WidgetData::ScopedLogSink::deliver (warning);
}
} // namespace

//==============================================================================
// Values and trees.

bool same (const juce::var& a, const juce::var& b)
{
    // The type of the left operand decides how JUCE compares two values, so a list and a text
    // could answer differently by order. Asking both ways makes the result symmetric.
    return a == b && b == a;
}

juce::String item (const juce::String& name, const juce::StringArray& arguments, const juce::String& separator)
{
    return name + "(" + arguments.joinIntoString (separator) + ")";
}

int lineNumberOf (const juce::ValueTree& tree)
{
    // A tree without a numeric line number gives -99, which makeContext then passes on to the
    // parser with the defaults line.
    const auto number = tree.getProperty (ids::linenumber);
    return number.isInt() || number.isInt64() || number.isDouble() ? LineParsing::toInt (number) : -99;
}

juce::ValueTree parseLine (const juce::String& line, int lineNumber)
{
    // The parser fills a new tree, so what it finds is independent of the tree being written.
    // makeContext uses this to get the defaults.
    juce::ValueTree tree ("tempTree");
    WidgetData::setWidgetState (tree, line, lineNumber);
    return tree;
}


Differences differences (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // The names of properties that are missing on one side or hold unequal values. An empty result
    // means the trees agree in everything a widget line can express; chooseFullRange also uses the
    // count as a distance.
    Differences result;

    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName (i);

        if (! isOutsideTheLine (name) && (! b.hasProperty (name) || ! same (a.getProperty (name), b.getProperty (name))))
            result.insert (name.toString());
    }

    // Properties on both sides were compared above, so here just those missing from `a` are left
    // to add.
    for (int i = 0; i < b.getNumProperties(); ++i)
    {
        const auto name = b.getPropertyName (i);

        if (! isOutsideTheLine (name) && ! a.hasProperty (name))
            result.insert (name.toString());
    }

    return result;
}

//==============================================================================
// What one call knows of the widget.

Context makeContext (const juce::ValueTree& tree, const juce::String& lineSuffix, const juce::String& typeWord)
{
    Context context;
    context.tree = tree;
    context.type = WidgetData::getStringProp (tree, ids::type);
    context.twoState = LineParsing::isTwoStateType (context.type);
    // The defaults come from a line holding the type word and the suffix alone. What the suffix
    // sets therefore counts as a default and is not written again. A given typeWord replaces the
    // tree's type in that line, while context.type keeps the tree's own.
    context.defaults = parseLine ((typeWord.isEmpty() ? context.type : typeWord) + " " + lineSuffix, lineNumberOf (tree));
    return context;
}

// A semicolon inside the quotes starts no comment, so it stays.
juce::String quoted (const Context& c, const juce::String& text, QuoteRule rule, const juce::String& identifier)
{
    auto cleaned = text;

    // This must come before the stripping below, which would otherwise delete the line breaks.
    // Popup texts keep them as the two characters \n, and tabs as \t.
    if (rule == QuoteRule::popup)
        cleaned = cleaned.replace ("\n", "\\n").replace ("\t", "\\t");

    // A double quote would end the quoted text early and a line break would end the line, so
    // neither can stay inside an argument. The text a"b is written as "ab".
    const auto stripped = cleaned.removeCharacters ("\"\r\n");

    // The comparison is with the text after the popup replacement, so line breaks that were turned
    // into \n cause no warning.
    if (stripped != cleaned)
    {
        const auto warning = "Widget code writer: the value of " + identifier
                           + " held double quotes or line breaks, which were removed: " + text;

        warn (c, warning);
    }

    return "\"" + stripped + "\"";
}

namespace
{
// What reading the item text into a copy of the tree changes.
Differences differencesAfterReading (const juce::ValueTree& tree, const juce::String& itemText)
{
    // The item is read into a copy, so trying a candidate leaves the widget's own tree as it was.
    // An empty result means the text restores the tree exactly.
    auto copy = tree.createCopy();
    WidgetData::setCustomWidgetState (copy, itemText);
    return differences (copy, tree);
}

// The shortest text that the parser reads back as the same value: whole
// numbers without a point, others in the precision they are read back in.
// No reader takes inf or nan: a value beyond the largest float is written as
// that float, and nan as 0, with a warning.
juce::String numberText (const Context& c, double value, Reading reading)
{
    // The limit is the largest float even for values read at full precision, so 1e300 is written
    // as the largest float in both readings.
    if (! std::isfinite (value) || std::abs (value) > std::numeric_limits<float>::max())
    {
        // copysign keeps the direction, so minus infinity becomes the lowest float. The kept value
        // passes the check above, which is why the call below goes no deeper than one level.
        const auto kept = std::isnan (value) ? 0.0 : std::copysign (static_cast<double> (std::numeric_limits<float>::max()), value);
        const auto text = numberText (c, kept, reading);
        warn (c, "Widget code writer: " + juce::String (value) + " is no number a widget line can hold; written as " + text);
        return text;
    }

    // Below 1e15 a whole double fits a 64-bit integer without loss, so 5.0 becomes 5 and 100000.0
    // stays free of an exponent. Minus zero becomes 0 here too.
    if (value == std::trunc (value) && std::abs (value) < 1.0e15)
        return juce::String (static_cast<juce::int64> (value));

    // Read back in single precision, the float's digits say all there is.
    if (reading == Reading::single)
        return generalNotation (LineParsing::shortestSingleDecimal (value), value < 0);

    // The shortest decimal of the double, for arguments where rounding to a float would move the
    // value.
    return generalNotation (LineParsing::shortestDecimal (value), value < 0);
}

juce::String numberText (const Context& c, const juce::var& value, Reading reading)
{
    // Integers skip the route through double, which would round large 64-bit values. A bool is
    // written as 1 or 0.
    if (value.isInt() || value.isInt64() || value.isBool())
        return juce::String (static_cast<juce::int64> (value));

    return numberText (c, static_cast<double> (value), reading);
}

// Types are matched by a part of their name, so a type containing both "slider" and "range" passes
// this test and the next.
bool isSliderType (const Context& c) { return c.type.contains ("slider"); }
bool isRangeSliderType (const Context& c) { return c.type.contains ("range"); }

//==============================================================================
// Numbers.

// The full range item: minimum, maximum, value (or "low:high" on range
// sliders), skew and increment. The parser derives `decimalplaces` from the
// increment's text, or makes it 2 without one, so the form is the first that
// reads back unchanged.
RangeChoice chooseFullRange (const Context& c)
{
    // numericText may ask for the range up to three times for one widget, for `range`, `value` and
    // `increment`. The trial parsing below is done once.
    if (c.range.has_value())
        return *c.range;

    const auto sliderLike = isSliderType (c) || isRangeSliderType (c);
    // A single slider whose `value` or `increment` alone differs does not need a range, since
    // plainNumberText writes those as items of their own. Types that are no sliders answer for the
    // `range` property alone.
    auto needed = c.differs (ids::range);

    if (sliderLike)
        needed = needed || c.differs (ids::min) || c.differs (ids::max) || c.differs (ids::sliderskew)
              || c.differs (ids::decimalplaces)
              || (isRangeSliderType (c) && (c.differs (ids::minvalue) || c.differs (ids::maxvalue)));

    RangeChoice choice;

    if (needed)
    {
        // Both ends must be present for the "low:high" form. With 0 to 100, ends 20 and 80, skew 1
        // and increment 0.5 the item is range(0, 100, 20:80, 1, 0.5).
        const auto lowAndHigh = isRangeSliderType (c) && ! c.value (ids::minvalue).isVoid() && ! c.value (ids::maxvalue).isVoid();
        const auto third = lowAndHigh ? numberText (c, c.value (ids::minvalue), Reading::single) + ":"
                                   + numberText (c, c.value (ids::maxvalue), Reading::single)
                             : numberText (c, c.value (ids::value), Reading::single);

        const auto head = "range(" + numberText (c, c.value (ids::min), Reading::full) + ", "
                        + numberText (c, c.value (ids::max), Reading::full) + ", " + third;
        const auto skew = numberText (c, c.value (ids::sliderskew), Reading::single);
        const auto increment = numberText (c, c.value (ids::increment), Reading::single);

        // A low and high pair does not contain the `value` property, so numericText may still
        // write value() beside such a range.
        const auto carriesValue = ! lowAndHigh;
        // The order is the order of preference: the full form, then shorter forms without the
        // increment, then the increment with added zeros. An increment of 0.5 is tried as 0.50,
        // 0.500 and so on up to nine decimals, while a whole number or one with an exponent is not
        // padded.
        std::vector<RangeChoice> candidates { { head + ", " + skew + ", " + increment + ")", carriesValue, true } };

        // Leaving the increment out makes the parser use its default, so the shorter forms are
        // offered just when the tree has that default. They matter for a tree whose
        // `decimalplaces` is 2 although its increment is, say, 0.001.
        if (! c.differs (ids::increment))
        {
            // The form with three arguments leaves out the skew too, so the skew must be at its
            // default as well.
            if (! c.differs (ids::sliderskew))
                candidates.push_back ({ head + ")", carriesValue, false });

            candidates.push_back ({ head + ", " + skew + ")", carriesValue, false });
        }

        // Written zeros after the increment's digits raise its decimal places.
        if (increment.containsChar ('.') && ! increment.containsAnyOf ("eE"))
            for (auto padded = increment + "0"; padded.fromFirstOccurrenceOf (".", true, false).length() < 10; padded += "0")
                candidates.push_back ({ head + ", " + skew + ", " + padded + ")", carriesValue, true });

        // A tree changed in parts (a new minimum without the span that
        // `range` keeps) has no exact form: take the closest.
        size_t fewest = std::numeric_limits<size_t>::max();

        for (const auto& candidate : candidates)
        {
            // Each trial parses the item and counts the properties that no longer match the tree.
            const auto count = differencesAfterReading (c.tree, candidate.text).size();

            // The strict comparison keeps the earlier candidate on a tie, so padded zeros win just
            // when they really bring the result closer.
            if (count < fewest)
            {
                fewest = count;
                choice = candidate;
            }

            // An exact form cannot be bettered, and stopping here saves the remaining parses.
            if (count == 0)
                break;
        }
    }

    // An empty choice is stored as well, so "no range needed" is also remembered. The choice is
    // not renewed when the tree changes, so a Context has to be rebuilt after a change.
    c.range = choice;
    return choice;
}

// rangeX and rangeY of an XY pad, each when one of its values differs; the
// parser reads all four arguments at full precision, the fourth giving
// `decimalplaces` (0 without one).
juce::String xyRangeText (const Context& c)
{
    juce::StringArray items;

    // One `decimalplaces` serves both axes, so the same fourth argument is added to rangeX and to
    // rangeY. With 2 it reads rangeX(0, 1, 0.5, 2), and with 0 the argument is left out.
    const auto decimals = c.value (ids::decimalplaces);
    const auto withDecimals = ! same (decimals, 0);

    const auto axis = [&] (const char* name, const juce::Identifier& lo, const juce::Identifier& hi,
                           const juce::Identifier& value, const juce::Identifier& span)
    {
        // The arguments are told apart by position, so an axis lacking one of the three values is
        // skipped as a whole.
        if (c.value (lo).isVoid() || c.value (hi).isVoid() || c.value (value).isVoid())
            return;

        // The span is tested too, since it is kept as a property of its own and can differ while
        // minimum and maximum do not.
        if (! (c.differs (lo) || c.differs (hi) || c.differs (value) || c.differs (span)))
            return;

        juce::StringArray arguments { numberText (c, c.value (lo), Reading::full), numberText (c, c.value (hi), Reading::full),
                                      numberText (c, c.value (value), Reading::full) };

        if (withDecimals)
            arguments.add (numberText (c, decimals, Reading::full));

        items.add (item (name, arguments));
    };

    axis ("rangeX", ids::minx, ids::maxx, ids::valuex, ids::rangex);
    axis ("rangeY", ids::miny, ids::maxy, ids::valuey, ids::rangey);

    return items.joinIntoString (" ");
}

juce::String sampleRangeText (const Context& c)
{
    // The end cannot be given without the start before it, so a tree without a start position gets
    // no item.
    if (c.value (ids::startpos).isVoid())
        return {};

    if (! c.differs (ids::startpos) && ! c.differs (ids::endpos))
        return {};

    juce::StringArray arguments { numberText (c, c.value (ids::startpos), Reading::single) };

    // The end is optional: without it the item has the start as its one argument.
    if (! c.value (ids::endpos).isVoid())
        arguments.add (numberText (c, c.value (ids::endpos), Reading::single));

    return item ("sampleRange", arguments);
}

// The sample position is read as an integer, the table number at full precision.
juce::String scrubberText (const Context& c)
{
    const auto position = c.value (ids::scrubberposition);
    juce::StringArray arguments;

    // A changed `scrubberposition` takes precedence. The separate sample and table properties of a
    // gentable are consulted just when it matches the default, so the two sources are not mixed in
    // one item.
    if (c.differs (ids::scrubberposition))
    {
        if (const auto* elements = position.getArray())
        {
            // The first element is the sample position and the rest are read at full precision,
            // hence the choice by index.
            for (int i = 0; i < elements->size(); ++i)
                arguments.add (numberText (c, elements->getReference (i), i == 0 ? Reading::single : Reading::full));
        }
        else if (! position.isVoid())
        {
            arguments.add (numberText (c, position, Reading::single));
        }
    }
    else if (c.type == VorristWidgetTypes::gentable && ! c.value (ids::scrubberposition_sample).isVoid()
             && (c.differs (ids::scrubberposition_sample) || c.differs (ids::scrubberposition_table)))
    {
        // The order is fixed by position, sample first and table second, as in the list form
        // above.
        arguments.add (numberText (c, c.value (ids::scrubberposition_sample), Reading::single));
        arguments.add (numberText (c, c.value (ids::scrubberposition_table), Reading::full));
    }

    return arguments.isEmpty() ? juce::String() : item ("scrubberPosition", arguments);
}

// `min` and `max` switch the widget's bounds on (minenabled, maxenabled), so
// they are written where the line gave them.
juce::String limitText (const Context& c, const juce::String& spelling)
{
    // Callers pass "min" or "max"; the spelling also names the property whose value is written
    // below.
    const auto& flag = spelling == "min" ? ids::minenabled : ids::maxenabled;

    // The test is on the flag, not on the value. A `min` that differs from the default while its
    // flag is 0 gives no text here, because writing min() would switch the bound on.
    if (LineParsing::toInt (c.value (flag)) != 1 || ! c.differs (flag))
        return {};

    return item (spelling, { numberText (c, c.value (juce::Identifier (spelling)), Reading::single) });
}

juce::String plainNumberText (const Context& c, const juce::String& spelling)
{
    const juce::Identifier name (spelling);
    const auto value = c.value (name);

    // A property the tree lacks counts as different when the default has one, but there is no
    // value to write for it.
    if (! c.differs (name) || value.isVoid())
        return {};

    // Widgets with a string channel keep every plain value as text.
    if (value.isString())
        return item (spelling, { quoted (c, value.toString(), QuoteRule::plain, spelling) });

    // A list is represented by its first element, so [0.5, 2] gives 0.5, and an empty list gives
    // no text.
    const auto number = value.isArray() ? (value.size() > 0 ? value[0] : juce::var()) : value;

    if (number.isVoid())
        return {};

    return item (spelling, { numberText (c, number, Reading::single) });
}

juce::String numericText (const Context& c, const juce::String& spelling)
{
    // The spellings with rules of their own are taken out first; what is left goes to
    // plainNumberText under its own name.
    if (spelling == "min" || spelling == "max")
        return limitText (c, spelling);

    if (spelling == "range")
        return c.type == VorristWidgetTypes::xypad ? xyRangeText (c) : chooseFullRange (c).text;

    if (spelling == "sampleRange")
        return sampleRangeText (c);

    if (spelling == "scrubberPosition")
        return scrubberText (c);

    // A slider's value and increment belong to its range when it has one.
    if ((isSliderType (c) || isRangeSliderType (c)) && (spelling == "value" || spelling == "increment"))
    {
        // This may be the first request for the range. The answer is the same whichever of the
        // three spellings is asked for first.
        const auto range = chooseFullRange (c);

        // Writing the property here as well would give it twice in one line. If the chosen form
        // leaves the increment out, it falls through to plainNumberText, which then finds it at
        // its default.
        if (range.text.isNotEmpty() && (spelling == "value" ? range.carriesValue : range.carriesIncrement))
            return {};
    }

    return plainNumberText (c, spelling);
}

//==============================================================================
// Texts.

juce::String stringText (const Context& c, const juce::String& spelling)
{
    const juce::Identifier name (spelling);

    // Comparison is by value, so a text that matches the default leaves no trace in the line.
    if (! c.differs (name))
        return {};

    const auto value = c.value (name);
    const auto isPopup = spelling == "popupPrefix" || spelling == "popupPostfix";
    const auto rule = isPopup ? QuoteRule::popup : QuoteRule::plain;

    // A list becomes one quoted argument per element, while a single value is written as one
    // argument below.
    if (const auto* elements = value.getArray())
    {
        juce::StringArray arguments;

        for (const auto& element : *elements)
            arguments.add (quoted (c, element.toString(), rule, spelling));

        // An empty list that differs from the default still has to be written, and one empty text
        // stands for it.
        if (arguments.isEmpty())
            arguments.add ("\"\"");

        // The parser keeps the blanks around a prefix's elements.
        return item (spelling, arguments, isPopup ? "," : ", ");
    }

    if (value.isVoid())
        return {};

    return item (spelling, { quoted (c, value.toString(), rule, spelling) });
}

juce::String tableNumberText (const Context& c)
{
    const auto numberOrText = [&c] (const juce::var& element)
    {
        // Table numbers are written without quotes, and those stored as text just lose the blanks
        // around them.
        return element.isString() ? element.toString().trim() : numberText (c, element, Reading::single);
    };

    // With groups [1, 2] and 3 the configuration gives the arguments 1:2 and 3, and flattens to 1,
    // 2, 3. If the list also says 1, 2, 3, the item is tableNumber(1:2, 3).
    const auto tables = LineParsing::asList (c.value (ids::tablenumber));
    juce::StringArray arguments, flattened;

    // The configuration keeps the "1:2" groups that the table list flattens;
    // it is used while it still says the same tables.
    for (const auto& group : LineParsing::asList (c.value (ids::tableconfig)))
    {
        if (const auto* parts = group.getArray())
        {
            juce::StringArray texts;

            for (const auto& part : *parts)
                texts.add (numberOrText (part));

            arguments.add (texts.joinIntoString (":"));
            // Both forms are gathered side by side: the grouped texts to write, the flat ones to
            // check against the table list.
            flattened.addArray (texts);
        }
        else
        {
            arguments.add (numberOrText (group));
            flattened.add (numberOrText (group));
        }
    }

    juce::StringArray listed;

    for (const auto& table : tables)
        listed.add (numberOrText (table));

    // When the list was changed after the configuration, to 1, 2, 4 for instance, the groups are
    // stale and the item becomes tableNumber(1, 2, 4).
    if (flattened != listed)
        arguments = listed;

    return arguments.isEmpty() ? juce::String() : item ("tableNumber", arguments);
}

juce::String multiItemText (const Context& c, const juce::String& spelling)
{
    const juce::Identifier name (spelling);
    // Value and default are compared in kind as well as in value here, unlike in c.differs-based
    // emitters: a number where the default is a text of the same digits is still written.
    const auto value = c.value (name);
    const auto defaultValue = c.defaultValue (name);

    // A property the tree lacks cannot be written.
    if (value.isVoid() || (sameKind (value, defaultValue) && same (value, defaultValue)))
        return {};

    if (spelling == "tableNumber")
        return tableNumberText (c);

    const auto isPrefix = spelling == "valuePrefix" || spelling == "valuePostfix";

    juce::StringArray arguments;

    if (const auto* elements = value.getArray())
    {
        for (const auto& element : *elements)
            arguments.add (quoted (c, element.toString(), QuoteRule::plain, spelling));

        // A button given one text shows it in both states.
        if (spelling == "text" && arguments.size() == 2 && arguments[0] == arguments[1]
            && LineParsing::toInt (c.value (ids::comborange)) == 1)
            arguments.remove (1);
    }
    else
    {
        // Line breaks separate the items of a single text. Splitting before quoting is necessary
        // because quoted() would remove the breaks and run the lines together: a and b on two
        // lines become "a", "b".
        juce::StringArray lines;
        lines.addLines (value.toString());

        for (const auto& line : lines)
            arguments.add (quoted (c, line, QuoteRule::plain, spelling));
    }

    // An empty list or an empty text leaves no argument, and an item with one empty text is
    // written for it.
    if (arguments.isEmpty())
        arguments.add ("\"\"");

    // The parser keeps the blanks around a prefix's elements.
    return item (spelling, arguments, isPrefix ? "," : ", ");
}

//==============================================================================
// Geometry and the rest.

juce::String boundsText (const Context& c)
{
    // The order of the names is the order of the arguments in bounds().
    const juce::Identifier* names[] { &ids::left, &ids::top, &ids::width, &ids::height };
    juce::StringArray arguments;
    bool any = false;

    // There is no comparison with the defaults: one of the four being present is enough to write
    // the item. A missing one is written as 0 so that the others keep their places.
    for (const auto* name : names)
    {
        const auto value = c.value (*name);
        any = any || ! value.isVoid();
        arguments.add (value.isVoid() ? juce::String ("0") : numberText (c, value, Reading::single));
    }

    return any ? item ("bounds", arguments) : juce::String();
}

juce::String rotationText (const Context& c)
{
    // Angle and pivot share one item, so a change to one of them rewrites all three. Without an
    // angle there is nothing to rotate and no text.
    if (c.value (ids::rotate).isVoid() || (! c.differs (ids::rotate) && ! c.differs (ids::pivotx) && ! c.differs (ids::pivoty)))
        return {};

    return item ("rotate", { numberText (c, c.value (ids::rotate), Reading::single), numberText (c, c.value (ids::pivotx), Reading::single),
                             numberText (c, c.value (ids::pivoty), Reading::single) });
}

// The parser needs at least three elements; it keeps any it is not given.
juce::String ampRangeText (const Context& c)
{
    const auto* elements = c.value (ids::amprange).getArray();

    // A list of fewer than three elements would be refused by the parser, so nothing is written
    // for it.
    if (elements == nullptr || ! c.differs (ids::amprange) || elements->size() < 3)
        return {};

    juce::StringArray arguments;

    for (const auto& element : *elements)
        arguments.add (numberText (c, element, Reading::single));

    return item ("ampRange", arguments);
}

juce::String widgetArrayText (const Context& c)
{
    const auto base = WidgetData::getStringProp (c.tree, ids::basechannel);

    // The base channel alone decides: an array widget gets its item even when nothing else
    // differs. A base of key and a size of 8 give widgetArray("key", 8).
    if (base.isEmpty())
        return {};

    return item ("widgetArray", { quoted (c, base, QuoteRule::plain, "widgetArray"),
                                  juce::String (LineParsing::toInt (c.value (ids::arraysize))) });
}

// The parser keeps the frame count and the two margins as the texts written.
juce::String filmStripText (const Context& c)
{
    if (c.value (ids::filmstripimage).isVoid())
        return {};

    // The four properties share one item, so a change to one of them writes the whole item again.
    if (! c.differs (ids::filmstripimage) && ! c.differs (ids::filmstripframes) && ! c.differs (ids::filmStripRemoveFrom1)
        && ! c.differs (ids::filmStripRemoveFrom2))
        return {};

    // A stored text is repeated as it stands apart from outer blanks, since turning it into a
    // number and back could change its spelling and so the stored value.
    const auto text = [&c] (const juce::Identifier& name)
    {
        const auto value = c.value (name);
        return value.isString() ? value.toString().trim() : numberText (c, value, Reading::single);
    };

    juce::StringArray arguments { quoted (c, WidgetData::getStringProp (c.tree, ids::filmstripimage), QuoteRule::plain, "filmstrip"),
                                  text (ids::filmstripframes) };

    const auto from1 = text (ids::filmStripRemoveFrom1);
    const auto from2 = text (ids::filmStripRemoveFrom2);

    // The margins are written as a pair, because the second is known by its place after the first.
    // Both are left out when both texts are empty.
    if (from1.isNotEmpty() || from2.isNotEmpty())
        arguments.addArray ({ from1, from2 });

    return item ("filmstrip", arguments);
}

//==============================================================================
// Colours and images.

// A stored colour (ARGB in hexadecimal) as the red, green, blue and alpha
// numbers a widget line gives.
juce::String colourComponents (const juce::String& stored)
{
    // For example, ff102030 gives 16, 32, 48, 255: the alpha stands first in the stored form and
    // last in the line.
    const auto colour = juce::Colour::fromString (stored);
    return juce::String (colour.getRed()) + ", " + juce::String (colour.getGreen()) + ", " + juce::String (colour.getBlue()) + ", "
         + juce::String (colour.getAlpha());
}

juce::String colourItem (const Context& c, const juce::String& name, const juce::Identifier& property)
{
    if (! c.tree.hasProperty (property))
        return {};

    // Colours are compared as stored text, so the same colour in other letter case counts as a
    // change and is written.
    const auto value = WidgetData::getStringProp (c.tree, property);

    if (value == WidgetData::getStringProp (c.defaults, property))
        return {};

    return name + "(" + colourComponents (value) + ")";
}

// One numbered item per element that differs from the default list. The
// parser keeps the elements it is not given, and fills gaps with "0".
juce::String colourListText (const Context& c, const juce::Identifier& property, const juce::String& prefix)
{
    // The index is part of the item's name, so unchanged elements can be left out without shifting
    // the others.
    if (! c.differs (property))
        return {};

    const auto values = LineParsing::asList (c.value (property));
    const auto defaults = LineParsing::asList (c.defaultValue (property));
    juce::StringArray items;

    for (int i = 0; i < values.size(); ++i)
    {
        const auto text = values.getReference (i).toString();

        // Past the end of the defaults, a "0" in the middle can be left to the parser's gap
        // filling, but a last "0" must be written or the list would come back shorter. With no
        // defaults, the list "0", ff102030 gives just the item with index 1.
        if (i < defaults.size() ? text == defaults.getReference (i).toString() : (text == "0" && i < values.size() - 1))
            continue;

        items.add (prefix + juce::String (i) + "(" + colourComponents (text) + ")");
    }

    return items.joinIntoString (" ");
}

// A button or check box reads "colour" as its on colour and writes its colours
// through colour:0, colour:1 and fontColour:0; other widgets read colour:0 and
// colour:1 as `colour` and fontColour:0 as `fontColour`. Each property is
// written under one spelling.
juce::String colourText (const Context& c, const juce::String& spelling)
{
    // An empty answer here means that the property is written under another spelling for this kind
    // of widget, not that it is unchanged.
    if (spelling == "colour")
        return c.twoState ? juce::String() : colourItem (c, "colour", ids::colour);

    if (spelling == "colour:0")
        return c.twoState ? colourItem (c, "colour:0", ids::colour) : juce::String();

    if (spelling == "colour:1")
        return c.twoState ? colourItem (c, "colour:1", ids::oncolour) : juce::String();

    if (spelling == "fontColour")
        return c.twoState ? juce::String() : colourItem (c, "fontColour", ids::fontcolour);

    if (spelling == "fontColour:0")
        return c.twoState ? colourItem (c, "fontColour:0", ids::fontcolour) : juce::String();

    // This one has the same spelling and property for both kinds of widget, so it does not ask for
    // twoState.
    if (spelling == "fontColour:1")
        return colourItem (c, "fontColour:1", ids::onfontcolour);

    if (spelling == "tableColour:")
        return colourListText (c, ids::tablecolour, "tableColour:");

    if (spelling == "meterColour:")
        return colourListText (c, ids::metercolour, "meterColour:");

    // These lists are written through the numbered spellings above, so these names give nothing
    // and the colours do not appear twice.
    if (spelling == "tableColour" || spelling == "tableColours" || spelling == "meterColour")
        return {};

    // The remaining colours are stored under a property of the same name as the item.
    return colourItem (c, spelling.trim(), juce::Identifier (spelling.trim()));
}

// The property is held by reference, so it has to be an identifier that outlives the table.
struct ImageProperty
{
    const juce::Identifier& property;
    const char* label; // nullptr: the file alone
};

// The order here is the order in which imagesText writes its items.
const ImageProperty imageProperties[] {
    { ids::imgbuttonon, "On" },   { ids::imgbuttonoff, "Off" },         { ids::imgbuttonover, "Over" },
    { ids::imgslider, "Slider" }, { ids::imgsliderbg, "Background" }, { ids::imggroupbox, nullptr },
};

juce::String imagesText (const Context& c)
{
    juce::StringArray items;

    // One call returns the items of all changed images together, for example imgFile("On",
    // "a.png") imgFile("Off", "b.png").
    for (const auto& image : imageProperties)
    {
        if (! c.tree.hasProperty (image.property))
            continue;

        const auto file = WidgetData::getStringProp (c.tree, image.property);

        // Files are compared as text, so the same file given by another path counts as a change.
        if (file == WidgetData::getStringProp (c.defaults, image.property))
            continue;

        juce::StringArray arguments;

        if (image.label != nullptr)
            arguments.add ("\"" + juce::String (image.label) + "\"");

        arguments.add (quoted (c, file, QuoteRule::plain, "imgFile"));
        items.add (item ("imgFile", arguments));
    }

    return items.joinIntoString (" ");
}
} // namespace

//==============================================================================
// The dispatcher.

#define VORRIST_CODE_WRITER_SPELLINGS(X)                                                                            \
    X ("channelType", string) X ("radioGroup", string) X ("align", string) X ("plant", string) X ("mode", string)     \
    X ("file", string) X ("popupPrefix", string) X ("popupText", string) X ("popupPostfix", string)                   \
    X ("style", string) X ("shape", string)                                                                          \
    X ("min", numeric) X ("max", numeric) X ("range", numeric) X ("value", numeric) X ("increment", numeric)         \
    X ("alpha", numeric) X ("fontSize", numeric) X ("keyWidth", numeric) X ("keyWidthScale", numeric)                \
    X ("velocity", numeric) X ("automatable", numeric) X ("valueTextBox", numeric) X ("latched", numeric)            \
    X ("visible", numeric) X ("active", numeric) X ("fill", numeric) X ("zoom", numeric) X ("wrap", numeric)         \
    X ("sort", numeric) X ("corners", numeric) X ("lineThickness", numeric) X ("outlineThickness", numeric)          \
    X ("trackerThickness", numeric) X ("trackerCentre", numeric) X ("trackerStart", numeric)                         \
    X ("trackerEnd", numeric) X ("trackerInsideRadius", numeric) X ("trackerOutsideRadius", numeric)                 \
    X ("markerStart", numeric) X ("blackNoteLength", numeric) X ("numberOfClicks", numeric)                          \
    X ("mouseInteraction", numeric) X ("protectedItems", numeric) X ("surrogatelinenumber", numeric)                 \
    X ("sampleRange", numeric) X ("scrubberPosition", numeric)                                                       \
    X ("channel", multiItem) X ("text", multiItem) X ("identChannel", multiItem) X ("valuePrefix", multiItem)        \
    X ("valuePostfix", multiItem) X ("tableNumber", multiItem) X ("populate", multiItem)                             \
    X ("colour", colour) X ("colour:0", colour) X ("colour:1", colour) X ("fontColour", colour)                      \
    X ("fontColour:0", colour) X ("fontColour:1", colour) X ("outlineColour", colour) X ("tableColour", colour)      \
    X ("tableColour:", colour) X ("tableColours", colour) X ("meterColour", colour) X ("meterColour:", colour)       \
    X ("backgroundColour", colour) X ("arrowBackgroundColour", colour) X ("arrowColour", colour)                     \
    X ("textBoxColour", colour) X ("textBoxOutlineColour", colour) X ("textColour", colour)                          \
    X ("trackerColour", colour) X ("trackerBackgroundColour", colour) X ("activeCellColour", colour)                 \
    X ("keySeparatorColour", colour) X ("keyDownColour", colour) X ("mouseOverKeyColour", colour)                    \
    X ("whiteNoteColour", colour) X ("blackNoteColour", colour) X ("markerColour", colour)                           \
    X ("overlayColour", colour) X ("tableBackgroundColour", colour) X ("tableGridColour", colour)                    \
    X ("titleBarColour", colour) X ("highlightColour", colour) X ("ballColour", colour) X ("fillColour", colour)     \
    X ("menuColour", colour)                                                                                         \
    X ("imgFile", image) X ("type", type) X ("bounds", bounds) X ("rotate", rotation) X ("ampRange", ampRange)        \
    X ("widgetArray", widgetArray) X ("channelarray", widgetArray) X ("filmstrip", filmStrip)                        \
    X ("filmstripFrames", filmStrip)

// The spelling is matched by hash and then exactly, including its letter case. The cases are made
// from the list above, so two entries with the same spelling or the same hash would be duplicate
// case labels and would not compile.
Family familyOf (const juce::String& spelling)
{
    const auto* text = spelling.toRawUTF8();

// The strcmp is needed because a spelling outside the list can share a hash with one in it; it
// then belongs to no family.
#define VORRIST_FAMILY_CASE(member, family) \
    case HashStringToInt (member, 0):       \
        return std::strcmp (text, member) == 0 ? Family::family : Family::none;

    switch (HashStringToInt (text, 0))
    {
        VORRIST_CODE_WRITER_SPELLINGS (VORRIST_FAMILY_CASE)
        default:
            return Family::none;
    }

#undef VORRIST_FAMILY_CASE
}

const juce::StringArray& appendingOrder()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const juce::StringArray order = []
    {
        IdentifierStrings table;
        table.sort (true);

        juce::StringArray result;

        // The sorted table comes first and fixes the order of the spellings it knows; repeated
        // entries keep their first place.
        for (const auto& spelling : table)
            result.addIfNotAlreadyThere (spelling);

#define VORRIST_LIST_MEMBER(member, family) result.addIfNotAlreadyThere (member);
        // Spellings the emitters know but the table lacks follow at the end, in the order of the
        // list, so none of them is missed by a caller walking this order.
        VORRIST_CODE_WRITER_SPELLINGS (VORRIST_LIST_MEMBER)
#undef VORRIST_LIST_MEMBER

        return result;
    }();

    return order;
}

#undef VORRIST_CODE_WRITER_SPELLINGS

juce::String imagePropertyOf (const Context& c, const juce::String& firstArgument)
{
    // The argument comes as written in the line, with its quotes and outer blanks, which are
    // removed before the lookup. An empty result means that no image property matches.
    const auto* property = LineParsing::imagePropertyFor (c.type, firstArgument.removeCharacters ("\"").trim());
    return property == nullptr ? juce::String() : property->toString();
}

//==============================================================================
juce::String codeFor (const Context& c, const juce::String& spelling)
{
    // An unknown spelling and an unchanged property both give an empty string, so a caller that
    // must tell them apart has to ask familyOf.
    switch (familyOf (spelling))
    {
        case Family::string:
            return stringText (c, spelling);
        case Family::numeric:
            return numericText (c, spelling).trim();
        case Family::multiItem:
            return multiItemText (c, spelling);
        case Family::colour:
            return colourText (c, spelling);
        case Family::image:
            // The spelling is not passed on, because the one item name imgFile stands for several
            // properties.
            return imagesText (c);
        case Family::type:
            // The type is the bare word that starts a line, without parentheses.
            return c.type;
        case Family::bounds:
            return boundsText (c);
        case Family::rotation:
            return rotationText (c);
        case Family::ampRange:
            return ampRangeText (c);
        case Family::widgetArray:
            // Spellings that share this family give the same item: channelarray is answered with
            // widgetArray(), just as filmstripFrames below is answered with the whole filmstrip().
            return widgetArrayText (c);
        case Family::filmStrip:
            return filmStripText (c);
        case Family::none:
            break;
    }

    return {};
}
} // namespace WidgetCodeEmitters

//==============================================================================
using namespace WidgetCodeEmitters;

juce::String WidgetData::getVorristCodeForIdentifier (juce::ValueTree widgetTree, juce::String spelling)
{
    // The defaults are parsed anew on each call. Code that asks for many spellings of one widget
    // does less work with a single Context passed to codeFor.
    return codeFor (makeContext (widgetTree, {}), spelling);
}

juce::String WidgetData::getNumericalValueTextAsVorristCode (juce::ValueTree widgetTree, juce::String spelling, juce::String lineSuffix)
{
    // This goes straight to the family's emitter without familyOf, so an unlisted spelling is
    // treated as a plain number property. The settings in lineSuffix count as defaults and are not
    // written.
    return numericText (makeContext (widgetTree, lineSuffix), spelling);
}

juce::String WidgetData::getMultiItemTextAsVorristCode (juce::ValueTree widgetTree, juce::String spelling, juce::String lineSuffix)
{
    // Here too the spelling's family is not checked; it is taken as the name of the property to
    // write.
    return multiItemText (makeContext (widgetTree, lineSuffix), spelling);
}

juce::String WidgetData::getColoursTextAsVorristCode (juce::ValueTree widgetTree, juce::String spelling, juce::String lineSuffix)
{
    // A spelling without a rule of its own is taken as a colour property of that name. Whether
    // colour or colour:0 gives text depends on the tree's type.
    return colourText (makeContext (widgetTree, lineSuffix), spelling);
}

juce::String WidgetData::getImagesTextAsVorristCode (juce::ValueTree widgetTree, juce::String lineSuffix)
{
    // No spelling is needed, as the result covers the images that differ from the defaults given
    // by the type and lineSuffix.
    return imagesText (makeContext (widgetTree, lineSuffix));
}
