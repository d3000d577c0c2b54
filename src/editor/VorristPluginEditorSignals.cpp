#include "VorristPluginEditor.h"

#include "VorristPluginProcessor.h"

juce::Array<float, juce::CriticalSection> VorristPluginEditor::getArrayForSignalDisplay (const juce::String& variableName,
                                                                                         const juce::String& displayType) const
{
    return vorristProcessor.copySignalArray (variableName, displayType);
}

bool VorristPluginEditor::shouldUpdateSignalDisplay (const juce::String& variableName)
{
    return vorristProcessor.takeSignalDisplayUpdate (variableName);
}
