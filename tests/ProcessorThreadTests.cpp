// The processor used from several threads at once, as hosts do: blocks on an
// audio thread under the callback lock, reloads on the message thread,
// prepareToPlay and destruction on host threads.

#include "EngineTestHelpers.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <dlfcn.h>

using namespace EngineTest;

namespace
{
using Clock = std::chrono::steady_clock;

// What a host wrapper does around each block.
bool processLikeAWrapper (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedLock lock (processor.getCallbackLock());

    if (processor.isSuspended())
    {
        buffer.clear();
        return false;
    }

    processor.processBlock (buffer, midi);
    return true;
}

// A tone the orchestra plays whatever the rate, read back after each block;
// widgets whose channels every load initialises.
const juce::String toneDocument = EngineTest::makeDocument (
    "form caption(\"Threads\") size(300, 200) guiRefresh(2)\n"
    "hslider bounds(0, 0, 100, 20) channel(\"gain\") range(0, 1, 0.5)\n"
    "combobox bounds(0, 30, 100, 20) channel(\"choice\") channelType(\"string\") text(\"a\", \"b\") value(\"x\")",
    "ksmps = 16\nnchnls = 2\n0dbfs = 1\ninstr 1\nkGain chnget \"gain\"\naTone oscili 0.5 * kGain, 440\n"
    "outs aTone, aTone\nendin",
    "i1 0 z");
} // namespace

TEST (ProcessorThreads, BlocksKeepFlowingWhileTheDocumentIsReloadedAndPreparedAgain)
{
    ScratchFolder folder;
    const auto document = folder.write ("Threads.csd", toneDocument);

    LogCapture log;
    auto processor = VorristPluginProcessor::createForDocument (document);
    processor->stopTimer();
    processor->prepareToPlay (44100.0, 256);
    ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<int> soundingBlocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;

        while (running)
        {
            buffer.clear();
            midi.clear();

            if (processLikeAWrapper (*processor, buffer, midi))
            {
                ++blocks;

                if (buffer.getMagnitude (0, 0, 256) > 0.1f)
                    ++soundingBlocks;
            }

            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    std::thread host ([&]
    {
        for (int i = 0; running; ++i)
        {
            processor->prepareToPlay (i % 2 == 0 ? 48000.0 : 44100.0, 256);
            std::this_thread::sleep_for (std::chrono::milliseconds (40));
        }
    });

    // This thread is the message thread: reloads, and what the timer does.
    // At least three seconds, five reloads and a hundred blocks, however
    // slow the build and however busy the machine (for a minute at most).
    int reloads = 0;
    const auto giveUp = Clock::now() + std::chrono::seconds (60);

    for (const auto end = Clock::now() + std::chrono::seconds (3);
         (Clock::now() < end || reloads < 5 || blocks.load() <= 100) && Clock::now() < giveUp; ++reloads)
    {
        processor->createCsound (processor->inspect().currentCsdFile(), false);
        processor->serviceAudioThreadRequests();
        processor->takeCsoundMessages();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    running = false;
    host.join();
    audio.join();

    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (soundingBlocks.load(), blocks.load() / 2) << "reloads do not silence the output";
    EXPECT_FALSE (log.text().contains ("could not compile")) << log.text();

    // And it still plays.
    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 256);
    juce::MidiBuffer midi;

    for (int block = 0; block < 20; ++block)
        processLikeAWrapper (*processor, buffer, midi);

    EXPECT_GT (buffer.getMagnitude (0, 0, 256), 0.1f);
}

TEST (ProcessorThreads, AReloadBuildsItsEngineWhileTheOldOnePlaysAndTheLockIsFree)
{
    // The orchestra calls the test library's hook in its header code (while
    // the document compiles) and when instr 1 starts (in the new engine's
    // first control periods). Each time, another thread stands in for the
    // host's audio thread: it takes the callback lock and plays blocks. The
    // old orchestra also sets a widget in every control period; the new one
    // does not.
    ScratchFolder folder;
    const auto library = copyTestOpcodes (folder.folder.getChildFile ("opcodes"));
    const auto hookedDocument = [] (const juce::String& widgetSetter)
    {
        return makeDocument ("form size(100, 100) opcodeDir(\"opcodes\") guiMode(\"queue\")\n"
                             "label bounds(0, 0, 50, 20) channel(\"name\")",
                             "ksmps = 16\nnchnls = 2\n0dbfs = 1\nvorristTestHook\ninstr 1\nvorristTestHook\n"
                                 + widgetSetter + "\naTone oscili 0.5, 440\nouts aTone, aTone\nendin",
                             "i1 0 z");
    };
    const auto document = folder.write ("Hooked.csd", hookedDocument ("vorristSet 1, \"name\", \"text\", \"old\""));

    // The library stays loaded, with its hook, while engines come and go.
    auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW);
    ASSERT_NE (handle, nullptr) << dlerror();
    using Hook = void (*) (void*);
    auto* setHook = reinterpret_cast<void (*) (Hook, void*)> (dlsym (handle, "vorristTestSetHook"));
    ASSERT_NE (setHook, nullptr);

    LogCapture log;
    auto processor = VorristPluginProcessor::createForDocument (document);
    processor->stopTimer();
    processor->prepareToPlay (44100.0, 256);
    ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();

    struct Visit
    {
        bool lockFree = false;
        bool oldEngineRuns = false;
        float level = 0.0f;
    };

    struct Context
    {
        VorristPluginProcessor& processor;
        const Csound* oldEngine;
        std::vector<Visit> visits;
    };

    Context context { *processor, processor->inspect().engine(), {} };

    setHook ([] (void* opaque)
    {
        auto& c = *static_cast<Context*> (opaque);
        Visit visit;

        std::thread audio ([&]
        {
            auto& lock = c.processor.getCallbackLock();
            visit.lockFree = lock.tryEnter();

            if (! visit.lockFree)
                return;

            visit.oldEngineRuns = c.processor.inspect().engine() == c.oldEngine && ! c.processor.isSuspended();
            juce::AudioBuffer<float> buffer (c.processor.getTotalNumOutputChannels(), 256);
            juce::MidiBuffer midi;

            for (int block = 0; block < 2; ++block)
            {
                buffer.clear();
                c.processor.processBlock (buffer, midi);
            }

            visit.level = buffer.getMagnitude (0, 0, 256);
            lock.exit();
        });

        audio.join();
        c.visits.push_back (visit);
    }, &context);

    document.replaceWithText (hookedDocument (""));
    processor->createCsound (processor->inspect().currentCsdFile(), false);
    setHook (nullptr, nullptr);
    dlclose (handle);

    ASSERT_EQ (context.visits.size(), 2u) << "in the header code and when instr 1 starts\n" << log.text();

    for (const auto& visit : context.visits)
    {
        EXPECT_TRUE (visit.lockFree);
        EXPECT_TRUE (visit.oldEngineRuns);
        EXPECT_GT (visit.level, 0.1f) << "the old engine goes on playing";
    }

    EXPECT_EQ (processor->inspect().compileResult(), 0);
    EXPECT_NE (processor->inspect().engine(), context.oldEngine) << "swapped in once built";

    // What the old orchestra set while the new one was built waits for no
    // widget of the new one.
    EXPECT_TRUE (processor->inspect().identifierUpdates().empty());
}

TEST (ProcessorThreads, DestructionWaitsForMessageThreadWorkThatAlreadyRuns)
{
    // The identifier sync of "queue" mode stands in for any timer work: it
    // starts on the message thread, and the host releases the plug-in on its
    // own thread meanwhile.
    struct Outcome
    {
        std::atomic<bool> started { false };
        std::atomic<bool> destroyed { false };
        std::atomic<bool> sawDestruction { true };
    };

    struct SlowSync : VorristPluginProcessor
    {
        SlowSync (const juce::File& document, Outcome& result)
            : VorristPluginProcessor (document, getBusesForDocument (toneDocument)), outcome (result)
        {
        }

        ~SlowSync() override
        {
            stopMessageThreadWork();
            outcome.destroyed = true;
        }

        void getIdentifierDataFromCsound() override
        {
            outcome.started = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
            outcome.sawDestruction = outcome.destroyed.load();
        }

        Outcome& outcome;
    };

    ScratchFolder folder;
    Outcome outcome;
    auto processor = std::make_unique<SlowSync> (folder.write ("Slow.csd", toneDocument), outcome);
    processor->inspect().guiUpdateMode() = 0;

    std::thread messageThread ([sync = processor.get()] { sync->timerCallback(); });

    while (! outcome.started)
        std::this_thread::yield();

    processor.reset();
    messageThread.join();

    EXPECT_FALSE (outcome.sawDestruction) << "the work ran to its end before the processor went";
}

TEST (ProcessorThreads, ReleasedOnAHostThreadWhileItsTimersRunOnTheMessageThread)
{
    // The host makes and releases instances on a thread of its own while the
    // message thread runs their timers, as the LV2 wrapper does: a timer
    // callback that the message thread has begun may not outlive the
    // instance (the sanitizer builds see it if it does). A timer of the
    // same period, started with each instance, shows that the message
    // thread ran timers while the instance lived.
    struct Probe : juce::Timer
    {
        void timerCallback() override { ++calls; }
        std::atomic<int> calls { 0 };
    };

    ScratchFolder folder;
    const auto document = folder.write ("Timers.csd", toneDocument);
    LogCapture quiet;
    constexpr int instances = 12;
    std::vector<std::unique_ptr<Probe>> probes; // destroyed on the message thread
    std::atomic<bool> done { false };
    std::atomic<int> instancesBesideTimers { 0 };

    for (int i = 0; i < instances; ++i)
        probes.push_back (std::make_unique<Probe>());

    std::thread host ([&]
    {
        for (int i = 0; i < instances; ++i)
        {
            auto processor = VorristPluginProcessor::createForDocument (document);
            auto& probe = *probes[static_cast<size_t> (i)];
            probe.startTimer (20);
            const auto wanted = 2 + i % 3;
            const auto start = Clock::now();

            while (probe.calls < wanted && Clock::now() - start < std::chrono::seconds (60))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            if (probe.calls >= wanted)
                ++instancesBesideTimers;

            std::this_thread::sleep_for (std::chrono::milliseconds (i % 7));
            processor.reset();
            probe.stopTimer();
        }

        done = true;
    });

    while (! done)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

    host.join();
    EXPECT_EQ (instancesBesideTimers.load(), instances) << "the message thread ran timers while each instance lived";
}
