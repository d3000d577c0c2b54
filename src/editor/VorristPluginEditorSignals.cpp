/*
 * Gives signal displays the processor's array for a variable and that variable's update count;
 * both calls pass straight through, and the editor keeps no copy itself.
 */
#include "VorristPluginEditor.h"

#include "VorristPluginProcessor.h"

juce::Array<float, juce::CriticalSection> VorristPluginEditor::getArrayForSignalDisplay (const juce::String& variableName,
                                                                                         const juce::String& displayType) const
{
    return vorristProcessor.copySignalArray (variableName, displayType);
}

juce::uint64 VorristPluginEditor::getSignalDisplayUpdateCount (const juce::String& variableName) const
{
    return vorristProcessor.getSignalDisplayUpdateCount (variableName);
}
