// The ring through which the editor's writes reach the engine while blocks
// run on another thread: records arrive whole and in order, and the editor
// never takes the callback lock for them. Run under the ThreadSanitizer build
// too.

#include "EditorTestHelpers.h"
#include "EngineWriteRing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
// A record's payload, told from its producer and number.
std::string payloadOf (int producer, int number)
{
    const auto length = static_cast<size_t> ((number * 37 + producer * 11) % 700);
    std::string text (length, ' ');

    for (size_t i = 0; i < length; ++i)
        text[i] = static_cast<char> ('a' + (number + producer + static_cast<int> (i)) % 26);

    return text;
}
} // namespace

TEST (EngineWriteRing, RecordsArriveWholeAndInOrderAcrossTheRingsEndFromSeveralThreads)
{
    // A small ring, so that records wrap around its end again and again and
    // adders find it full.
    EngineWriteRing ring (16 * 1024);
    constexpr int producers = 3;
    constexpr int perProducer = 3000;

    std::atomic<int> finished { 0 };
    std::atomic<int> refusals { 0 };
    std::vector<int> nextExpected (producers, 0);
    int wrong = 0;
    int received = 0;
    auto overlapped = false;

    std::thread drainer ([&]
    {
        while (finished.load() < producers || ! ring.isEmpty())
        {
            ring.drain ([&] (const EngineWriteRing::Write& write)
            {
                const auto producer = static_cast<int> (write.value) / perProducer;
                const auto number = static_cast<int> (write.value) % perProducer;
                const auto expected = payloadOf (producer, number);
                const auto kind = number % 2 == 0 ? EngineWriteRing::Kind::stringChannel : EngineWriteRing::Kind::scoreLine;

                if (producer < 0 || producer >= producers || number != nextExpected[static_cast<size_t> (producer)]
                    || write.kind != kind || write.compiledOnly != (number % 3 == 0)
                    || juce::String (write.name) != "p" + juce::String (producer)
                    || std::string (write.payload, write.payloadSize) != expected || write.payload[write.payloadSize] != '\0')
                    ++wrong;

                if (producer >= 0 && producer < producers)
                    nextExpected[static_cast<size_t> (producer)] = number + 1;

                overlapped = overlapped || finished.load() < producers;
                ++received;
            });

            std::this_thread::yield();
        }
    });

    std::vector<std::thread> adders;

    for (int producer = 0; producer < producers; ++producer)
        adders.emplace_back ([&, producer]
        {
            for (int number = 0; number < perProducer; ++number)
            {
                const auto payload = payloadOf (producer, number);
                const auto kind = number % 2 == 0 ? EngineWriteRing::Kind::stringChannel : EngineWriteRing::Kind::scoreLine;

                while (! ring.push (kind, number % 3 == 0, "p" + juce::String (producer), producer * perProducer + number,
                                    payload.data(), payload.size()))
                {
                    ++refusals;
                    std::this_thread::yield();
                }
            }

            ++finished;
        });

    for (auto& adder : adders)
        adder.join();

    drainer.join();

    EXPECT_EQ (wrong, 0);
    EXPECT_EQ (received, producers * perProducer);
    EXPECT_TRUE (overlapped) << "the drainer ran only after the adders";
    EXPECT_GT (refusals.load(), 0) << "the ring was never full";
}

TEST (EngineWriteRing, ARecordTooLargeOrAFullRingIsRefusedAndRoomComesBackWhenDrained)
{
    EngineWriteRing ring (4096);
    const std::string quarter (1100, 'x');
    const std::string small (100, 'y');

    EXPECT_FALSE (ring.push (EngineWriteRing::Kind::stringChannel, true, "big", 0.0, quarter.data(), quarter.size()));
    EXPECT_TRUE (ring.isEmpty());

    auto pushed = 0;

    while (ring.push (EngineWriteRing::Kind::stringChannel, true, "small", pushed, small.data(), small.size()))
        ++pushed;

    EXPECT_GT (pushed, 20);
    EXPECT_LT (pushed, 4096 / 100);

    // A second drainer finds the first at work and does nothing.
    auto nested = true;
    auto drained = 0;

    EXPECT_TRUE (ring.drain ([&] (const EngineWriteRing::Write& write)
    {
        nested = nested && ! ring.drain ([] (const EngineWriteRing::Write&) {});
        EXPECT_EQ (static_cast<int> (write.value), drained++);
    }));

    EXPECT_TRUE (nested);
    EXPECT_EQ (drained, pushed);
    EXPECT_TRUE (ring.isEmpty());
    EXPECT_TRUE (ring.push (EngineWriteRing::Kind::controlChannel, false, "again", 1.0));
}

// The audio thread holds the callback lock the whole time while it runs its
// blocks: a write of the editor or a host parameter's value that took the
// lock, or waited for it, could reach the orchestra only after the last
// block. Every write reaches it during them,
// in order: the step never goes back, and the word, written after it, names
// the step or the one before (a block may start between the two writes).
TEST (EditorWrites, WhileAnotherThreadRunsBlocksTheyReachTheEngineInOrderWithoutTheLock)
{
    const EditorTest::LoadedDocument loaded ("form size(100, 100)\nrslider bounds(0, 0, 50, 50) channel(\"gain\") range(0, 1, 0.5)",
                                             "giArrived init 0\n"
                                             "instr 1\n"
                                             "  kLast init -1\n"
                                             "  kStep chnget \"step\"\n"
                                             "  SWord chnget \"word\"\n"
                                             "  SNow sprintfk \"w%d\", kStep\n"
                                             "  SBefore sprintfk \"w%d\", kStep - 1\n"
                                             "  kNow strcmpk SWord, SNow\n"
                                             "  kBefore strcmpk SWord, SBefore\n"
                                             "  if kStep < kLast || (kStep >= 1 && kNow != 0 && kBefore != 0) then\n"
                                             "    chnset chnget:k(\"wrong\") + 1, \"wrong\"\n"
                                             "  endif\n"
                                             "  kLast = kStep\n"
                                             "endin\n"
                                             "instr 2\n"
                                             "  giArrived = giArrived + 1\n"
                                             "  chnset giArrived, \"arrived\"\n"
                                             "  chnset p4, \"lastEvent\"\n"
                                             "endin\n"
                                             "chn_k \"step\", 3\n"
                                             "chnset -1, \"step\"\n"
                                             "schedule 1, 0, -1");
    auto& processor = *loaded.processor;
    processor.prepareToPlay (48000.0, 64);
    ASSERT_EQ (processor.inspect().compileResult(), 0);
    auto* const gain = processor.getParameters()[0];
    ASSERT_NE (gain, nullptr);

    constexpr int writes = 300;
    constexpr int writesBetweenBlocks = 50;
    std::atomic<int> blocks { 0 };
    std::atomic<bool> stop { false };
    std::atomic<bool> letGo { false };

    // Holds the lock from before the first write until after the last one;
    // should a write wait for it, it lets go after a minute, and says so.
    std::thread audio ([&]
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes (1);

        while (! stop)
        {
            EngineTest::runSilentBlocks (processor, 1, 64);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (200));

            if (std::chrono::steady_clock::now() > giveUp)
            {
                letGo = true;
                break;
            }
        }
    });

    const auto waitForBlocks = [&blocks] (int count)
    {
        while (blocks.load() < count)
            std::this_thread::yield();
    };

    waitForBlocks (2);

    // Blocks run between the writes: every few writes the writer waits for
    // the audio thread to end one. A write that tried the busy lock would
    // take its whole patience each time: the fastest of each kind shows
    // that none did, however slow the machine.
    using Clock = std::chrono::steady_clock;
    std::array<Clock::duration, 4> fastest;
    fastest.fill (Clock::duration::max());

    const auto timed = [&fastest] (size_t kind, const std::function<void()>& write)
    {
        const auto start = Clock::now();
        write();
        fastest[kind] = std::min (fastest[kind], Clock::now() - start);
    };

    const auto blocksBefore = blocks.load();

    for (int i = 0; i < writes; ++i)
    {
        if (i % writesBetweenBlocks == writesBetweenBlocks / 2)
            waitForBlocks (blocks.load() + 1);

        timed (0, [&] { EXPECT_TRUE (processor.writeWidgetChannel ("step", i)); });
        timed (1, [&] { EXPECT_TRUE (processor.writeWidgetStringChannel ("word", "w" + juce::String (i))); });
        timed (2, [&] { EXPECT_TRUE (processor.sendScoreLine ("i 2 0 0 " + juce::String (i))); });
        timed (3, [&] { gain->setValue (static_cast<float> (i) / writes); });
    }

    const auto blocksDuringWrites = blocks.load() - blocksBefore;

    // A block makes at most 256 writes that name a channel: on a slow
    // machine (or under a sanitizer) they can all still wait here.
    constexpr int namedWrites = writes * 3 + 1;
    constexpr int blocksForTheRest = (namedWrites + 255) / 256;
    waitForBlocks (blocks.load() + blocksForTheRest + 3);
    stop = true;
    audio.join();
    ASSERT_FALSE (letGo.load()) << "a write waited for the lock";

    // Nothing runs the processor's timers here: a write left for later
    // would still wait.
    const auto arrived = EngineTest::getControl (processor, "arrived");
    const auto step = EngineTest::getControl (processor, "step");
    const auto lastEvent = EngineTest::getControl (processor, "lastEvent");
    const auto wrong = EngineTest::getControl (processor, "wrong");
    const auto word = EngineTest::getString (processor, "word");
    const auto gainValue = EngineTest::getControl (processor, "gain");

    EXPECT_EQ (arrived, writes);
    EXPECT_EQ (step, writes - 1);
    EXPECT_EQ (lastEvent, writes - 1);
    EXPECT_EQ (word, "w" + juce::String (writes - 1));
    EXPECT_EQ (wrong, 0.0);
    // The last value the host set, on the slider's steps.
    const auto lastGain = dynamic_cast<HostParameter&> (*gain).limit (static_cast<float> (writes - 1) / writes);
    EXPECT_NEAR (gainValue, lastGain, 1e-6);
    EXPECT_GE (blocksDuringWrites, writes / writesBetweenBlocks) << "the writes did not overlap the blocks";

    for (size_t kind = 0; kind < fastest.size(); ++kind)
        EXPECT_LT (fastest[kind], LockTurns::patience) << "write kind " << kind;
}
