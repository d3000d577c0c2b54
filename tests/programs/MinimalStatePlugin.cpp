// The smallest plug-in the framework builds that keeps a parameter in its
// state: one skewed float parameter, saved and restored as the framework's
// binary XML form, with no code of the plug-in's. The validator runs it
// through the same state checks as the plug-in's bundles, to tell what the
// framework's hosting does from what the plug-in does.

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
class MinimalStateProcessor : public juce::AudioProcessor
{
public:
    MinimalStateProcessor()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (attack = new juce::AudioParameterFloat (juce::ParameterID { "attack", 1 }, "attack",
                                                              juce::NormalisableRange<float> (0.001f, 0.2f, 0.001f, 0.5f),
                                                              0.01f));
    }

    const juce::String getName() const override { return "MinimalState"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override
    {
        juce::XmlElement element ("STATE");
        element.setAttribute ("attack", static_cast<double> (attack->get()));
        copyXmlToBinary (element, destination);
    }

    void setStateInformation (const void* data, int size) override
    {
        if (const auto element = getXmlFromBinary (data, size))
            attack->setValueNotifyingHost (attack->convertTo0to1 (static_cast<float> (element->getDoubleAttribute ("attack"))));
    }

private:
    juce::AudioParameterFloat* attack = nullptr;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MinimalStateProcessor();
}
