// The editor's and the widgets' writes into the engine: while blocks run on
// another thread, handed to it through a ring it drains; otherwise made under
// the callback lock when it is free, or queued and made later, in order.

#include "CsoundEngineSlot.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

LockTurns EngineProcessor::getLockTurns()
{
    // Whatever thread asks (the message thread, or a host's own interface
    // thread, which is not always the framework's message thread): it only
    // tries the lock.
    return LockTurns::tryOnly (getCallbackLock(), &lockRefusals);
}

bool EngineProcessor::tryCallbackLock()
{
    return LockTurns::tryOnce (getCallbackLock(), &lockRefusals);
}

bool EngineProcessor::runUnderLock (std::function<bool()> write, bool expected)
{
    const auto anyWaiting = [this]
    {
        const juce::ScopedLock queue (deferredWritesLock);
        return ! deferredWrites.empty();
    };

    // Writes left for later go first: the engine sees every write in order.
    auto waiting = anyWaiting();

    if (waiting)
    {
        applyDeferredWrites();
        waiting = anyWaiting();
    }

    if (! waiting && tryCallbackLock())
    {
        const juce::ScopedLock held (getCallbackLock());
        getCallbackLock().exit(); // the try's own hold: the scoped one lets go

        // Writes made before this one go first.
        if (drainEngineWrites())
            return write();
    }

    const juce::ScopedLock queue (deferredWritesLock);

    if (deferredWrites.size() >= maxDeferredWrites)
    {
        deferredWrites.pop_front();
        ++droppedDeferredWrites;
    }

    deferredWrites.push_back ({ engineWrites.takeTicket(), std::move (write) });
    noteOldestDeferred();
    return expected;
}

void EngineProcessor::applyDeferredWrites()
{
    int dropped = 0;

    // Storage that string channels gave up for long texts.
    releaseRetiredStorage();

    {
        const juce::ScopedLock queue (deferredWritesLock);
        dropped = std::exchange (droppedDeferredWrites, 0);

        // The ring is the audio thread's to drain while it runs.
        if (deferredWrites.empty() && dropped == 0 && (engineWrites.isEmpty() || blocksRunElsewhere()))
            return;
    }

    if (dropped > 0)
        logMessage (juce::String (dropped)
                    + " writes of the editor into the orchestra were dropped: the audio thread held the plug-in's "
                      "lock too long");

    auto turns = LockTurns::tryOnly (getCallbackLock(), &lockRefusals);

    for (;;)
    {
        // A batch at a time, taken from the queue without the callback lock
        // and let go after it: nothing is freed under it.
        std::vector<DeferredWrite> batch;
        constexpr size_t writesPerHold = 64;

        {
            const juce::ScopedLock queue (deferredWritesLock);

            while (! deferredWrites.empty() && batch.size() < writesPerHold)
            {
                batch.push_back (std::move (deferredWrites.front()));
                deferredWrites.pop_front();
            }
        }

        size_t made = 0;
        auto drained = false;

        {
            const LockTurns::Hold hold (turns);

            if (hold)
            {
                drained = true;

                // Each after the writes made before it.
                for (; made < batch.size() && ! (made > 0 && hold.sliceUsed()); ++made)
                {
                    if (! drainEngineWritesBefore (batch[made].ticket, namedWritesPerDrain))
                    {
                        drained = false;
                        break;
                    }

                    batch[made].write();

                    // The next one is now the first to wait.
                    if (made + 1 < batch.size())
                        oldestDeferredTicket.store (batch[made + 1].ticket);
                }

                if (drained && made == batch.size())
                {
                    const juce::ScopedLock queue (deferredWritesLock);
                    noteOldestDeferred();
                }
            }
        }

        if (batch.empty())
        {
            // Nothing waits: what the ring holds is made, when no blocks
            // run to make it.
            if (! blocksRunElsewhere())
            {
                const LockTurns::Hold hold (turns);

                if (hold)
                    drainEngineWrites();
            }

            return;
        }

        if (made < batch.size())
        {
            // What the lock left unmade goes back to the front, in order.
            const juce::ScopedLock queue (deferredWritesLock);

            for (auto i = batch.size(); i-- > made;)
                deferredWrites.push_front (std::move (batch[i]));

            noteOldestDeferred();
        }

        if (made == 0 || ! drained)
            return;
    }
}

bool EngineProcessor::queueEngineWrite (EngineWriteRing::Kind kind, bool compiledOnly, const juce::String& name,
                                        double value, const void* payload, size_t payloadSize)
{
    if (! blocksRunElsewhere())
        return false;

    {
        const juce::ScopedLock queue (deferredWritesLock);

        if (! deferredWrites.empty())
            return false;
    }

    return engineWrites.push (kind, compiledOnly, name, value, payload, payloadSize);
}

bool EngineProcessor::drainEngineWrites (int budget) noexcept
{
    return drainEngineWritesBefore (~std::uint64_t (0), budget);
}

bool EngineProcessor::drainEngineWritesBefore (std::uint64_t ticket, int budget) noexcept
{
    // Nothing made after a write of runUnderLock that still waits.
    const auto limit = std::min (ticket, oldestDeferredTicket.load());

    // The writes waiting elsewhere first, then what the ring has published:
    // a record being added meanwhile is older than those of them made
    // after it, which wait for it.
    takePendingWrites();
    const auto published = std::min (limit, engineWrites.firstUnpublishedTicket());

    auto stoppedEarly = false;
    auto reachedLimit = false;

    const auto drained = engineWrites.drain ([&] (const EngineWriteRing::Write& write)
    {
        if (write.ticket >= limit)
        {
            reachedLimit = true;
            return false;
        }

        if (! makePendingWritesBefore (write.ticket, budget) || budget <= 0)
        {
            stoppedEarly = true;
            return false;
        }

        // A name is a lookup; a long payload (a table, a text) a copy.
        budget -= 1 + static_cast<int> (write.payloadSize >> 16);
        makeEngineWrite (write);
        return true;
    });

    // Another drain under way (only the ring's own tests have one): nothing
    // was made.
    const auto ringDone = drained || reachedLimit;
    const auto pendingDone = ringDone && ! stoppedEarly && makePendingWritesBefore (published, budget);

    // What is left waits for the next drain; left before `limit`, it was
    // not made in its turn.
    const auto keptEarlier = keepPendingWrites (limit);
    return ringDone && ! stoppedEarly && pendingDone && ! keptEarlier;
}

void EngineProcessor::makeEngineWrite (const EngineWriteRing::Write& write) noexcept
{
    auto& running = *runningEngine;
    auto* const csound = running.csound.get();

    if (write.kind == EngineWriteRing::Kind::handedText)
    {
        HandedText text {};
        std::memcpy (&text, write.payload, juce::jmin (sizeof (text), write.payloadSize));

        if (! (write.compiledOnly && running.csCompileResult.load (std::memory_order_relaxed) != 0))
            installHandedText (write.name, text);

        return;
    }

    if (csound == nullptr || (write.compiledOnly && running.csCompileResult.load (std::memory_order_relaxed) != 0))
        return;

    switch (write.kind)
    {
        case EngineWriteRing::Kind::controlChannel:
            csound->SetControlChannel (write.name, write.value);
            break;

        case EngineWriteRing::Kind::stringChannel:
            csoundSetStringChannel (csound->GetCsound(), write.name, const_cast<char*> (write.payload));
            break;

        case EngineWriteRing::Kind::scoreLine:
            csound->InputMessage (write.payload);
            break;

        case EngineWriteRing::Kind::table:
            writeTableContents (*csound, static_cast<int> (write.value), write.payload, write.payloadSize);
            break;

        case EngineWriteRing::Kind::handedText:
            break;
    }
}

bool EngineProcessor::writeWidgetChannel (const juce::String& name, double value, bool compiledOnly)
{
    if (name.isEmpty())
        return false;

    if (queueEngineWrite (EngineWriteRing::Kind::controlChannel, compiledOnly, name, value))
        return ! compiledOnly || compileSucceeded();

    return runUnderLock ([this, name, value, compiledOnly]
                         {
                             auto& running = *runningEngine;

                             if (running.csound == nullptr || (compiledOnly && running.csCompileResult != 0))
                                 return false;

                             running.csound->SetControlChannel (name.toRawUTF8(), value);
                             return true;
                         },
                         ! compiledOnly || compileSucceeded());
}

bool EngineProcessor::writeWidgetStringChannel (const juce::String& name, const juce::String& text, bool compiledOnly)
{
    if (name.isEmpty())
        return false;

    const auto* const bytes = text.toRawUTF8();
    const auto length = std::strlen (bytes);

    if (length >= handedTextMinimum)
    {
        // Copied here, into storage the channel takes as it is.
        const auto handed = prepareHandedText (bytes, length);

        if (! handed.has_value())
            return false;

        if (queueEngineWrite (EngineWriteRing::Kind::handedText, compiledOnly, name, 0.0, &*handed, sizeof (*handed)))
            return ! compiledOnly || compileSucceeded();

        return runUnderLock ([this, name, handed = *handed, compiledOnly]
                             {
                                 if (compiledOnly && runningEngine->csCompileResult != 0)
                                     return false;

                                 return installHandedText (name.toRawUTF8(), handed);
                             },
                             ! compiledOnly || compileSucceeded());
    }

    if (queueEngineWrite (EngineWriteRing::Kind::stringChannel, compiledOnly, name, 0.0, bytes, length))
        return ! compiledOnly || compileSucceeded();

    return runUnderLock ([this, name, text, compiledOnly]
                         {
                             auto& running = *runningEngine;

                             if (running.csound == nullptr || (compiledOnly && running.csCompileResult != 0))
                                 return false;

                             setStringChannel (*running.csound, name.toRawUTF8(), text);
                             return true;
                         },
                         ! compiledOnly || compileSucceeded());
}
