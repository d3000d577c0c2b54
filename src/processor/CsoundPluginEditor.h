#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class CsoundPluginProcessor;

// The plain editor of a bare CsoundPluginProcessor: a white area.
class CsoundPluginEditor : public juce::AudioProcessorEditor
{
public:
    explicit CsoundPluginEditor (CsoundPluginProcessor& owner);
    ~CsoundPluginEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    CsoundPluginProcessor& csoundProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CsoundPluginEditor)
};
