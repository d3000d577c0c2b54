// What the host's state calls cost as the state grows, and what an
// orchestra that makes a widget every control period costs the audio.
//
// Tables:
// - "controls": a save and a restore of documents of 1,000, 10,000 and
//   100,000 sliders, first with no audio running (the save reads the
//   orchestra under the lock, a slice at a time), then with blocks running
//   in real time on an audio thread (the blocks copy what the save reads);
//   the time per control should stay flat.
// - "line breaks": a restore of the state the plug-in writes for a text
//   editor whose channel holds 262,144, 1,048,576 and 4,194,304 line breaks
//   (and the same counts of CR LF pairs, and of a mix of tabs, quotes, &
//   and <); the time per line break should stay flat.
// - "widget every control period": an orchestra that makes a widget in
//   every control period (ksmps 32 at 44.1 kHz) for 10 seconds, blocks of
//   512 samples in real time, the host saving twice a second; prints the
//   blocks that came late, the longest block, the widgets made and whether
//   each save read the orchestra's values.
//
// Usage: vorrist_state_benchmark [repetitions, default 3] [text the table's name must contain]

#include "VorristPluginProcessor.h"
#include "ProcessorInspection.h"
#include "MessageLoop.h"
#include "RealTimeThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using bench::Clock;
using bench::millisecondsSince;
using bench::runMessages;

// Each call overwrites the same Benchmark.csd in the folder, so only the newest document exists on
// disk at a time. The header states ksmps, nchnls and 0dbfs but no sample rate; the rate is given
// to the processor in load.
juce::File writeDocument (const juce::File& folder, const juce::String& widgetLines, const juce::String& orchestra,
                          int ksmps = 32)
{
    const auto file = folder.getChildFile ("Benchmark.csd");
    juce::MemoryOutputStream text;
    text << "<Vorrist>\nform caption(\"Benchmark\") size(400, 300)\n" << widgetLines
         << "\n</Vorrist>\n<CsoundSynthesizer>\n<CsOptions>\n-n -d\n</CsOptions>\n<CsInstruments>\n"
         << "ksmps = " << ksmps << "\nnchnls = 2\n0dbfs = 1\n" << orchestra
         << "\n</CsInstruments>\n<CsScore>\n</CsScore>\n</CsoundSynthesizer>\n";
    file.replaceWithText (text.toString());
    return file;
}

// The rate and block size are set before prepareToPlay, and both happen before a PacedAudioThread
// may call processBlock. Use the same two numbers for that thread, or its period will not match
// what the processor was prepared for.
std::unique_ptr<VorristPluginProcessor> load (const juce::File& document, int rate, int blockSize)
{
    auto processor = VorristPluginProcessor::createForDocument (document);
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);
    return processor;
}

// Blocks of blockSize samples at `rate`, each started on time, under the
// callback lock as a host wrapper runs them.
class PacedAudioThread
{
public:
    // The period is the time one block lasts: 1000 * 512 / 44100 is about 11.6 ms, and 1000 * 128
    // / 48000 about 2.7 ms. The thread starts in the body, once every member is initialised,
    // because run() uses them at once.
    PacedAudioThread (VorristPluginProcessor& processorToRun, int rate, int samplesPerBlock)
        : processor (processorToRun), blockSize (samplesPerBlock), periodMs (1000.0 * blockSize / rate)
    {
        // Must come before the thread starts: run() stores times only up to this capacity, so the
        // audio thread never allocates for them. At 2.7 ms a block the room lasts more than four
        // minutes; later blocks still count in the totals.
        blockTimes.reserve (100000);
        thread = std::thread ([this] { run(); });
    }

    // The mean and longest block of each stretch of `blocksEach` blocks.
    std::vector<std::pair<double, double>> stretches (int blocksEach) const
    {
        // Reads blockTimes without a lock, so call it after stop(). blocksEach must be above zero,
        // or the loop would not advance.
        std::vector<std::pair<double, double>> result;

        for (size_t first = 0; first < blockTimes.size(); first += static_cast<size_t> (blocksEach))
        {
            const auto last = std::min (blockTimes.size(), first + static_cast<size_t> (blocksEach));
            double sum = 0.0, longest = 0.0;

            for (auto i = first; i < last; ++i)
            {
                sum += blockTimes[i];
                longest = std::max (longest, blockTimes[i]);
            }

            // The divisor is the number of blocks actually in the stretch, so a shorter last one
            // still gets a true mean. It is never zero, since first is below the size.
            result.emplace_back (sum / static_cast<double> (last - first), longest);
        }

        return result;
    }

    // Joins before the members go, as destroying a joinable std::thread ends the program. The
    // processor is held by reference, so it has to be declared before this object and outlive it.
    ~PacedAudioThread() { stop(); }

    // May be called twice, as the destructor does after an explicit stop: the second call finds
    // nothing to join. The loop sees the flag only between blocks, so this can wait for a block
    // and the sleep after it.
    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    // Atomic because the measuring thread polls it while blocks run. The plain fields below are
    // written by the audio thread without a lock and are to be read only after stop() has joined
    // it.
    std::atomic<int> blocks { 0 };
    int lateBlocks = 0;
    double longestBlock = 0.0;
    double totalBlockMs = 0.0;
    bool realTime = false;
    std::vector<double> blockTimes;

private:
    void run()
    {
        // Buffers are allocated here, before the loop, and reused for each block. At least two
        // channels are made even if the processor reports fewer outputs.
        juce::AudioBuffer<float> buffer (juce::jmax (2, processor.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (2048);
        realTime = makeThisThreadRealTime();
        const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double, std::milli> (periodMs));
        auto deadline = Clock::now();

        while (running)
        {
            buffer.clear();
            midi.clear();
            // Taken before the lock, so a block's time includes waiting for whoever holds the
            // callback lock. That is how a save that keeps the lock too long shows up as a long or
            // late block.
            const auto start = Clock::now();

            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }

            const auto block = millisecondsSince (start);

            if (blockTimes.size() < blockTimes.capacity())
                blockTimes.push_back (block);

            longestBlock = std::max (longestBlock, block);
            totalBlockMs += block;
            // Late means that waiting and processing together took longer than the block lasts: at
            // a period of 11.6 ms, 12 ms is late and 11 ms is not. A late wake-up from the sleep
            // is not counted.
            lateBlocks += block > periodMs ? 1 : 0;
            ++blocks;
            // An overrun moves the schedule instead of being caught up. With a period of 11.6 ms,
            // a block that starts at 0 and takes 30 ms sets the next deadline at 30, not 11.6, so
            // one long block does not cause a burst of blocks without pauses.
            deadline = std::max (deadline + period, Clock::now());
            std::this_thread::sleep_until (deadline);
        }
    }

    VorristPluginProcessor& processor;
    const int blockSize;
    const double periodMs;
    std::atomic<bool> running { true };
    std::thread thread;
};

// Takes over JUCE's logger for its lifetime and keeps the messages instead of passing them on, so
// they can be counted and stay out of the printed tables. The functions below declare it before
// the processor, so it is still installed while the processor is destroyed.
struct LogCounter : juce::Logger
{
    LogCounter() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCounter() override { juce::Logger::setCurrentLogger (previous); }

    void logMessage (const juce::String& message) override
    {
        // Messages can arrive from the audio thread while the measuring thread counts, so both
        // sides take this lock.
        const juce::ScopedLock lock (linesLock);
        lines.add (message);
    }

    // Counts lines, not occurrences: a line holding the text twice adds one. The comparison is
    // case-sensitive.
    int count (const juce::String& text) const
    {
        const juce::ScopedLock lock (linesLock);
        int found = 0;

        for (const auto& line : lines)
            found += line.contains (text) ? 1 : 0;

        return found;
    }

    // Not owned; it is put back on destruction, so nested counters must end in reverse order.
    juce::Logger* previous;
    juce::StringArray lines;
    juce::CriticalSection linesLock;
};

// Covers only the calling thread. Time blocked on a lock passes on the wall clock but not here, so
// a wall time far above the CPU time points to waiting rather than work.
double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return 1000.0 * static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) / 1.0e6;
}

// The best wall-clock time of the calls, and the CPU time this thread
// spent in that call.
struct Timing
{
    // Larger than any real measurement, so the first call always replaces it. With no repetitions
    // it would be returned as it is; main keeps the number at one or more.
    double wall = 1.0e30;
    double cpu = 0.0;
};

// The CPU time belongs to the call with the shortest wall time and is not a minimum of its own. If
// calls take 12, 9 and 10 ms, the result is 9 ms with the second call's CPU time.
template <typename Call>
Timing bestOf (int repetitions, Call&& call)
{
    Timing best;

    for (int i = 0; i < repetitions; ++i)
    {
        const auto start = Clock::now();
        const auto cpuStart = threadCpuMilliseconds();
        call();
        const auto wall = millisecondsSince (start);

        if (wall < best.wall)
            best = { wall, threadCpuMilliseconds() - cpuStart };
    }

    return best;
}

//==============================================================================
void measureControls (const juce::File& folder, int repetitions)
{
    std::printf ("\nSave and restore of a state of N sliders, each at a value of its own (best of %d; wall-clock time, "
                 "and the calling thread's CPU time in brackets)\n", repetitions);
    std::printf ("%9s %9s %26s %19s %26s %13s\n", "controls", "state", "save, no audio", "save, audio running",
                 "restore", "per control");

    for (const auto count : { 1000, 10000, 100000 })
    {
        juce::MemoryOutputStream lines;

        // Places the sliders on a grid of 20 columns and 15 rows that fits the 400 by 300 form,
        // then starts over on top: slider 321 lands at x 20, y 20, like slider 21. The channel
        // names stay unique, which is what makes the state grow.
        for (int i = 0; i < count; ++i)
            lines << "rslider bounds(" << (i % 20) * 20 << ", " << (i / 20) % 15 * 20 << ", 20, 20) channel(\"knob" << i
                  << "\") range(0, 1, 0.5)\n";

        LogCounter quiet;
        const auto document = writeDocument (folder, lines.toString(), "instr 1\nendin\n");
        auto processor = load (document, 48000, 128);

        // Moves the sliders off their initial 0.5: the values run from 0 to just below 1, and as
        // 9973 is odd none of them is exactly one half.
        for (int i = 0; i < count; ++i)
            processor->writeWidgetChannel ("knob" + juce::String (i), static_cast<float> (i % 9973) / 9973.0f);

        juce::MemoryBlock state;
        // The save has to come first, because the restore below reads the state it leaves behind.
        const auto save = bestOf (repetitions, [&] { processor->getStateInformation (state); });
        const auto restore = bestOf (repetitions, [&]
                                     { processor->setStateInformation (state.getData(), static_cast<int> (state.getSize())); });

        Timing savePlaying;

        {
            // The inner scope ends the audio thread before the results are printed and before the
            // processor is destroyed.
            PacedAudioThread audio (*processor, 48000, 128);

            // Waits until four blocks have finished, so the timed saves meet audio that is already
            // running rather than a thread still starting.
            while (audio.blocks.load() < 4)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            // A separate block, so that the size printed below stays that of the state saved
            // without audio, the one the restore was timed on.
            juce::MemoryBlock playing;
            savePlaying = bestOf (repetitions, [&] { processor->getStateInformation (playing); });
        }

        // Milliseconds times 1000 over the count gives microseconds per control: 50 ms for 10,000
        // sliders is 5 µs. The two figures are for the save without audio and the restore.
        std::printf ("%9d %6.2f MB %10.1f ms (%7.1f ms) %16.1f ms %10.1f ms (%7.1f ms) %7.2f / %.2f µs\n", count,
                     static_cast<double> (state.getSize()) / (1024.0 * 1024.0), save.wall, save.cpu, savePlaying.wall,
                     restore.wall, restore.cpu, 1000.0 * save.wall / count, 1000.0 * restore.wall / count);

        if (quiet.count ("could not be read") > 0)
            std::printf ("%9s (a save could not read the orchestra's values)\n", "");

        // For comparison: the framework's element, whose attributes are
        // each looked up among those before it.
        if (count <= 10000)
        {
            // Run once and only up to 10,000: looking each name up among the earlier ones takes
            // about 50 million comparisons there, and would take about 5 billion for 100,000.
            const auto framework = bestOf (1, [&]
                                           {
                                               juce::XmlElement element ("VORRIST_PRESETS");

                                               for (int i = 0; i < count; ++i)
                                                   element.setAttribute ("knob" + juce::String (i), 0.5);

                                               juce::MemoryBlock written;
                                               juce::AudioProcessor::copyXmlToBinary (element, written);
                                           });
            std::printf ("%9s (the framework's element of as many attributes, made and written: %.1f ms)\n", "",
                         framework.wall);
        }
    }
}

//==============================================================================
void measureLineBreaks (const juce::File& folder, int repetitions)
{
    std::printf ("\nRestore of the state the plug-in writes for a text of many line breaks (best of %d)\n", repetitions);
    std::printf ("%-28s %12s %11s %26s %12s\n", "text", "line breaks", "state", "restore", "per line break");

    LogCounter quiet;
    const auto document = writeDocument (folder, "texteditor bounds(0, 0, 200, 100) channel(\"notes\")\n"
                                                 "rslider bounds(200, 0, 50, 50) channel(\"gain\") range(0, 1, 0.5)",
                                         "instr 1\nendin\n");
    // One processor serves all the texts; each round writes the new text to the same channel
    // before saving.
    auto processor = load (document, 48000, 128);

    struct Shape
    {
        const char* name;
        const char* piece; // one line break each
    };

    for (const auto& shape : { Shape { "line feeds", "\n" }, Shape { "CR LF pairs", "\r\n" },
                               Shape { "tabs, quotes, & and <", "\t\"&<'a\n" } })
    {
        // Doubling twice between steps makes growth easy to see: if the cost is linear, each
        // restore takes about four times the one before. The third shape has 7 characters per
        // piece, so its largest text is 28 MB before any escaping.
        for (const auto lineBreaks : { 1 << 18, 1 << 20, 1 << 22 })
        {
            juce::MemoryOutputStream text;

            for (int i = 0; i < lineBreaks; ++i)
                text << shape.piece;

            processor->writeWidgetStringChannel ("notes", text.toString());
            juce::MemoryBlock state;
            processor->getStateInformation (state);

            const auto restore = bestOf (repetitions, [&]
                                         { processor->setStateInformation (state.getData(), static_cast<int> (state.getSize())); });

            std::printf ("%-28s %12d %8.1f MB %11.1f ms (%7.1f ms) %9.3f µs\n", shape.name, lineBreaks,
                         static_cast<double> (state.getSize()) / (1024.0 * 1024.0), restore.wall, restore.cpu,
                         1000.0 * restore.wall / lineBreaks);

            // For comparison: the framework's reader on the same text.
            if (lineBreaks == 1 << 18 && shape.piece == std::string ("\n"))
            {
                // JUCE's binary form of XML puts 8 bytes of header before the text and a zero byte
                // after it, hence the offset of 8 and the length less 9.
                const auto text = juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8,
                                                          static_cast<int> (state.getSize()) - 9);
                const auto framework = bestOf (1, [&] { juce::ignoreUnused (juce::parseXML (text)); });
                std::printf ("%-28s %12s (the framework's reader on that text: %.1f ms)\n", "", "", framework.wall);
            }
        }
    }
}

//==============================================================================
void measureWidgetMaking (const juce::File& folder)
{
    // A block of 512 holds exactly 16 control periods of 32 samples, so the orchestra asks for 16
    // widgets a block, about 1,378 a second.
    constexpr int rate = 44100, blockSize = 512;
    constexpr double seconds = 10.0;

    std::printf ("\nAn orchestra making a widget every control period (ksmps 32, %d Hz, blocks of %d), %.0f s, "
                 "a save twice a second\n", rate, blockSize, seconds);

    // Instrument 1 starts instrument 2 in every control period; each
    // instance of it makes one slider on a channel of its own. The value
    // "knob" shows whether a save read the orchestra.
    const juce::String orchestra = "instr 1\n"
                                   "  kCount init 0\n"
                                   "  kCount += 1\n"
                                   "  schedulek 2, 0, 0, kCount\n"
                                   "  chnset kCount, \"count\"\n"
                                   "endin\n"
                                   "instr 2\n"
                                   "  vorristCreate \"hslider\", sprintf(\"bounds(0, 0, 20, 20) channel(\\\"made%d\\\") "
                                   "range(0, 1, 0.25)\", p4)\n"
                                   "  turnoff\n"
                                   "endin\n"
                                   "schedule 1, 0, -1\n";

    LogCounter log;
    // The slider starts at 0 and the orchestra counts upwards on its channel, so a value above 0
    // in a saved state must have come from the running orchestra. Ten seconds reach about 13,800,
    // well inside the range.
    const auto document = writeDocument (folder, "rslider bounds(0, 0, 50, 50) channel(\"count\") range(0, 1000000, 0)",
                                         orchestra);
    auto processor = load (document, rate, blockSize);
    // The document's own widgets are subtracted later, so that only those the orchestra made are
    // reported.
    const auto widgetsBefore = processor->getWidgetTree().getNumChildren();

    PacedAudioThread audio (*processor, rate, blockSize);
    const auto start = Clock::now();
    int saves = 0, savesRead = 0;
    double longestSave = 0.0;

    while (millisecondsSince (start) < 1000.0 * seconds)
    {
        runMessages (500.0);
        // Taken just before the save, so a message logged during it shows as a difference
        // afterwards; earlier failures do not count against this save.
        const auto unread = log.count ("could not be read");
        juce::MemoryBlock state;
        const auto saveStart = Clock::now();
        processor->getStateInformation (state);
        longestSave = std::max (longestSave, millisecondsSince (saveStart));
        ++saves;

        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
        // A state that cannot be decoded, or one without the attribute, gives 0 and so counts as a
        // save that did not read the orchestra.
        const auto count = xml != nullptr ? xml->getDoubleAttribute ("count") : 0.0;

        if (log.count ("could not be read") == unread && count > 0.0)
            ++savesRead;
    }

    // Has to come before the results: joining the thread is what makes its plain counters and
    // block times readable here.
    audio.stop();
    const auto made = processor->getWidgetTree().getNumChildren() - widgetsBefore;
    // 10 * 44100 / 512 gives 861. The loop checks the time only between rounds, so the run can
    // last somewhat longer and the real count can be higher.
    const auto expected = static_cast<int> (seconds * rate / blockSize);

    std::printf ("%d blocks of about %d, %d late, mean %.2f ms, longest %.2f ms (a block lasts %.1f ms); %d widgets made; "
                 "%d of %d saves read the orchestra's values, longest save %.1f ms\n",
                 audio.blocks.load(), expected, audio.lateBlocks, audio.totalBlockMs / juce::jmax (1, audio.blocks.load()),
                 audio.longestBlock, 1000.0 * blockSize / rate, made, savesRead, saves, longestSave);

    std::printf ("  mean / longest block of each second:");

    // 44100 / 512 is 86 in whole blocks, which last 0.998 s, so the stretches are slightly under a
    // second and a short one usually follows at the end.
    for (const auto& [mean, longest] : audio.stretches (rate / blockSize))
        std::printf (" %.2f/%.2f", mean, longest);

    std::printf (" ms\n");

    for (const auto& line : juce::StringArray::fromLines (processor->takeCsoundMessages()))
        if (line.contains ("as many as it may"))
            std::printf ("  orchestra's messages: %s\n", line.toRawUTF8());

    if (! audio.realTime)
        std::printf ("  (%s)\n", realTimeNote (false));
}
} // namespace

int main (int argc, char* argv[])
{
    // Must outlive every processor and message loop below, so it is the first object in main.
    const juce::ScopedJuceInitialiser_GUI juce;
    // Text that is not a number reads as 0 and is raised to 1, so every table has at least one
    // timed call.
    const auto repetitions = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 3;
    const juce::String only = argc > 2 ? juce::String (argv[2]) : juce::String();
    // Case-sensitive, and one text can select several tables: "control" runs both "controls" and
    // "widget every control period". Text that matches none runs nothing.
    const auto runs = [&only] (const char* name) { return only.isEmpty() || juce::String (name).contains (only); };

    // createTempFile only picks an unused name; the directory is made by the next call.
    const auto folder = juce::File::createTempFile ("state-benchmark");
    folder.createDirectory();

    if (runs ("controls"))
        measureControls (folder, repetitions);

    if (runs ("line breaks"))
        measureLineBreaks (folder, repetitions);

    if (runs ("widget every control period"))
        measureWidgetMaking (folder);

    // Reached once the measuring functions have returned and their processors are gone, so no
    // loaded document is in use when its folder is deleted.
    folder.deleteRecursively();
    return 0;
}
