/*
 * Sets up and tears down the processor and does, on the message thread, the work that the audio
 * thread only asks for. A timer leads to serviceAudioThreadRequests, which drains pending flags,
 * counters and text and turns them into GUI syncs, log lines and keyboard updates. Log text passes
 * through logMessage, where one lock guards the instance's file writer. Destruction stops the
 * timer and pending updates first and releases the engines afterwards, while the members their
 * callbacks use still exist. Many of the AudioProcessor overrides give fixed answers for a plug-in
 * without editor, programs or saved state.
 */
#include "CsoundEngineCalls.h"
#include "CsoundEngineSlot.h"
#include "KeyboardNoteBridge.h"
#include "VorristUtilities.h"

// Runs the message-thread side of the audio thread's requests.
class CsoundPluginProcessor::RequestTimer : public juce::Timer
{
public:
    explicit RequestTimer (CsoundPluginProcessor& owner) : processor (owner) {}

    void timerCallback() override
    {
        processor.runMessageThreadWork ([this] { processor.serviceAudioThreadRequests(); });
    }

private:
    CsoundPluginProcessor& processor;
};

CsoundPluginProcessor::CsoundPluginProcessor (const juce::File& document, const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      csdFile (document)
{
    hostInfo.resetToDefault();
    // Starting values only: setupAndCompileCsound reads both totals again, since the bus layout
    // can change before a compile.
    numCsoundOutputChannels = getTotalNumOutputChannels();
    numCsoundInputChannels = getTotalNumInputChannels();

    // Engine MIDI waits here until the host takes it; its storage is
    // allocated once, so that the audio thread never has to.
    midiOutputBuffer.ensureSize (static_cast<size_t> (midiQueueCapacity));
    midiOutputSpare.ensureSize (static_cast<size_t> (midiQueueCapacity));

    retiredIdentifierUpdates.isApplied = [] { return false; };

    keyboardBridge = std::make_unique<KeyboardNoteBridge> (keyboardState);
    requestTimer = std::make_unique<RequestTimer> (*this);

    // The opcodes read and change the widget tree under this lock, whatever
    // thread runs the engine and whether or not it holds the lock already.
    opcodeHost.widgetTreeLock = &getCallbackLock();
}

CsoundPluginProcessor::~CsoundPluginProcessor()
{
    // No message-thread work of this instance may run once destruction
    // starts, whatever thread the host releases the plug-in on.
    stopMessageThreadWork();
    // The timer goes before the keyboard bridge because its callback leads to
    // serviceAudioThreadRequests, which calls into the bridge.
    requestTimer.reset();
    cancelPendingUpdate();
    keyboardBridge.reset();

    const CsoundEngineCalls::ScopedFloatingPointMode floatingPointMode;
    const juce::ScopedLock build (engineBuildLock);
    retireEngine (replaceWaitingEngine (nullptr));
    // Must precede csound.reset(): resetCsound returns early without an engine, and with one it
    // removes the global variables that point at this object's members.
    resetCsound();

    // The engine goes while everything its callbacks reach (its slot among
    // them) still exists.
    csound.reset();
    runningEngine.reset();
}

void CsoundPluginProcessor::stopMessageThreadWork()
{
    {
        const juce::ScopedLock lock (messageThreadWorkLock);
        messageThreadWorkStopped = true;
    }

    if (requestTimer != nullptr)
        requestTimer->stopTimer();
}

void CsoundPluginProcessor::startRequestTimer()
{
    // Starting a JUCE timer that already runs restarts its countdown, so frequent calls could keep
    // postponing the callback; hence the check. The interval is 20 ms, at most about 50 callbacks
    // a second.
    if (requestTimer != nullptr && ! requestTimer->isTimerRunning())
        requestTimer->startTimer (20);
}

void CsoundPluginProcessor::serviceAudioThreadRequests()
{
    if (takeGuiUpdateRequest())
        handleAsyncUpdate();

    // The exchange reads and clears in one step, so a notice raised during the logging stays for
    // the next tick. The same notice raised twice between ticks gives one line.
    logNotices (pendingNotices.exchange (0));

    // Taken either way, so that a console opened later starts afresh.
    if (const auto errors = csoundErrors.take().trimEnd(); errors.isNotEmpty() && csoundOutputReaders == 0)
        logMessage (errors);

    if (const auto dropped = droppedMidiMessages.exchange (0); dropped > 0)
        logMessage (juce::String (dropped) + " MIDI messages from the orchestra did not fit into the plug-in's output "
                    "queue and were dropped");

    if (keyboardBridge != nullptr)
        keyboardBridge->applyHostNotes();
}

void CsoundPluginProcessor::logNotices (int notices)
{
    // Appended directly to a sentence, so it begins with its own semicolon.
    const juce::String untilReloaded ("; the plug-in stays silent until the document is reloaded");
    // One status is kept for the latest stop, so if two notices that quote it arrive together,
    // both lines show the same number.
    const auto status = juce::String (lastStopStatus.load());

    if ((notices & scoreEnded) != 0)
        logMessage ("The score has ended" + untilReloaded);

    if ((notices & orchestraExited) != 0)
        logMessage ("The orchestra called exitnow" + untilReloaded);

    if ((notices & orchestraFailed) != 0)
        logMessage ("Csound stopped the orchestra with a fatal error (exit code " + status + ")" + untilReloaded
                    + "; Csound's own messages say why");

    if ((notices & controlPeriodFailed) != 0)
        logMessage ("A control period failed (Csound returned " + status + ")" + untilReloaded);

    if ((notices & nonFiniteSamples) != 0)
        logMessage ("The orchestra produced samples that are not numbers (infinite, or NaN as from a division by "
                    "zero); they are replaced with silence");
}

void CsoundPluginProcessor::setFileLogger (std::unique_ptr<juce::FileLogger> logger)
{
    // The old writer is closed outside the lock.
    {
        // After the swap the parameter holds the old writer, which is destroyed when the function
        // returns. Passing null sends later messages to the framework's logger.
        const juce::ScopedLock lock (logLock);
        std::swap (fileLogger, logger);
    }
}

void CsoundPluginProcessor::logMessage (const juce::String& message)
{
    // Held during the write as well, so that setFileLogger cannot take the writer away in the
    // middle of a line.
    const juce::ScopedLock lock (logLock);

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

juce::AudioProcessorEditor* CsoundPluginProcessor::createEditor() { return nullptr; }
bool CsoundPluginProcessor::hasEditor() const { return false; }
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
    // Mode 0 turns the sync off, mode 1 exchanges channel values only, and other modes also fetch
    // identifier updates.
    if (guiUpdateMode == 0)
        return;

    getChannelDataFromCsound();
    sendChannelDataToCsound();

    if (guiUpdateMode != 1)
        getIdentifierDataFromCsound();
}

//==============================================================================
void CsoundPluginProcessor::sendChannelDataToCsound() {}
// The three sync steps are virtual and empty here, so handleAsyncUpdate changes nothing unless a
// derived class overrides them.
void CsoundPluginProcessor::getIdentifierDataFromCsound() {}
void CsoundPluginProcessor::getChannelDataFromCsound() {}


