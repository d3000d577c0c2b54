#pragma once

#include <juce_core/juce_core.h>

// Static helpers shared across the plug-in. Never instantiated.
class VorristUtilities
{
public:
    VorristUtilities() = delete;

    // Turns the two-character escapes \n and \t into a newline and a tab.
    static juce::String convertWhitespaceEscapeChars (const juce::String& text);
};
