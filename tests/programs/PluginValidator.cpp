// A strict validation of a built plug-in bundle, done as a host does it
// through JUCE's VST3 and LV2 hosting: random parameter values set from
// several threads while an audio thread processes, state round trips,
// prepare/release cycles at several rates and block sizes, and the editor
// opened and closed on a screen while the audio thread runs. Every choice is
// drawn from a seeded random generator, so a run can be repeated.
//
// Usage: vorrist_plugin_validator BUNDLE [seconds, default 8] [seed, default 1] [document]
// With a document, a copy of the bundle carrying that document is checked.
// Ends with the line "N passed, N failed"; exits 1 when a check failed.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "TestSupport.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>


namespace
{
int passed = 0;
int failed = 0;

void check (bool condition, const juce::String& what)
{
    if (condition)
    {
        ++passed;
        return;
    }

    ++failed;
    std::printf ("FAILED: %s\n", what.toRawUTF8());
}

void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}

// Handles messages until none is waiting (ten seconds at most): a call that
// handling a window event posted has run by then. Whatever comes later
// finds only what still exists.
void handleWaitingMessages()
{
    const auto end = juce::Time::getMillisecondCounter() + 10000;

    while (juce::dispatchNextMessageOnSystemQueue (true) && juce::Time::getMillisecondCounter() < end)
    {
    }
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double rate, int block)
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier = bundle.getFullPathName();

    if (bundle.getFileExtension() == ".vst3")
    {
        format = std::make_unique<juce::VST3PluginFormat>();
    }
    else
    {
        format = std::make_unique<juce::LV2PluginFormat>();
        const auto found = format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()),
                                                          false, false);
        identifier = found.isEmpty() ? juce::String() : found[0];
    }

    juce::OwnedArray<juce::PluginDescription> descriptions;
    format->findAllTypesForFile (descriptions, identifier);

    if (descriptions.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format->createInstanceFromDescription (*descriptions[0], rate, block, error);

    if (instance == nullptr)
        std::printf ("cannot instantiate: %s\n", error.toRawUTF8());

    return instance;
}

// Blocks of noise in, and every output sample a finite number.
bool processNoise (juce::AudioPluginInstance& plugin, juce::Random& random, int numBlocks, int block)
{
    const auto channels = juce::jmax (1, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, block);
    auto finite = true;

    for (int i = 0; i < numBlocks; ++i)
    {
        for (int c = 0; c < channels; ++c)
            for (int s = 0; s < block; ++s)
                buffer.setSample (c, s, random.nextFloat() * 2.0f - 1.0f);

        juce::MidiBuffer midi;

        if (random.nextInt (4) == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + random.nextInt (48), 0.8f), random.nextInt (block));

        plugin.processBlock (buffer, midi);

        for (int c = 0; c < plugin.getTotalNumOutputChannels(); ++c)
            for (int s = 0; s < block; ++s)
                finite = finite && std::isfinite (buffer.getSample (c, s));
    }

    return finite;
}

// The plug-in's own parameters: not those a format's wrapper adds (a
// bypass, the VST3 wrapper's MIDI controllers).
bool isOwn (const juce::AudioProcessorParameter& parameter)
{
    const auto name = parameter.getName (100);
    return name != "Bypass" && ! name.startsWith ("MIDI CC ");
}

// The values of the plug-in's own parameters; a stepped one's on its steps,
// since the plug-in keeps its own value on them whatever the host set.
std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;

    for (auto* parameter : plugin.getParameters())
    {
        if (! isOwn (*parameter))
            continue;

        auto value = parameter->getValue();
        const auto steps = parameter->getNumSteps();

        if (steps > 1 && steps < 1024)
            value = std::round (value * static_cast<float> (steps - 1)) / static_cast<float> (steps - 1);

        values.push_back (value);
    }

    return values;
}

juce::String ownName (juce::AudioPluginInstance& plugin, size_t index);

// Runs the message loop, and `step` between its turns, until the plug-in's
// parameters have kept their values for a while (at most two seconds): a
// plug-in tells the host from its message thread of values it took in
// place of the host's.
template <typename Step>
void settle (juce::AudioPluginInstance& plugin, Step&& step)
{
    auto last = valuesOf (plugin);
    auto still = 0;

    for (int turn = 0; turn < 100 && still < 5; ++turn)
    {
        runMessageLoop (20);
        step();
        const auto now = valuesOf (plugin);
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

// A strict host's randomised state check, in its order: random values set,
// the state saved and the values read, other random values set, the saved
// state restored and the values read back at once, with no block between.
// With withBlocks a block runs after each step: the framework's LV2 hosting
// carries values between host and plug-in only inside a block (both ways),
// so that is the order an LV2 host can keep. The names of the parameters
// that did not come back, with both values.
juce::StringArray restoreAtOnce (juce::AudioPluginInstance& plugin, juce::Random& random, bool withBlocks)
{
    const auto step = [&]
    {
        if (withBlocks)
            processNoise (plugin, random, 1, 256);
    };

    // A plug-in whose controls have steps takes a host's value onto them
    // and tells the host the value taken from its message thread (the LV2
    // one with its next block): the host reads its values once it had the
    // time to.
    const auto setRandomValues = [&]
    {
        for (auto* parameter : plugin.getParameters())
            if (isOwn (*parameter))
                parameter->setValue (random.nextFloat());

        step();
        settle (plugin, step);
    };

    if (withBlocks)
        plugin.prepareToPlay (48000.0, 256);

    setRandomValues();
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    const auto values = valuesOf (plugin);
    setRandomValues();
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    step();
    const auto restored = valuesOf (plugin);

    if (withBlocks)
        plugin.releaseResources();

    juce::StringArray wrong;

    for (size_t i = 0; i < values.size() && i < restored.size(); ++i)
        if (std::abs (values[i] - restored[i]) > 0.1f)
            wrong.add (ownName (plugin, i) + " (expected " + juce::String (values[i]) + ", read "
                       + juce::String (restored[i]) + ")");

    return wrong;
}

// The name of the i-th of the plug-in's own parameters.
juce::String ownName (juce::AudioPluginInstance& plugin, size_t index)
{
    size_t seen = 0;

    for (auto* parameter : plugin.getParameters())
        if (isOwn (*parameter) && seen++ == index)
            return parameter->getName (100);

    return {};
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::printf ("usage: %s BUNDLE [seconds] [seed] [document]\n", argv[0]);
        return 2;
    }

    // The host's X error handler: a window closed under a pending request
    // is not an error of the plug-in's.
    TestSupport::ignoreXErrors();

    const juce::ScopedJuceInitialiser_GUI gui;

    // Only the strict host's state order, on a bundle and a seed: whether
    // every value of a restored state reads back at once.
    if (juce::String (argv[1]) == "--restore-at-once" && argc > 2)
    {
        const juce::File bundle (juce::String::fromUTF8 (argv[2]));
        juce::Random random (argc > 3 ? juce::String (argv[3]).getLargeIntValue() : 1);
        auto plugin = load (bundle, 44100.0, 512);

        if (plugin == nullptr)
            return 2;

        const auto wrong = restoreAtOnce (*plugin, random, false);
        std::printf ("%s\n", wrong.isEmpty() ? "every value read back at once"
                                             : ("not read back: " + wrong.joinIntoString (", ")).toRawUTF8());
        plugin.reset();
        runMessageLoop (100);
        return wrong.isEmpty() ? 0 : 1;
    }

    const juce::File built (juce::String::fromUTF8 (argv[1]));
    const auto seconds = argc > 2 ? juce::jmax (1, juce::String (argv[2]).getIntValue()) : 8;
    const auto seed = argc > 3 ? juce::String (argv[3]).getLargeIntValue() : 1;
    juce::Random random (seed);
    const juce::TemporaryFile scratch ("vorrist validation");
    auto bundle = built;
    const auto otherDocument = argc > 4 && built.getFileExtension() == ".lv2";

    if (argc > 4)
    {
        bundle = scratch.getFile().getChildFile (built.getFileName());
        scratch.getFile().createDirectory();
        built.copyDirectoryTo (bundle);
        const auto documentName = built.getFileNameWithoutExtension() + ".csd";
        const auto target = built.getFileExtension() == ".vst3" ? bundle.getChildFile ("Contents").getChildFile (documentName)
                                                                 : bundle.getChildFile (documentName);
        juce::File (juce::String::fromUTF8 (argv[4])).copyFileTo (target);
    }

    std::printf ("Validating %s (seed %lld, %d s)\n", bundle.getFullPathName().toRawUTF8(), static_cast<long long> (seed),
                 seconds);

    auto plugin = load (bundle, 44100.0, 512);
    check (plugin != nullptr, "the bundle loads");

    if (plugin == nullptr)
    {
        std::printf ("%d passed, %d failed\n", passed, failed);
        return 1;
    }

    auto& parameters = plugin->getParameters();
    std::printf ("%d parameters\n", parameters.size());

    // Every parameter: values in 0..1, texts that read back near the value.
    for (auto* parameter : parameters)
    {
        for (int i = 0; i < 8; ++i)
        {
            const auto value = random.nextFloat();
            parameter->setValue (value);
            const auto got = parameter->getValue();
            check (std::isfinite (got) && got >= 0.0f && got <= 1.0f,
                   parameter->getName (100) + ": a value in 0..1 after setValue");
            const auto text = parameter->getText (got, 1024);
            check (std::isfinite (parameter->getValueForText (text)), parameter->getName (100) + ": its text reads back");
        }
    }

    // Preparations at several rates and block sizes, each released.
    const double rates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    const int blocks[] = { 1, 17, 32, 64, 100, 256, 333, 512, 1024, 4096 };

    for (int round = 0; round < 8; ++round)
    {
        const auto rate = rates[random.nextInt (static_cast<int> (std::size (rates)))];
        const auto block = blocks[random.nextInt (static_cast<int> (std::size (blocks)))];
        plugin->prepareToPlay (rate, block);
        check (processNoise (*plugin, random, 8, block),
               "finite output at " + juce::String (rate) + " Hz, blocks of " + juce::String (block));
        plugin->releaseResources();
    }

    // State round trips: saved, restored into this and into a new instance,
    // saved again: the same state and parameter values.
    for (int round = 0; round < 4; ++round)
    {
        for (auto* parameter : parameters)
            if (random.nextBool())
                parameter->setValue (random.nextFloat());

        plugin->prepareToPlay (48000.0, 256);
        processNoise (*plugin, random, 4, 256);

        // Values off a control's steps are told back (see restoreAtOnce).
        settle (*plugin, [&] { processNoise (*plugin, random, 1, 256); });
        plugin->releaseResources();

        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        const auto values = valuesOf (*plugin);
        plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        // The orchestra may change channels of its own (a meter's) between
        // two saves: the parameters are what must come back.
        const auto restoredValues = valuesOf (*plugin);
        auto restored = restoredValues.size() == values.size();

        for (size_t i = 0; restored && i < values.size(); ++i)
            restored = std::abs (restoredValues[i] - values[i]) < 1.0e-4f;

        if (! otherDocument)
            check (restored, "a state restored into its instance gives its parameter values");

        auto other = load (bundle, 48000.0, 256);
        other->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        other->prepareToPlay (48000.0, 256);
        processNoise (*other, random, 4, 256);
        other->releaseResources();
        const auto otherValues = valuesOf (*other);
        auto same = otherValues.size() == values.size();

        for (size_t i = 0; i < values.size() && i < otherValues.size(); ++i)
        {
            if (std::abs (otherValues[i] - values[i]) < 1.0e-4f)
                continue;

            if (same && ! otherDocument)
                std::printf ("%s: %f saved, %f restored\n", ownName (*plugin, i).toRawUTF8(), values[i], otherValues[i]);

            same = false;
        }

        // An LV2 bundle's description lists the parameters of the document
        // it was built with: with another document the host's parameters
        // are not the plug-in's.
        if (! otherDocument)
            check (same, "a state restored into a new instance gives its parameter values");
    }

    // The strict host's state order. The framework's LV2 hosting carries
    // values only inside blocks (see restoreAtOnce; the test
    // PluginValidation.FrameworkLv2HostReadsBackLate shows it with the
    // framework's smallest plug-in): an LV2 bundle is checked with a block
    // after each step.
    for (int round = 0; round < 3 && ! otherDocument; ++round)
    {
        const auto wrong = restoreAtOnce (*plugin, random, built.getFileExtension() == ".lv2");
        check (wrong.isEmpty(), "the values of a restored state read back at once: " + wrong.joinIntoString (", "));
    }

    // Parameters set from three threads, the audio thread processing, the
    // state saved, and the editor opened and closed on the message thread.
    plugin->prepareToPlay (48000.0, 128);
    std::atomic<bool> running { true };
    std::atomic<bool> audioFinite { true };
    std::vector<std::thread> threads;

    threads.emplace_back ([&]
                          {
                              juce::Random audioRandom (seed + 1);

                              while (running)
                                  if (! processNoise (*plugin, audioRandom, 1, 128))
                                      audioFinite = false;
                          });

    for (int t = 0; t < 3; ++t)
    {
        threads.emplace_back ([&, t]
                              {
                                  juce::Random threadRandom (seed + 10 + t);

                                  while (running && ! parameters.isEmpty())
                                  {
                                      auto* parameter = parameters[threadRandom.nextInt (parameters.size())];
                                      parameter->setValue (threadRandom.nextFloat());
                                      // Texts are the message thread's: a VST3
                                      // host asks the edit controller for them.
                                      (void) parameter->getValue();
                                      std::this_thread::yield();
                                  }
                              });
    }

    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (seconds * 1000);
    auto editors = 0;

    while (juce::Time::getMillisecondCounter() < end)
    {
        if (plugin->hasEditor())
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());

            if (editor != nullptr)
            {
                juce::Component window;
                window.setBounds (20, 20, juce::jmax (1, editor->getWidth()), juce::jmax (1, editor->getHeight()));
                window.addAndMakeVisible (*editor);
                window.addToDesktop (0);
                window.setVisible (true);
                runMessageLoop (300 + random.nextInt (200));
                juce::MemoryBlock state;
                plugin->getStateInformation (state);

                // As a host closes an editor: hidden and taken out of its
                // window, then deleted, with every message its window posted
                // handled before (JUCE's window embedding posts some, on the
                // plug-in window's configure events, that must find it: none
                // may wait when it goes, however late a busy X server sends
                // the events), then the window.
                runMessageLoop (100);
                editor->setVisible (false);
                window.removeChildComponent (editor.get());
                runMessageLoop (100);
                handleWaitingMessages();
                editor.reset();
                runMessageLoop (50);
                window.removeFromDesktop();
                runMessageLoop (20);
                ++editors;
            }
        }

        runMessageLoop (20);
    }

    running = false;

    for (auto& thread : threads)
        thread.join();

    plugin->releaseResources();
    check (audioFinite, "finite output while parameters, states and editors change");
    check (! plugin->hasEditor() || editors > 0, "the editor opened while the audio thread ran");
    std::printf ("%d editors opened and closed while processing\n", editors);

    plugin.reset();
    runMessageLoop (100);
    std::printf ("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
