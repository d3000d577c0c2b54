// The host transport in its reserved channels.

#include "CsoundPluginProcessor.h"

#include "VorristIdentifiers.h"

namespace
{
namespace ids = VorristIdentifierIds;

// The transport channels, in the order they are written.
const juce::String* const transportChannelNames[CsoundPluginProcessor::numTransportChannels] = {
    &ids::hostbpm,    &ids::timeinseconds, &ids::isplaying,    &ids::isrecording,
    &ids::hostppqpos, &ids::timeinsamples, &ids::timeSigDenom, &ids::timeSigNum,
};

void storeChannelValue (MYFLT* channel, MYFLT value) noexcept
{
    // Other threads read channels with atomic loads; only tearing matters.
    __atomic_store (channel, &value, __ATOMIC_RELAXED);
}
} // namespace

void CsoundPluginProcessor::sendHostDataToCsound()
{
    // The host's position describes the start of the current block: it is
    // asked for once per block and written after every control period.
    if (blockTransport == TransportState::unread)
    {
        juce::AudioPlayHead::CurrentPositionInfo info;
        blockTransport = readPlayHead (info) ? TransportState::valid : TransportState::absent;

        if (blockTransport == TransportState::valid)
            getTransportValues (info, blockTransportValues);
    }

    if (blockTransport == TransportState::valid)
        storeTransportValues (blockTransportValues);
}

bool CsoundPluginProcessor::readPlayHead (juce::AudioPlayHead::CurrentPositionInfo& info)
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

void CsoundPluginProcessor::getTransportValues (const juce::AudioPlayHead::CurrentPositionInfo& info,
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

void CsoundPluginProcessor::writeTransportChannels (const juce::AudioPlayHead::CurrentPositionInfo& info)
{
    MYFLT values[numTransportChannels];
    getTransportValues (info, values);
    storeTransportValues (values);
}

void CsoundPluginProcessor::storeTransportValues (const MYFLT (&values)[numTransportChannels])
{
    for (int i = 0; i < numTransportChannels; ++i)
    {
        if (transportChannels[i] != nullptr)
            storeChannelValue (transportChannels[i], values[i]);
        else
            csound->SetControlChannel (transportChannelNames[i]->toRawUTF8(), values[i]);
    }
}

void CsoundPluginProcessor::cacheTransportChannels()
{
    // Looked up once per compile, so that writing them after every control
    // period costs no name lookups.
    for (int i = 0; i < numTransportChannels; ++i)
    {
        MYFLT* channel = nullptr;

        if (csoundGetChannelPtr (csound->GetCsound(), &channel, transportChannelNames[i]->toRawUTF8(),
                                 CSOUND_CONTROL_CHANNEL | CSOUND_INPUT_CHANNEL) != CSOUND_SUCCESS)
            channel = nullptr;

        transportChannels[i] = channel;
    }
}
