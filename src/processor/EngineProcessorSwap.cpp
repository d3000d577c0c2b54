// The swap: a started engine becomes the running one under the callback
// lock, goes on from the running one's place in its control period, and the
// replaced engine is destroyed after the lock is released.

#include "CsoundEngineCalls.h"
#include "CsoundEngineSlot.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <optional>
#include <utility>

bool EngineProcessor::swapInEngine (std::unique_ptr<EngineSlot> slot, std::optional<ChannelPlan>& plan,
                                    const juce::ValueTree* widgetData)
{
    const auto compiled = slot->csCompileResult == 0;

    // Room for what the running engine has still to play, should the
    // control period change, and for the delay that keeps the output's
    // timing (the running one changes only under the build lock, which the
    // caller holds).
    if (const auto& running = *runningEngine; compiled && running.csound != nullptr)
    {
        const auto outputs = static_cast<size_t> (juce::jmax (0, slot->engineOutputChannels));
        const auto keptLatency = running.csoundKsmps + running.outputDelay;
        const auto delay = juce::jlimit (0, EngineSlot::historyFrames, keptLatency - slot->csoundKsmps);
        slot->delayFrames.assign (static_cast<size_t> (delay) * outputs, 0);

        if (running.csoundKsmps != slot->csoundKsmps)
            slot->fadeFrames.assign (static_cast<size_t> (keptLatency) * outputs, 0);
    }

    {
        // The swap: no engine is created, compiled or destroyed here, and no
        // file is touched.
        const juce::ScopedLock lock (getCallbackLock());

        // The new engine goes on where the old one is.
        if (compiled)
            slot->sampleIndex = carryOverSamples (*slot);

        // Nothing of the previous engine may be used any more.
        midiBuffer.clear();
        midiOutputBuffer.clear();
        midiOutputSpare.clear();
        blockTransport = TransportState::unread;

        // What the first control periods sent waits for the first block.
        if (compiled)
            midiOutputBuffer.data.addArray (slot->midiOut.data);

        slot->midiOut.clear();

        {
            const juce::SpinLock::ScopedLockType swap (runningEngineLock);
            std::swap (runningEngine, slot);
        }

        slot->live = false;
        runningEngine->live = true;

        if (plan.has_value())
            commitChannels (*plan, *widgetData);
    }

    // A new engine may change the latency, by its control period or its
    // form's setting: the message thread tells the host when it did.
    if (compiled)
        latencyReportDue = true;

    retireEngine (std::move (slot));

    // No engine reaches the tree the retired one had.
    retiredWidgetTree = {};

    if (plan.has_value())
    {
        logNotices (plan->notices);
        logMessage ("initAllCsoundChannels (ValueTree vorristData) - done");
    }

    suspendUntilCompiled (! compiled);
    return compiled;
}

int EngineProcessor::carryOverSamples (EngineSlot& next)
{
    const auto& running = *runningEngine;
    const auto previousKsmps = running.csoundKsmps;
    const auto nextKsmps = next.csoundKsmps;
    const auto sampleIndex = running.sampleIndex;

    // Nothing plays: the new engine's first control period comes with the
    // host's next samples, at no more than its own latency.
    if (running.csound == nullptr || running.csCompileResult != 0 || running.performanceFailed
        || running.csoundInputBuffer == nullptr || running.csoundOutputBuffer == nullptr
        || next.csoundInputBuffer == nullptr || next.csoundOutputBuffer == nullptr || previousKsmps <= 0
        || running.zeroDbfs <= 0.0)
    {
        next.outputDelay = 0;
        next.latencyReference = nextKsmps;
        return nextKsmps;
    }

    next.latencyReference = running.latencyReference;

    if (nextKsmps != previousKsmps)
        if (const auto start = bridgeControlPeriods (next); start.has_value())
            return *start;

    // The same control period (or no bridge): the output keeps the delay it
    // had, and what waits in it.
    next.outputDelay = 0;

    if (running.outputDelay > 0 && next.engineOutputChannels == running.engineOutputChannels
        && next.delayFrames.size() == running.delayFrames.size())
    {
        std::copy (running.delayFrames.begin(), running.delayFrames.end(), next.delayFrames.begin());
        next.outputDelay = running.outputDelay;
        next.delayNext = running.delayNext;
    }

    // The input gathered for the next control period, as much as the new
    // engine's period holds, and the output still to be played behind it.
    const auto position = juce::jmin (sampleIndex, nextKsmps);
    const auto scale = static_cast<MYFLT> (next.zeroDbfs / running.zeroDbfs);
    const auto inputs = running.engineInputChannels;
    const auto outputs = running.engineOutputChannels;

    for (int frame = 0; frame < position; ++frame)
        for (int channel = 0; channel < next.engineInputChannels; ++channel)
            next.csoundInputBuffer[frame * next.engineInputChannels + channel]
                = channel < inputs ? running.csoundInputBuffer[(sampleIndex - position + frame) * inputs + channel] * scale
                                   : 0;

    for (int frame = position, source = sampleIndex; frame < nextKsmps && source < previousKsmps; ++frame, ++source)
        for (int channel = 0; channel < next.engineOutputChannels; ++channel)
            next.csoundOutputBuffer[frame * next.engineOutputChannels + channel]
                = channel < outputs ? running.csoundOutputBuffer[source * outputs + channel] * scale : 0;

    return position;
}

std::optional<int> EngineProcessor::bridgeControlPeriods (EngineSlot& next)
{
    auto& previous = *runningEngine;
    const auto previousKsmps = previous.csoundKsmps;
    const auto nextKsmps = next.csoundKsmps;
    const auto position = previous.sampleIndex;
    const auto inputs = previous.engineInputChannels;
    const auto outputs = previous.engineOutputChannels;

    // The output keeps the running engine's timing where the new period is
    // shorter: the new engine's output is delayed by the difference.
    const auto previousDelay = previous.outputDelay;
    const auto keptLatency = previousKsmps + previousDelay;
    const auto nextDelay = juce::jmax (0, keptLatency - nextKsmps);

    // The new engine's first period is computed from the input the host has
    // just given; without that much of it, the plain carry-over.
    if (previous.exited || position < 0 || position > previousKsmps || nextKsmps > EngineSlot::historyFrames
        || (next.engineInputChannels > 0 && previous.historyFilled < nextKsmps)
        || next.fadeFrames.size() < static_cast<size_t> (keptLatency * next.engineOutputChannels)
        || next.delayFrames.size() < static_cast<size_t> (nextDelay * next.engineOutputChannels)
        || previous.delayFrames.size() < static_cast<size_t> (previousDelay * outputs))
        return std::nullopt;

    const auto scale = static_cast<MYFLT> (next.zeroDbfs / previous.zeroDbfs);
    const auto copyOutput = [&] (int source, int frame)
    {
        for (int channel = 0; channel < next.engineOutputChannels; ++channel)
            next.fadeFrames[static_cast<size_t> (frame * next.engineOutputChannels + channel)]
                = channel < outputs ? previous.csoundOutputBuffer[source * outputs + channel] * scale : 0;
    };

    // What the running engine still plays: what waits in its delay (host
    // samples, back in the new engine's scale), the rest of its output, then
    // the start of the period it would compute from the input gathered so
    // far (the rest of that input is not there yet: silence).
    int fadeLength = 0;

    for (int waiting = 0; waiting < previousDelay; ++waiting, ++fadeLength)
    {
        const auto source = (previous.delayNext + waiting) % previousDelay;

        for (int channel = 0; channel < next.engineOutputChannels; ++channel)
            next.fadeFrames[static_cast<size_t> (fadeLength * next.engineOutputChannels + channel)]
                = channel < outputs ? previous.delayFrames[static_cast<size_t> (source * outputs + channel)]
                                          * static_cast<MYFLT> (next.zeroDbfs)
                                    : 0;
    }

    for (int source = position; source < previousKsmps; ++source)
        copyOutput (source, fadeLength++);

    if (position > 0 && previous.csoundInputBuffer != nullptr)
    {
        std::fill (previous.csoundInputBuffer + position * inputs, previous.csoundInputBuffer + previousKsmps * inputs,
                   MYFLT (0));
        int notices = 0;

        if (performControlPeriod (previous, notices) == 0)
            for (int source = 0; source < position; ++source)
                copyOutput (source, fadeLength++);
    }

    next.fadeLength = fadeLength;
    next.fadePosition = 0;

    // The new engine's delayed output arrives after nextDelay samples: until
    // then the replaced engine's alone is heard; the fade follows.
    next.outputDelay = nextDelay;
    next.delayNext = 0;
    std::fill (next.delayFrames.begin(), next.delayFrames.end(), MYFLT (0));
    next.fadeHold = juce::jmin (nextDelay, fadeLength);

    // The new engine's first period from the host's latest input, so that
    // what it plays first lines up with what the host gave.
    for (int frame = 0; frame < nextKsmps; ++frame)
    {
        const auto age = nextKsmps - frame;
        const auto source = (previous.historyNext - age + EngineSlot::historyFrames) % EngineSlot::historyFrames;

        for (int channel = 0; channel < next.engineInputChannels; ++channel)
            next.csoundInputBuffer[frame * next.engineInputChannels + channel]
                = channel < inputs ? previous.inputHistory[static_cast<size_t> (source * inputs + channel)] * scale : 0;
    }

    int notices = 0;
    performControlPeriod (next, notices);

    if (notices != 0)
        pendingNotices.fetch_or (notices);

    return 0;
}

void EngineProcessor::retireEngine (std::unique_ptr<EngineSlot> slot) noexcept
{
    if (slot == nullptr)
        return;

    // No writer makes storage with its allocator any more.
    waitForStorageHolds (*slot);

    // A reader of its channels' texts lets go once its copy is made.
    while (slot->pins.load (std::memory_order_acquire) != 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    // The engine goes first: its callbacks still find the slot while it is
    // destroyed. Csound changes the destroying thread's floating-point mode.
    const CsoundEngineCalls::ScopedFloatingPointMode floatingPointMode;
    slot->csound.reset();
    slot.reset();
}
