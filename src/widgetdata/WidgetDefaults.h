#pragma once

// Internal to the default sets (the common defaults of the widget-line entry,
// WidgetDataInitMethods.cpp and WidgetDataInlineDefaults.cpp): a default set
// is a table of writes, applied in order by one function.

#include "WidgetData.h"

#include <initializer_list>
#include <vector>

namespace WidgetDefaults
{
// One write of a default set. Most write a constant; the others make their
// value from the line number, the type word the set is applied for, or what
// the tree holds when the write comes (so a set's order matters).
struct Write
{
    enum class Kind
    {
        constant,     // `value` as it stands: its kind (int, double, text, array, void) is stored
        lineNumber,   // the line number, as an int
        typeWord,     // the type word the set is applied for
        numbered,     // `value`'s text followed by the line number
        numberedList, // each text of `value`'s array followed by the line number, as an array
        copy,         // the text `source` holds (empty when absent)
        numberedCopy, // the text `source` holds followed by the line number
        tenthOf,      // a tenth of `source`'s number, taken in single precision, widened
    };

    // A constant.
    Write (const juce::Identifier& name, juce::var constant) : property (name), value (std::move (constant)) {}

    Write (Kind k, const juce::Identifier& name, juce::var v = {}, const juce::Identifier& from = {})
        : property (name), kind (k), value (std::move (v)), source (from)
    {
    }

    juce::Identifier property;
    Kind kind = Kind::constant;
    juce::var value;
    juce::Identifier source;
};

using DefaultSet = std::vector<Write>;

// Writes the set into the tree, in order. typeWord serves the typeWord writes.
void apply (const DefaultSet& set, juce::ValueTree tree, int lineNumber, const juce::String& typeWord = {});

//==============================================================================
// The writes other than constants.

inline Write lineNumberIn (const juce::Identifier& name) { return { Write::Kind::lineNumber, name }; }
inline Write typeWordIn (const juce::Identifier& name) { return { Write::Kind::typeWord, name }; }

// "hslider" gives hslider12 on line 12, as a plain string.
inline Write numbered (const juce::Identifier& name, const juce::String& prefix) { return { Write::Kind::numbered, name, prefix }; }

// { "xChan", "yChan" } gives the array xChan12, yChan12 on line 12.
inline Write numberedList (const juce::Identifier& name, const juce::StringArray& prefixes)
{
    return { Write::Kind::numberedList, name, prefixes };
}

inline Write copyOf (const juce::Identifier& name, const juce::Identifier& source) { return { Write::Kind::copy, name, {}, source }; }

inline Write numberedCopyOf (const juce::Identifier& name, const juce::Identifier& source)
{
    return { Write::Kind::numberedCopy, name, {}, source };
}

inline Write tenthOf (const juce::Identifier& name, const juce::Identifier& source) { return { Write::Kind::tenthOf, name, {}, source }; }

// "Line-number name": `name` as it stands (empty when absent) followed by the
// line number.
inline Write numberedName() { return numberedCopyOf (VorristIdentifierIds::name, VorristIdentifierIds::name); }

// "Type-number channel": `type` followed by the line number, as a plain string.
inline Write typeNumberChannel() { return numberedCopyOf (VorristIdentifierIds::channel, VorristIdentifierIds::type); }

//==============================================================================
// Constant values.

// A single-precision constant, stored widened to double.
inline double widened (float value) { return static_cast<double> (value); }

// An array of the given elements, each keeping its kind.
inline juce::var list (std::initializer_list<juce::var> elements) { return juce::Array<juce::var> (elements); }

// "Item 1" ... "Item n": the placeholder entries of the list widgets.
inline juce::var placeholderItems (int count)
{
    juce::StringArray items;

    for (int i = 1; i <= count; ++i)
        items.add ("Item " + juce::String (i));

    return items;
}

inline juce::String colourText (juce::Colour colour) { return WidgetData::getColourText (colour); }
} // namespace WidgetDefaults
