// The built VST3 in a host of the framework's hosting classes: a real-time
// audio thread runs blocks of 128 samples at 48 kHz, the editor opens on the
// display (run it under xvfb-run -a). The document given replaces the one in
// a copy of the bundle, with the files beside it.
//
// Usage: vorrist_host_check memory BUNDLE
//          resident memory before loading, after loading and preparing the
//          bundle's own document, and with its editor open (a VST3 bundle,
//          or an LV2 bundle, which is found by its URI in its folder)
//        vorrist_host_check open BUNDLE DOCUMENT
//          opens the editor four times while audio runs; for each opening
//          the longest block and the child processes the process started
//          meanwhile; the longest opening, how long the message thread is
//          busy after it (drawing the editor), and the peak resident memory;
//          with a PNG path after the document, what the screen shows of the
//          editor is saved there (a VST3 or LV2 bundle)
// Each mode ends with what the document's log says of its widgets.
//        vorrist_host_check text BUNDLE DOCUMENT
//          for a document whose orchestra writes a 16 MB text into a text
//          editor's channel: saves while audio runs with the editor open,
//          a restore into a new instance, a second preparation at another
//          rate and a save with the editor closed; whether the text is kept
//          (a VST3 or LV2 bundle)
//        vorrist_host_check state BUNDLE [controls]
//          a document of that many sliders (20,000 when not given) and a
//          text editor, whose orchestra writes 262,144 line breaks into the
//          text editor's channel: how long making the instance and saving it
//          at once take (as a VST3 host does on creating one), a save while
//          audio runs, a restore into a new instance while audio runs, the
//          longest block meanwhile, and whether the state came back whole
//          (a VST3 or LV2 bundle)
//        vorrist_host_check restore BUNDLE DOCUMENT
//          for a document of many controls: two saved states restored in
//          turn while audio runs, with the editor closed and open; the
//          longest block, the blocks over 1 ms and the longest restore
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
#include <functional>
#include <thread>

namespace
{
using bench::Clock;
using bench::ignoreXErrors;
using bench::millisecondsSince;
using bench::runMessages;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

double megabytesOf (const char* field)
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    return status.fromFirstOccurrenceOf (field, false, false).upToFirstOccurrenceOf ("\n", false, false).trim().getLargeIntValue()
           / 1024.0;
}

double residentMegabytes()
{
    return megabytesOf ("VmRSS:");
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

// A copy of the bundle whose document is the one given; the other files
// beside the document (the pictures and files its widgets name) go with it.
juce::File bundleWith (const juce::File& bundle, const juce::File& document, const juce::File& folder)
{
    const auto copy = folder.getChildFile (bundle.getFileName());
    bundle.copyDirectoryTo (copy);
    // A VST3 bundle keeps its document in Contents, an LV2 bundle beside its binary.
    const auto contents = copy.getChildFile ("Contents").isDirectory() ? copy.getChildFile ("Contents") : copy;

    for (const auto& csd : contents.findChildFiles (juce::File::findFiles, false, "*.csd"))
        document.copyFileTo (csd);

    for (const auto& beside : document.getParentDirectory().findChildFiles (juce::File::findFiles, false))
        if (beside != document && ! beside.hasFileExtension ("csd"))
            beside.copyFileTo (contents.getChildFile (beside.getFileName()));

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
            blocksOverOneMs += took > 1.0 ? 1 : 0;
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
    std::atomic<int> blocksOverOneMs { 0 };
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

// What the display shows of a window and the windows inside it (the
// plug-in's own), read through Xlib, which the framework loads itself.
juce::Image grabWindow (void* handle, int width, int height)
{
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using Sync = int (*) (void*, int);
    using GetImage = void* (*) (void*, unsigned long, int, int, unsigned int, unsigned int, unsigned long, int);
    using GetPixel = unsigned long (*) (void*, int, int);
    using DestroyImage = int (*) (void*);

    auto* xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

    if (xlib == nullptr || handle == nullptr || width <= 0 || height <= 0)
        return {};

    const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (xlib, "XOpenDisplay"));
    const auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (xlib, "XCloseDisplay"));
    const auto sync = reinterpret_cast<Sync> (dlsym (xlib, "XSync"));
    const auto getImage = reinterpret_cast<GetImage> (dlsym (xlib, "XGetImage"));
    const auto getPixel = reinterpret_cast<GetPixel> (dlsym (xlib, "XGetPixel"));
    const auto destroyImage = reinterpret_cast<DestroyImage> (dlsym (xlib, "XDestroyImage"));
    juce::Image result;

    if (auto* display = openDisplay (nullptr))
    {
        sync (display, 0);
        constexpr int zPixmap = 2;

        if (auto* shown = getImage (display, reinterpret_cast<unsigned long> (handle), 0, 0, (unsigned int) width,
                                    (unsigned int) height, ~0ul, zPixmap))
        {
            result = juce::Image (juce::Image::RGB, width, height, false);

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    result.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000u | (getPixel (shown, x, y) & 0xffffffu))));

            destroyImage (shown);
        }

        closeDisplay (display);
    }

    dlclose (xlib);
    return result;
}

// The child processes this process starts (the framework's ChildProcess
// forks): a fork stalls every thread of the process, its audio thread too.
std::atomic<int> forksStarted { 0 };

int checkOpening (juce::AudioPluginFormat& format, const juce::File& bundle, const juce::File& png)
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
    double longestSlice = 0.0;
    double busy = 0.0;
    double longestBusy = 0.0;
    double longestBlock = 0.0;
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

            // The plug-in draws its editor in its own window, as the message
            // thread handles the display's events: the longest such slice
            // and the time they take in all.
            const auto opened = Clock::now();

            while (millisecondsSince (opened) < 500.0)
            {
                const auto slice = Clock::now();

                if (juce::dispatchNextMessageOnSystemQueue (true))
                {
                    const auto taken = millisecondsSince (slice);
                    longestSlice = std::max (longestSlice, taken);
                    busy += taken;
                }
                else
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                }
            }

            longestBusy = std::max (longestBusy, busy);
            busy = 0.0;

            if (i == 0 && png != juce::File() && window.editor != nullptr)
            {
                const auto shown = grabWindow (window.editor->getWindowHandle(), window.editor->getWidth(),
                                               window.editor->getHeight());
                png.deleteFile();
                juce::FileOutputStream out (png);

                if (! shown.isValid() || ! juce::PNGImageFormat().writeImageToStream (shown, out))
                    std::printf ("the editor could not be saved as %s\n", png.getFullPathName().toRawUTF8());
            }
        }
        audio.stop();
        longestBlock = std::max (longestBlock, audio.longestBlock.load());
        realTime = audio.realTime;
        std::printf ("%s opening of the editor while audio ran: longest block %.3f ms (a block lasts %.3f ms), "
                     "opened in %.0f ms, child processes started %d\n",
                     i == 0 ? "first" : "later", audio.longestBlock.load(), 1000.0 * blockSize / sampleRate, opening,
                     forksStarted.load() - forks);
    }

    std::printf ("editor opened 4 times while audio ran: longest block %.3f ms (a block lasts %.3f ms), longest "
                 "opening %.0f ms; in the 500 ms after an opening the message thread is busy at most %.0f ms, its longest "
                 "slice (the editor's drawing among them) %.0f ms; peak resident memory %.0f MB (%s)\n",
                 longestBlock, 1000.0 * blockSize / sampleRate, longestOpening, longestBusy, longestSlice, megabytesOf ("VmHWM:"),
                 realTimeNote (realTime));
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

juce::String stateDocument (int controls)
{
    juce::MemoryOutputStream text;
    text << "<Vorrist>\nform caption(\"State\") size(400, 300)\n";

    for (int i = 0; i < controls; ++i)
        text << "rslider bounds(" << (i % 20) * 20 << ", " << (i / 20) % 15 * 20 << ", 20, 20) channel(\"k" << i
             << "\") range(0, 1, 0.5)\n";

    text << "texteditor bounds(0, 0, 100, 20) channel(\"notes\")\n</Vorrist>\n<CsoundSynthesizer>\n<CsInstruments>\n"
         << "ksmps = 32\nnchnls = 2\n0dbfs = 1\n"
         << "instr 1\nkValue chnget \"k" << controls - 1 << "\"\naOut = a(kValue)\nouts aOut, aOut\nendin\n"
         << "instr 2\nSText = \"a\\n\"\niLevel = 0\nwhile iLevel < 18 do\n  SText strcat SText, SText\n  iLevel += 1\nod\n"
         << "chnset SText, \"notes\"\nchnset 0.25, \"k" << controls - 1 << "\"\nendin\n"
         << "</CsInstruments>\n<CsScore>\ni1 0 z\ni2 0 0\n</CsScore>\n</CsoundSynthesizer>\n";
    return text.toString();
}

int checkState (juce::AudioPluginFormat& format, const juce::File& bundle, int controls)
{
    const auto creating = Clock::now();
    auto first = load (format, bundle);

    if (first == nullptr)
        return 1;

    juce::MemoryBlock created;
    first->getStateInformation (created);
    std::printf ("%d sliders: instance made and saved in %.0f ms (%.2f MB)\n", controls, millisecondsSince (creating),
                 created.getSize() / 1048576.0);

    const auto playing = [] (juce::AudioPluginInstance& plugin, const std::function<void()>& call)
    {
        plugin.prepareToPlay (sampleRate, blockSize);
        AudioThread audio (plugin);
        runMessages (500);
        audio.longestBlock = 0.0;
        const auto start = Clock::now();
        call();
        const auto took = millisecondsSince (start);
        runMessages (300);
        audio.stop();
        plugin.releaseResources();
        std::printf ("  %.0f ms; longest block meanwhile %.3f ms (a block lasts %.3f ms), level %.2f (%s)\n", took,
                     audio.longestBlock.load(), 1000.0 * blockSize / sampleRate, audio.level.load(), realTimeNote (audio.realTime));
    };

    juce::MemoryBlock state;
    std::printf ("save while audio runs:");
    playing (*first, [&] { first->getStateInformation (state); });
    std::printf ("  state of %.2f MB\n", state.getSize() / 1048576.0);
    first.reset();

    auto second = load (format, bundle);

    if (second == nullptr)
        return 1;

    std::printf ("restore into a new instance while audio runs:");
    playing (*second, [&] { second->setStateInformation (state.getData(), static_cast<int> (state.getSize())); });

    juce::MemoryBlock again;
    second->getStateInformation (again);
    const auto kept = again == state;
    std::printf ("the restored instance saves %s\n", kept ? "the same state" : "ANOTHER state");
    return kept ? 0 : 1;
}

// For a document of many controls: the host saves two states (every
// parameter at 0.25, then at 0.75) and restores them in turn, three times a
// second, while audio runs, with the editor open or closed. Prints the
// longest block, how many blocks took more than 1 ms and the longest
// restore.
int checkRestores (juce::AudioPluginFormat& format, const juce::File& bundle, bool withEditor)
{
    auto plugin = load (format, bundle);

    if (plugin == nullptr)
        return 1;

    plugin->prepareToPlay (sampleRate, blockSize);
    const auto window = withEditor ? std::make_unique<Window> (*plugin) : nullptr;
    AudioThread audio (*plugin);
    std::vector<juce::MemoryBlock> states (2);

    for (size_t i = 0; i < states.size(); ++i)
    {
        for (auto* parameter : plugin->getParameters())
            parameter->setValue (i == 0 ? 0.25f : 0.75f);

        runMessages (500);
        plugin->getStateInformation (states[i]);
    }

    runMessages (300);
    audio.longestBlock = 0.0;
    audio.blocksOverOneMs = 0;
    const auto blocksBefore = audio.finished.load();
    double longestCall = 0.0;
    constexpr int restores = 12;

    for (int i = 0; i < restores; ++i)
    {
        runMessages (300);
        const auto& state = states[static_cast<size_t> (i) % states.size()];
        const auto start = Clock::now();
        plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        longestCall = std::max (longestCall, millisecondsSince (start));
    }

    runMessages (300);
    audio.stop();
    std::printf ("%d restores of %d parameters while audio ran, editor %s: longest block %.3f ms, %d of %d blocks over "
                 "1 ms (%s); longest restore %.0f ms, states of %.1f kB\n",
                 restores, plugin->getParameters().size(), withEditor ? "open" : "closed", audio.longestBlock.load(),
                 audio.blocksOverOneMs.load(), audio.finished.load() - blocksBefore, realTimeNote (audio.realTime),
                 longestCall, states[0].getSize() / 1024.0);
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
        std::printf ("usage: %s memory|open|stuck|text|restore BUNDLE [DOCUMENT [PNG]], or state BUNDLE [controls]\n", argv[0]);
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

    if (mode == "state")
    {
        const auto controls = argc > 3 ? juce::String (argv[3]).getIntValue() : 20000;
        const auto document = folder.getChildFile ("State.csd");
        document.replaceWithText (stateDocument (controls));
        target = bundleWith (bundle, document, folder.getChildFile ("bundle"));
        auto& format = target.hasFileExtension ("lv2") ? static_cast<juce::AudioPluginFormat&> (lv2) : vst3;
        const auto result = checkState (format, target, controls);
        folder.deleteRecursively();
        return result;
    }

    if (argc > 3)
        target = bundleWith (bundle, juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]), folder);

    int result = 2;

    if (mode == "memory")
        result = checkMemory (target.hasFileExtension ("lv2") ? static_cast<juce::AudioPluginFormat&> (lv2) : vst3, target);
    else if (mode == "open")
        result = checkOpening (target.hasFileExtension ("lv2") ? static_cast<juce::AudioPluginFormat&> (lv2) : vst3, target,
                               argc > 4 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[4]) : juce::File());
    else if (mode == "stuck")
        result = checkStuck (vst3, target);
    else if (mode == "restore")
    {
        auto& format = target.hasFileExtension ("lv2") ? static_cast<juce::AudioPluginFormat&> (lv2) : vst3;
        result = checkRestores (format, target, false) | checkRestores (format, target, true);
    }
    else if (mode == "text")
        result = checkHugeText (target.hasFileExtension ("lv2") ? static_cast<juce::AudioPluginFormat&> (lv2) : vst3, target);

    // What the document's log says of its widgets.
    for (const auto& log : target.findChildFiles (juce::File::findFiles, true, "*_Log.txt"))
    {
        juce::StringArray lines;
        lines.addLines (log.loadFileAsString());
        juce::StringArray said;

        for (const auto& line : lines)
            if (line.startsWith ("The widget"))
                said.add (line);

        std::printf ("the log has %d lines about widgets%s\n", said.size(), said.isEmpty() ? "" : ", the first and last:");

        if (! said.isEmpty())
            std::printf ("  %s\n  %s\n", said[0].substring (0, 300).toRawUTF8(), said[said.size() - 1].substring (0, 300).toRawUTF8());
    }

    folder.deleteRecursively();
    return result;
}
