// The host transport in its reserved channels.

#include "CsoundPluginProcessor.h"

#include "VorristIdentifiers.h"

namespace
{
namespace ids = VorristIdentifierIds;

// The transport channels, in the order they are written.
const juce::String* const transportChannelNames[] = {
    &ids::hostbpm,    &ids::timeinseconds, &ids::isplaying,    &ids::isrecording,
    &ids::hostppqpos, &ids::timeinsamples, &ids::timeSigDenom, &ids::timeSigNum,
};

void storeChannelValue (MYFLT* channel, MYFLT value) noexcept
{
    // Other threads read channels with atomic loads.
    __atomic_store (channel, &value, __ATOMIC_SEQ_CST);
}
} // namespace

void CsoundPluginProcessor::sendHostDataToCsound()
{
    juce::AudioPlayHead::CurrentPositionInfo info;

    if (readPlayHead (info))
        writeTransportChannels (info);
}

bool CsoundPluginProcessor::readPlayHead (juce::AudioPlayHead::CurrentPositionInfo& info)
{
    auto* currentPlayHead = getPlayHead();

    if (currentPlayHead == nullptr)
        return false;

    const auto position = currentPlayHead->getPosition();

    if (! position.hasValue())
        return false;

    info.resetToDefault();

    if (const auto signature = position->getTimeSignature())
    {
        info.timeSigNumerator = signature->numerator;
        info.timeSigDenominator = signature->denominator;
    }

    if (const auto loop = position->getLoopPoints())
    {
        info.ppqLoopStart = loop->ppqStart;
        info.ppqLoopEnd = loop->ppqEnd;
    }

    if (const auto frameRate = position->getFrameRate())
        info.frameRate = *frameRate;

    if (const auto seconds = position->getTimeInSeconds())
        info.timeInSeconds = *seconds;

    if (const auto barStart = position->getPpqPositionOfLastBarStart())
        info.ppqPositionOfLastBarStart = *barStart;

    if (const auto ppq = position->getPpqPosition())
        info.ppqPosition = *ppq;

    if (const auto origin = position->getEditOriginTime())
        info.editOriginTime = *origin;

    if (const auto bpm = position->getBpm())
        info.bpm = *bpm;

    if (const auto samples = position->getTimeInSamples())
        info.timeInSamples = *samples;

    info.isPlaying = position->getIsPlaying();
    info.isRecording = position->getIsRecording();
    info.isLooping = position->getIsLooping();
    return true;
}

void CsoundPluginProcessor::writeTransportChannels (const juce::AudioPlayHead::CurrentPositionInfo& info)
{
    const MYFLT values[] = {
        static_cast<MYFLT> (info.bpm),
        static_cast<MYFLT> (info.timeInSeconds),
        info.isPlaying ? 1.0 : 0.0,
        info.isRecording ? 1.0 : 0.0,
        static_cast<MYFLT> (info.ppqPosition),
        static_cast<MYFLT> (info.timeInSamples),
        static_cast<MYFLT> (info.timeSigDenominator),
        static_cast<MYFLT> (info.timeSigNumerator),
    };

    for (size_t i = 0; i < std::size (values); ++i)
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
    for (size_t i = 0; i < std::size (transportChannelNames); ++i)
    {
        MYFLT* channel = nullptr;

        if (csoundGetChannelPtr (csound->GetCsound(), &channel, transportChannelNames[i]->toRawUTF8(),
                                 CSOUND_CONTROL_CHANNEL | CSOUND_INPUT_CHANNEL) == CSOUND_SUCCESS)
            transportChannels[i] = channel;
    }
}

