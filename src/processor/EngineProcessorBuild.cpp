// Building an engine for a document: the entry points, the engine that waits
// for the host's rate, and installing a compiled one (its start, then the
// swap).

#include "CsoundEngineCalls.h"
#include "CsoundEngineSlot.h"

#include <utility>

bool EngineProcessor::setupAndCompileCsound (juce::File document, juce::File documentFolder, int sampleRate, bool)
{
    const CsoundEngineCalls::ScopedFloatingPointMode floatingPointMode;
    const juce::ScopedLock build (engineBuildLock);
    return buildAndInstall (document, documentFolder, sampleRate, nullptr);
}

bool EngineProcessor::compileAndInitialiseCsound (juce::File document, juce::File documentFolder, int sampleRate,
                                                        juce::ValueTree widgetData)
{
    const CsoundEngineCalls::ScopedFloatingPointMode floatingPointMode;
    const juce::ScopedLock build (engineBuildLock);
    return buildAndInstall (document, documentFolder, sampleRate, &widgetData);
}

bool EngineProcessor::buildAndInstall (const juce::File& document, const juce::File& documentFolder, int sampleRate,
                                             const juce::ValueTree* widgetData)
{
    // An engine that waited for the host, or one still starting, is
    // replaced by this load's.
    retireEngine (replaceWaitingEngine (nullptr));
    replacePendingStart();

    if (! deferStartUntilPrepared || hostRateKnown)
        return installEngine (compileEngine (document, documentFolder, sampleRate), widgetData);

    // Compiled only: prepareToPlay starts it at the host's rate, or builds
    // it again at another. Nothing of it has run, so a discarded one leaves
    // nothing behind.
    auto slot = compileEngine (document, documentFolder, sampleRate);
    const auto compiled = slot->csCompileResult == 0;
    replaceWaitingEngine (std::move (slot));
    suspendUntilCompiled (! compiled);
    return compiled;
}

std::unique_ptr<EngineProcessor::EngineSlot> EngineProcessor::replaceWaitingEngine (std::unique_ptr<EngineSlot> slot)
{
    {
        // Its document is the one this instance loads (getLoadedSetup).
        const juce::SpinLock::ScopedLockType lock (runningEngineLock);
        std::swap (waitingEngine, slot);
    }

    engineWaiting = waitingEngine != nullptr;
    return slot;
}

bool EngineProcessor::installEngine (std::unique_ptr<EngineSlot> slot, const juce::ValueTree* widgetData)
{
    // A start that still runs from an earlier build is replaced by this one.
    replacePendingStart();

    std::optional<ChannelPlan> plan;
    slot = startWithinLimit (std::move (slot), widgetData, plan);
    return swapInEngine (std::move (slot), plan, widgetData);
}
