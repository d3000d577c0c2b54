#include "VorristUtilities.h"

juce::String VorristUtilities::convertWhitespaceEscapeChars (const juce::String& text)
{
    return text.replace ("\\n", "\n").replace ("\\t", "\t");
}
