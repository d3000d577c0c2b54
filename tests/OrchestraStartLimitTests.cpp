// Orchestras whose initialisation takes long or never ends: the host's call
// waits for it a bounded time past the orchestra's start, then the start goes
// on by itself while the plug-in is silent; it plays once the init ends,
// unless a reload replaced it meanwhile.

#include "EngineTestHelpers.h"
#include "ModuleLifetime.h"
#include "StartThreads.h"
#include "VorristPluginEditor.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include <dlfcn.h>

using namespace EngineTest;

namespace
{
using Clock = std::chrono::steady_clock;

const juce::String slider = "form size(100, 100)\nhslider bounds(0, 0, 100, 20) channel(\"depth\") range(0, 1, 0.5)";
const juce::String header = "ksmps = 32\nnchnls = 2\n0dbfs = 1\n";
const juce::String passThrough = "instr 1\naL, aR ins\nouts aL, aR\nendin\n";

// Plays a steady 0.25 instead of its input: which orchestra plays is heard.
const juce::String steady = "instr 1\nouts a(0.25), a(0.25)\nendin\n";

// What a host's call may wait for beyond the bound (the build's own waits
// for files and locks), and a release of the processor at all.
constexpr double marginSeconds = 1.0;

// An init that writes `started` as it begins, then runs until `release`
// exists: in the header code, or in an instrument started at time 0. The
// header's loop reads a widget on every pass: it keeps calling into the
// plug-in while the host has stopped waiting for it.
struct SlowStart
{
    const char* what;
    bool inHeader;

    juce::String orchestra (const juce::File& started, const juce::File& release) const
    {
        const auto loop = "fprints \"" + started.getFullPathName() + "\", \"started\"\n"
                          "while filevalid:i(\"" + release.getFullPathName() + "\") == 0 do\n"
                          "iDepth vorristGetValue \"depth\"\n"
                          "od\n";

        if (inHeader)
            return header + loop + steady;

        return header + steady + "instr 2\n" + loop + "endin\n";
    }

    juce::String score() const { return inHeader ? "i1 0 z" : "i1 0 z\ni2 0 1"; }
};

const std::vector<SlowStart> slowStarts { { "header code", true }, { "an event at time 0", false } };

// The loudest output sample of eight blocks with a sine of amplitude 0.5 in,
// run as a host wrapper runs them.
float play (VorristPluginProcessor& processor)
{
    constexpr int blockSize = 256;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    float loudest = 0.0f;

    for (int block = 0, sample = 0; block < 8; ++block)
    {
        for (int i = 0; i < blockSize; ++i, ++sample)
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, 0.5f * static_cast<float> (std::sin (0.05 * sample)));

        midi.clear();

        {
            // As a host wrapper runs a block.
            const juce::ScopedLock lock (processor.getCallbackLock());

            if (! processor.isSuspended())
                processor.processBlock (buffer, midi);
            else
                buffer.clear();
        }

        loudest = juce::jmax (loudest, buffer.getMagnitude (0, blockSize));
    }

    return loudest;
}

// Plays until the output is that loud, for at most `seconds`.
bool playsWithin (VorristPluginProcessor& processor, float level, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double> (seconds);

    while (Clock::now() < end)
    {
        if (std::abs (play (processor) - level) < 0.02f)
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return false;
}

// The seconds a call takes past the moment `started` appears (negative when
// it never appeared). The init is let go once the call has returned, or
// after a while should the call wait for it. What the call waited for (the
// init, a lock) is kept in `waited`: a busy machine makes a call slower,
// while its waits are the bound's.
struct TimedStart
{
    // The two files, in `folder`.
    explicit TimedStart (const juce::File& folder)
        : started (folder.getChildFile ("started.txt")), release (folder.getChildFile ("release.txt"))
    {
    }

    double secondsPastStart (const std::function<void()>& call)
    {
        const TestSupport::CallTimer timer;
        std::atomic<bool> returned { false };
        std::atomic<Clock::rep> startedAt { 0 };
        std::thread watcher ([&]
                             {
                                 const auto end = Clock::now() + std::chrono::seconds (60);

                                 while (! returned && Clock::now() < end)
                                 {
                                     if (startedAt == 0 && started.existsAsFile())
                                         startedAt = Clock::now().time_since_epoch().count();

                                     std::this_thread::sleep_for (std::chrono::milliseconds (1));
                                 }

                                 if (! returned)
                                     release.create();
                             });

        call();
        const auto returnedAt = Clock::now();
        waited = timer.waited();
        took = timer.took();
        returned = true;
        watcher.join();

        if (startedAt == 0)
            return -1.0;

        return std::chrono::duration<double> (returnedAt - Clock::time_point (Clock::duration (startedAt.load()))).count();
    }

    juce::File started, release;
    double waited = 0.0, took = 0.0;
};

const auto limit = static_cast<double> (EngineProcessor::orchestraStartLimitSeconds);
const juce::String goesOn = "has not finished its initialisation within";
} // namespace

TEST (OrchestraStartLimit, AStartBeyondTheBoundLetsTheHostGoOnAndPlaysOnceItsInitEnds)
{
    for (const auto& c : slowStarts)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder folder;
        TimedStart timed (folder.folder);
        const auto slow = folder.write ("Slow.csd", makeDocument (slider, c.orchestra (timed.started, timed.release), c.score()));

        LogCapture log;
        auto processor = VorristPluginProcessor::createForDocument (slow);
        processor->stopTimer();
        processor->setEditorFactory (&VorristPluginEditor::create);

        // The host's call waits for the init for the bound and returns, with
        // the init still running.
        const auto past = timed.secondsPastStart ([&] { processor->prepareToPlay (44100.0, 256); });
        ASSERT_GE (past, 0.0) << log.text();
        EXPECT_GE (timed.took, limit);
        EXPECT_GE (timed.waited, limit - 0.1);
        EXPECT_LT (timed.waited, limit + marginSeconds) << "it took " << timed.took << " s";
        EXPECT_FALSE (timed.release.existsAsFile());
        EXPECT_TRUE (log.text().contains (goesOn)) << log.text();

        // Meanwhile the plug-in is silent and goes on working.
        EXPECT_EQ (play (*processor), 0.0f);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        EXPECT_NE (editor, nullptr);
        editor.reset();

        juce::MemoryBlock state;
        processor->getStateInformation (state);
        EXPECT_GT (state.getSize(), 0u);

        // The init ends: the orchestra plays, without another call.
        ASSERT_TRUE (timed.release.create());
        EXPECT_TRUE (playsWithin (*processor, 0.25f, 30.0)) << log.text();
        EXPECT_EQ (processor->inspect().compileResult(), 0);
        EXPECT_TRUE (log.text().contains ("has finished its initialisation and plays")) << log.text();

        // A reload starts in time and plays at once.
        const auto good = folder.write ("Good.csd", makeDocument (slider, header + passThrough, "i1 0 z"));
        processor->createCsound (good, false);
        EXPECT_TRUE (playsWithin (*processor, 0.5f, 1.0));
        EXPECT_TRUE (waitForStarts());
    }
}

TEST (OrchestraStartLimit, AReloadReplacesAStartThatHasNotEnded)
{
    for (const auto& c : slowStarts)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder folder;
        TimedStart timed (folder.folder);
        const auto slowText = makeDocument (slider, c.orchestra (timed.started, timed.release), c.score());
        const auto goodText = makeDocument (slider, header + passThrough, "i1 0 z");
        const auto document = folder.write ("Reloaded.csd", goodText);

        LogCapture log;
        auto processor = VorristPluginProcessor::createForDocument (document);
        processor->stopTimer();
        processor->prepareToPlay (44100.0, 256);
        ASSERT_EQ (processor->inspect().compileResult(), 0) << log.text();
        EXPECT_TRUE (playsWithin (*processor, 0.5f, 1.0));

        // A reload whose init does not end: the reload returns within the
        // bound past its start, and the plug-in is silent meanwhile.
        ASSERT_TRUE (document.replaceWithText (slowText));
        const auto past = timed.secondsPastStart ([&] { processor->createCsound (document, false); });
        ASSERT_GE (past, 0.0) << log.text();
        EXPECT_LT (timed.waited, limit + marginSeconds) << "it took " << timed.took << " s";
        EXPECT_NE (processor->inspect().compileResult(), 0);
        EXPECT_EQ (play (*processor), 0.0f);

        // The next reload replaces it: its orchestra plays, and the one
        // replaced never does, even once its init ends.
        ASSERT_TRUE (document.replaceWithText (goodText));
        processor->createCsound (document, false);
        EXPECT_EQ (processor->inspect().compileResult(), 0) << log.text();
        EXPECT_TRUE (log.text().contains ("had not finished its initialisation when it was replaced")) << log.text();
        ASSERT_TRUE (timed.release.create());
        ASSERT_TRUE (waitForStarts());
        EXPECT_TRUE (playsWithin (*processor, 0.5f, 1.0));
        EXPECT_FALSE (log.text().contains ("has finished its initialisation and plays")) << log.text();
    }
}

TEST (OrchestraStartLimit, TheHostsReleaseReplacesAStartThatHasNotEnded)
{
    // In the header code the start has called nothing of the processor's
    // own class yet; in an event at time 0 it has planned and written the
    // widgets' channels through it.
    for (const auto& c : slowStarts)
    {
        SCOPED_TRACE (c.what);
        ScratchFolder folder;
        TimedStart timed (folder.folder);
        const auto slow = folder.write ("Slow.csd", makeDocument (slider, c.orchestra (timed.started, timed.release), c.score()));

        {
            LogCapture log;
            auto processor = VorristPluginProcessor::createForDocument (slow);
            processor->stopTimer();
            EXPECT_GE (timed.secondsPastStart ([&] { processor->prepareToPlay (44100.0, 256); }), 0.0);
            EXPECT_LT (timed.waited, limit + marginSeconds) << "it took " << timed.took << " s";

            // The start's thread outlives the host's call: the binary that
            // runs it stays loaded, whatever the host unloads.
            EXPECT_TRUE (ModuleLifetime::isKeptLoaded());

            // The host releases the plug-in while the init runs: at once,
            // with the start's watchdog ended and joined.
            const TestSupport::CallTimer releasing;
            processor.reset();
            EXPECT_LT (releasing.waited(), marginSeconds) << "it took " << releasing.took() << " s";
            EXPECT_EQ (StartThreads::running(), 1);
        }

        // The init's end then reaches nothing that is gone, and its thread
        // destroys the engine and ends.
        ASSERT_TRUE (timed.release.create());
        EXPECT_TRUE (waitForStarts());
    }
}

TEST (OrchestraStartLimit, ABinaryThatAsksToBeKeptStaysLoadedWhenItsHostUnloadsIt)
{
    const auto* const path = VORRIST_TEST_KEPT_MODULE;

    // Unloaded as usual while nothing asked.
    auto* handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    ASSERT_EQ (dlclose (handle), 0);
    EXPECT_EQ (dlopen (path, RTLD_NOW | RTLD_NOLOAD), nullptr);

    // Kept once it asked, though the host lets go of it.
    handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    auto* const keep = reinterpret_cast<void (*)()> (dlsym (handle, "keepThisModuleLoaded"));
    ASSERT_NE (keep, nullptr);
    keep();
    ASSERT_EQ (dlclose (handle), 0);
    auto* const still = dlopen (path, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE (still, nullptr);

    if (still != nullptr)
        dlclose (still);
}
