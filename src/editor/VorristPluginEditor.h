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

private:
    VorristPluginProcessor& vorristProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristPluginEditor)
};
