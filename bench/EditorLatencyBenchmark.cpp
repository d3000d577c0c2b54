// How long the audio thread's blocks take while the editor works: blocks
// run in real time on an audio thread that takes the processor's callback
// lock as a host wrapper does (at real-time priority where the system
// allows it), while this (the message) thread runs the plug-in's timers and
// the editor. For each case it prints the longest
// block (from asking for the lock to releasing it), the longest of the
// block's own processing, the longest wait for the lock (which should stay
// under 1 ms) and how many blocks took longer than their own duration.
//
// Cases: a 4,096-point GEN -2 table with editing handles re-read once a
// second; a 64 × 64 event sequencer stepping 4 times a second; the editor
// opening on a table of 2^24 points; a document of 2,000 widgets in polling
// mode with the editor closed and open, the editor's first and later
// openings on it in either GUI mode, and the host saving and restoring the
// plug-in's state, while audio runs; then the state calls, the sync with the
// editor open and the openings again with a busy loop on every core; the
// editor opening on 50 event sequencers of 64 × 64 cells; saves of 1 MB and
// 16 MB of orchestra JSON data and of a text editor's text, quiet and with
// every core busy; the editor's channel writes with every core busy; and
// 100 vorristSetValue calls a control period in queue mode, quiet and busy. Then the time a 44,100-point GEN -2 table takes to open
// in the editor, and to answer a click on a handle. Besides, the time the
// copy of the 2,000 widgets' channels for the sync takes on its own
// (publication). Besides, preset recalls at 2,000 widgets (quiet and with
// every core busy) and recalls of a preset holding a 16 MB text with the
// editor open.
//
// Usage: vorrist_editor_latency_benchmark [seconds per case, default 10]
//                                         [text the case's name must contain]
// Run it under xvfb-run -a on a machine without a display.

#include "ChannelPublication.h"
#include "ProcessorInspection.h"
#include "VorristGenTable.h"
#include "VorristPluginEditor.h"
#include "VorristPluginProcessor.h"
#include "ProcessorInspection.h"
#include "MessageLoop.h"
#include "RealTimeThread.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using bench::Clock;
using bench::ignoreXErrors;
using bench::millisecondsSince;
using bench::runMessages;
using bench::runPendingMessages;

struct BlockTimes
{
    double longestBlock = 0.0;
    double longestOwn = 0.0;
    double longestWait = 0.0;
    double medianBlock = 0.0;
    double block99 = 0.0; // the 99th percentile
    int blocks = 0;
    int lateBlocks = 0;
    bool realTime = false;
};

// Blocks of blockSize samples at `rate`, each started on time, under the
// callback lock as a host wrapper runs them. Each block's times are kept (in
// room made beforehand), so that a stretch of the run can be looked at.
class PacedAudioThread
{
public:
    PacedAudioThread (VorristPluginProcessor& processorToRun, int rate, int samplesPerBlock)
        : processor (processorToRun), blockSize (samplesPerBlock),
          periodMs (1000.0 * blockSize / rate),
          period (std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double, std::milli> (periodMs)))
    {
        records.reserve (maxRecords);
        thread = std::thread ([this] { run(); });
    }

    ~PacedAudioThread()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    BlockTimes stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();

        return between (Clock::time_point::min(), Clock::time_point::max());
    }

    // The blocks asked for between the two times (once stopped).
    BlockTimes between (Clock::time_point from, Clock::time_point to) const
    {
        BlockTimes window;
        window.realTime = times.realTime;
        std::vector<float> blockTimes;

        for (const auto& record : records)
        {
            if (record.asked < from || record.asked >= to)
                continue;

            window.longestBlock = std::max (window.longestBlock, static_cast<double> (record.block));
            window.longestOwn = std::max (window.longestOwn, static_cast<double> (record.own));
            window.longestWait = std::max (window.longestWait, static_cast<double> (record.wait));
            window.lateBlocks += record.block > periodMs ? 1 : 0;
            ++window.blocks;
            blockTimes.push_back (record.block);
        }

        if (! blockTimes.empty())
        {
            std::sort (blockTimes.begin(), blockTimes.end());
            window.medianBlock = blockTimes[blockTimes.size() / 2];
            window.block99 = blockTimes[std::min (blockTimes.size() - 1, blockTimes.size() * 99 / 100)];
        }

        return window;
    }

private:
    struct Record
    {
        Clock::time_point asked;
        float block, own, wait;
    };

    static constexpr size_t maxRecords = 1 << 20;

    void run()
    {
        juce::AudioBuffer<float> buffer (juce::jmax (processor.getTotalNumOutputChannels(), processor.getTotalNumInputChannels()),
                                         blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (2048);
        times.realTime = makeThisThreadRealTime();
        auto deadline = Clock::now();

        while (running)
        {
            buffer.clear();
            midi.clear();
            const auto asked = Clock::now();
            double own = 0.0, wait = 0.0;

            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                const auto granted = Clock::now();

                if (! processor.isSuspended())
                    processor.processBlock (buffer, midi);

                own = millisecondsSince (granted);
                wait = std::chrono::duration<double, std::milli> (granted - asked).count();
            }

            const auto block = millisecondsSince (asked);
            times.longestOwn = std::max (times.longestOwn, own);
            times.longestWait = std::max (times.longestWait, wait);
            times.longestBlock = std::max (times.longestBlock, block);
            times.lateBlocks += block > periodMs ? 1 : 0;
            ++times.blocks;

            if (records.size() < maxRecords)
                records.push_back ({ asked, static_cast<float> (block), static_cast<float> (own), static_cast<float> (wait) });

            deadline = std::max (deadline + period, Clock::now());
            std::this_thread::sleep_until (deadline);
        }
    }

    VorristPluginProcessor& processor;
    const int blockSize;
    const double periodMs;
    const Clock::duration period;
    std::atomic<bool> running { true };
    BlockTimes times;
    std::vector<Record> records;
    std::thread thread;
};

juce::File writeDocument (const juce::File& folder, const juce::String& widgetLines, const juce::String& orchestra,
                          const juce::String& score = "i1 0 z")
{
    const auto file = folder.getChildFile ("Benchmark.csd");
    file.replaceWithText ("<Vorrist>\n" + widgetLines + "\n</Vorrist>\n<CsoundSynthesizer>\n<CsOptions>\n</CsOptions>\n"
                          "<CsInstruments>\nksmps = 32\nnchnls = 2\n0dbfs = 1\n" + orchestra
                          + "\n</CsInstruments>\n<CsScore>\n" + score + "\n</CsScore>\n</CsoundSynthesizer>\n");
    return file;
}

struct Plugin
{
    Plugin (const juce::File& document, int rate, int blockSize)
        : processor (loadOnMessageThread (document))
    {
        processor->setEditorFactory (&VorristPluginEditor::create);
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
    }

    ~Plugin() { closeEditor(); }

    // The editor in a window of its own; the time it took, in milliseconds,
    // until nothing was left pending.
    double openEditor()
    {
        const auto start = Clock::now();
        editor.reset (dynamic_cast<VorristPluginEditor*> (processor->createEditorIfNeeded()));
        editor->addToDesktop (0);
        editor->setVisible (true);
        runPendingMessages();
        return millisecondsSince (start);
    }

    void closeEditor()
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());

        editor.reset();
    }

    // What the plug-in's entry point does as a host loads it.
    static std::unique_ptr<VorristPluginProcessor> loadOnMessageThread (const juce::File& document)
    {
        VorristPluginEditor::prepareDesktop();
        return VorristPluginProcessor::createForDocument (document);
    }

    std::unique_ptr<VorristPluginProcessor> processor;
    std::unique_ptr<VorristPluginEditor> editor;
};

void printTimes (const char* name, const BlockTimes& times, int rate, int blockSize)
{
    std::printf ("%-72s %3d/%-5d longest block %7.3f ms, own %6.3f ms, wait %7.3f ms; median %.3f ms, 99th percentile "
                 "%.3f ms; %d of %d blocks late\n",
                 name, blockSize, rate, times.longestBlock, times.longestOwn, times.longestWait, times.medianBlock,
                 times.block99, times.lateBlocks, times.blocks);

    if (! times.realTime)
        std::printf ("%-72s (%s)\n", "", realTimeNote (false));
}

// Plays the document with the editor open (or closed) for that long.
void measurePlaying (const char* name, const juce::File& document, double seconds, bool withEditor, int rate, int blockSize)
{
    Plugin plugin (document, rate, blockSize);

    if (withEditor)
        plugin.openEditor();

    PacedAudioThread audio (*plugin.processor, rate, blockSize);
    runMessages (1000.0 * seconds);
    printTimes (name, audio.stop(), rate, blockSize);
}

void measureOpening (const char* name, const juce::File& document, int openings, int rate, int blockSize)
{
    Plugin plugin (document, rate, blockSize);
    PacedAudioThread audio (*plugin.processor, rate, blockSize);
    double longestOpening = 0.0;

    for (int i = 0; i < openings; ++i)
    {
        runMessages (300.0);
        longestOpening = std::max (longestOpening, plugin.openEditor());
        runMessages (300.0);
        plugin.closeEditor();
    }

    printTimes (name, audio.stop(), rate, blockSize);
    std::printf ("%-72s longest opening %.0f ms\n", "", longestOpening);
}

// Opens the editor `openings` times while audio runs, each on a plugin that
// has played a while: one row for the first opening (with the first copy of
// the channels the sync reads), one for the later ones. Each opening's
// stretch reaches until the next.
void measureFirstAndLaterOpenings (const char* name, const juce::File& document, int openings, int rate, int blockSize)
{
    Plugin plugin (document, rate, blockSize);
    PacedAudioThread audio (*plugin.processor, rate, blockSize);
    std::vector<Clock::time_point> starts;
    double firstOpening = 0.0, longestLater = 0.0;

    for (int i = 0; i < openings; ++i)
    {
        runMessages (400.0);
        starts.push_back (Clock::now());
        const auto opening = plugin.openEditor();
        (i == 0 ? firstOpening : longestLater) = std::max (i == 0 ? firstOpening : longestLater, opening);
        runMessages (600.0);
        plugin.closeEditor();
    }

    runMessages (200.0);
    starts.push_back (Clock::now());
    audio.stop();

    const auto row = juce::String (name) + ", first opening";
    printTimes (row.toRawUTF8(), audio.between (starts[0], starts[1]), rate, blockSize);
    std::printf ("%-72s opening %.0f ms\n", "", firstOpening);

    const auto later = juce::String (name) + ", " + juce::String (openings - 1) + " later openings";
    printTimes (later.toRawUTF8(), audio.between (starts[1], starts.back()), rate, blockSize);
    std::printf ("%-72s longest opening %.0f ms\n", "", longestLater);
}

// The host saving the plug-in's state a few times a second while audio runs,
// after `prepare` gave the plug-in its data; prints the blocks, the longest
// save and whether every state held `expectedBytes` or more.
void measureSaves (const char* name, const juce::File& document, int count, size_t expectedBytes,
                   const std::function<void (VorristPluginProcessor&)>& prepare, int rate, int blockSize)
{
    Plugin plugin (document, rate, blockSize);
    prepare (*plugin.processor);
    PacedAudioThread audio (*plugin.processor, rate, blockSize);
    double longestSave = 0.0;
    size_t smallest = std::numeric_limits<size_t>::max();

    for (int i = 0; i < count; ++i)
    {
        runMessages (300.0);
        const auto start = Clock::now();
        juce::MemoryBlock state;
        plugin.processor->getStateInformation (state);
        longestSave = std::max (longestSave, millisecondsSince (start));
        smallest = std::min (smallest, state.getSize());
    }

    runMessages (300.0);
    printTimes (name, audio.stop(), rate, blockSize);
    std::printf ("%-72s longest save %.0f ms, every state holds the data whole: %s (smallest %.1f MB)\n", "", longestSave,
                 smallest >= expectedBytes ? "yes" : "NO", smallest / 1048576.0);
}

// A text of that many bytes, on one line.
std::string bytesOfText (size_t bytes)
{
    std::string text;
    text.reserve (bytes);

    while (text.size() < bytes)
        text += "0123456789abcdef";

    text.resize (bytes);
    return text;
}

// A busy loop on every core at normal priority while it lives: a machine
// whose other processes keep it loaded, as a host's machine often is.
class BusyCores
{
public:
    BusyCores()
    {
        for (unsigned i = 0; i < std::max (1u, std::thread::hardware_concurrency()); ++i)
            threads.emplace_back ([this]
                                  {
                                      volatile double sink = 1.0;

                                      while (running.load (std::memory_order_relaxed))
                                          for (int k = 0; k < 10000; ++k)
                                              sink = sink * 1.0000001 + 1e-9;
                                  });
    }

    ~BusyCores()
    {
        running = false;

        for (auto& thread : threads)
            thread.join();
    }

private:
    std::atomic<bool> running { true };
    std::vector<std::thread> threads;
};

// The editor open and a user's drags: every millisecond the message thread
// writes ten widget channels and a score line into the engine, as moving
// controls and buttons do, while audio runs.
void measureEditorWrites (const char* name, const juce::File& document, double seconds, int rate, int blockSize)
{
    Plugin plugin (document, rate, blockSize);
    plugin.openEditor();
    PacedAudioThread audio (*plugin.processor, rate, blockSize);
    runMessages (300.0);

    const auto start = Clock::now();
    int writes = 0;

    while (millisecondsSince (start) < 1000.0 * seconds)
    {
        for (int i = 0; i < 10; ++i, ++writes)
            plugin.processor->writeWidgetChannel ("knob" + juce::String (writes % 2000), (writes % 100) / 100.0);

        plugin.processor->sendScoreLine ("i 2 0 0");
        runMessages (1.0);
    }

    printTimes (name, audio.stop(), rate, blockSize);
    std::printf ("%-72s %d channel writes\n", "", writes);
}

// The host saving the plug-in's state, or restoring a saved one (every
// slider at another value each time), `count` times a little apart while
// audio runs; prints the blocks and the longest call.
void measureStateCalls (const char* name, const juce::File& document, bool restore, int count, int rate, int blockSize)
{
    Plugin plugin (document, rate, blockSize);
    std::vector<juce::MemoryBlock> states (2);

    for (size_t i = 0; i < states.size(); ++i)
    {
        juce::XmlElement element ("VORRIST_PRESETS");

        for (int widget = 0; widget < 2000; ++widget)
            element.setAttribute ("knob" + juce::String (widget), i == 0 ? 0.25 : 0.75);

        juce::AudioProcessor::copyXmlToBinary (element, states[i]);
    }

    PacedAudioThread audio (*plugin.processor, rate, blockSize);
    double longestCall = 0.0;

    for (int i = 0; i < count; ++i)
    {
        runMessages (300.0);
        const auto start = Clock::now();

        if (restore)
        {
            const auto& state = states[static_cast<size_t> (i) % states.size()];
            plugin.processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        }
        else
        {
            juce::MemoryBlock state;
            plugin.processor->getStateInformation (state);
        }

        longestCall = std::max (longestCall, millisecondsSince (start));
    }

    runMessages (300.0);
    printTimes (name, audio.stop(), rate, blockSize);
    std::printf ("%-72s longest %s %.1f ms\n", "", restore ? "restore" : "save", longestCall);
}

// Presets recalled `count` times a little apart while audio runs, with the
// editor open or not: each preset of the files in turn. Prints the blocks and
// the longest recall.
void measureRecalls (const char* name, const juce::File& document, const juce::Array<juce::File>& files, bool withEditor,
                     int count, int rate, int blockSize)
{
    Plugin plugin (document, rate, blockSize);

    if (withEditor)
        plugin.openEditor();

    std::vector<std::pair<juce::String, juce::File>> presets;

    for (const auto& file : files)
        for (const auto& preset : VorristPluginProcessor::getPresetNames (file))
            presets.emplace_back (preset, file);

    PacedAudioThread audio (*plugin.processor, rate, blockSize);
    double longestCall = 0.0;

    for (int i = 0; i < count && ! presets.empty(); ++i)
    {
        runMessages (300.0);
        const auto& [preset, file] = presets[static_cast<size_t> (i) % presets.size()];
        const auto start = Clock::now();
        plugin.processor->restorePluginPreset (preset, file.getFullPathName());
        longestCall = std::max (longestCall, millisecondsSince (start));
    }

    runMessages (300.0);
    printTimes (name, audio.stop(), rate, blockSize);

    // What the longest text channel holds once the blocks have stopped.
    int longestText = 0;

    for (const auto* channel : { "words" })
        longestText = std::max (longestText, csoundGetChannelDatasize (plugin.processor->inspect().engine()->GetCsound(), channel));

    std::printf ("%-58s longest recall %.1f ms (%d presets)%s\n", "", longestCall, static_cast<int> (presets.size()),
                 longestText > 1 ? (", a text of " + juce::String (longestText - 1) + " bytes arrived").toRawUTF8() : "");
}

// Two presets of every knob of manyWidgets (count), at other values.
juce::File writeKnobPresets (const juce::File& folder, int count)
{
    juce::String text ("{");

    for (int preset = 0; preset < 2; ++preset)
    {
        text << (preset > 0 ? ",\n" : "\n") << "  \"P" << preset << "\": {";

        for (int i = 0; i < count; ++i)
            text << (i > 0 ? ", " : " ") << "\"knob" << i << "\": " << (preset == 0 ? 0.25 : 0.75);

        text << " }";
    }

    const auto file = folder.getChildFile ("Knobs.snaps");
    file.replaceWithText (text + "\n}\n");
    return file;
}

// A preset file of one preset holding a text of `bytes` of one letter for
// a text editor, and a knob value: a file of its own, as the plug-in reads
// preset files of at most 16 MB.
juce::File writeTextPreset (const juce::File& folder, int bytes, const juce::String& letter, int knob)
{
    const auto file = folder.getChildFile ("Text" + letter + ".snaps");
    file.replaceWithText ("{\n  \"T" + letter + "\": { \"words\": \"" + juce::String::repeatedString (letter, bytes)
                          + "\", \"knob0\": " + juce::String (knob) + " }\n}\n");
    return file;
}

// Presses and releases the mouse through the editor's window at a point
// of the component; the time until nothing is left pending.
double clickThroughWindow (VorristPluginEditor& editor, juce::Component& component, juce::Point<int> point)
{
    auto* peer = editor.getPeer();
    const auto at = editor.getLocalPoint (&component, point).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    const auto start = Clock::now();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, now + 50);
    runPendingMessages();
    return millisecondsSince (start);
}

constexpr const char* rereadCase = "GEN -2 table of 4,096 points re-read once a second";
constexpr const char* stepCase = "64 x 64 event sequencer stepping 4 times a second";
constexpr const char* openingCase = "editor opening on a table of 2^24 points";
constexpr const char* closedCase = "2,000 widgets in polling mode, editor closed";
constexpr const char* openCase = "2,000 widgets in polling mode, editor open";
constexpr const char* openingsPollingCase = "editor on 2,000 widgets, polling mode";
constexpr const char* openingsQueueCase = "editor on 2,000 widgets, queue mode";
constexpr const char* busyOpeningsPollingCase = "editor on 2,000 widgets, polling mode, every core busy";
constexpr const char* busyOpeningsQueueCase = "editor on 2,000 widgets, queue mode, every core busy";
constexpr const char* jsonSavesCase = "state saves with %d MB of orchestra JSON data";
constexpr const char* textSavesCase = "state saves with %d MB in a text editor";
constexpr const char* busyJsonSavesCase = "state saves with %d MB of orchestra JSON data, every core busy";
constexpr const char* busyTextSavesCase = "state saves with %d MB in a text editor, every core busy";
constexpr const char* queueCase = "2,000 widgets in queue mode, editor open";
constexpr const char* pointTableCase = "GEN -2 table of 44,100 points";
constexpr const char* sequencersCase = "editor opening on 50 event sequencers of 4,096 cells";
constexpr const char* savesCase = "state saves at 2,000 widgets while audio runs";
constexpr const char* restoresCase = "state restores at 2,000 widgets while audio runs";
constexpr const char* busySavesCase = "state saves at 2,000 widgets, every core busy";
constexpr const char* busyRestoresCase = "state restores at 2,000 widgets, every core busy";
constexpr const char* busyOpenCase = "2,000 widgets in polling mode, editor open, every core busy";
constexpr const char* busyQueueCase = "2,000 widgets in queue mode, editor open, every core busy";
constexpr const char* dragCase = "editor writes to 2,000 channels, every core busy";
constexpr const char* publicationCase = "publication of the channels of 2,000 widgets";
constexpr const char* recallsCase = "preset recalls at 2,000 widgets while audio runs";
constexpr const char* busyRecallsCase = "preset recalls at 2,000 widgets, every core busy";
constexpr const char* textRecallsCase = "recalls of a 16 MB text, editor open";
constexpr const char* busyTextRecallsCase = "recalls of a 16 MB text, editor open, every core busy";

void measureLargePointTable (const juce::File& folder)
{
    const auto document = writeDocument (folder, "form size(820, 320)\ngentable bounds(10, 10, 800, 300) tableNumber(1) active(1) "
                                                 "ampRange(0, 1, 1, 0.01)",
                                         "gi1 ftgen 1, 0, 44100, -2, 0\ninstr 1\nendin");
    Plugin plugin (document, 44100, 64);
    const auto opening = plugin.openEditor();

    double longestClick = 0.0;
    int handles = 0;

    for (auto* widget : plugin.editor->getWidgets())
    {
        if (auto* table = dynamic_cast<VorristGenTable*> (widget))
        {
            auto& layer = table->getTableManager().tables.getFirst()->getHandleViewer();
            handles = layer.getNumHandles();

            for (const auto x : { 100, 400, 700 })
                longestClick = std::max (longestClick, clickThroughWindow (*plugin.editor, layer, { x, layer.getHeight() / 3 }));
        }
    }

    std::printf ("%-72s opens in %.0f ms, a click is answered in %.1f ms (%d handles)\n", pointTableCase, opening,
                 longestClick, handles);

    // A drag across the table while audio runs: each mouse move is handled,
    // with what it leaves pending (the table's rebuild, a repaint), before
    // the next one comes. The message thread's own processor time tells the
    // work from the waits a busy machine adds.
    PacedAudioThread audio (*plugin.processor, 44100, 64);
    runMessages (300.0);
    std::vector<double> wall, cpu;

    const auto threadCpu = []
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return 1000.0 * static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) / 1.0e6;
    };

    for (auto* widget : plugin.editor->getWidgets())
    {
        if (auto* table = dynamic_cast<VorristGenTable*> (widget))
        {
            auto& layer = table->getTableManager().tables.getFirst()->getHandleViewer();
            auto* peer = plugin.editor->getPeer();
            auto time = juce::Time::currentTimeMillis();

            const auto send = [&] (int x, int y, juce::ModifierKeys mods)
            {
                const auto at = plugin.editor->getLocalPoint (&layer, juce::Point<int> (x, y)).toFloat();
                const auto start = Clock::now();
                const auto startCpu = threadCpu();
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, time += 20);
                runPendingMessages();
                wall.push_back (millisecondsSince (start));
                cpu.push_back (threadCpu() - startCpu);
            };

            send (20, layer.getHeight() / 3, juce::ModifierKeys::leftButtonModifier);

            for (int x = 22; x < layer.getWidth() - 20; x += 2)
                send (x, layer.getHeight() / 3 + (x / 2) % 40, juce::ModifierKeys::leftButtonModifier);

            send (layer.getWidth() - 20, layer.getHeight() / 3, {});
        }
    }

    printTimes (pointTableCase, audio.stop(), 44100, 64);
    const auto describe = [] (std::vector<double> times)
    {
        std::sort (times.begin(), times.end());
        const auto at = [&] (double share) { return times.empty() ? 0.0 : times[static_cast<size_t> (share * (times.size() - 1))]; };
        return juce::String (at (0.5), 1) + " ms, 95% within " + juce::String (at (0.95), 1) + " ms, longest "
               + juce::String (at (1.0), 1) + " ms";
    };
    std::printf ("%-58s a drag of %d moves: each %s\n", "", static_cast<int> (wall.size()), describe (wall).toRawUTF8());
    std::printf ("%-58s the message thread's processor time: %s\n", "", describe (cpu).toRawUTF8());
}

// The copy the audio thread makes for the GUI sync at the end of a block,
// for the channels of the 2,000-widget document, in an engine of its own:
// the first publication (which looks every channel up), the later ones
// (through what it found), and reading the same channels by name.
void measurePublication (const char* name, int count, int repetitions)
{
    csoundInitialize (CSOUNDINIT_NO_SIGNAL_HANDLER | CSOUNDINIT_NO_ATEXIT);
    Csound engine;
    csoundSetMessageCallback (engine.GetCsound(), [] (CSOUND*, int, const char*, va_list) {});
    engine.SetHostImplementedAudioIO (1, 0);
    engine.SetOption ("-n");
    engine.CompileOrc ("ksmps = 32\ninstr 1\nendin");
    engine.Start();

    juce::StringArray channels { "CSOUND_GESTURES" };

    for (int i = 0; i < count; ++i)
        channels.add ("knob" + juce::String (i));

    for (const auto& channel : channels)
        engine.SetControlChannel (channel.toRawUTF8(), 0.5);

    ChannelPublication publication (channels, {}, {});
    auto start = Clock::now();
    publication.publish (engine.GetCsound(), 1, count);
    const auto first = millisecondsSince (start);

    double total = 0.0, longest = 0.0, byName = 0.0, sum = 0.0;

    for (int repetition = 0; repetition < repetitions; ++repetition)
    {
        juce::ignoreUnused (publication.take());
        start = Clock::now();
        publication.publish (engine.GetCsound(), 1, count);
        const auto time = millisecondsSince (start);
        total += time;
        longest = std::max (longest, time);

        start = Clock::now();

        for (const auto& channel : channels)
            sum += engine.GetControlChannel (channel.toRawUTF8());

        byName += millisecondsSince (start);
    }

    std::printf ("%-72s first %.3f ms, then %.3f ms (longest %.3f ms); by name %.3f ms (%d channels, %.0f in all)\n",
                 name, first, total / repetitions, longest, byName / repetitions, channels.size(), sum);
}

juce::String manyWidgets (int count)
{
    juce::String lines ("form size(1000, 800)\n");

    for (int i = 0; i < count; ++i)
        lines << "rslider bounds(" << (i % 50) * 20 << ", " << (i / 50) * 20 << ", 20, 20) channel(\"knob" << i
              << "\") range(0, 1, 0.5)\n";

    return lines;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ignoreXErrors();
    const auto seconds = argc > 1 ? std::max (1.0, std::atof (argv[1])) : 10.0;
    const juce::String only (argc > 2 ? argv[2] : "");
    const auto runs = [&only] (const char* name) { return juce::String (name).contains (only); };
    const juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    folder.createDirectory();

    // Once a second the orchestra fills the table anew and names it in the
    // widget's ident channel, which has the widget read it again.
    const auto rereads = writeDocument (folder, "form size(820, 320)\ngentable bounds(10, 10, 800, 300) tableNumber(1) active(1) "
                                                "identChannel(\"tableIdent\")",
                                        "gi1 ftgen 1, 0, 4096, -2, 0\n"
                                        "instr 1\n"
                                        "  if metro(1) == 1 then\n"
                                        "    kSeed = random:k(0, 1)\n"
                                        "    kIndex = 0\n"
                                        "    while kIndex < 4096 do\n"
                                        "      tablew (kIndex * 0.618 + kSeed) % 1, kIndex, 1\n"
                                        "      kIndex += 1\n"
                                        "    od\n"
                                        "    chnset \"tableNumber(1)\", \"tableIdent\"\n"
                                        "  endif\n"
                                        "endin");
    if (runs (rereadCase))
        measurePlaying (rereadCase, rereads, seconds, true, 44100, 64);

    const auto steps = writeDocument (folder, "form size(820, 620)\neventsequencer bounds(10, 10, 800, 600) channel(\"step\") "
                                              "matrixSize(64, 64)",
                                      "instr 1\n  chnset int(times:k() * 4) % 64, \"step\"\nendin");
    if (runs (stepCase))
        measurePlaying (stepCase, steps, seconds, true, 44100, 64);

    const auto huge = writeDocument (folder, "form size(820, 320)\ngentable bounds(10, 10, 800, 300) tableNumber(1)",
                                     "gi1 ftgen 1, 0, 16777216, 7, 0, 16777216, 1\ninstr 1\nendin");
    if (runs (openingCase))
        measureOpening (openingCase, huge, 3, 44100, 64);

    const auto widgets = writeDocument (folder, manyWidgets (2000),
                                        "instr 1\n  chnset oscili:k(0.5, 0.5) + 0.5, \"knob0\"\n"
                                        "  chnset oscili:k(0.5, 0.3) + 0.5, \"knob1999\"\nendin");
    if (runs (closedCase))
        measurePlaying (closedCase, widgets, seconds, false, 48000, 128);

    if (runs (openCase))
        measurePlaying (openCase, widgets, seconds, true, 48000, 128);

    const auto queueWidgets = writeDocument (folder, manyWidgets (2000).replace ("form size(1000, 800)",
                                                                               "form size(1000, 800) guiMode(\"queue\")"),
                                             "instr 1\n  chnset oscili:k(0.5, 0.5) + 0.5, \"knob0\"\nendin");

    for (const auto* name : { openingsPollingCase, openingsQueueCase, busyOpeningsPollingCase, busyOpeningsQueueCase })
    {
        if (! runs (name))
            continue;

        const auto busy = juce::String (name).contains ("busy") ? std::make_unique<BusyCores>() : nullptr;
        measureFirstAndLaterOpenings (name, juce::String (name).contains ("queue") ? queueWidgets : widgets, 4, 48000, 128);
    }

    if (runs (publicationCase))
        measurePublication (publicationCase, 2000, 1000);

    juce::String sequencers ("form size(820, 620)\n");

    for (int i = 0; i < 50; ++i)
        sequencers << "eventsequencer bounds(" << 4 * i << ", " << 2 * i << ", 600, 500) channel(\"seq" << i
                   << "\") matrixSize(64, 64)\n";

    if (runs (sequencersCase))
        measureOpening (sequencersCase, writeDocument (folder, sequencers, "instr 1\nendin"), 3, 44100, 64);
    if (runs (savesCase))
        measureStateCalls (savesCase, widgets, false, juce::jmax (3, juce::roundToInt (seconds * 3)), 48000, 128);

    if (runs (restoresCase))
        measureStateCalls (restoresCase, widgets, true, juce::jmax (3, juce::roundToInt (seconds * 3)), 48000, 128);

    // The same with a busy loop on every core beside the plug-in.
    if (runs (busySavesCase))
    {
        const BusyCores busy;
        measureStateCalls (busySavesCase, widgets, false, juce::jmax (3, juce::roundToInt (seconds * 3)), 48000, 128);
    }

    if (runs (busyRestoresCase))
    {
        const BusyCores busy;
        measureStateCalls (busyRestoresCase, widgets, true, juce::jmax (3, juce::roundToInt (seconds * 3)), 48000, 128);
    }

    const juce::Array<juce::File> knobPresets { writeKnobPresets (folder, 2000) };

    if (runs (recallsCase))
        measureRecalls (recallsCase, widgets, knobPresets, false, juce::jmax (3, juce::roundToInt (seconds * 3)), 48000, 128);

    if (runs (busyRecallsCase))
    {
        const BusyCores busy;
        measureRecalls (busyRecallsCase, widgets, knobPresets, false, juce::jmax (3, juce::roundToInt (seconds * 3)), 48000, 128);
    }

    // A text editor and a knob, and an orchestra that does not read the text
    // (a copy of 16 MB in a control period would be its own work).
    const auto textDocument = writeDocument (folder, "form size(400, 300)\n"
                                                     "texteditor bounds(10, 10, 300, 30) channel(\"words\")\n"
                                                     "rslider bounds(10, 50, 60, 60) channel(\"knob0\") range(0, 1, 0.5)",
                                             "instr 1\nendin");
    // 16,000,000 bytes: with its preset around it, just within what the
    // plug-in reads of a preset file.
    const juce::Array<juce::File> textPresets { writeTextPreset (folder, 16000000, "a", 0),
                                                writeTextPreset (folder, 16000000, "b", 1) };

    if (runs (textRecallsCase))
        measureRecalls (textRecallsCase, textDocument, textPresets, true, juce::jmax (3, juce::roundToInt (seconds)), 48000, 128);

    if (runs (busyTextRecallsCase))
    {
        const BusyCores busy;
        measureRecalls (busyTextRecallsCase, textDocument, textPresets, true, juce::jmax (3, juce::roundToInt (seconds)), 48000, 128);
    }

    if (runs (busyOpenCase))
    {
        const BusyCores busy;
        measurePlaying (busyOpenCase, widgets, seconds, true, 48000, 128);
    }

    // The orchestra sets 100 widgets' values and one's colour every control
    // period through the widget-update queue, which the drain empties.
    const auto settingValues = writeDocument (folder, manyWidgets (2000).replace ("form size(1000, 800)",
                                                                                "form size(1000, 800) guiMode(\"queue\")"),
                                              "instr 1\n"
                                              "  kIndex = 0\n"
                                              "  kPhase = oscili:k(0.5, 0.5) + 0.5\n"
                                              "  while kIndex < 100 do\n"
                                              "    vorristSetValue sprintfk(\"knob%d\", kIndex * 20), kPhase\n"
                                              "    kIndex += 1\n"
                                              "  od\n"
                                              "  vorristSet 1, \"knob0\", \"colour\", kPhase * 255, 0, 0\n"
                                              "endin");

    for (const auto* name : { queueCase, busyQueueCase })
    {
        if (! runs (name))
            continue;

        const auto busy = juce::String (name).contains ("busy") ? std::make_unique<BusyCores>() : nullptr;
        measurePlaying (name, settingValues, seconds, true, 48000, 128);
    }

    // Saves of large orchestra data and of a large text editor's text, with
    // the 2,000 widgets and a text editor.
    const auto notes = writeDocument (folder, manyWidgets (2000) + "texteditor bounds(0, 0, 200, 20) channel(\"notes\")",
                                      "instr 1\n  chnset oscili:k(0.5, 0.5) + 0.5, \"knob0\"\nendin");

    for (const auto* form : { jsonSavesCase, textSavesCase, busyJsonSavesCase, busyTextSavesCase })
    {
        for (const auto megabytes : { 1, 16 })
        {
            char name[100];
            std::snprintf (name, sizeof (name), form, megabytes);

            if (! runs (name))
                continue;

            const auto bytes = static_cast<size_t> (megabytes) << 20;
            const auto json = juce::String (form).contains ("JSON");
            const auto prepare = [bytes, json] (VorristPluginProcessor& processor)
            {
                if (json)
                {
                    processor.inspect().orchestraStateData().set ("{\"words\":\"" + bytesOfText (bytes) + "\"}");
                    return;
                }

                const juce::ScopedLock lock (processor.getCallbackLock());
                const auto text = bytesOfText (bytes);
                csoundSetStringChannel (processor.inspect().engine()->GetCsound(), "notes", const_cast<char*> (text.c_str()));
            };

            const auto busy = juce::String (form).contains ("busy") ? std::make_unique<BusyCores>() : nullptr;
            measureSaves (name, notes, juce::jmax (3, juce::roundToInt (seconds * 2)), bytes, prepare, 48000, 128);
        }
    }

    if (runs (dragCase))
    {
        const BusyCores busy;
        measureEditorWrites (dragCase,
                             writeDocument (folder, manyWidgets (2000),
                                            "instr 1\n  chnset oscili:k(0.5, 0.5) + 0.5, \"knob0\"\nendin\n"
                                            "instr 2\nendin"),
                             seconds, 48000, 128);
    }

    if (runs (pointTableCase))
        measureLargePointTable (folder);
    folder.deleteRecursively();
    return 0;
}
