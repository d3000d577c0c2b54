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
//          opens the editor four times while audio runs; for each opening
//          the longest block and the child processes the process started
//          meanwhile (a VST3 or LV2 bundle)
//        vorrist_host_check text BUNDLE DOCUMENT
//          for a document whose orchestra writes a 16 MB text into a text
//          editor's channel: saves while audio runs with the editor open,
//          a restore into a new instance, a second preparation at another
//          rate and a save with the editor closed; whether the text is kept
//          (a VST3 or LV2 bundle)
//        vorrist_host_check stuck BUNDLE DOCUMENT
//          for a document whose orchestra never ends a control period once
//          it has played a second: whether the host's message loop, a timer
//          of its own and the editor go on, and how long setting the
//          parameters and saving the state take (the process then ends
//          itself, leaving the audio thread where it is)

#include "MessageLoop.h"
#include "RealTimeThread.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <pthread.h>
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
    // A VST3 bundle keeps its document in Contents, an LV2 bundle beside its binary.
    const auto contents = copy.getChildFile ("Contents").isDirectory() ? copy.getChildFile ("Contents") : copy;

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
            level = buffer.getNumChannels() > 0 ? buffer.getMagnitude (0, 0, blockSize) : 0.0f;
            const auto took = millisecondsSince (start);
            longBlocks += took > 5.0 ? 1 : 0;
            longestBlock = std::max (longestBlock.load(), took);
            deadline = std::max (deadline + period, Clock::now());
            std::this_thread::sleep_until (deadline);
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::atomic<int> started { 0 };
    std::atomic<int> finished { 0 };
    std::atomic<double> longestBlock { 0.0 };
    std::atomic<float> level { 0.0f };
    std::atomic<int> longBlocks { 0 };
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

// The child processes this process starts (the framework's ChildProcess
// forks): a fork stalls every thread of the process, its audio thread too.
std::atomic<int> forksStarted { 0 };

int checkOpening (juce::AudioPluginFormat& format, const juce::File& bundle)
{
    pthread_atfork ([] { ++forksStarted; }, nullptr, nullptr);

    // The host's own desktop, made before anything is measured.
    juce::ignoreUnused (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay());

    auto plugin = load (format, bundle);

    if (plugin == nullptr)
        return 1;

    plugin->prepareToPlay (sampleRate, blockSize);
    constexpr int openings = 4;
    double longestOpening = 0.0;
    bool realTime = false;

    for (int i = 0; i < openings; ++i)
    {
        AudioThread audio (*plugin);
        runMessages (300);
        audio.longestBlock = 0.0;
        const auto forks = forksStarted.load();
        const auto start = Clock::now();
        double opening = 0.0;
        {
            const Window window (*plugin);
            runMessages (1);
            opening = millisecondsSince (start);
            longestOpening = std::max (longestOpening, opening);
            runMessages (500);
        }
        audio.stop();
        realTime = audio.realTime;
        std::printf ("%s opening of the editor while audio ran: longest block %.3f ms (a block lasts %.3f ms), "
                     "opened in %.0f ms, child processes started %d\n",
                     i == 0 ? "first" : "later", audio.longestBlock.load(), 1000.0 * blockSize / sampleRate, opening,
                     forksStarted.load() - forks);
    }

    std::printf ("(%s)\n", realTimeNote (realTime));
    plugin->releaseResources();
    return 0;
}

// For a document whose orchestra writes a text of 16 MB into the channel
// "words" of a text editor when it holds a short one, and plays 0.5 while
// the channel holds 16,777,216 bytes (0.25 otherwise): the host saves while
// audio runs with the editor open, restores the state into a new instance
// before preparing it, plays with the editor open, prepares again at another
// rate and saves with the editor closed. Prints the levels, the state sizes,
// the longest block and how long the calls took.
int checkHugeText (juce::AudioPluginFormat& format, const juce::File& bundle)
{
    const auto play = [] (juce::AudioPluginInstance& plugin, const char* what, bool withEditor, juce::MemoryBlock& state)
    {
        const auto window = withEditor ? std::make_unique<Window> (plugin) : nullptr;
        AudioThread audio (plugin);
        runMessages (1500);
        const auto saving = Clock::now();
        plugin.getStateInformation (state);
        const auto saveMs = millisecondsSince (saving);
        runMessages (100);
        audio.stop();
        std::printf ("%s: level %.2f, longest block %.3f ms, %d of %d over 5 ms (%s); state saved while audio ran in "
                     "%.0f ms, %.1f MB\n",
                     what, audio.level.load(), audio.longestBlock.load(), audio.longBlocks.load(), audio.finished.load(),
                     realTimeNote (audio.realTime), saveMs, state.getSize() / 1048576.0);
        return audio.level.load();
    };

    auto first = load (format, bundle);

    if (first == nullptr)
        return 1;

    first->prepareToPlay (sampleRate, blockSize);
    juce::MemoryBlock state;
    const auto written = play (*first, "the orchestra wrote the text, editor open", true, state);
    first->releaseResources();
    first.reset();

    auto second = load (format, bundle);

    if (second == nullptr)
        return 1;

    const auto restoring = Clock::now();
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    std::printf ("restored into a new instance before its preparation in %.0f ms\n", millisecondsSince (restoring));
    second->prepareToPlay (44100.0, blockSize);
    juce::MemoryBlock again;
    const auto restored = play (*second, "restored, at 44.1 kHz, editor open", true, again);
    second->releaseResources();
    second->prepareToPlay (sampleRate, blockSize);
    juce::MemoryBlock last;
    const auto prepared = play (*second, "prepared again at 48 kHz, editor closed", false, last);
    second->releaseResources();

    const auto whole = [] (float level) { return std::abs (level - 0.5f) < 1.0e-4f; };
    const auto holds = [] (const juce::MemoryBlock& saved) { return saved.getSize() > (16u << 20); };
    const auto kept = whole (written) && whole (restored) && whole (prepared) && holds (state) && holds (again) && holds (last);
    std::printf ("the 16 MB text is %s\n", kept ? "played and saved throughout" : "NOT played and saved throughout");
    return kept ? 0 : 1;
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

    // The host changes every parameter and saves its project.
    const auto saving = Clock::now();

    for (auto* parameter : plugin->getParameters())
        parameter->setValue (0.75f);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    const auto saved = millisecondsSince (saving);

    std::printf ("while it does: %d ticks of a 20 ms timer in 2.5 s, longest step of the message loop with a click "
                 "%.1f ms, editor closed in %.1f ms and opened in %.1f ms, parameters set and the state saved "
                 "(%d bytes) in %.1f ms; blocks finished meanwhile: %d\n",
                 counter.ticks, longestStep, closed, opened, static_cast<int> (state.getSize()), saved,
                 audio.finished.load() - blocks);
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
        std::printf ("usage: %s memory|open|stuck|text BUNDLE [DOCUMENT]\n", argv[0]);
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
        result = checkOpening (target.hasFileExtension ("lv2") ? static_cast<juce::AudioPluginFormat&> (lv2) : vst3, target);
    else if (mode == "stuck")
        result = checkStuck (vst3, target);
    else if (mode == "text")
        result = checkHugeText (target.hasFileExtension ("lv2") ? static_cast<juce::AudioPluginFormat&> (lv2) : vst3, target);

    folder.deleteRecursively();
    return result;
}
