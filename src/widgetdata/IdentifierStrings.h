#pragma once

#include <juce_core/juce_core.h>

// Identifier spellings the code writer looks up when it appends what a widget
// line lacks, longest first. A few appear twice and a few are no identifiers
// the writer knows; the writer sorts its own copy and passes over those.
class IdentifierStrings : public juce::StringArray
{
public:
    IdentifierStrings();
};
