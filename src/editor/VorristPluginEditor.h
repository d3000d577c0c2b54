#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VorristPluginProcessor;

// The plug-in's editor. While it exists the processor's `editorIsOpen` is set.
class VorristPluginEditor : public juce::AudioProcessorEditor
{
public:
    explicit VorristPluginEditor (VorristPluginProcessor& owner);
    ~VorristPluginEditor() override;

    void paint (juce::Graphics& g) override;

    // For the signal displays: a copy of the samples captured for a variable
    // ("waveform", "lissajous", "spectroscope" or "spectrogram"), empty when
    // there are none or no orchestra is compiled; and whether new samples
    // arrived since the last call for that variable.
    juce::Array<float, juce::CriticalSection> getArrayForSignalDisplay (const juce::String& variableName,
                                                                        const juce::String& displayType) const;
    bool shouldUpdateSignalDisplay (const juce::String& variableName);

private:
    VorristPluginProcessor& vorristProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristPluginEditor)
};
