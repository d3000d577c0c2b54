#pragma once

// Reads the shared identifier header as text, so tests can check every entry
// of a table without a second, hand-kept list of them.

#include <juce_core/juce_core.h>

#include <vector>

namespace IdentifierTableReader
{
struct Entry
{
    bool isIdentifier; // juce::Identifier rather than a juce::String constant
    juce::String member;
    juce::String text;
};

// The entries of one namespace of the header, in order.
inline std::vector<Entry> entriesOf (const juce::String& namespaceName)
{
    const juce::File header (VORRIST_SOURCE_DIR "/src/widgetdata/Identifiers.h");
    juce::StringArray lines;
    lines.addLines (header.loadFileAsString());

    std::vector<Entry> entries;
    bool inside = false;

    for (const auto& line : lines)
    {
        if (line.startsWith ("namespace "))
            inside = line.trim() == "namespace " + namespaceName;
        else if (inside && line.contains ("inline const juce::") && line.contains ("\""))
        {
            const auto declaration = line.fromFirstOccurrenceOf ("inline const juce::", false, false);
            entries.push_back ({ declaration.startsWith ("Identifier "),
                                 declaration.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false),
                                 line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false) });
        }
    }

    return entries;
}

// Every text of VorristIdentifierIds: identifiers and text constants alike.
inline juce::StringArray propertyNames()
{
    juce::StringArray names;
    for (const auto& entry : entriesOf ("VorristIdentifierIds"))
        names.add (entry.text);
    return names;
}
} // namespace IdentifierTableReader
