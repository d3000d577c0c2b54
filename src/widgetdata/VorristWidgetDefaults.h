#pragma once

// Internal to the default sets (WidgetDataInitMethods.cpp and
// WidgetDataInlineDefaults.cpp): the steps they share.

#include "WidgetData.h"

#include <initializer_list>

namespace VorristWidgetDefaults
{
inline juce::String withLineNumber (const juce::String& prefix, int lineNumber)
{
    return prefix + juce::String (lineNumber);
}

// The texts as an array value.
inline juce::var stringArray (std::initializer_list<juce::String> elements)
{
    juce::var array;

    for (const auto& element : elements)
        array.append (element);

    return array;
}

// "Line-number name": `name` as it stands (empty when absent) followed by
// the line number.
inline void appendLineNumberToName (juce::ValueTree tree, int lineNumber)
{
    WidgetData::setProperty (tree, VorristIdentifierIds::name,
                                    withLineNumber (WidgetData::getProperty (tree, VorristIdentifierIds::name).toString(), lineNumber));
}

// "Type-number channel": `type` followed by the line number, as one plain string.
inline void setTypeNumberChannel (juce::ValueTree tree, int lineNumber)
{
    WidgetData::setProperty (tree, VorristIdentifierIds::channel,
                                    withLineNumber (WidgetData::getProperty (tree, VorristIdentifierIds::type).toString(), lineNumber));
}
} // namespace VorristWidgetDefaults
