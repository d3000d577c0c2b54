// The host transport in its reserved channels.

#include "CsoundEngineSlot.h"

#include "Identifiers.h"

#include <algorithm>


namespace
{
namespace ids = VorristIdentifierIds;

// The transport channels, in the order they are written.
const juce::String* const transportChannelNames[EngineProcessor::numTransportChannels] = {
    &ids::hostbpm,    &ids::timeinseconds, &ids::isplaying,    &ids::isrecording,
    &ids::hostppqpos, &ids::timeinsamples, &ids::timeSigDenom, &ids::timeSigNum,
};

void storeChannelValue (MYFLT* channel, MYFLT value) noexcept
{
    // Other threads read channels with atomic loads; only tearing matters.
    __atomic_store (channel, &value, __ATOMIC_RELAXED);
}
} // namespace

void EngineProcessor::sendHostDataToCsound()
{
    if (runningEngine->csound == nullptr)
        return;

    // The host's position describes the start of the current block: it is
    // asked for once per block and written after every control period.
    if (blockTransport == TransportState::unread)
    {
        juce::AudioPlayHead::CurrentPositionInfo info;
        blockTransport = readPlayHead (info) ? TransportState::valid : TransportState::absent;

        if (blockTransport == TransportState::valid)
            getTransportValues (info, blockTransportValues);

        publishBlockTransport (blockTransport == TransportState::valid);
    }

    if (blockTransport == TransportState::valid)
        storeTransportValues (*runningEngine, blockTransportValues);
}

void EngineProcessor::publishBlockTransport (bool valid) noexcept
{
    // Only this thread writes what is published, so it compares without the
    // lock: a transport that stands still takes it no more.
    const auto state = valid ? TransportState::valid : TransportState::absent;

    if (state == lastTransportState
        && (! valid
            || std::equal (std::begin (blockTransportValues), std::end (blockTransportValues),
                           std::begin (lastTransportValues))))
        return;

    // The audio thread never waits: while a reader holds the lock, this
    // block's values are not kept (the next block's will be).
    const juce::SpinLock::ScopedTryLockType lock (lastTransportLock);

    if (! lock.isLocked())
        return;

    if (valid)
        std::copy (std::begin (blockTransportValues), std::end (blockTransportValues), std::begin (lastTransportValues));

    lastTransportState = state;
}

std::optional<juce::AudioPlayHead::CurrentPositionInfo> EngineProcessor::getLastBlockTransport() const
{
    MYFLT values[numTransportChannels] {};
    auto state = TransportState::unread;

    {
        const juce::SpinLock::ScopedLockType lock (lastTransportLock);
        std::copy (std::begin (lastTransportValues), std::end (lastTransportValues), std::begin (values));
        state = lastTransportState;
    }

    // Before the first block: the framework's defaults. A host without a
    // play head (or one that did not answer) leaves the channels alone.
    juce::AudioPlayHead::CurrentPositionInfo info;
    info.resetToDefault();

    if (state == TransportState::absent)
        return std::nullopt;

    if (state == TransportState::valid)
    {
        info.bpm = values[0];
        info.timeInSeconds = values[1];
        info.isPlaying = values[2] != 0.0;
        info.isRecording = values[3] != 0.0;
        info.ppqPosition = values[4];
        info.timeInSamples = static_cast<juce::int64> (values[5]);
        info.timeSigDenominator = static_cast<int> (values[6]);
        info.timeSigNumerator = static_cast<int> (values[7]);
    }

    return info;
}

bool EngineProcessor::readPlayHead (juce::AudioPlayHead::CurrentPositionInfo& info)
{
    auto* currentPlayHead = getPlayHead();

    if (currentPlayHead == nullptr)
        return false;

    // `hostInfo` keeps the framework's older record; its own conversion from
    // the position fills it.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    return currentPlayHead->getCurrentPosition (info);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void EngineProcessor::getTransportValues (const juce::AudioPlayHead::CurrentPositionInfo& info,
                                                MYFLT (&values)[numTransportChannels])
{
    values[0] = static_cast<MYFLT> (info.bpm);
    values[1] = static_cast<MYFLT> (info.timeInSeconds);
    values[2] = info.isPlaying ? 1.0 : 0.0;
    values[3] = info.isRecording ? 1.0 : 0.0;
    values[4] = static_cast<MYFLT> (info.ppqPosition);
    values[5] = static_cast<MYFLT> (info.timeInSamples);
    values[6] = static_cast<MYFLT> (info.timeSigDenominator);
    values[7] = static_cast<MYFLT> (info.timeSigNumerator);
}

void EngineProcessor::writeTransportChannels (EngineSlot& slot, const juce::AudioPlayHead::CurrentPositionInfo& info)
{
    MYFLT values[numTransportChannels];
    getTransportValues (info, values);
    storeTransportValues (slot, values);
}

void EngineProcessor::storeTransportValues (EngineSlot& slot, const MYFLT (&values)[numTransportChannels])
{
    // Written after every control period: the channels found at the compile
    // take plain stores, any other is written by name.
    bool byName = false;

#pragma GCC unroll 8
    for (int i = 0; i < numTransportChannels; ++i)
    {
        if (auto* channel = slot.transportChannels[i])
            storeChannelValue (channel, values[i]);
        else
            byName = true;
    }

    if (byName)
        storeTransportValuesByName (slot, values);
}

// Kept out of line: the stores above then need no registers saved.
__attribute__ ((noinline)) void EngineProcessor::storeTransportValuesByName (EngineSlot& slot,
                                                                             const MYFLT (&values)[numTransportChannels])
{
    for (int i = 0; i < numTransportChannels; ++i)
        if (slot.transportChannels[i] == nullptr)
            slot.csound->SetControlChannel (transportChannelNames[i]->toRawUTF8(), values[i]);
}

void EngineProcessor::cacheTransportChannels (EngineSlot& slot)
{
    // Looked up once per compile, so that writing them after every control
    // period costs no name lookups.
    for (int i = 0; i < numTransportChannels; ++i)
    {
        MYFLT* channel = nullptr;

        if (csoundGetChannelPtr (slot.csound->GetCsound(), &channel, transportChannelNames[i]->toRawUTF8(),
                                 CSOUND_CONTROL_CHANNEL | CSOUND_INPUT_CHANNEL) != CSOUND_SUCCESS)
            channel = nullptr;

        slot.transportChannels[i] = channel;
    }
}
