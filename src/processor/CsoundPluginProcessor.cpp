#include "CsoundPluginProcessor.h"

#include "CsoundPluginEditor.h"
#include "VorristUtilities.h"

CsoundPluginProcessor::CsoundPluginProcessor (const juce::File& document, const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      csdFile (document)
{
    hostInfo.resetToDefault();
    numCsoundOutputChannels = getTotalNumOutputChannels();
    numCsoundInputChannels = getTotalNumInputChannels();
}

CsoundPluginProcessor::~CsoundPluginProcessor()
{
    // A pending update must not reach a half-destroyed processor when the
    // host releases it on another thread than the message thread.
    cancelPendingUpdate();
    resetCsound();
}

bool CsoundPluginProcessor::setupAndCompileCsound (juce::File, juce::File, int, bool)
{
    logMessage ("This build does not compile documents yet");
    return false;
}

void CsoundPluginProcessor::resetCsound()
{
    if (csound == nullptr)
        return;

    csoundParams.reset();
}

void CsoundPluginProcessor::logMessage (const juce::String& message)
{
    if (fileLogger != nullptr)
        fileLogger->logMessage (message);
    else
        juce::Logger::writeToLog (message);
}

//==============================================================================
const juce::String CsoundPluginProcessor::getName() const
{
    return VorristUtilities::getPluginName (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}

void CsoundPluginProcessor::prepareToPlay (double, int)
{
    const auto* mainOutput = getBus (false, 0);
    mainOutputIsMono = mainOutput != nullptr && mainOutput->getCurrentLayout() == juce::AudioChannelSet::mono();
}

void CsoundPluginProcessor::releaseResources() {}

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

double CsoundPluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool CsoundPluginProcessor::acceptsMidi() const { return true; }
bool CsoundPluginProcessor::producesMidi() const { return true; }

juce::AudioProcessorEditor* CsoundPluginProcessor::createEditor()
{
    return new CsoundPluginEditor (*this);
}

bool CsoundPluginProcessor::hasEditor() const { return true; }
int CsoundPluginProcessor::getNumPrograms() { return 1; }
int CsoundPluginProcessor::getCurrentProgram() { return 0; }
void CsoundPluginProcessor::setCurrentProgram (int) {}
const juce::String CsoundPluginProcessor::getProgramName (int) { return {}; }
void CsoundPluginProcessor::changeProgramName (int, const juce::String&) {}
void CsoundPluginProcessor::getStateInformation (juce::MemoryBlock&) {}
void CsoundPluginProcessor::setStateInformation (const void*, int) {}

bool CsoundPluginProcessor::isBusesLayoutSupported (const BusesLayout&) const
{
    return true;
}

void CsoundPluginProcessor::handleAsyncUpdate()
{
    if (guiUpdateMode == 0)
        return;

    getChannelDataFromCsound();
    sendChannelDataToCsound();

    if (guiUpdateMode != 1)
        getIdentifierDataFromCsound();
}

//==============================================================================
void CsoundPluginProcessor::sendChannelDataToCsound() {}
void CsoundPluginProcessor::getIdentifierDataFromCsound() {}
void CsoundPluginProcessor::getChannelDataFromCsound() {}

void CsoundPluginProcessor::initAllCsoundChannels (juce::ValueTree) {}
