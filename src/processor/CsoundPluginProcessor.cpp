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

    // Engine MIDI waits here until the host takes the block; its storage is
    // allocated once, so that the audio thread never has to.
    midiOutputBuffer.ensureSize (static_cast<size_t> (midiQueueCapacity));

    // The opcodes read and change the widget tree under this lock, whatever
    // thread runs the engine and whether or not it holds the lock already.
    opcodeHost.widgetTreeLock = &getCallbackLock();
}

CsoundPluginProcessor::~CsoundPluginProcessor()
{
    // A pending update must not reach a half-destroyed processor when the
    // host releases it on another thread than the message thread.
    cancelPendingUpdate();
    resetCsound();

    // The engine goes while everything its callbacks reach still exists.
    csound.reset();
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

void CsoundPluginProcessor::releaseResources() {}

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


