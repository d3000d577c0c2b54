// Block processing.

#include "CsoundPluginProcessor.h"

void CsoundPluginProcessor::prepareToPlay (double, int)
{
    const auto* mainOutput = getBus (false, 0);
    mainOutputIsMono = mainOutput != nullptr && mainOutput->getCurrentLayout() == juce::AudioChannelSet::mono();
}

template <typename Sample>
void CsoundPluginProcessor::processSamples (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midiMessages)
{
    const auto numSamples = buffer.getNumSamples();

    if (getTotalNumInputChannels() == 0)
        buffer.clear();

    keyboardState.processNextMidiBuffer (midiMessages, 0, numSamples, true);

    // No orchestra is running: silence on every output.
    if (csCompileResult != 0)
    {
        const auto numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

        for (int channel = 0; channel < numOutputs; ++channel)
            buffer.clear (channel, 0, numSamples);
    }

    // Host MIDI is consumed; only the engine's MIDI goes out.
    midiMessages.clear();

    if (! midiOutputBuffer.isEmpty())
        midiMessages.swapWith (midiOutputBuffer);
}

void CsoundPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    processSamples (buffer, midiMessages);
}

void CsoundPluginProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages)
{
    processSamples (buffer, midiMessages);
}

void CsoundPluginProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
