// What the running engine, or one that waits for the host's rate, tells the
// rest of the plug-in: whether it exists, compiled and plays, its rate and
// the document it was built for; and block processing suspended while no
// document is compiled.

#include "CsoundEngineSlot.h"

// Answers questions about the engine from two slots: the running one, and a waiting one that
// getLoadedSetup prefers when it exists. Most queries read the running slot through
// readRunningEngine, while a few hand out its pointer or serial directly and take no lock. A
// caller reads a serial first, then passes it to pinRunningEngine to hold that very engine. Under
// LV2 a request to suspend turns into a resume, since the flag passed on is then false.
void EngineProcessor::suspendUntilCompiled (bool suspend)
{
    suspendProcessing (suspend && wrapperType != wrapperType_LV2);
}

bool EngineProcessor::hasEngine() const
{
    return readRunningEngine ([] (const EngineSlot& running) { return running.csound != nullptr; });
}

bool EngineProcessor::isDocumentCompiled() const
{
    return readRunningEngine ([] (const EngineSlot& running)
                              { return running.csound != nullptr && running.csCompileResult == 0; });
}

// A waiting engine counts too, so this can be true while isDocumentCompiled is false.
bool EngineProcessor::compilesDocument() const
{
    const juce::ScopedLock lock (getCallbackLock());
    return (runningEngine->csound != nullptr && runningEngine->csCompileResult == 0) || hasWaitingEngine();
}

bool EngineProcessor::hasPerformanceFailed() const
{
    return readRunningEngine ([] (const EngineSlot& running) { return running.performanceFailed.load(); });
}

int EngineProcessor::getEngineSampleRate() const
{
    return readRunningEngine ([] (const EngineSlot& running) { return running.samplingRate; });
}

// Neither locks nor pins: the caller must keep the slot from being replaced while it uses the
// pointer.
Csound* EngineProcessor::getRunningCsound() const noexcept
{
    return runningEngine->csound.get();
}

std::uint64_t EngineProcessor::getRunningEngineSerial() const noexcept
{
    return runningEngine->serial;
}

std::uint64_t EngineProcessor::readRunningEngineSerial() const noexcept
{
    return readRunningEngine ([] (const EngineSlot& running) { return running.serial; });
}

// An empty pin holds no count, so nothing is given back.
EngineProcessor::EnginePin::~EnginePin()
{
    if (count != nullptr)
        count->fetch_sub (1, std::memory_order_release);
}

EngineProcessor::EnginePin EngineProcessor::pinRunningEngine (std::uint64_t engineSerial) const noexcept
{
    // A swap takes the same lock: a replaced engine gains no pin.
    const juce::SpinLock::ScopedLockType lock (runningEngineLock);

    // A caller holding serial 4 while engine 5 runs gets an empty pin.
    if (runningEngine->serial != engineSerial || runningEngine->csound == nullptr)
        return {};

    runningEngine->pins.fetch_add (1, std::memory_order_acquire);
    return EnginePin (&runningEngine->pins);
}

Csound* EngineProcessor::getCompiledCsound() const noexcept
{
    return runningEngine->csCompileResult == 0 ? runningEngine->csound.get() : nullptr;
}

bool EngineProcessor::compileSucceeded() const
{
    return readRunningEngine ([] (const EngineSlot& running) { return running.csCompileResult == 0; });
}

juce::File EngineProcessor::getDocumentFolder() const
{
    // Held until the folder is copied out, because the setup is a reference into a slot.
    const juce::SpinLock::ScopedLockType lock (runningEngineLock);
    const auto& loaded = getLoadedSetup();

    if (loaded.csdFolder.getFullPathName().isNotEmpty())
        return loaded.csdFolder;

    // Without a set folder, /a/b/song.csd yields /a/b.
    return loaded.csdFile.getFullPathName().isNotEmpty() ? loaded.csdFile.getParentDirectory() : juce::File();
}

const EngineProcessor::EngineSetup& EngineProcessor::getLoadedSetup() const noexcept
{
    return waitingEngine != nullptr ? *waitingEngine : *runningEngine;
}

bool EngineProcessor::hasWaitingEngine() const
{
    return engineWaiting;
}
