// The built VST3 in a host of the framework's hosting classes: a real-time
// audio thread runs blocks of 128 samples at 48 kHz, the editor opens on the
// display (run it under xvfb-run -a). The document given replaces the one in
// a copy of the bundle.
//
// Usage: vorrist_host_check memory BUNDLE
//          resident memory before loading, after loading and preparing the
//          bundle's own document, and with its editor open (a VST3 bundle,
//          or an LV2 bundle, which is found by its URI in its folder)
//        vorrist_host_check open BUNDLE DOCUMENT
//          opens the editor four times while audio runs; the longest wait
//          of a block for the plug-in's lock and the longest block
//        vorrist_host_check stuck BUNDLE DOCUMENT
//          for a document whose orchestra never ends a control period once
//          it has played a second: whether the host's message loop, a timer
//          of its own and the editor go on (the process then ends itself,
//          leaving the audio thread where it is)

#include "MessageLoop.h"
#include "RealTimeThread.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
using bench::Clock;
using bench::ignoreXErrors;
using bench::millisecondsSince;
using bench::runMessages;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

double residentMegabytes()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    return status.fromFirstOccurrenceOf ("VmRSS:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim().getLargeIntValue()
           / 1024.0;
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::File& bundle)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;

    // An LV2 host finds a bundle by the plug-in's URI, in the bundle's folder.
    if (dynamic_cast<juce::LV2PluginFormat*> (&format) != nullptr)
        for (const auto& uri : format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()),
                                                             false, false))
            format.findAllTypesForFile (descriptions, uri);
    else
        format.findAllTypesForFile (descriptions, bundle.getFullPathName());

    if (descriptions.isEmpty())
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        std::printf ("could not load: %s\n", error.toRawUTF8());

    return instance;
}

// A copy of the bundle whose document is the one given.
juce::File bundleWith (const juce::File& bundle, const juce::File& document, const juce::File& folder)
{
    const auto copy = folder.getChildFile (bundle.getFileName());
    bundle.copyDirectoryTo (copy);
    const auto contents = copy.getChildFile ("Contents");

    for (const auto& csd : contents.findChildFiles (juce::File::findFiles, false, "*.csd"))
        document.copyFileTo (csd);

    return copy;
}

// Blocks on a real-time thread, as a host's audio thread runs them.
struct AudioThread
{
    explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p), thread ([this] { run(); }) {}

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    void run()
    {
        realTime = makeThisThreadRealTime();
        juce::AudioBuffer<float> buffer (std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));
        auto deadline = Clock::now();

        while (running)
        {
            buffer.clear();
            midi.clear();
            const auto start = Clock::now();
            ++started;
            plugin.processBlock (buffer, midi);
            ++finished;
            longestBlock = std::max (longestBlock.load(), millisecondsSince (start));
            deadline = std::max (deadline + period, Clock::now());
            std::this_thread::sleep_until (deadline);
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::atomic<int> started { 0 };
    std::atomic<int> finished { 0 };
    std::atomic<double> longestBlock { 0.0 };
    bool realTime = false;
    std::thread thread;
};

struct Window
{
    explicit Window (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor != nullptr)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
        }
    }

    ~Window() { delete editor; }

    juce::AudioProcessorEditor* editor;
};

int checkMemory (juce::AudioPluginFormat& format, const juce::File& bundle)
{
    const auto before = residentMegabytes();
    auto plugin = load (format, bundle);

    if (plugin == nullptr)
        return 1;

    plugin->prepareToPlay (sampleRate, blockSize);
    runMessages (500);
    const auto loaded = residentMegabytes();
    {
        const Window window (*plugin);
        runMessages (500);
        const auto withEditor = residentMegabytes();
        AudioThread audio (*plugin);
        runMessages (2000);
        std::printf ("resident memory: %.1f MB before loading, %.1f MB loaded and prepared, %.1f MB with the editor "
                     "open, %.1f MB after 2 s of audio\n",
                     before, loaded, withEditor, residentMegabytes());
    }
    plugin->releaseResources();
    return 0;
}

int checkOpening (juce::VST3PluginFormat& format, const juce::File& bundle)
{
    auto plugin = load (format, bundle);

    if (plugin == nullptr)
        return 1;

    plugin->prepareToPlay (sampleRate, blockSize);
    double longestOpening = 0.0;
    double longestBlock = 0.0;
    bool realTime = false;

    for (int i = 0; i < 4; ++i)
    {
        AudioThread audio (*plugin);
        runMessages (300);
        audio.longestBlock = 0.0;
        const auto start = Clock::now();
        {
            const Window window (*plugin);
            runMessages (1);
            longestOpening = std::max (longestOpening, millisecondsSince (start));
            runMessages (500);
        }
        audio.stop();
        longestBlock = std::max (longestBlock, audio.longestBlock.load());
        realTime = audio.realTime;
    }

    std::printf ("editor opened 4 times while audio ran: longest block %.3f ms (a block lasts %.3f ms), longest "
                 "opening %.0f ms (%s)\n",
                 longestBlock, 1000.0 * blockSize / sampleRate, longestOpening, realTimeNote (realTime));
    plugin->releaseResources();
    return 0;
}

int checkStuck (juce::VST3PluginFormat& format, const juce::File& bundle)
{
    auto plugin = load (format, bundle);

    if (plugin == nullptr)
        return 1;

    plugin->prepareToPlay (sampleRate, blockSize);
    auto window = std::make_unique<Window> (*plugin);
    runMessages (200);
    AudioThread audio (*plugin);

    // Wait for the audio thread to stay inside a block.
    const auto waitStart = Clock::now();

    while (! (audio.started.load() == audio.finished.load() + 1 && millisecondsSince (waitStart) > 1500))
        runMessages (50);

    const auto blocks = audio.finished.load();
    std::printf ("the audio thread stays inside block %d\n", blocks + 1);

    struct Counter : juce::Timer
    {
        void timerCallback() override { ++ticks; }
        int ticks = 0;
    } counter;
    counter.startTimer (20);

    double longestStep = 0.0;
    const auto phase = Clock::now();

    // Two seconds of the host's message loop, with clicks and mouse moves
    // over the editor, then the editor closed and opened again.
    while (millisecondsSince (phase) < 2000)
    {
        const auto step = Clock::now();

        if (auto* peer = window->editor->getPeer())
        {
            const auto now = juce::Time::currentTimeMillis();
            const juce::Point<float> at (30.0f, 30.0f);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, now + 20);
        }

        runMessages (20);
        longestStep = std::max (longestStep, millisecondsSince (step));
    }

    const auto closing = Clock::now();
    window.reset();
    const auto closed = millisecondsSince (closing);
    const auto opening = Clock::now();
    window = std::make_unique<Window> (*plugin);
    const auto opened = millisecondsSince (opening);
    runMessages (500);

    std::printf ("while it does: %d ticks of a 20 ms timer in 2.5 s, longest step of the message loop with a click "
                 "%.1f ms, editor closed in %.1f ms and opened in %.1f ms; blocks finished meanwhile: %d\n",
                 counter.ticks, longestStep, closed, opened, audio.finished.load() - blocks);
    std::fflush (stdout);

    // The audio thread cannot be stopped: the process ends here.
    ::_exit (0);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ignoreXErrors();

    if (argc < 3)
    {
        std::printf ("usage: %s memory|open|stuck BUNDLE [DOCUMENT]\n", argv[0]);
        return 2;
    }

    const juce::String mode (argv[1]);
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
    const juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    folder.createDirectory();
    auto target = bundle;

    if (argc > 3)
        target = bundleWith (bundle, juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]), folder);

    int result = 2;

    if (mode == "memory")
        result = checkMemory (target.hasFileExtension ("lv2") ? static_cast<juce::AudioPluginFormat&> (lv2) : vst3, target);
    else if (mode == "open")
        result = checkOpening (vst3, target);
    else if (mode == "stuck")
        result = checkStuck (vst3, target);

    folder.deleteRecursively();
    return result;
}
