// Cost of running an orchestra through the processor's processBlock against
// bare Csound (PerformKsmps on the same orchestra, same ksmps, same amount of
// audio), and a count of the heap allocations the processor makes on the
// audio thread once it runs steadily. Blocks run as a host wrapper runs them:
// under the processor's callback lock, with a MIDI buffer of the size the
// VST3 wrapper reserves, and with the message thread's pending messages
// delivered between blocks (their own allocations are not the audio
// thread's and are not counted).
//
// A second part plays a document on a real-time paced audio thread while the
// message thread reloads it 20 times, and reports the longest time the audio
// thread waited for the callback lock: a document of a few widgets, then one
// of 2,000.
//
// Each row also gives the CPU time per control period (us/k) of both. The
// synthesiser's target is a ratio: the processor adds next to nothing to real
// work. The pass-through's is what a control period costs through the
// processor beyond bare Csound (at most 0.2 us): bare Csound copies no audio
// in or out and takes no lock, so a ratio of its near-zero cost says little.
//
// Usage: vorrist_processor_benchmark [seconds of audio per run, default 10]
//                                    [text the orchestra's name must contain]
// Exit status: 1 when the processor allocated in steady state.

#include "CountingAllocator.h"
#include "ProcessorInspection.h"
#include "RealTimeThread.h"
#include "VorristPluginProcessor.h"
#include "WidgetData.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>

namespace juce
{
// The framework's own step of its Linux message loop: dispatches one pending
// message, or returns false when there is none.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr int sampleRate = 44100;
constexpr int repetitions = 7;

// What running the pass-through orchestra through the processor may cost
// beyond bare Csound, per control period.
constexpr double passThroughLimitMicroseconds = 0.2;

// CPU time of the calling thread, so that other work on the machine
// disturbs the figures as little as possible.
double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

struct Orchestra
{
    const char* name;
    juce::String body;
    juce::String score;
    double target; // the highest ratio; for the pass-through, unused
    double audioScale; // seconds of audio per run, relative to the command line's
    bool passesThrough = false; // judged by its cost per control period beyond bare Csound
};

juce::String makeDocument (const Orchestra& orchestra, int ksmps, const juce::String& options = {})
{
    return "<Vorrist>\nform caption(\"Benchmark\") size(400, 300)\n</Vorrist>\n<CsoundSynthesizer>\n<CsOptions>\n" + options
           + "\n</CsOptions>\n<CsInstruments>\nksmps = " + juce::String (ksmps) + "\nnchnls = 2\n0dbfs = 1\n"
           + orchestra.body + "\n</CsInstruments>\n<CsScore>\n" + orchestra.score + "\n</CsScore>\n</CsoundSynthesizer>\n";
}

Orchestra passThrough()
{
    // Costs so little that a run needs much more audio to be measurable.
    return { "pass-through", "instr 1\na1, a2 ins\nouts a1, a2\nendin", "i1 0 z", 0.0, 20.0, true };
}

// Sixteen held voices: a band-limited saw through a modulated ladder filter.
Orchestra synthesiser()
{
    juce::String score;

    for (int voice = 0; voice < 16; ++voice)
        score << "i1 0 36000 " << juce::String (55.0 * std::pow (2.0, voice / 4.0), 3) << " " << voice << "\n";

    return { "16-voice synthesiser",
             "instr 1\nkEnv linseg 0, 0.01, 1, 36000, 1\naSaw vco2 0.05, p4\n"
             "kCutoff = 800 + 600 * oscili:k(1, 0.2 + p5 / 20)\naLow moogladder aSaw, kCutoff, 0.4\n"
             "outs aLow * kEnv, aLow * kEnv\nendin",
             score, 1.05, 1.0 };
}

// A host transport that plays on, as a host's does.
struct BenchmarkPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        info.setIsPlaying (true);
        info.setTimeInSamples (samples);
        info.setTimeInSeconds (static_cast<double> (samples) / sampleRate);
        info.setPpqPosition (static_cast<double> (samples) / sampleRate * 2.0);
        return info;
    }

    juce::int64 samples = 0;
};

// What the message thread has pending: timer callbacks among them.
void deliverMessages()
{
    CountingAllocator::pause();

    for (int i = 0; i < 64 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }

    CountingAllocator::resume();
}

// The size of the MIDI buffer the VST3 wrapper hands to processBlock.
constexpr int hostMidiBufferBytes = 2048;

// One block as a host wrapper runs it.
void processLikeAWrapper (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedLock lock (processor.getCallbackLock());

    if (processor.isSuspended())
        buffer.clear();
    else
        processor.processBlock (buffer, midi);
}

std::unique_ptr<VorristPluginProcessor> makeProcessor (const juce::File& document, int blockSize)
{
    auto processor = std::make_unique<VorristPluginProcessor> (
        document, VorristPluginProcessor::getBusesForDocument (document.loadFileAsString()));
    juce::ValueTree form ("widget");
    WidgetData::setWidgetState (form, "form caption(\"Benchmark\") size(400, 300)", 1);
    processor->inspect().widgetTree().appendChild (form, nullptr);

    processor->inspect().hostSampleRate() = sampleRate;
    processor->setupAndCompileCsound (document, document.getParentDirectory(), sampleRate);
    processor->initAllCsoundChannels (processor->getWidgetTree());
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

struct Measurement
{
    double seconds;
    std::size_t allocations;
    int midiEventsOut = 0;
};

// Runs numBlocks host blocks through the processor, after one second of
// warm-up; measures the blocks after the warm-up.
Measurement runProcessor (const juce::File& document, int blockSize, int numBlocks,
                          std::function<void (juce::MidiBuffer&, int block)> addMidi = {},
                          std::function<void (VorristPluginProcessor&)> prepare = {},
                          std::function<void (VorristPluginProcessor&)> withMessages = {})
{
    auto processor = makeProcessor (document, blockSize);

    if (prepare)
        prepare (*processor);

    if (processor->inspect().compileResult() != 0)
    {
        std::fprintf (stderr, "%s does not compile\n", document.getFullPathName().toRawUTF8());
        std::exit (2);
    }

    BenchmarkPlayHead playHead;
    processor->setPlayHead (&playHead);

    // The signal stays in the buffer: what comes out of one block goes into
    // the next, as in a host's in-place chain, with no host work timed.
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (channel, i, 0.25f * std::sin (0.03f * static_cast<float> (i + channel)));

    juce::MidiBuffer midi;
    midi.ensureSize (hostMidiBufferBytes);

    int midiEventsOut = 0;

    // Messages are delivered about every 46 ms of audio, every other tick
    // of the processor's timers; the time that takes is not the processor's
    // (the clock is read around it, rarely enough not to weigh).
    const auto blocksBetweenDeliveries = std::max (1, 2048 / blockSize);
    double deliverySeconds = 0.0;

    const auto runBlocks = [&] (int count, int firstBlock)
    {
        for (int block = 0; block < count; ++block)
        {
            midi.clear();

            if (addMidi)
                addMidi (midi, firstBlock + block);

            processLikeAWrapper (*processor, buffer, midi);
            playHead.samples += blockSize;
            midiEventsOut += midi.getNumEvents();

            if (block % blocksBetweenDeliveries == 0)
            {
                const auto start = threadSeconds();
                deliverMessages();

                // What the message thread's timers do in real time, which
                // these faster blocks leave no time for.
                if (withMessages)
                {
                    CountingAllocator::pause();
                    withMessages (*processor);
                    CountingAllocator::resume();
                }

                deliverySeconds += threadSeconds() - start;
            }
        }
    };

    const auto warmUpBlocks = sampleRate / blockSize;
    runBlocks (warmUpBlocks, 0);

    CountingAllocator::start();
    deliverySeconds = 0.0;
    const auto start = threadSeconds();
    runBlocks (numBlocks, warmUpBlocks);
    const auto seconds = threadSeconds() - start - deliverySeconds;
    const auto allocations = CountingAllocator::stop();

    processor->setPlayHead (nullptr);
    return { seconds, allocations, midiEventsOut };
}

// The same orchestra, compiled the same way, driven by PerformKsmps alone.
Measurement runBareCsound (const juce::File& document, int blockSize, int numBlocks)
{
    Csound csound;
    csound.SetHostImplementedAudioIO (1, 0);
    csoundSetMessageCallback (csound.GetCsound(), [] (CSOUND*, int, const char*, va_list) {});
    csound.SetOption ("-n");
    csound.SetOption ("-d");
    csound.SetOption ("-b0");

    CSOUND_PARAMS params {};
    csound.GetParams (&params);
    params.sample_rate_override = sampleRate;
    params.nchnls_override = 2;
    params.nchnls_i_override = 2;
    csound.SetParams (&params);

    if (csound.Compile (document.getFullPathName().toRawUTF8()) != 0)
        std::exit (2);

    const auto ksmps = csound.GetKsmps();
    const auto periodsFor = [&] (int blocks) { return static_cast<juce::int64> (blocks) * blockSize / ksmps; };

    for (juce::int64 period = 0; period < periodsFor (sampleRate / blockSize); ++period)
        csound.PerformKsmps();

    CountingAllocator::start();
    const auto start = threadSeconds();

    for (juce::int64 period = 0; period < periodsFor (numBlocks); ++period)
        csound.PerformKsmps();

    const auto seconds = threadSeconds() - start;
    return { seconds, CountingAllocator::stop() };
}
struct ReloadMeasurement
{
    double longestWaitMs = 0.0;
    int reloads = 0;
    int blocks = 0;
    int lateBlocks = 0;
    std::size_t allocations = 0;
    bool realTime = false;
};

// A 128-sample block at 48 kHz every 2.67 ms on an audio thread that runs at
// real-time priority and takes the callback lock like a host wrapper, while
// this (the message) thread reloads the document.
ReloadMeasurement measureReloads (const juce::File& document, int numReloads)
{
    constexpr int rate = 48000;
    constexpr int blockSize = 128;
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (double (blockSize) / rate));

    auto processor = VorristPluginProcessor::createForDocument (document);
    processor->stopTimer();
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);

    ReloadMeasurement result;
    std::atomic<bool> running { true };
    std::atomic<double> longestWait { 0.0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (hostMidiBufferBytes);
        result.realTime = makeThisThreadRealTime();
        auto deadline = Clock::now();
        double longest = 0.0;

        while (running)
        {
            buffer.clear();
            midi.clear();

            const auto before = Clock::now();
            const juce::ScopedLock lock (processor->getCallbackLock());
            const auto waited = std::chrono::duration<double, std::milli> (Clock::now() - before).count();
            longest = std::max (longest, waited);

            if (! processor->isSuspended())
                processor->processBlock (buffer, midi);

            ++result.blocks;
            deadline += period;

            const juce::ScopedUnlock unlock (processor->getCallbackLock());

            if (Clock::now() > deadline)
                ++result.lateBlocks, deadline = Clock::now();
            else
                std::this_thread::sleep_until (deadline);
        }

        longestWait = longest;
    });

    for (; result.reloads < numReloads; ++result.reloads)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        processor->createCsound (processor->inspect().currentCsdFile(), false);
        processor->rebindAfterReload();
        deliverMessages();
    }

    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    running = false;
    audio.join();

    result.longestWaitMs = longestWait;
    return result;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    csoundInitialize (CSOUNDINIT_NO_SIGNAL_HANDLER | CSOUNDINIT_NO_ATEXIT);

    // The count is only worth something if the allocator really sees the
    // process's allocations.
    CountingAllocator::start();
    char* volatile ours = new char[16];
    delete[] ours;
    const auto own = CountingAllocator::stop();

    CountingAllocator::start();
    {
        Csound probe;
        probe.CreateMessageBuffer (0);
        probe.DestroyMessageBuffer();
    }
    const auto csounds = CountingAllocator::stop();

    if (own != 1 || csounds == 0)
    {
        std::fprintf (stderr, "The counting allocator does not see this program's allocations\n");
        return 2;
    }

    const auto audioSeconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 10.0;
    const juce::String only = argc > 2 ? argv[2] : "";
    const auto folder = juce::File::createTempFile ("_vorrist_benchmark");
    folder.createDirectory();

    // Engine messages and the processor's log lines stay out of the table.
    struct Quiet : juce::Logger
    {
        void logMessage (const juce::String&) override {}
    } quiet;
    juce::Logger::setCurrentLogger (&quiet);

    std::printf ("Processor against bare Csound: CPU time per second of audio at %d Hz, best of %d runs\n"
                 "(%.0f s of audio per run at ksmps 32, a fifth at ksmps 1, 20 times more for the pass-through)\n\n",
                 sampleRate, repetitions, audioSeconds);
    std::printf ("%-22s %6s %6s %14s %14s %7s %7s %14s %14s %12s\n", "orchestra", "ksmps", "block", "processor ms/s",
                 "Csound ms/s", "ratio", "target", "processor us/k", "Csound us/k", "allocations");

    std::size_t steadyAllocations = 0;
    bool allWithinTarget = true;
    double passThroughExcess = 0.0; // the most a control period of the pass-through cost beyond bare Csound, in us

    // A first, untimed run brings the processor up to speed (clock, caches).
    {
        const auto document = folder.getChildFile ("WarmUp.csd");
        document.replaceWithText (makeDocument (synthesiser(), 32));
        runProcessor (document, 512, 2 * sampleRate / 512);
        runBareCsound (document, 512, 2 * sampleRate / 512);
    }

    for (const auto& orchestra : { passThrough(), synthesiser() })
    {
        if (! juce::String (orchestra.name).contains (only))
            continue;

        for (const auto ksmps : { 32, 1 })
        {
            const auto document = folder.getChildFile ("Bench.csd");
            document.replaceWithText (makeDocument (orchestra, ksmps));

            for (const auto blockSize : { 64, 512 })
            {
                // Fewer seconds at ksmps 1, where a run costs far more.
                const auto seconds = orchestra.audioScale * (ksmps == 1 ? std::max (1.0, audioSeconds / 5) : audioSeconds);
                const auto numBlocks = static_cast<int> (seconds * sampleRate / blockSize);
                auto processorBest = 1.0e9, bareBest = 1.0e9;
                std::size_t allocations = 0;

                for (int run = 0; run < repetitions; ++run)
                {
                    const auto processor = runProcessor (document, blockSize, numBlocks);
                    const auto bare = runBareCsound (document, blockSize, numBlocks);
                    processorBest = std::min (processorBest, processor.seconds);
                    bareBest = std::min (bareBest, bare.seconds);
                    allocations += processor.allocations;
                }

                const auto audio = static_cast<double> (numBlocks) * blockSize / sampleRate;
                const auto ratio = processorBest / bareBest;
                steadyAllocations += allocations;

                // The same CPU time per control period (us/k), in microseconds.
                const auto periods = audio * sampleRate / ksmps;
                const auto processorPeriod = 1.0e6 * processorBest / periods;
                const auto barePeriod = 1.0e6 * bareBest / periods;
                const auto target = orchestra.passesThrough
                                        ? juce::String::formatted ("+%.2fus", passThroughLimitMicroseconds)
                                        : juce::String (orchestra.target, 2);

                if (orchestra.passesThrough)
                {
                    passThroughExcess = std::max (passThroughExcess, processorPeriod - barePeriod);
                    allWithinTarget = allWithinTarget && processorPeriod - barePeriod <= passThroughLimitMicroseconds;
                }
                else
                {
                    allWithinTarget = allWithinTarget && ratio <= orchestra.target;
                }

                std::printf ("%-22s %6d %6d %14.2f %14.2f %7.3f %7s %14.3f %14.3f %12zu\n", orchestra.name, ksmps,
                             blockSize, 1000.0 * processorBest / audio, 1000.0 * bareBest / audio, ratio,
                             target.toRawUTF8(), processorPeriod, barePeriod, allocations);
                std::fflush (stdout);
            }
        }
    }

    // MIDI both ways: host notes into a MIDI-driven synthesiser that also
    // echoes each note to the host.
    const auto midiDocument = folder.getChildFile ("Midi.csd");
    midiDocument.replaceWithText (makeDocument (
        { "MIDI", "massign 0, 2\ninstr 2\niNote notnum\nnoteondur 1, iNote, 100, 0.05\naSaw vco2 0.05, cpsmidinn(iNote)\n"
                  "aEnv madsr 0.01, 0.1, 0.5, 0.1\nouts aSaw * aEnv, aSaw * aEnv\nendin",
          "f0 36000", 0.0, 1.0 },
        32, "-M0 -Q0"));

    const auto midi = runProcessor (midiDocument, 256, static_cast<int> (audioSeconds * sampleRate / 256),
                                    [] (juce::MidiBuffer& buffer, int block)
                                    {
                                        const auto note = 40 + block % 40;
                                        buffer.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 10);
                                        buffer.addEvent (juce::MidiMessage::noteOff (1, note), 200);
                                    });
    steadyAllocations += midi.allocations;

    std::printf ("\nMIDI in and out, block 256: %d events out, %zu allocations\n", midi.midiEventsOut, midi.allocations);

    // The widget setters at control rate, every control period, in "queue"
    // GUI mode with the widget-update drain running between blocks as the
    // processor's timer runs it: numbers, an array, texts longer than a
    // short string keeps in place, a value.
    const auto settersDocument = folder.getChildFile ("Setters.csd");
    settersDocument.replaceWithText (makeDocument (
        { "widget setters",
          "instr 1\nkCount init 0\nkCount += 1\nkBounds[] fillarray 10, 10, 100, 20\n"
          "vorristSetValue \"gain\", kCount % 100\n"
          "vorristSet 1, \"gain\", \"bounds\", 10, 10, kCount % 50, 20\n"
          "vorristSet 1, \"meter\", \"bounds\", kBounds\n"
          "vorristSet 1, \"label\", \"text\", \"a text longer than a short string holds\"\n"
          "vorristSet 1, \"label\", \"colour(255, 0, 0) fontColour(0, 0, 0) alpha(0.5)\"\n"
          "vorristSetValue \"name\", \"a value longer than a short string holds\", 1\nendin",
          "i1 0 36000", 0.0, 1.0 },
        32));

    const auto setters = runProcessor (settersDocument, 256, static_cast<int> (audioSeconds * sampleRate / 256), {},
                                       [] (VorristPluginProcessor& processor) { processor.inspect().guiUpdateMode() = 0; },
                                       [] (VorristPluginProcessor& processor) { processor.getIdentifierDataFromCsound(); });
    steadyAllocations += setters.allocations;
    std::printf ("vorristSet and vorristSetValue every control period (GUI mode queue), block 256: %zu allocations\n",
                 setters.allocations);
    // 100 values a control period for 100 widgets of changing names, as the
    // orchestra of a busy queue-mode document sets them, against the same
    // names written with chnset and against the loop alone: the CPU time of
    // one call beyond the loop, best of the runs.
    {
        const auto loop = [] (const char* call)
        {
            return "instr 1\nkPhase = oscili:k(0.5, 0.5) + 0.5\nkIndex = 0\nwhile kIndex < 100 do\n  SName sprintfk \"knob%d\", kIndex * 20\n"
                   + juce::String (call) + "\n  kIndex += 1\nod\nendin";
        };

        const auto perCall = [&] (const char* name, const char* call)
        {
            const auto document = folder.getChildFile (juce::String (name) + ".csd");
            document.replaceWithText (makeDocument ({ name, loop (call), "i1 0 36000", 0.0, 1.0 }, 32));
            const auto numBlocks = static_cast<int> (audioSeconds * sampleRate / 128);
            auto best = 1.0e9;

            for (int run = 0; run < repetitions; ++run)
                best = std::min (best, runProcessor (document, 128, numBlocks, {},
                                                     [] (VorristPluginProcessor& processor) { processor.inspect().guiUpdateMode() = 0; },
                                                     [] (VorristPluginProcessor& processor) { processor.getIdentifierDataFromCsound(); })
                                           .seconds);

            const auto calls = 100.0 * numBlocks * 128 / 32;
            return std::pair { best, calls };
        };

        const auto [alone, calls] = perCall ("loop", "");
        const auto [chnset, chnsetCalls] = perCall ("chnset", "  chnset kPhase, SName");
        const auto [setValue, setValueCalls] = perCall ("setvalue", "  vorristSetValue SName, kPhase");
        std::printf ("100 calls a control period (GUI mode queue, the drain between blocks), CPU per call beyond the loop: "
                     "chnset %.3f us, vorristSetValue %.3f us\n",
                     1.0e6 * (chnset - alone) / chnsetCalls, 1.0e6 * (setValue - alone) / setValueCalls);
        juce::ignoreUnused (calls);
    }

    std::printf ("Heap allocations on the audio thread in steady state (messages delivered between blocks): %zu\n",
                 steadyAllocations);
    std::printf ("Within target (the pass-through per control period, the others by ratio): %s\n",
                 allWithinTarget ? "yes" : "no");

    if (only.isEmpty() || juce::String (passThrough().name).contains (only))
        std::printf ("Pass-through cost per control period above bare Csound: at most %.3f us "
                     "(target: at most %.1f us; %s)\n",
                     passThroughExcess, passThroughLimitMicroseconds,
                     passThroughExcess <= passThroughLimitMicroseconds ? "within target" : "not within target");

    // Reloads during playback: the synthesiser, with a few widgets that each
    // load initialises, then with 2,000 of them (host parameters, each
    // bound to its new widget on every reload). In "queue" mode the GUI
    // sync, which reads every widget's channel, does not run: the wait is
    // the reload's alone.
    struct ReloadCase
    {
        int numSliders;
        const char* guiMode;
    };

    for (const auto& [numSliders, guiMode] : { ReloadCase { 1, "polling" }, ReloadCase { 2000, "polling" },
                                                ReloadCase { 2000, "queue" } })
    {
        juce::String widgets ("form caption(\"Benchmark\") size(400, 300) guiMode(\"" + juce::String (guiMode) + "\")\n"
                              "combobox bounds(0, 30, 100, 20) channel(\"choice\") channelType(\"string\") "
                              "text(\"a\", \"b\") value(\"x\")");

        for (int slider = 0; slider < numSliders; ++slider)
            widgets << "\nhslider bounds(0, 0, 100, 20) channel(\"gain" << (slider == 0 ? juce::String() : juce::String (slider))
                    << "\") range(0, 1, 0.5)";

        const auto document = folder.getChildFile ("Reload.csd");
        document.replaceWithText (
            makeDocument (synthesiser(), 32).replace ("form caption(\"Benchmark\") size(400, 300)", widgets));

        const auto reloads = measureReloads (document, 20);
        std::printf ("\nReloads during playback of a document of %d widgets, GUI mode %s (48 kHz, 128-sample blocks): "
                     "%d reloads, %d blocks, %d late\n",
                     numSliders + 2, guiMode, reloads.reloads, reloads.blocks, reloads.lateBlocks);
        std::printf ("Longest wait of the audio thread for the callback lock: %.3f ms (target: at most 1 ms; %s)\n",
                     reloads.longestWaitMs, realTimeNote (reloads.realTime));
    }

    juce::Logger::setCurrentLogger (nullptr);
    folder.deleteRecursively();
    return steadyAllocations == 0 ? 0 : 1;
}
