#pragma once

#include <juce_core/juce_core.h>

// The texts a text editor has sent, in the order each was first sent, no two
// equal (case-sensitive), with the cursor the arrow keys walk. Up shows the
// entry under the cursor, then moves it one back (stopping at the first);
// down shows the entry under the cursor, then moves it one on (stopping at
// the last). A position outside the list shows the empty text.
class TextHistory
{
public:
    // Appends the text; a repeat keeps its first place. The cursor goes to
    // the last entry.
    void add (const juce::String& text)
    {
        entries.add (text);
        entries.removeDuplicates (false);
        cursor = entries.size() - 1;
    }

    juce::String up()
    {
        const auto shown = entry (juce::jmax (cursor, 0));
        cursor = juce::jmax (cursor - 1, 0);
        return shown;
    }

    juce::String down()
    {
        const auto shown = entry (juce::jmin (cursor, entries.size() - 1));
        cursor = cursor + 1 >= entries.size() ? entries.size() - 1 : cursor + 1;
        return shown;
    }

    juce::String entry (int index) const { return juce::isPositiveAndBelow (index, entries.size()) ? entries[index] : juce::String(); }

    const juce::StringArray& getEntries() const noexcept { return entries; }
    bool isEmpty() const noexcept { return entries.isEmpty(); }

private:
    juce::StringArray entries;
    int cursor = 0;
};
