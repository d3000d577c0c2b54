#include "CsoundEngineCalls.h"
#include "CsoundEngineSlot.h"
#include "KeyboardNoteBridge.h"
#include "FileUtilities.h"

// Runs the message-thread side of the audio thread's requests.
class EngineProcessor::RequestTimer : public juce::Timer
{
public:
    explicit RequestTimer (EngineProcessor& owner) : processor (owner) {}

    void timerCallback() override
    {
        processor.runMessageThreadWork ([this] { processor.serviceAudioThreadRequests(); });
    }

private:
    EngineProcessor& processor;
};

EngineProcessor::EngineProcessor (const juce::File& document, const BusesProperties& buses)
    : juce::AudioProcessor (buses)
{
    hostInfo.resetToDefault();

    // No engine yet: the document it was made for, and the buses' channels.
    runningEngine = std::make_unique<EngineSlot> (
        *this, EngineSetup { document, {}, 44100, getTotalNumInputChannels(), getTotalNumOutputChannels() });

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

EngineProcessor::~EngineProcessor()
{
    // No message-thread work of this instance may run once destruction
    // starts, whatever thread the host releases the plug-in on.
    stopMessageThreadWork();
    requestTimer.reset();
    cancelPendingUpdate();
    keyboardBridge.reset();

    replaceStartForDestruction();

    const CsoundEngineCalls::ScopedFloatingPointMode floatingPointMode;
    const juce::ScopedLock build (engineBuildLock);
    retireEngine (replaceWaitingEngine (nullptr));
    resetCsound();

    // The engine goes while everything its callbacks reach (its slot among
    // them) still exists; an engine-less slot takes its place.
    auto last = std::make_unique<EngineSlot> (*this, static_cast<const EngineSetup&> (*runningEngine));

    {
        const juce::ScopedLock lock (getCallbackLock());
        const juce::SpinLock::ScopedLockType swap (runningEngineLock);
        std::swap (runningEngine, last);
    }

    retireEngine (std::move (last));
}

void EngineProcessor::replaceStartForDestruction()
{
    // A start that is installing itself holds the build lock: it is waited
    // for, and then nothing is pending any more.
    const juce::ScopedLock build (engineBuildLock);
    replacePendingStart();
}

void EngineProcessor::stopMessageThreadWork()
{
    {
        const juce::ScopedLock lock (messageThreadWorkLock);

        if (messageThreadWorkStopped)
            return;

        messageThreadWorkStopped = true;
    }

    if (requestTimer != nullptr)
        requestTimer->stopTimer();

    // Messages run one after another: once a message posted now has run,
    // whatever the message thread was doing (a pass over the timers among
    // them) is over. A message thread that does not run messages (blocked,
    // or waiting for this thread) is waited for a second at most.
    auto* const messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->isThisTheMessageThread()
        || messageManager->currentThreadHasLockedMessageManager())
        return;

    auto passed = std::make_shared<juce::WaitableEvent>();

    if (juce::MessageManager::callAsync ([passed] { passed->signal(); }))
        passed->wait (1000);
}

void EngineProcessor::startRequestTimer()
{
    if (requestTimer != nullptr && ! requestTimer->isTimerRunning())
        requestTimer->startTimer (20);
}

void EngineProcessor::serviceAudioThreadRequests()
{
    applyDeferredWrites();

    // A start that outlived the host's call set the latency.
    if (latencyReportDue.exchange (false))
        reportLatency();

    if (takeGuiUpdateRequest())
        handleAsyncUpdate();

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

void EngineProcessor::logNotices (int notices)
{
    const juce::String untilReloaded ("; the plug-in stays silent until the document is reloaded");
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

//==============================================================================
const juce::String EngineProcessor::getName() const
{
    return FileUtilities::getPluginName (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}

void EngineProcessor::releaseResources() {}

double EngineProcessor::getTailLengthSeconds() const { return 0.0; }
bool EngineProcessor::acceptsMidi() const { return true; }
bool EngineProcessor::producesMidi() const { return true; }

juce::AudioProcessorEditor* EngineProcessor::createEditor() { return nullptr; }
bool EngineProcessor::hasEditor() const { return false; }
int EngineProcessor::getNumPrograms() { return 1; }
int EngineProcessor::getCurrentProgram() { return 0; }
void EngineProcessor::setCurrentProgram (int) {}
const juce::String EngineProcessor::getProgramName (int) { return {}; }
void EngineProcessor::changeProgramName (int, const juce::String&) {}
void EngineProcessor::getStateInformation (juce::MemoryBlock&) {}
void EngineProcessor::setStateInformation (const void*, int) {}

bool EngineProcessor::isBusesLayoutSupported (const BusesLayout&) const
{
    return true;
}

void EngineProcessor::handleAsyncUpdate()
{
    if (guiUpdateMode == 0)
        return;

    getChannelDataFromCsound();
    sendChannelDataToCsound();

    if (guiUpdateMode != 1)
        getIdentifierDataFromCsound();
}

//==============================================================================
void EngineProcessor::sendChannelDataToCsound() {}
void EngineProcessor::getIdentifierDataFromCsound() {}
void EngineProcessor::getChannelDataFromCsound() {}


