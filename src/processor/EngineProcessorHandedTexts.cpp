// Long texts into string channels without copying them where a block waits:
// the writer copies the text into storage of the running engine's own
// allocator, off every lock; the drain of the engine's writes gives the
// channel that storage under the channel's lock (a swap of two words), and
// the storage the channel held is freed on the message thread.

#include "CsoundEngineSlot.h"

#include <csdl.h>

#include <cstring>
#include <thread>

namespace
{
// The engine's record of a string channel's text.
struct StringChannelData
{
    char* data;
    int size;
};

// Below this, storage the channel gives up is freed where it is let go.
constexpr size_t smallStorage = 4096;
} // namespace

std::optional<EngineProcessor::HandedText> EngineProcessor::prepareHandedText (const char* bytes, size_t length)
{
    if (length + 1 > static_cast<size_t> (std::numeric_limits<int>::max()))
        return std::nullopt;

    // The engine stays while its storage is made: it is not destroyed while
    // a hold is out (retireEngine).
    EngineSlot* slot = nullptr;

    readRunningEngine ([&slot] (EngineSlot& running)
                       {
                           if (running.csound != nullptr)
                           {
                               ++running.storageHolds;
                               slot = &running;
                           }
                       });

    if (slot == nullptr)
        return std::nullopt;

    auto* const engine = slot->csound->GetCsound();
    auto* const storage = static_cast<char*> (engine->Malloc (engine, length + 1));

    if (storage != nullptr)
    {
        std::memcpy (storage, bytes, length);
        storage[length] = '\0';
    }

    const auto serial = slot->serial;
    --slot->storageHolds;

    if (storage == nullptr)
        return std::nullopt;

    return HandedText { serial, storage, length };
}

bool EngineProcessor::installHandedText (const char* name, const HandedText& text) noexcept
{
    auto& running = *runningEngine;

    // Storage of another engine: that engine frees it with the rest of its
    // memory.
    if (running.csound == nullptr || running.serial != text.engineSerial)
        return false;

    auto* const engine = running.csound->GetCsound();
    MYFLT* data = nullptr;

    if (csoundGetChannelPtr (engine, &data, name, CSOUND_STRING_CHANNEL | CSOUND_INPUT_CHANNEL) != CSOUND_SUCCESS
        || data == nullptr)
    {
        retireStorage (running, text.storage, text.length + 1);
        return false;
    }

    auto& channel = *reinterpret_cast<StringChannelData*> (data);
    auto* const lock = reinterpret_cast<spin_lock_t*> (csoundGetChannelLock (engine, name));
    char* previous = nullptr;
    int previousSize = 0;

    if (lock != nullptr)
        csoundSpinLock (lock);

    previous = channel.data;
    previousSize = channel.size;
    channel.data = text.storage;
    channel.size = static_cast<int> (text.length + 1);

    if (lock != nullptr)
        csoundSpinUnLock (lock);

    if (previous != nullptr)
        retireStorage (running, previous, static_cast<size_t> (juce::jmax (0, previousSize)));

    return true;
}

void EngineProcessor::retireStorage (EngineSlot& slot, void* storage, size_t size) noexcept
{
    auto* const engine = slot.csound->GetCsound();
    const auto written = retiredWritten.load (std::memory_order_relaxed);

    // Small storage, or no room to hand it on: freed here.
    if (size < smallStorage || written - retiredRead.load (std::memory_order_acquire) >= retiredStorage.size())
    {
        engine->Free (engine, storage);
        return;
    }

    retiredStorage[written % retiredStorage.size()] = { slot.serial, storage };
    retiredWritten.store (written + 1, std::memory_order_release);
}

void EngineProcessor::releaseRetiredStorage()
{
    const auto written = retiredWritten.load (std::memory_order_acquire);

    for (auto read = retiredRead.load (std::memory_order_relaxed); read != written; ++read)
    {
        const auto retired = retiredStorage[read % retiredStorage.size()];
        retiredRead.store (read + 1, std::memory_order_release);

        // Freed with a hold of its engine; the storage of an engine that no
        // longer runs goes with that engine's memory.
        EngineSlot* slot = nullptr;

        readRunningEngine ([&] (EngineSlot& running)
                           {
                               if (running.csound != nullptr && running.serial == retired.engineSerial)
                               {
                                   ++running.storageHolds;
                                   slot = &running;
                               }
                           });

        if (slot == nullptr)
            continue;

        auto* const engine = slot->csound->GetCsound();
        engine->Free (engine, retired.storage);
        --slot->storageHolds;
    }
}

void EngineProcessor::waitForStorageHolds (EngineSlot& slot) noexcept
{
    // A hold lasts as long as one copy of a text.
    while (slot.storageHolds.load() > 0)
        std::this_thread::sleep_for (std::chrono::microseconds (200));
}
