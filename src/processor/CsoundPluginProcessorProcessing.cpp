// Block processing: audio, MIDI and host transport through the engine, one
// control period at a time.

#include "CsoundPluginProcessor.h"

namespace
{
// Host channels into interleaved engine frames of `stride` channels, scaled;
// frame channels from numChannels on are silent. Stereo and mono have loops
// of their own that the compiler can vectorise.
template <typename Sample>
void writeFrames (const Sample* const* channels, int numChannels, int start, int count, MYFLT* __restrict frames,
                  int stride, MYFLT scale) noexcept
{
    if (numChannels == 2 && stride == 2)
    {
        const auto* __restrict left = channels[0] + start;
        const auto* __restrict right = channels[1] + start;

        for (int i = 0; i < count; ++i)
        {
            frames[2 * i] = static_cast<MYFLT> (left[i]) * scale;
            frames[2 * i + 1] = static_cast<MYFLT> (right[i]) * scale;
        }

        return;
    }

    if (numChannels == 1 && stride == 1)
    {
        const auto* __restrict mono = channels[0] + start;

        for (int i = 0; i < count; ++i)
            frames[i] = static_cast<MYFLT> (mono[i]) * scale;

        return;
    }

    for (int channel = 0; channel < stride; ++channel)
    {
        if (channel < numChannels)
        {
            const auto* __restrict source = channels[channel] + start;

            for (int i = 0; i < count; ++i)
                frames[i * stride + channel] = static_cast<MYFLT> (source[i]) * scale;
        }
        else
        {
            for (int i = 0; i < count; ++i)
                frames[i * stride + channel] = 0;
        }
    }
}

// Interleaved engine frames of `stride` channels into the first numChannels
// host channels, scaled.
template <typename Sample>
void readFrames (const MYFLT* __restrict frames, int stride, Sample* const* channels, int numChannels, int start,
                 int count, MYFLT scale) noexcept
{
    if (numChannels == 2 && stride == 2)
    {
        auto* __restrict left = channels[0] + start;
        auto* __restrict right = channels[1] + start;

        for (int i = 0; i < count; ++i)
        {
            left[i] = static_cast<Sample> (frames[2 * i] * scale);
            right[i] = static_cast<Sample> (frames[2 * i + 1] * scale);
        }

        return;
    }

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* __restrict destination = channels[channel] + start;

        for (int i = 0; i < count; ++i)
            destination[i] = static_cast<Sample> (frames[i * stride + channel] * scale);
    }
}
} // namespace

void CsoundPluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Compared with what the last compile used, so that a mono output does
    // not recompile (and reset the orchestra) on every call.
    const auto rate = static_cast<int> (sampleRate);
    bool recompile = false;

    {
        const juce::ScopedLock lock (getCallbackLock());

        if (csound != nullptr)
            csound->SetControlChannel ("HOST_BUFFER_SIZE", samplesPerBlock);

        const auto* mainOutput = getBus (false, 0);
        mainOutputIsMono = mainOutput != nullptr && mainOutput->getCurrentLayout() == juce::AudioChannelSet::mono();

        const auto inputs = mainOutputIsMono ? 1 : getTotalNumInputChannels();
        const auto outputs = mainOutputIsMono ? 1 : getTotalNumOutputChannels();
        recompile = csound != nullptr
                    && (samplingRate != rate || numCsoundInputChannels != inputs || numCsoundOutputChannels != outputs);
    }

    // The compile reads the document before it takes the lock itself.
    if (recompile)
        setupAndCompileCsound (csdFile, csdFolder, rate);

    reportLatency();
}

void CsoundPluginProcessor::setPreferredLatency (int samples)
{
    preferredLatency = samples;
    reportLatency();
}

void CsoundPluginProcessor::reportLatency()
{
    int latency = preferredLatency;

    if (preferredLatency == -1)
        latency = 0;
    else if (preferredLatency == 0)
        latency = csCompileResult == 0 ? csoundKsmps : 0;

    // A changed latency is reported to the host at once: never under the lock.
    setLatencySamples (juce::jmax (0, latency));
}

template <typename Sample>
void CsoundPluginProcessor::processSamples (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midiMessages)
{
    const auto numSamples = buffer.getNumSamples();
    blockTransport = TransportState::unread;
    const auto hostInputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const auto hostOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    if (getTotalNumInputChannels() == 0)
        buffer.clear();

    keyboardState.processNextMidiBuffer (midiMessages, 0, numSamples, true);

    if (csCompileResult != 0 || performanceFailed)
    {
        // No orchestra is running: silence on every output.
        for (int channel = 0; channel < hostOutputs; ++channel)
            buffer.clear (channel, 0, numSamples);
    }
    else
    {
        const auto numIn = juce::jmin (numCsoundInputChannels, hostInputs, engineInputChannels);
        const auto numOut = juce::jmin (numCsoundOutputChannels, hostOutputs, engineOutputChannels);
        const auto inputScale = static_cast<MYFLT> (zeroDbfs);
        const auto outputScale = static_cast<MYFLT> (1.0 / zeroDbfs);
        const auto* const* inputs = buffer.getArrayOfReadPointers();
        auto* const* outputs = buffer.getArrayOfWritePointers();
        auto midiEvent = midiMessages.findNextSamplePosition (0);
        const auto midiEnd = midiMessages.cend();

        for (int start = 0; start < numSamples;)
        {
            if (sampleIndex >= csoundKsmps)
            {
                if (runControlPeriod() != 0)
                {
                    // The score ended or the engine failed: silence from here
                    // on, until the next successful compile.
                    performanceFailed = true;

                    for (int channel = 0; channel < numOut; ++channel)
                        buffer.clear (channel, start, numSamples - start);

                    break;
                }

                sampleIndex = 0;
            }

            const auto end = juce::jmin (numSamples, start + csoundKsmps - sampleIndex);

            // MIDI in: the events of these samples, for the next control period.
            for (; midiEvent != midiEnd && (*midiEvent).samplePosition < end; ++midiEvent)
            {
                const auto event = *midiEvent;

                if (midiInputOpen)
                    midiBuffer.push (event.data, event.numBytes);
            }

            // Audio in, interleaved with the engine's channel count as stride;
            // engine channels the host does not have get silence. Audio out
            // comes from the previous control period.
            const auto count = end - start;
            writeFrames (inputs, numIn, start, count, csoundInputBuffer + sampleIndex * engineInputChannels,
                         engineInputChannels, inputScale);
            readFrames (csoundOutputBuffer + sampleIndex * engineOutputChannels, engineOutputChannels, outputs, numOut,
                        start, count, outputScale);

            sampleIndex += end - start;
            start = end;
        }

        // Host outputs the engine does not feed. Cleared last, since such a
        // channel may also carry input that was read above.
        for (int channel = numOut; channel < hostOutputs; ++channel)
            buffer.clear (channel, 0, numSamples);
    }

    blockTransport = TransportState::unread;

    // Host MIDI is consumed; only the engine's MIDI goes out. It is copied
    // rather than swapped, so that the queue keeps the storage it was given.
    midiMessages.clear();

    if (! midiOutputBuffer.isEmpty())
    {
        midiMessages.data.addArray (midiOutputBuffer.data);
        midiOutputBuffer.clear();
    }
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

int CsoundPluginProcessor::runControlPeriod()
{
    const auto result = csoundPerformKsmps (csound->GetCsound());

    if (result != 0)
        return result;

    if (guiUpdateMode != 0)
    {
        if (guiCycles > guiRefreshRate)
        {
            guiCycles = 0;
            triggerAsyncUpdate();
        }
        else
        {
            ++guiCycles;
        }
    }

    sendHostDataToCsound();
    return 0;
}

