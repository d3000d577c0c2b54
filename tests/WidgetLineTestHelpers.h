#pragma once

// Helpers for the widget-line parser tests: widget trees made by hand and a
// compact text form of their properties that shows each value's kind.
//
// Kinds: i12 an int, d0.5 a double (17 significant digits), 'text' a string,
// [a, b] an array, void the void value.

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <utility>

#include "TestSupport.h"
#include "WidgetData.h"

namespace WidgetLineTest
{
inline juce::String describe (const juce::var& value)
{
    if (value.isVoid())
        return "void";
    if (value.isInt())
        return "i" + juce::String (static_cast<int> (value));
    if (value.isInt64())
        return "l" + juce::String (static_cast<juce::int64> (value));
    if (value.isBool())
        return value ? "btrue" : "bfalse";
    if (value.isDouble())
    {
        char buffer[40];
        std::snprintf (buffer, sizeof (buffer), "d%.17g", static_cast<double> (value));
        return buffer;
    }
    if (const auto* array = value.getArray())
    {
        juce::StringArray parts;
        for (const auto& element : *array)
            parts.add (describe (element));
        return "[" + parts.joinIntoString (", ") + "]";
    }
    return "'" + value.toString() + "'";
}

// Every property except `type`, in the tree's order, as "name=value; ...".
inline juce::String describeProperties (const juce::ValueTree& tree)
{
    juce::StringArray parts;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        if (name != VorristIdentifierIds::type)
            parts.add (name.toString() + "=" + describe (tree.getProperty (name)));
    }

    return parts.joinIntoString ("; ");
}

using Presets = std::initializer_list<std::pair<const char*, juce::var>>;

// A widget tree holding `type` and the given properties, as the line entry
// and the type's defaults would leave it.
inline juce::ValueTree makeWidget (const juce::String& type, Presets presets = {})
{
    juce::ValueTree tree ("widget");
    tree.setProperty (VorristIdentifierIds::type, type, nullptr);

    for (const auto& [name, value] : presets)
        WidgetData::setProperty (tree, juce::Identifier (name), value);

    return tree;
}

inline juce::var array (std::initializer_list<juce::var> elements)
{
    juce::Array<juce::var> result;
    for (const auto& e : elements)
        result.add (e);
    return result;
}

using CapturedLog = TestSupport::LogCapture;

// One parser case: a widget (type word and preset properties), a line, and
// every property the tree holds afterwards apart from `type`.
struct LineCase
{
    const char* type;
    Presets presets;
    const char* line;
    const char* expected;
};

inline void expectCases (std::initializer_list<LineCase> cases)
{
    for (const auto& c : cases)
    {
        auto tree = makeWidget (c.type, c.presets);
        WidgetData::setCustomWidgetState (tree, juce::String::fromUTF8 (c.line));
        EXPECT_EQ (describeProperties (tree), juce::String::fromUTF8 (c.expected)) << "type " << c.type << ", line: " << c.line;
    }
}
} // namespace WidgetLineTest
