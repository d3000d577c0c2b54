// Block processing: audio, MIDI and host transport through the engine, one
// control period at a time.

#include "CsoundEngineCalls.h"
#include "CsoundEngineSlot.h"
#include "KeyboardNoteBridge.h"
#include "WidgetTreeOpcodes.h"

#include <utility>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// The processor whose block this thread is running, if any: control periods
// that an engine's start runs on a thread of its own are outside any block.
thread_local const EngineProcessor* blockRunner = nullptr;
} // namespace

namespace
{
// The loops that run for every sample are compiled twice: for the base
// instruction set, and with AVX2 (twice as many samples an instruction) for
// processors that have it, chosen once a block.
#if defined(__x86_64__) && defined(__GNUC__)
 #define VORRIST_SAMPLE_LOOP inline __attribute__ ((always_inline))
 #define VORRIST_WIDE_SAMPLE_LOOP __attribute__ ((target ("avx2")))

bool hasWideVectors() noexcept
{
    static const bool has = __builtin_cpu_supports ("avx2") != 0;
    return has;
}
#else
 #define VORRIST_SAMPLE_LOOP inline
 #define VORRIST_WIDE_SAMPLE_LOOP

constexpr bool hasWideVectors() noexcept { return false; }
#endif

// Host channels into interleaved engine frames of `stride` channels, scaled;
// frame channels from numChannels on are silent. The same frames also go to
// `copy` unless it is null. Stereo and mono have loops of their own that the
// compiler can vectorise.
template <typename Sample>
VORRIST_SAMPLE_LOOP void writeFrames (const Sample* const* channels, int numChannels, int start, int count,
                                      MYFLT* __restrict frames, int stride, MYFLT scale,
                                      MYFLT* __restrict copy) noexcept
{
    if (numChannels == 2 && stride == 2)
    {
        const auto* __restrict left = channels[0] + start;
        const auto* __restrict right = channels[1] + start;

        if (copy != nullptr)
        {
            for (int i = 0; i < count; ++i)
            {
                const auto l = static_cast<MYFLT> (left[i]) * scale;
                const auto r = static_cast<MYFLT> (right[i]) * scale;
                frames[2 * i] = copy[2 * i] = l;
                frames[2 * i + 1] = copy[2 * i + 1] = r;
            }

            return;
        }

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

        if (copy != nullptr)
        {
            for (int i = 0; i < count; ++i)
                frames[i] = copy[i] = static_cast<MYFLT> (mono[i]) * scale;

            return;
        }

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

    if (copy != nullptr)
        std::memcpy (copy, frames, sizeof (MYFLT) * static_cast<size_t> (count) * static_cast<size_t> (stride));
}

// An engine sample scaled for the host; 0 where that is not a finite number
// of the host's type (a 0dbfs of 0, or a sample beyond the float range).
template <typename Sample>
Sample toHostSample (MYFLT frame, MYFLT scale) noexcept
{
    const auto sample = static_cast<Sample> (frame * scale);
    return std::isfinite (sample) ? sample : Sample (0);
}

// Interleaved engine frames of `stride` channels into the first numChannels
// host channels, scaled.
template <typename Sample>
VORRIST_SAMPLE_LOOP void readFrames (const MYFLT* __restrict frames, int stride, Sample* const* channels,
                                     int numChannels, int start, int count, MYFLT scale) noexcept
{
    if (numChannels == 2 && stride == 2)
    {
        auto* __restrict left = channels[0] + start;
        auto* __restrict right = channels[1] + start;

        for (int i = 0; i < count; ++i)
        {
            left[i] = toHostSample<Sample> (frames[2 * i], scale);
            right[i] = toHostSample<Sample> (frames[2 * i + 1], scale);
        }

        return;
    }

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* __restrict destination = channels[channel] + start;

        for (int i = 0; i < count; ++i)
            destination[i] = toHostSample<Sample> (frames[i * stride + channel], scale);
    }
}

// One stretch of a block: host input into the engine's input frames (and
// into `copy` unless it is null), and the engine's output frames (of the
// previous control period) out to the host.
template <typename Sample>
VORRIST_SAMPLE_LOOP void exchangeFrames (const Sample* const* inputs, int numIn, MYFLT* inFrames, int inStride,
                                         MYFLT inScale, MYFLT* copy, const MYFLT* outFrames, int outStride,
                                         Sample* const* outputs, int numOut, MYFLT outScale, int start,
                                         int count) noexcept
{
    writeFrames (inputs, numIn, start, count, inFrames, inStride, inScale, copy);
    readFrames (outFrames, outStride, outputs, numOut, start, count, outScale);
}

template <typename Sample>
VORRIST_WIDE_SAMPLE_LOOP void exchangeFramesWide (const Sample* const* inputs, int numIn, MYFLT* inFrames, int inStride,
                                                  MYFLT inScale, MYFLT* copy, const MYFLT* outFrames, int outStride,
                                                  Sample* const* outputs, int numOut, MYFLT outScale, int start,
                                                  int count) noexcept
{
    exchangeFrames (inputs, numIn, inFrames, inStride, inScale, copy, outFrames, outStride, outputs, numOut, outScale,
                    start, count);
}

// Below this many frames the wide loops would not pay for their call.
constexpr int wideFramesMinimum = 8;

// Whether any of the samples is infinite or NaN, found with integer
// operations on the exponent bits, which vectorise: adding one to the
// lowest exponent bit carries into the sign bit only when every exponent
// bit is set.
VORRIST_SAMPLE_LOOP bool hasNonFiniteSamples (const MYFLT* samples, int count) noexcept
{
    static_assert (sizeof (MYFLT) == sizeof (std::uint64_t));
    constexpr std::uint64_t exponentBits = 0x7ff0000000000000ull;
    constexpr std::uint64_t lowestExponentBit = 0x0010000000000000ull;
    constexpr std::uint64_t signBit = 0x8000000000000000ull;
    std::uint64_t found = 0;

#pragma GCC unroll 4
    for (int i = 0; i < count; ++i)
    {
        std::uint64_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        found |= (bits & exponentBits) + lowestExponentBit;
    }

    return (found & signBit) != 0;
}

VORRIST_WIDE_SAMPLE_LOOP bool hasNonFiniteSamplesWide (const MYFLT* samples, int count) noexcept
{
    return hasNonFiniteSamples (samples, count);
}

// Removes the widgets that an orchestra made from the tree its engine
// shares, under the callback lock; they are destroyed after it.
void forgetWidgetsOfTheOrchestra (EngineProcessor& processor)
{
    juce::Array<juce::ValueTree> made;

    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        auto tree = processor.getWidgetTreeForEngine();

        for (auto i = tree.getNumChildren(); --i >= 0;)
        {
            if (tree.getChild (i).getProperty (CreateVorristWidget::madeByOrchestra))
            {
                made.add (tree.getChild (i));
                tree.removeChild (i, nullptr);
            }
        }

        if (! made.isEmpty())
            processor.noteWidgetsTakenOut();
    }
}
} // namespace

void EngineProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    prepareEngine (sampleRate, samplesPerBlock, nullptr);
}

bool EngineProcessor::prepareEngine (double sampleRate, int samplesPerBlock, const juce::ValueTree* widgetData)
{
    hostRateKnown = true;
    startRequestTimer();

    // Compared with what the last compile used, so that a mono output does
    // not recompile (and reset the orchestra) on every call.
    const auto rate = static_cast<int> (sampleRate);
    bool rebuilt = false;

    {
        const CsoundEngineCalls::ScopedFloatingPointMode floatingPointMode;
        const juce::ScopedLock build (engineBuildLock);
        bool recompile = false;
        bool waitingFits = false;
        juce::File document, documentFolder;

        {
            const juce::ScopedLock lock (getCallbackLock());
            const auto& running = *runningEngine;

            if (running.csound != nullptr)
                running.csound->SetControlChannel ("HOST_BUFFER_SIZE", samplesPerBlock);

            const auto* mainOutput = getBus (false, 0);
            mainOutputIsMono = mainOutput != nullptr && mainOutput->getCurrentLayout() == juce::AudioChannelSet::mono();

            const auto inputs = mainOutputIsMono ? 1 : getTotalNumInputChannels();
            const auto outputs = mainOutputIsMono ? 1 : getTotalNumOutputChannels();
            const auto fits = [&] (const EngineSetup& setup)
            {
                return setup.samplingRate == rate && setup.numCsoundInputChannels == inputs
                       && setup.numCsoundOutputChannels == outputs;
            };

            recompile = running.csound != nullptr && ! fits (running);
            document = running.csdFile;
            documentFolder = running.csdFolder;

            // A start that outlived an earlier call goes on only when it
            // suits the host as it is now.
            if (pendingStart != nullptr && pendingStart->slot != nullptr)
                recompile = recompile || ! fits (*pendingStart->slot);

            // The load's engine waited for this rate: it starts now, once.
            if (waitingEngine != nullptr)
            {
                recompile = true;
                waitingFits = fits (*waitingEngine);
                document = waitingEngine->csdFile;
                documentFolder = waitingEngine->csdFolder;
            }
        }

        // Built and compiled off the callback lock; only the swap takes it.
        if (recompile)
        {
            rebuilt = true;

            try
            {
                // The widgets the running orchestra made go with it: the new
                // start makes them again.
                if (waitingEngine == nullptr)
                    forgetWidgetsOfTheOrchestra (*this);

                auto slot = replaceWaitingEngine (nullptr);

                if (! waitingFits)
                    retireEngine (std::move (slot));

                // A waiting engine was compiled before the host's rate was
                // known: what it has to say about the rate is said now.
                if (slot != nullptr)
                    sayRateNotice();

                installEngine (slot != nullptr ? std::move (slot) : compileEngine (document, documentFolder, rate), widgetData);
            }
            catch (const std::exception& e)
            {
                suspendUntilCompiled (true);
                logMessage ("Could not compile " + document.getFullPathName() + " again: " + juce::String::fromUTF8 (e.what()));
            }
        }
        else
        {
            // The engine already runs at the host's rate.
            sayRateNotice();
        }
    }

    reportLatency();
    return rebuilt;
}


void EngineProcessor::setPreferredLatency (int samples)
{
    readRunningEngine ([samples] (EngineSlot& running) { running.preferredLatency = samples; });
    reportLatency();
}

void EngineProcessor::reportLatency()
{
    // Reports come from the host's calls and from the plug-in's timer, which
    // a wrapper may run on a thread of its own: one at a time.
    static juce::CriticalSection reports;
    const juce::ScopedLock reporting (reports);
    auto latency = readRunningEngine ([] (const EngineSlot& running)
                                      {
                                          const auto setting = running.preferredLatency.load();

                                          if (setting == -1)
                                              return 0;

                                          const auto compiled = running.csCompileResult == 0;
                                          const auto output = compiled ? running.csoundKsmps + running.outputDelay : 0;

                                          if (setting == 0)
                                              return output;

                                          // What a reload made the output later than the
                                          // first engine of its run made it.
                                          return setting + (compiled ? output - running.latencyReference : 0);
                                      });

    // A changed latency is reported to the host at once: never under the
    // callback lock.
    setLatencySamples (juce::jmax (0, latency));
}

template <typename Sample>
void EngineProcessor::processSamples (juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midiMessages)
{
    const auto numSamples = buffer.getNumSamples();
    const auto startedAt = juce::Time::getMillisecondCounter();
    blockTransport = TransportState::unread;
    blockRunner = this;
    const auto hostInputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
    const auto hostOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const auto hostMidiBytes = midiMessages.data.size();
    auto& engine = *runningEngine;
    const auto midiInputOpen = engine.midiInputOpen;

    // The writes into the engine since the last block (the editor's, the
    // host's values, restores and recalls), in the order they were made,
    // before its control periods: the one point where they reach it.
    drainEngineWrites (namedWritesPerBlock);

    if (getTotalNumInputChannels() == 0)
        buffer.clear();

    // The on-screen keyboard's notes reach the orchestra with the block's
    // first control period; host notes light its keys on the message thread.
    if (keyboardBridge != nullptr)
    {
        keyboardBridge->takeScreenNotes ([this, midiInputOpen] (const juce::uint8* data, int size)
                                         {
                                             if (midiInputOpen)
                                                 midiBuffer.push (data, size);
                                         });

        for (const auto event : midiMessages)
            keyboardBridge->showHostNote (event.data, event.numBytes);
    }

    const auto ksmps = engine.csoundKsmps;

    if (engine.csCompileResult.load (std::memory_order_relaxed) != 0
        || engine.performanceFailed.load (std::memory_order_relaxed) || engine.csound == nullptr)
    {
        // No orchestra is running: silence on every output.
        for (int channel = 0; channel < hostOutputs; ++channel)
            buffer.clear (channel, 0, numSamples);
    }
    else
    {
        const auto numIn = juce::jmin (engine.numCsoundInputChannels, hostInputs, engine.engineInputChannels);
        const auto numOut = juce::jmin (engine.numCsoundOutputChannels, hostOutputs, engine.engineOutputChannels);
        const auto inputStride = engine.engineInputChannels;
        const auto outputStride = engine.engineOutputChannels;
        auto* const engineInputs = engine.csoundInputBuffer;
        const auto* const engineOutputs = engine.csoundOutputBuffer;
        // The input history, a ring of a power of two frames.
        static_assert ((EngineSlot::historyFrames & (EngineSlot::historyFrames - 1)) == 0);
        auto* const history = inputStride > 0 && ! engine.inputHistory.empty() ? engine.inputHistory.data() : nullptr;
        auto historyNext = engine.historyNext;
        int recorded = 0;
        const auto wide = hasWideVectors();
        const auto inputScale = static_cast<MYFLT> (engine.zeroDbfs);
        const auto outputScale = static_cast<MYFLT> (1.0 / engine.zeroDbfs);
        const auto* const* inputs = buffer.getArrayOfReadPointers();
        auto* const* outputs = buffer.getArrayOfWritePointers();
        auto midiEvent = midiMessages.findNextSamplePosition (0);
        const auto midiEnd = midiMessages.cend();
        auto index = engine.sampleIndex;

        for (int start = 0; start < numSamples;)
        {
            if (index >= ksmps)
            {
                if (runControlPeriod (engine) != 0)
                {
                    // The score ended, the orchestra exited or the engine
                    // failed: silence from here on, until the next
                    // successful compile.
                    engine.performanceFailed = true;

                    for (int channel = 0; channel < numOut; ++channel)
                        buffer.clear (channel, start, numSamples - start);

                    break;
                }

                index = 0;
            }

            const auto end = juce::jmin (numSamples, start + ksmps - index);

            // MIDI in: the events of these samples, for the next control period.
            for (; midiEvent != midiEnd && (*midiEvent).samplePosition < end; ++midiEvent)
            {
                const auto event = *midiEvent;

                if (midiInputOpen)
                    midiBuffer.push (event.data, event.numBytes);
            }

            // Audio in, interleaved with the engine's channel count as stride;
            // engine channels the host does not have get silence. The input
            // also goes to the engine's history, in at most two pieces
            // around the end of its ring. Audio out comes from the previous
            // control period.
            const auto count = end - start;

            for (int done = 0; done < count;)
            {
                const auto piece = history != nullptr ? juce::jmin (count - done, EngineSlot::historyFrames - historyNext)
                                                      : count - done;
                auto* const frames = engineInputs + (index + done) * inputStride;
                auto* const copy = history != nullptr ? history + historyNext * inputStride : nullptr;
                const auto* const played = engineOutputs + (index + done) * outputStride;

                if (wide && piece >= wideFramesMinimum)
                    exchangeFramesWide (inputs, numIn, frames, inputStride, inputScale, copy, played, outputStride,
                                        outputs, numOut, outputScale, start + done, piece);
                else
                    exchangeFrames (inputs, numIn, frames, inputStride, inputScale, copy, played, outputStride, outputs,
                                    numOut, outputScale, start + done, piece);

                if (history != nullptr)
                {
                    historyNext = (historyNext + piece) & (EngineSlot::historyFrames - 1);
                    recorded += piece;
                }

                done += piece;
            }

            if (engine.outputDelay > 0)
                delayOutput (engine, outputs, numOut, start, count);

            if (engine.fadePosition < engine.fadeLength)
                fadeOutReplaced (engine, outputs, numOut, start, count, outputScale);

            index += count;
            start = end;
        }

        engine.sampleIndex = index;

        if (history != nullptr)
        {
            engine.historyNext = historyNext;

            if (engine.historyFilled < EngineSlot::historyFrames)
                engine.historyFilled = juce::jmin (EngineSlot::historyFrames, engine.historyFilled + recorded);
        }

        // Host outputs the engine does not feed. Cleared last, since such a
        // channel may also carry input that was read above.
        for (int channel = numOut; channel < hostOutputs; ++channel)
            buffer.clear (channel, 0, numSamples);
    }

    blockTransport = TransportState::unread;

    // Host MIDI is consumed; only the engine's MIDI goes out.
    handMidiToHost (midiMessages, hostMidiBytes);

    blockRunner = nullptr;
    lastBlockEnd.store (juce::Time::getMillisecondCounter(), std::memory_order_relaxed);
    lastBlockThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);

    if (std::exchange (guiUpdateDue, false))
    {
        publishGuiState();
        guiUpdateRequested.store (true, std::memory_order_release);
    }
    else
    {
        prepareGuiState();
    }

    answerValueRequest();
    lastBlockMs.store (juce::Time::getMillisecondCounter() - startedAt, std::memory_order_relaxed);
}

bool EngineProcessor::blocksRunHere() const noexcept
{
    const auto end = lastBlockEnd.load (std::memory_order_relaxed);
    return end != 0 && juce::Time::getMillisecondCounter() - end < audioQuietMs
           && lastBlockThread.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
}

bool EngineProcessor::blocksRunElsewhere() const noexcept
{
    const auto end = lastBlockEnd.load (std::memory_order_relaxed);
    return end != 0 && juce::Time::getMillisecondCounter() - end < audioQuietMs
           && lastBlockThread.load (std::memory_order_relaxed) != juce::Thread::getCurrentThreadId();
}

template <typename Sample>
void EngineProcessor::fadeOutReplaced (EngineSlot& slot, Sample* const* outputs, int numOut, int start, int count,
                                       MYFLT scale) noexcept
{
    // A linear fade from what the replaced engine plays to what this one
    // does, once this one's (delayed) output has begun.
    const auto stride = slot.engineOutputChannels;
    const auto length = slot.fadeLength;
    const auto hold = juce::jlimit (0, length, slot.fadeHold);
    const auto samples = juce::jmin (count, length - slot.fadePosition);

    for (int i = 0; i < samples; ++i)
    {
        const auto frame = slot.fadePosition + i;
        const auto incoming = frame < hold ? MYFLT (0)
                                           : static_cast<MYFLT> (frame - hold + 1) / static_cast<MYFLT> (length - hold + 1);

        for (int channel = 0; channel < juce::jmin (numOut, stride); ++channel)
        {
            auto& sample = outputs[channel][start + i];
            const auto leaving = toHostSample<Sample> (slot.fadeFrames[static_cast<size_t> (frame * stride + channel)], scale);
            sample = static_cast<Sample> (incoming * sample + (1 - incoming) * leaving);
        }
    }

    slot.fadePosition += samples;
}

template <typename Sample>
void EngineProcessor::delayOutput (EngineSlot& slot, Sample* const* outputs, int numOut, int start, int count) noexcept
{
    const auto stride = slot.engineOutputChannels;
    const auto length = slot.outputDelay;
    const auto channels = juce::jmin (numOut, stride);

    if (length <= 0 || slot.delayFrames.size() < static_cast<size_t> (length * stride))
        return;

    auto next = slot.delayNext;

    for (int i = 0; i < count; ++i)
    {
        auto* const frame = slot.delayFrames.data() + next * stride;

        for (int channel = 0; channel < channels; ++channel)
        {
            auto& sample = outputs[channel][start + i];
            const auto delayed = frame[channel];
            frame[channel] = static_cast<MYFLT> (sample);
            sample = static_cast<Sample> (delayed);
        }

        next = next + 1 == length ? 0 : next + 1;
    }

    slot.delayNext = next;
}

void EngineProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    processSamples (buffer, midiMessages);
}

void EngineProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages)
{
    processSamples (buffer, midiMessages);
}

void EngineProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

void EngineProcessor::handMidiToHost (juce::MidiBuffer& midiMessages, int bytesTheHostHeld) noexcept
{
    midiMessages.clear();

    if (midiOutputBuffer.isEmpty())
        return;

    // Whole events, in order, up to what the host's buffer can take without
    // growing; the rest waits for the next block, in storage of its own.
    const auto budget = juce::jmax (hostMidiBytesPerBlock, bytesTheHostHeld);
    int bytes = 0;

    for (const auto event : midiOutputBuffer)
    {
        const auto size = static_cast<int> (sizeof (juce::int32) + sizeof (juce::uint16)) + event.numBytes;

        if (bytes + size > budget)
            break;

        bytes += size;
    }

    const auto* data = midiOutputBuffer.data.getRawDataPointer();
    midiMessages.data.addArray (data, bytes);

    if (bytes == midiOutputBuffer.data.size())
    {
        midiOutputBuffer.clear();
        return;
    }

    midiOutputSpare.clear();
    midiOutputSpare.data.addArray (data + bytes, midiOutputBuffer.data.size() - bytes);
    midiOutputBuffer.swapWith (midiOutputSpare);
}

int EngineProcessor::runControlPeriod (EngineSlot& engine)
{
    int notices = 0;
    const auto result = performControlPeriod (engine, notices);

    if (notices != 0)
        pendingNotices.fetch_or (notices);

    if (result != 0)
        return result;

    if (guiUpdateMode.load (std::memory_order_relaxed) != 0)
    {
        if (engine.guiCycles > guiRefreshRate)
        {
            // Picked up by a message-thread timer: the audio thread posts no
            // message (posting allocates and locks).
            engine.guiCycles = 0;

            // Inside a block the request waits for the block's end, where
            // what the sync reads is published first.
            if (blockRunner == this)
                guiUpdateDue = true;
            else
                guiUpdateRequested.store (true, std::memory_order_release);
        }
        else
        {
            ++engine.guiCycles;
        }
    }

    // The host's position is read after the block's first control period;
    // the later ones write the same values again.
    if (blockTransport == TransportState::valid)
        storeTransportValues (engine, blockTransportValues);
    else if (blockTransport == TransportState::unread)
        sendHostDataToCsound();

    return 0;
}

int EngineProcessor::performControlPeriod (EngineSlot& slot, int& notices)
{
    if (slot.exited)
        return -1;

    auto* const engine = slot.csound->GetCsound();
    const auto result = EngineGate::runOutside (slot.gate.get(), [engine] { return CsoundEngineCalls::performKsmps (engine); });

    if (result.exited)
    {
        slot.exited = true;
        lastStopStatus = result.value;
        notices |= result.value == CSOUND_EXITJMP_SUCCESS ? orchestraExited : orchestraFailed;
    }
    else if (result.value > 0)
    {
        notices |= scoreEnded;
    }
    else if (result.value < 0)
    {
        lastStopStatus = result.value;
        notices |= controlPeriodFailed;
    }
    else if (replaceNonFiniteOutput (slot))
    {
        notices |= nonFiniteSamples;
    }

    if (result.value != 0)
        slot.performanceFailed = true;

    return result.value;
}

bool EngineProcessor::replaceNonFiniteOutput (EngineSlot& slot) noexcept
{
    // Infinities and NaNs (an orchestra dividing by zero) would reach the
    // host and can silence a whole mix bus: replaced only when there are any.
    auto* frames = slot.csoundOutputBuffer;
    const auto count = slot.csoundKsmps * slot.engineOutputChannels;

    if (! (hasWideVectors() ? hasNonFiniteSamplesWide (frames, count) : hasNonFiniteSamples (frames, count)))
        return false;

    for (int i = 0; i < count; ++i)
        if (! std::isfinite (frames[i]))
            frames[i] = 0;

    // Said once per compile.
    const auto first = ! slot.nonFiniteReported;
    slot.nonFiniteReported = true;
    return first;
}
