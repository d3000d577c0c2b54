// What a save, a preset store or a recall reads of the engine: while
// another thread runs blocks, the blocks copy it at the end of one of them
// and the asker takes no lock; otherwise it is read in turns of the lock.

#include "VorristPluginProcessor.h"

#include "EngineStringChannel.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace
{
// The widgets an orchestra may make before the blocks answer: the room kept
// beyond the list known.
constexpr size_t spareWidgetRoom = 64;

// Rounds of asking before the lock is tried instead: each one follows
// widgets the orchestra made meanwhile.
constexpr int requestRounds = 4;
} // namespace

void VorristPluginProcessor::answerValueRequest() noexcept
{
    // The request is this block's alone once taken; the asker frees it only
    // once it is answered.
    if (auto* const request = valueRequests.take())
    {
        if (heldBeforeAnswer)
            heldBeforeAnswer (*request);

        auto* const compiled = getCompiledCsound();
        const auto hasStateData = getRunningCsound() != nullptr || hasWaitingEngine();
        request->answer (widgetTree, compiled != nullptr ? compiled->GetCsound() : nullptr, getRunningEngineSerial(),
                         hasStateData ? &orchestraStateData : nullptr);
    }
}

bool VorristPluginProcessor::askBlocks (std::unique_ptr<ValueRequest>& request)
{
    valueRequests.freeAnswered();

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

    if (request->isAnswered())
        return true;

    // Given up: freed at once when no block took it, else once it is
    // answered.
    if (! valueRequests.withdraw (request.get()))
        valueRequests.retire (std::move (request));

    return false;
}

bool VorristPluginProcessor::readFromBlocks (const ChannelPlanner& plan, bool wantsStateData, EngineReading& reading)
{
    const juce::ScopedLock asking (valueRequestLock);

    // Planned from the list last copied; asked again when the blocks' list
    // lost or changed widgets, or was more than the room.
    std::vector<juce::ValueTree> planned;

    {
        const juce::SpinLock::ScopedLockType last (widgetListLock);
        planned = lastWidgetList;
    }

    auto widgetRoom = planned.size() + spareWidgetRoom;

    for (int round = 0; round < requestRounds; ++round)
    {
        auto reads = plan (planned);
        juce::StringArray numberChannels, textChannels;

        for (const auto& read : reads)
            (read.isText ? textChannels : numberChannels).add (read.channel);

        auto request = std::make_unique<ValueRequest> (widgetRoom, numberChannels, textChannels);

        if (! askBlocks (request))
            return false;

        // Room for the next answer: beyond the widgets there were, as many
        // again as the orchestra made since the list planned.
        const auto fits = request->widgetsFit();
        const auto count = static_cast<size_t> (request->getWidgetCount());
        widgetRoom = count + spareWidgetRoom + (count > planned.size() ? count - planned.size() : 0);
        auto widgets = request->takeWidgets();

        // Widgets the orchestra made after those planned (it may make one
        // in every control period) hold the values they were made with:
        // only a list that lost or changed widgets is asked for again.
        const auto onlyGrew = widgets.size() >= planned.size() && std::equal (planned.begin(), planned.end(), widgets.begin());

        if (! fits || ! onlyGrew)
        {
            planned = std::move (widgets);
            continue;
        }

        const auto plannedReads = reads.size();

        if (widgets.size() > planned.size())
            reads = plan (widgets);

        // The values, in the order planned; texts too long for the copy are
        // read whole afterwards.
        const auto* const channels = request->takeChannels();
        reading.numbers.assign (reads.size(), std::nullopt);
        reading.texts.assign (reads.size(), std::nullopt);
        std::vector<std::pair<size_t, EngineStringChannel::Found>> longTexts;

        if (channels != nullptr)
        {
            size_t number = 0, text = 0;

            for (size_t i = 0; i < plannedReads; ++i)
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
                    longTexts.emplace_back (i, copied.channel);
                else if (copied.length >= 0)
                    reading.texts[i] = std::string (copied.bytes.data(), static_cast<size_t> (copied.length));
            }
        }

        // Through the records the blocks found, each under its channel's own
        // lock, with the engine pinned: the callback lock is not taken, and
        // the blocks never wait for the copy. An engine replaced meanwhile
        // leaves them unread.
        if (! longTexts.empty())
        {
            if (const auto pin = pinRunningEngine (channels->engineSerial))
            {
                for (const auto& [i, channel] : longTexts)
                {
                    std::string text;
                    EngineStringChannel::readIfChanged (channel, text);
                    reading.texts[i] = std::move (text);
                }
            }
            else
            {
                reading.complete = false;
            }
        }

        if (wantsStateData)
            reading.stateData = request->takeStateData();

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
            reading.stateData = getRunningCsound() != nullptr || engineWaits ? orchestraStateData.share() : nullptr;
    }

    auto turns = getLockTurns();
    reading.widgets = copyWidgetListOrLast (turns);
    reading.reads = plan (reading.widgets);

    const auto& reads = reading.reads;
    reading.numbers.assign (reads.size(), std::nullopt);
    reading.texts.assign (reads.size(), std::nullopt);

    // The channels' values a slice at a time. Texts too long for a short
    // copy are read after the lock, each under its channel's own lock, with
    // their engine pinned.
    std::vector<std::pair<size_t, EngineStringChannel::Found>> longTexts;
    std::vector<EnginePin> pins;
    std::uint64_t pinnedSerial = 0;
    std::array<char, ChannelPublication::textRoom> room;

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
                const auto channel = EngineStringChannel::find (csound->GetCsound(), name);

                if (! channel.exists())
                    continue;

                if (const auto length = EngineStringChannel::readInto (channel, room.data(), room.size()); length <= room.size())
                {
                    reading.texts[next] = std::string (room.data(), length);
                    continue;
                }

                if (pins.empty() || pinnedSerial != getRunningEngineSerial())
                {
                    pinnedSerial = getRunningEngineSerial();
                    pins.push_back (pinRunningEngine (pinnedSerial));
                }

                longTexts.emplace_back (next, channel);
                continue;
            }

            int error = 0;
            const auto value = csound->GetControlChannel (name, &error);

            if (error == CSOUND_SUCCESS)
                reading.numbers[next] = value;
        }
    }

    for (const auto& [i, channel] : longTexts)
    {
        std::string text;
        EngineStringChannel::readIfChanged (channel, text);
        reading.texts[i] = std::move (text);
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
