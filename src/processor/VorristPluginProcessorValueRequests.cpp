// What a save, a preset store or a recall reads of the engine: while
// another thread runs blocks, the blocks copy it at the end of one of them
// and the asker takes no lock; otherwise it is read in turns of the lock.

#include "VorristPluginProcessor.h"

#include "EngineStringChannel.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
// The widgets an orchestra may make before the blocks answer: the room kept
// beyond the list known.
constexpr size_t spareWidgetRoom = 64;

// Rounds of asking before the lock is tried instead: each one follows
// widgets the orchestra made or state data that grew meanwhile.
constexpr int requestRounds = 4;
} // namespace

void VorristPluginProcessor::answerValueRequest() noexcept
{
    // The request the asker wants, which it frees only once this has let
    // it go.
    auto* const request = valueRequests.enter();

    if (request != nullptr && ! request->isAnswered())
    {
        auto* const compiled = getCompiledCsound();
        const auto hasStateData = getRunningCsound() != nullptr || hasWaitingEngine();
        request->answer (widgetTree, compiled != nullptr ? compiled->GetCsound() : nullptr, getRunningEngineSerial(),
                         hasStateData ? &orchestraStateData : nullptr);
    }

    valueRequests.leave();
}

bool VorristPluginProcessor::askBlocks (std::unique_ptr<ValueRequest>& request)
{
    valueRequests.freeRetired();

    // A few blocks' time, however long the host's blocks are, and however
    // long the latest one took to run (a busy machine or a sanitizer's build
    // makes blocks slower than their length; that part two seconds at most).
    const auto rate = getSampleRate();
    const auto blockMs = rate > 0.0 ? 1000.0 * getBlockSize() / rate : 0.0;
    const auto ranMs = static_cast<int> (juce::jmin (lastBlockMs.load (std::memory_order_relaxed), juce::uint32 (500)));
    const auto patience = std::chrono::milliseconds (juce::jmax (valueRequestPatienceMs, juce::roundToInt (4.0 * blockMs), 4 * ranMs));
    const auto end = std::chrono::steady_clock::now() + patience;

    valueRequests.offer (request.get());

    while (! request->isAnswered() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::microseconds (200));

    valueRequests.offer (nullptr);

    // An answer the audio thread is filling is bounded work, done without
    // waiting or allocating: it is waited for.
    while (! request->isAnswered() && valueRequests.isInUse (request.get()))
        std::this_thread::sleep_for (std::chrono::microseconds (200));

    if (request->isAnswered())
        return true;

    // Given up: freed once the audio thread no longer answers it.
    valueRequests.retire (std::move (request));
    return false;
}

bool VorristPluginProcessor::readFromBlocks (const ChannelPlanner& plan, bool wantsStateData, EngineReading& reading)
{
    const juce::ScopedLock asking (valueRequestLock);

    // Planned from the list last copied; asked again when the blocks' list
    // differs, was more than the room, or the state data did not fit.
    std::vector<juce::ValueTree> planned;

    {
        const juce::SpinLock::ScopedLockType last (widgetListLock);
        planned = lastWidgetList;
    }

    auto widgetRoom = planned.size() + spareWidgetRoom;
    size_t stateDataRoom = 0;

    for (int round = 0; round < requestRounds; ++round)
    {
        auto reads = plan (planned);
        juce::StringArray numberChannels, textChannels;

        for (const auto& read : reads)
            (read.isText ? textChannels : numberChannels).add (read.channel);

        auto request = std::make_unique<ValueRequest> (widgetRoom, stateDataRoom, numberChannels, textChannels);

        if (! askBlocks (request))
            return false;

        const auto fits = request->widgetsFit();
        widgetRoom = static_cast<size_t> (request->getWidgetCount()) + spareWidgetRoom;
        auto widgets = request->takeWidgets();

        if (wantsStateData && ! request->stateDataFits())
            stateDataRoom = request->getStateDataSize() + request->getStateDataSize() / 4;

        if (! fits || widgets != planned || (wantsStateData && ! request->stateDataFits()))
        {
            planned = std::move (widgets);
            continue;
        }

        // The values, in the order planned; texts too long for the copy are
        // read whole under a try of the lock, to copy them only.
        const auto* const channels = request->takeChannels();
        reading.numbers.assign (reads.size(), std::nullopt);
        reading.texts.assign (reads.size(), std::nullopt);
        std::vector<size_t> longTexts;

        if (channels != nullptr)
        {
            size_t number = 0, text = 0;

            for (size_t i = 0; i < reads.size(); ++i)
            {
                if (! reads[i].isText)
                {
                    if (channels->numberFound[number])
                        reading.numbers[i] = channels->numbers[number];

                    ++number;
                    continue;
                }

                const auto& copied = channels->texts[text++];

                if (copied.tooLong)
                    longTexts.push_back (i);
                else if (copied.length >= 0)
                    reading.texts[i] = std::string (copied.bytes.data(), static_cast<size_t> (copied.length));
            }
        }

        if (! longTexts.empty())
        {
            auto turns = getLockTurns();
            const LockTurns::Hold lock (turns);
            auto* const csound = lock ? getCompiledCsound() : nullptr;

            if (! lock)
                reading.complete = false;
            else if (csound != nullptr)
                for (const auto i : longTexts)
                    reading.texts[i] = EngineStringChannel::read (csound->GetCsound(), reads[i].channel.toRawUTF8());
        }

        if (wantsStateData)
            reading.stateData = request->hasStateData() ? request->takeStateData() : std::string();

        // Kept whole for the jobs that find the lock busy, and for the sync.
        {
            const juce::SpinLock::ScopedLockType last (widgetListLock);
            lastWidgetList = widgets;
        }

        reading.widgets = std::move (widgets);
        reading.reads = std::move (reads);
        return true;
    }

    return false;
}

void VorristPluginProcessor::readUnderLock (const ChannelPlanner& plan, bool wantsStateData, EngineReading& reading)
{
    // The state data in one hold of its own, copied.
    if (wantsStateData)
    {
        const auto engineWaits = hasWaitingEngine();
        auto turns = getLockTurns();
        const LockTurns::Hold lock (turns);

        if (lock)
            reading.stateData = getRunningCsound() != nullptr || engineWaits ? orchestraStateData : std::string();
    }

    auto turns = getLockTurns();
    reading.widgets = copyWidgetListOrLast (turns);
    reading.reads = plan (reading.widgets);

    const auto& reads = reading.reads;
    reading.numbers.assign (reads.size(), std::nullopt);
    reading.texts.assign (reads.size(), std::nullopt);

    // The channels' values a slice at a time.
    for (size_t next = 0; next < reads.size();)
    {
        const LockTurns::Hold lock (turns);

        if (! lock)
            break;

        // Without a compiled orchestra the controls' values are the values.
        auto* const csound = getCompiledCsound();

        if (csound == nullptr)
            break;

        // The editor's writes still waiting for a block are read too.
        if (next == 0)
            drainEngineWrites();

        for (size_t read = 0; next < reads.size() && ! (read > 0 && lock.sliceUsed()); ++next, ++read)
        {
            const auto* name = reads[next].channel.toRawUTF8();

            if (reads[next].isText)
            {
                reading.texts[next] = EngineStringChannel::read (csound->GetCsound(), name);
                continue;
            }

            int error = 0;
            const auto value = csound->GetControlChannel (name, &error);

            if (error == CSOUND_SUCCESS)
                reading.numbers[next] = value;
        }
    }

    reading.complete = ! turns.wasRefused();
}

VorristPluginProcessor::EngineReading VorristPluginProcessor::readEngine (const ChannelPlanner& plan, bool wantsStateData)
{
    EngineReading reading;

    if (blocksRunElsewhere() && readFromBlocks (plan, wantsStateData, reading))
        return reading;

    reading = {};
    readUnderLock (plan, wantsStateData, reading);
    return reading;
}

std::vector<juce::ValueTree> VorristPluginProcessor::readWidgetList()
{
    return readEngine ([] (const std::vector<juce::ValueTree>&) { return std::vector<ChannelRead>(); }, false).widgets;
}
