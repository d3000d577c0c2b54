#pragma once

// Internal to src/widgetdata: the code writer's emitters
// (WidgetDataTextMethods.cpp), which say how each identifier family is
// written, and what the line writer (WidgetDataLineWriter.cpp) uses of them.

#include "WidgetData.h"

#include <optional>
#include <set>

namespace WidgetCodeEmitters
{
// The framework's variant equality, asked both ways: a string compared with a
// double depends on which side asks.
bool same (const juce::var& a, const juce::var& b);

juce::String item (const juce::String& name, const juce::StringArray& arguments, const juce::String& separator = ", ");

//==============================================================================
// Trees.

// The tree's `lineNumber`, or -99 when it has none.
int lineNumberOf (const juce::ValueTree& tree);

// The tree the widget-line parser makes of the line.
juce::ValueTree parseLine (const juce::String& line, int lineNumber);

// The names of the properties in which two trees differ; those the parser
// never writes do not count.
using Differences = std::set<juce::String>;
Differences differences (const juce::ValueTree& a, const juce::ValueTree& b);

//==============================================================================
// What one call knows of the widget.

struct RangeChoice
{
    juce::String text;
    bool carriesValue = false;
    bool carriesIncrement = false;
};

struct Context
{
    juce::ValueTree tree;
    juce::ValueTree defaults;
    juce::String type;
    bool twoState = false;                    // the parser's button and check-box colour rules apply
    mutable std::optional<RangeChoice> range; // the full range item, once chosen
    mutable juce::StringArray* warnings = nullptr; // collects warnings instead of logging them

    juce::var value (const juce::Identifier& name) const { return tree.getProperty (name); }
    juce::var defaultValue (const juce::Identifier& name) const { return defaults.getProperty (name); }
    bool differs (const juce::Identifier& name) const { return ! same (value (name), defaultValue (name)); }
};

// The defaults are those of the type word the line gives: the tree's own
// type unless a line's type(...) item changed it.
Context makeContext (const juce::ValueTree& tree, const juce::String& lineSuffix, const juce::String& typeWord = {});

// How a text is written between double quotes.
enum class QuoteRule
{
    plain, // double quotes and line breaks removed
    popup, // line breaks and tabs written as the \n and \t escapes the parser reads
};

// A double quote would end the text early and a line break would end the
// line, so they are removed, with a warning.
juce::String quoted (const Context& c, const juce::String& text, QuoteRule rule, const juce::String& identifier);

//==============================================================================
// The dispatcher.

// Identifier families, keyed by the hash of the spelling.
enum class Family
{
    none,
    string,
    numeric,
    multiItem,
    colour,
    image,
    type,
    bounds,
    rotation,
    ampRange,
    widgetArray,
    filmStrip
};

Family familyOf (const juce::String& spelling);

// Every spelling of the families: the sorted spelling table, then the members
// the table lacks, each once.
const juce::StringArray& appendingOrder();

// The text of one spelling: one item, several separated by a space, or empty.
juce::String codeFor (const Context& c, const juce::String& spelling);

// The image property an imgFile item of this widget writes, as the parser
// chooses it from the item's first argument; empty when it writes none.
juce::String imagePropertyOf (const Context& c, const juce::String& firstArgument);
} // namespace WidgetCodeEmitters
