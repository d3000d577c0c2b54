// The plug-in's side of block processing: preparing the engine with the
// widget trees and the host parameters' values, and the blocks.

#include "VorristPluginProcessor.h"

void VorristPluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    hostSampleRate = static_cast<int> (sampleRate);

    // What the host and the orchestra have set survives the channels'
    // re-initialisation from the widget trees. A recompile initialises the
    // new engine before it is swapped in.
    const auto parameterChannels = getParameterChannelValues();

    auto tree = getWidgetTreeForEngine();

    // Values the host or the editor set before the orchestra ran are the
    // parameters' until the timer gives them to the trees: the orchestra
    // starts from them.
    planFromParameters = true;

    if (! prepareEngine (sampleRate, samplesPerBlock, &tree))
        initAllCsoundChannels (tree);

    planFromParameters = false;
    setParameterChannelValues (parameterChannels);
}

void VorristPluginProcessor::releaseResources() {}

void VorristPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    EngineProcessor::processBlock (buffer, midiMessages);
}

void VorristPluginProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages)
{
    EngineProcessor::processBlock (buffer, midiMessages);
}
