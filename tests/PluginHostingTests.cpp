// Loads the built plug-in bundles the way hosts do, through JUCE's own VST3
// and LV2 hosting, and runs the Standalone.

#include <gtest/gtest.h>
#include <pthread.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "../bench/RealTimeThread.h"
#include "DrawingTestHelpers.h"
#include "ScreenCapture.h"
#include "TestSupport.h"

#include <pthread.h>
#include <sched.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, fileOrIdentifier);

    if (descriptions.size() != 1)
    {
        ADD_FAILURE() << format.getName() << " found " << descriptions.size() << " plug-ins in " << fileOrIdentifier;
        return {};
    }

    EXPECT_EQ (descriptions[0]->name, "Ducker");

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

juce::StringArray busNames (const juce::AudioProcessor& processor, bool isInput)
{
    juce::StringArray names;

    for (int i = 0; i < processor.getBusCount (isInput); ++i)
        names.add (processor.getBus (isInput, i)->getName());

    return names;
}

// The example declares nchnls 2 and nchnls_i 4; a plug-in that missed its
// document would show one stereo bus each way instead.
void expectExampleBuses (const juce::AudioProcessor& plugin, bool namesAreKept)
{
    ASSERT_EQ (plugin.getBusCount (true), 2);
    ASSERT_EQ (plugin.getBusCount (false), 1);

    for (auto isInput : { true, false })
        for (int i = 0; i < plugin.getBusCount (isInput); ++i)
            EXPECT_EQ (plugin.getBus (isInput, i)->getDefaultLayout(), juce::AudioChannelSet::stereo());

    EXPECT_EQ (plugin.getTotalNumInputChannels(), 4);
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2);

    if (namesAreKept)
    {
        EXPECT_EQ (busNames (plugin, true), juce::StringArray ({ "n'Input #1", "n'Input #2" }));
        EXPECT_EQ (busNames (plugin, false), juce::StringArray ({ "Output #1" }));
    }
}

// Main input a sine, side input silent, a note on the MIDI input.
void processBlocks (juce::AudioPluginInstance& plugin, int numBlocks)
{
    plugin.prepareToPlay (sampleRate, blockSize);

    const auto numChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (int block = 0; block < numBlocks; ++block)
    {
        buffer.clear();

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.5f * std::sin (0.05f * static_cast<float> (block * blockSize + i)));

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);

        plugin.processBlock (buffer, midi);

        for (int channel = 0; channel < plugin.getTotalNumOutputChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << "block " << block;

        // The example sends no MIDI, and host MIDI is not passed through.
        EXPECT_TRUE (midi.isEmpty()) << "block " << block;
    }

    plugin.releaseResources();
}

// Peak of output channel 0 over the last quarter of one second, with a sine
// of amplitude 0.5 on the main input and one of sideLevel on the side input.
float duckedPeak (juce::AudioPluginInstance& plugin, float sideLevel)
{
    plugin.prepareToPlay (sampleRate, blockSize);

    const auto numChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    const auto numBlocks = static_cast<int> (sampleRate) / blockSize;
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    float peak = 0.0f;

    for (int block = 0; block < numBlocks; ++block)
    {
        buffer.clear();

        for (int channel = 0; channel < juce::jmin (4, numChannels); ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, (channel < 2 ? 0.5f : sideLevel)
                                                  * std::sin (0.05f * static_cast<float> (block * blockSize + i)));

        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);

        if (block >= numBlocks * 3 / 4)
            peak = juce::jmax (peak, buffer.getMagnitude (0, 0, blockSize));
    }

    plugin.releaseResources();
    return peak;
}

// The example's orchestra runs: the main input passes, and a loud side input
// lowers it.
void expectTheExampleDucks (juce::AudioPluginInstance& plugin)
{
    const auto open = duckedPeak (plugin, 0.0f);
    const auto ducked = duckedPeak (plugin, 0.5f);

    EXPECT_NEAR (open, 0.5f, 0.02f);
    EXPECT_LT (ducked, 0.5f * open);
    EXPECT_GT (ducked, 0.0f);
}

// The example's four sliders are the host's parameters, named after their
// channels, and automating the depth changes how far the side input ducks.
// (The formats add parameters of their own: a bypass, and for VST3 hidden
// MIDI controller parameters that are not automatable.)
void expectTheSlidersAreAutomatable (juce::AudioPluginInstance& plugin)
{
    juce::StringArray names;
    juce::AudioProcessorParameter* depth = nullptr;

    for (auto* parameter : plugin.getParameters())
    {
        const auto name = parameter->getName (100);

        if (! parameter->isAutomatable() || name == "Bypass")
            continue;

        names.add (name);

        if (name == "depth")
            depth = parameter;
    }

    names.sort (false);
    EXPECT_EQ (names.joinIntoString (", "), "attack, depth, release, threshold");
    ASSERT_NE (depth, nullptr);
    EXPECT_NEAR (depth->getValue(), 0.8f, 1e-4f);

    const auto defaultDepth = duckedPeak (plugin, 0.5f);

    depth->setValue (0.0f);
    EXPECT_NEAR (duckedPeak (plugin, 0.5f), 0.5f, 0.02f);

    depth->setValue (1.0f);
    EXPECT_LT (duckedPeak (plugin, 0.5f), 0.8f * defaultDepth);

    depth->setValue (0.8f);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->isAutomatable() && parameter->getName (100) == name)
            return parameter;

    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}

// The plug-in's state text inside what a host saves: the framework's binary
// XML form, base64-encoded (the framework's own encoding) inside the LV2
// state and inside the VST3 component state.
juce::String findStateText (const juce::MemoryBlock& hostState)
{
    const std::string bytes (static_cast<const char*> (hostState.getData()), hostState.getSize());
    const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const std::string magic = "VC2!";

    for (size_t start = bytes.find_first_of (alphabet); start != std::string::npos;)
    {
        const auto end = juce::jmin (bytes.find_first_not_of (alphabet, start), bytes.size());
        juce::MemoryBlock blob;

        if (end - start > 16 && blob.fromBase64Encoding (bytes.substr (start, end - start)))
        {
            const std::string decoded (static_cast<const char*> (blob.getData()), blob.getSize());
            const auto at = decoded.find (magic);

            if (at != std::string::npos && at + 8 < decoded.size())
            {
                const auto* text = decoded.data() + at + 8;
                const auto found = juce::String::fromUTF8 (text, static_cast<int> (strnlen (text, decoded.size() - at - 8)));

                if (found.contains ("VORRIST_PRESETS"))
                    return found;
            }
        }

        start = end < bytes.size() ? bytes.find_first_of (alphabet, end) : std::string::npos;
    }

    return {};
}

// A project saved by the host and opened again: a second instance that has
// loaded its document takes the first one's state, and gives the same
// parameter values, widget values and sound.
void expectTheStateComesBack (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
{
    auto saved = instantiate (format, fileOrIdentifier);
    ASSERT_NE (saved, nullptr);

    // Values in the sliders' own units, on their steps.
    const std::pair<const char*, const char*> changes[] = { { "depth", "0" }, { "threshold", "-45" }, { "attack", "0.05" } };
    std::map<juce::String, float> values;

    for (const auto& [name, text] : changes)
    {
        if (auto* parameter = findParameter (*saved, name))
        {
            values[name] = parameter->getValueForText (text);
            parameter->setValueNotifyingHost (values[name]);
        }
    }

    // The host's values reach the plug-in with the blocks it processes.
    processBlocks (*saved, 2);

    juce::MemoryBlock state;
    saved->getStateInformation (state);
    const auto savedText = findStateText (state);
    ASSERT_TRUE (savedText.contains ("depth=\"0.0\"")) << savedText;

    auto opened = instantiate (format, fileOrIdentifier);
    ASSERT_NE (opened, nullptr);
    opened->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    processBlocks (*opened, 2);

    for (const auto& [name, value] : values)
    {
        if (auto* parameter = findParameter (*opened, name))
        {
            EXPECT_NEAR (parameter->getValue(), value, 1e-4f) << name;
        }
    }

    juce::MemoryBlock reopenedState;
    opened->getStateInformation (reopenedState);
    EXPECT_EQ (findStateText (reopenedState), savedText);

    // Depth 0: the side input no longer lowers the main input.
    EXPECT_NEAR (duckedPeak (*opened, 0.5f), 0.5f, 0.02f);
    EXPECT_NEAR (duckedPeak (*opened, 0.5f), duckedPeak (*saved, 0.5f), 1e-3f);
}

// A document whose orchestra reads the text of a string combo box every
// control period and plays a level for it: 0.1, 0.2 and 0.3 for its three
// items, silence for any other text or a failed read. Its buses are the
// example's, which the LV2 bundle's description gives.
const char* const stringBoxDocument = R"(<Vorrist>
form caption("Box") size(300, 100)
combobox bounds(10, 10, 100, 20) channel("box") channelType("string") text("alpha", "beta", "gamma") value("beta")
</Vorrist>
<CsoundSynthesizer>
<CsOptions>
-n -d
</CsOptions>
<CsInstruments>
ksmps = 32
nchnls = 2
nchnls_i = 4
0dbfs = 1
instr 1
  SBox chnget "box"
  kAlpha strcmpk SBox, "alpha"
  kBeta strcmpk SBox, "beta"
  kGamma strcmpk SBox, "gamma"
  kLevel = (kAlpha == 0 ? 0.1 : 0) + (kBeta == 0 ? 0.2 : 0) + (kGamma == 0 ? 0.3 : 0)
  aOut = a(kLevel)
  outs aOut, aOut
endin
</CsInstruments>
<CsScore>
i 1 0 z
</CsScore>
</CsoundSynthesizer>
)";

// A copy of a built bundle in a folder of its own, under the given name.
struct BundleCopy
{
    BundleCopy (const juce::File& built, const juce::String& name) : bundle (scratch.folder.getChildFile (name))
    {
        EXPECT_TRUE (built.copyDirectoryTo (bundle)) << bundle.getFullPathName();
    }

    // The same under the built name, carrying another document.
    BundleCopy (const juce::File& built, const juce::String& documentPath, const juce::String& document)
        : BundleCopy (built, built.getFileName())
    {
        EXPECT_TRUE (bundle.getChildFile (documentPath).replaceWithText (document));
    }

    const TestSupport::ScratchFolder scratch { "vorrist bundle" };
    const juce::File bundle;
};

// The level of output channel 0 at the end of some blocks.
float playedLevel (juce::AudioPluginInstance& plugin, int blockSamples)
{
    const auto numChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSamples);

    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
    }

    return buffer.getMagnitude (0, 0, blockSamples);
}

// The orchestra keeps reading the chosen text through preparations at other
// rates and block sizes and, when the host reaches the box's parameter,
// through the host's choices of items.
void expectTheStringBoxPlays (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter* box)
{
    const std::pair<double, int> preparations[] = { { 48000.0, 256 }, { 44100.0, 512 }, { 48000.0, 128 },
                                                     { 96000.0, 256 }, { 48000.0, 64 } };
    auto item = 2;

    for (size_t round = 0; round < std::size (preparations); ++round)
    {
        const auto [rate, samples] = preparations[round];
        plugin.prepareToPlay (rate, samples);
        EXPECT_NEAR (playedLevel (plugin, samples), 0.1f * static_cast<float> (item), 1.0e-5f) << "preparation " << round;

        if (box != nullptr)
        {
            item = static_cast<int> (round % 3) + 1;
            box->setValueNotifyingHost (box->getValueForText (juce::String (item)));
            EXPECT_NEAR (playedLevel (plugin, samples), 0.1f * static_cast<float> (item), 1.0e-5f)
                << "item " << item << " chosen by the host after preparation " << round;
        }

        plugin.releaseResources();
    }
}

// A hosted build of the example: MIDI both ways, the example's buses, an
// orchestra that processes and ducks, and its sliders as host parameters.
void expectTheExampleRuns (juce::AudioPluginInstance& plugin)
{
    EXPECT_TRUE (plugin.acceptsMidi());
    EXPECT_TRUE (plugin.producesMidi());
    expectExampleBuses (plugin, true);
    processBlocks (plugin, 8);
    expectTheExampleDucks (plugin);
    expectTheSlidersAreAutomatable (plugin);
}
} // namespace

TEST (PluginHosting, Vst3BundleLoadsWithTheExampleBusesAndProcesses)
{
    const juce::File bundle (VORRIST_VST3_BUNDLE);
    ASSERT_TRUE (bundle.getChildFile ("Contents/Ducker.csd").existsAsFile());

    juce::VST3PluginFormat format;
    auto plugin = instantiate (format, bundle.getFullPathName());
    ASSERT_NE (plugin, nullptr);

    expectTheExampleRuns (*plugin);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

TEST (PluginHosting, Vst3OfAnOrchestraThatExitsRendersSilenceAndTheHostGoesOn)
{
    // The built bundle, carrying a document whose orchestra calls exitnow
    // after a tenth of a second.
    const juce::TemporaryFile folder ("vorrist exit");
    const juce::File built (VORRIST_VST3_BUNDLE);
    const auto bundle = folder.getFile().getChildFile (built.getFileName());
    ASSERT_TRUE (built.copyDirectoryTo (bundle));
    ASSERT_TRUE (juce::File (VORRIST_TEST_FIXTURES)
                     .getChildFile ("orchestras/ExitsAfterATenth.csd")
                     .copyFileTo (bundle.getChildFile ("Contents/Ducker.csd")));

    juce::VST3PluginFormat format;
    auto plugin = instantiate (format, bundle.getFullPathName());
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);

    const auto numChannels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    const auto numBlocks = static_cast<int> (2 * sampleRate) / blockSize;
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    float peakBefore = 0.0f, peakAfter = 0.0f;

    for (int block = 0; block < numBlocks; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);

        const auto seconds = block * blockSize / sampleRate;
        const auto peak = buffer.getMagnitude (0, 0, blockSize);

        if (seconds < 0.09)
            peakBefore = juce::jmax (peakBefore, peak);
        else if (seconds > 0.2)
            peakAfter = juce::jmax (peakAfter, peak);
    }

    plugin->releaseResources();
    plugin.reset();

    EXPECT_NEAR (peakBefore, 0.25f, 1.0e-6f) << "the orchestra played until it exited";
    EXPECT_EQ (peakAfter, 0.0f) << "then silence";
    folder.getFile().deleteRecursively();
}

// The editor a user opens in a host: the example's form, 400 by 190, in its
// colour up to every corner, and nothing of the framework's own drawn over it.
TEST (PluginHosting, Vst3EditorShowsTheExampleFormAndNothingElse)
{
    TestSupport::ignoreXErrors();

    juce::VST3PluginFormat format;
    auto plugin = instantiate (format, VORRIST_VST3_BUNDLE);
    ASSERT_NE (plugin, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 400);
    EXPECT_EQ (editor->getHeight(), 190);

    // A window of the host at a known place on the screen, holding the editor.
    TestSupport::HostWindow window (*editor, 40, 30);
    TestSupport::runMessageLoop (2000);

    const auto shown = ScreenCapture::grabShown (*editor);
    ASSERT_TRUE (shown.isValid());
    DrawingTest::keepSnapshot (shown, "hosted-vst3-editor");

    const juce::Colour formColour (36, 40, 48);
    const auto w = shown.getWidth() - 1;
    const auto h = shown.getHeight() - 1;

    for (const auto& corner : { juce::Point<int> (0, 0), { w, 0 }, { 0, h }, { w, h } })
        EXPECT_TRUE (DrawingTest::near (shown.getPixelAt (corner.x, corner.y), formColour))
            << corner.toString() << ": " << DrawingTest::describe (shown.getPixelAt (corner.x, corner.y));

    // The bottom right is where a splash would be drawn: only the form there.
    const auto corner = shown.getClippedImage (juce::Rectangle<int> (w - 60, h - 8, 50, 6));
    EXPECT_EQ (DrawingTest::countPixels (corner, [&] (juce::Colour c) { return ! DrawingTest::near (c, formColour); }), 0);

    window.removeChildComponent (editor.get());
    editor.reset();
    window.removeFromDesktop();
}

TEST (PluginHosting, Lv2BundleLoadsByItsUriWithTheExampleBusesAndProcesses)
{
    const juce::File bundle (VORRIST_LV2_BUNDLE);
    ASSERT_TRUE (bundle.getChildFile ("Ducker.csd").existsAsFile());

    juce::LV2PluginFormat format;
    const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()),
                                                    false, false);
    ASSERT_TRUE (uris.contains (JucePlugin_LV2URI)) << uris.joinIntoString (", ");

    auto plugin = instantiate (format, JucePlugin_LV2URI);
    ASSERT_NE (plugin, nullptr);

    expectTheExampleRuns (*plugin);
}

TEST (PluginHosting, StandaloneStartsWithItsDocument)
{
    const juce::File binary (VORRIST_STANDALONE_BINARY);
    ASSERT_TRUE (binary.getParentDirectory().getSiblingFile ("Ducker.csd").existsAsFile());

    juce::ChildProcess standalone;
    ASSERT_TRUE (standalone.start (binary.getFullPathName(), juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));

    juce::Thread::sleep (2000);
    EXPECT_TRUE (standalone.isRunning());
    standalone.kill();

    const auto output = standalone.readAllProcessOutput();
    EXPECT_FALSE (output.contains ("Could not find .csd file"));
    EXPECT_FALSE (output.contains ("Csound could not compile")) << output;
}

TEST (PluginHosting, Vst3StateComesBackInANewInstance)
{
    juce::VST3PluginFormat format;
    expectTheStateComesBack (format, VORRIST_VST3_BUNDLE);
}

TEST (PluginHosting, Lv2StateComesBackInANewInstance)
{
    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (juce::File (VORRIST_LV2_BUNDLE).getParentDirectory().getFullPathName()),
                                  false, false);
    expectTheStateComesBack (format, JucePlugin_LV2URI);
}

TEST (PluginHosting, Vst3StringComboBoxKeepsPlayingThroughPreparationsAndHostChoices)
{
    const BundleCopy copy (juce::File (VORRIST_VST3_BUNDLE), "Contents/Ducker.csd", stringBoxDocument);

    juce::VST3PluginFormat format;
    auto plugin = instantiate (format, copy.bundle.getFullPathName());
    ASSERT_NE (plugin, nullptr);

    auto* box = findParameter (*plugin, "box");
    ASSERT_NE (box, nullptr);
    expectTheStringBoxPlays (*plugin, box);
}

TEST (PluginHosting, Lv2StringComboBoxLoadsAndKeepsPlayingThroughPreparations)
{
    const BundleCopy copy (juce::File (VORRIST_LV2_BUNDLE), "Ducker.csd", stringBoxDocument);

    juce::LV2PluginFormat format;
    const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (copy.bundle.getParentDirectory().getFullPathName()),
                                                    false, false);
    ASSERT_TRUE (uris.contains (JucePlugin_LV2URI)) << uris.joinIntoString (", ");

    auto plugin = instantiate (format, JucePlugin_LV2URI);
    ASSERT_NE (plugin, nullptr);

    // The bundle's description lists the example's parameters, not the box.
    expectTheStringBoxPlays (*plugin, nullptr);
}

namespace
{

std::unique_ptr<juce::AudioPluginInstance> instantiateCopy (const juce::File& bundle)
{
    if (bundle.getFileExtension() == ".vst3")
    {
        juce::VST3PluginFormat format;
        return instantiate (format, bundle.getFullPathName());
    }

    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    return instantiate (format, JucePlugin_LV2URI);
}

// Peak of every output over the blocks from firstCounted on, with a sine on
// every input.
float outputPeak (juce::AudioPluginInstance& plugin, int numBlocks, int firstCounted = 0)
{
    plugin.prepareToPlay (sampleRate, blockSize);
    const auto numChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    float peak = 0.0f;

    for (int block = 0; block < numBlocks; ++block)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.5f * std::sin (0.05f * static_cast<float> (block * blockSize + i)));

        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);

        for (int channel = 0; channel < plugin.getTotalNumOutputChannels() && block >= firstCounted; ++channel)
            peak = juce::jmax (peak, buffer.getMagnitude (channel, 0, blockSize));
    }

    plugin.releaseResources();
    return peak;
}
} // namespace

TEST (PluginHosting, BothFormatsAreSilentWithADocumentTheyCannotPlay)
{
    struct Case
    {
        const char* what;
        const char* documentText; // none: the document is missing
    };

    const Case cases[] = {
        { "missing", nullptr },
        { "uncompilable", "<CsoundSynthesizer>\n<CsInstruments>\nnchnls = 2\nnchnls_i = 4\ninstr 1\naOut nosuchopcode 1\n"
                          "outs aOut, aOut\nendin\n</CsInstruments>\n<CsScore>\ni1 0 z\n</CsScore>\n</CsoundSynthesizer>\n" },
    };

    for (const auto& c : cases)
    {
        for (const auto& built : { juce::File (VORRIST_VST3_BUNDLE), juce::File (VORRIST_LV2_BUNDLE) })
        {
            SCOPED_TRACE (juce::String (c.what) + " document, " + built.getFileName());
            const BundleCopy copy (built, built.getFileName());
            const auto document = built.getFileExtension() == ".vst3" ? copy.bundle.getChildFile ("Contents/Ducker.csd")
                                                                       : copy.bundle.getChildFile ("Ducker.csd");
            ASSERT_TRUE (document.existsAsFile());

            if (c.documentText == nullptr)
                ASSERT_TRUE (document.deleteFile());
            else
                ASSERT_TRUE (document.replaceWithText (c.documentText));

            auto plugin = instantiateCopy (copy.bundle);
            ASSERT_NE (plugin, nullptr);
            EXPECT_EQ (outputPeak (*plugin, 20), 0.0f);
        }
    }
}

TEST (PluginHosting, Lv2BundleUnderAnotherNameFindsItsDocument)
{
    const BundleCopy copy (juce::File (VORRIST_LV2_BUNDLE), "Renamed.lv2");
    ASSERT_TRUE (copy.bundle.getChildFile ("Ducker.csd").existsAsFile());

    auto plugin = instantiateCopy (copy.bundle);
    ASSERT_NE (plugin, nullptr);
    expectExampleBuses (*plugin, true);
    expectTheExampleDucks (*plugin);
}

TEST (PluginHosting, BothFormatsPlayARestoredStateAndTellTheHost)
{
    // The example's sliders, and an orchestra whose output is the depth.
    const auto example = juce::File (VORRIST_EXAMPLE_DOCUMENT).loadFileAsString();
    const auto widgets = example.upToFirstOccurrenceOf ("</Vorrist>", true, false);
    const juce::String document = widgets + "\n<CsoundSynthesizer>\n<CsInstruments>\nksmps = 32\nnchnls = 2\nnchnls_i = 4\n"
                                            "0dbfs = 1\ninstr 1\nkDepth chnget \"depth\"\naDepth = a(kDepth)\n"
                                            "outs aDepth, aDepth\nendin\n</CsInstruments>\n<CsScore>\ni1 0 z\n</CsScore>\n"
                                            "</CsoundSynthesizer>\n";

    for (const auto& built : { juce::File (VORRIST_VST3_BUNDLE), juce::File (VORRIST_LV2_BUNDLE) })
    {
        SCOPED_TRACE (built.getFileName());
        const BundleCopy copy (built, built.getFileName());
        const auto documentFile = built.getFileExtension() == ".vst3" ? copy.bundle.getChildFile ("Contents/Ducker.csd")
                                                                       : copy.bundle.getChildFile ("Ducker.csd");
        ASSERT_TRUE (documentFile.replaceWithText (document));

        auto saved = instantiateCopy (copy.bundle);
        ASSERT_NE (saved, nullptr);
        auto* savedDepth = findParameter (*saved, "depth");
        ASSERT_NE (savedDepth, nullptr);
        EXPECT_NEAR (outputPeak (*saved, 10, 5), 0.8f, 1.0e-4f) << "the default";

        savedDepth->setValueNotifyingHost (0.3f);
        EXPECT_NEAR (outputPeak (*saved, 10, 5), 0.3f, 1.0e-4f);

        juce::MemoryBlock state;
        saved->getStateInformation (state);
        saved.reset();

        auto opened = instantiateCopy (copy.bundle);
        ASSERT_NE (opened, nullptr);
        opened->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_NEAR (outputPeak (*opened, 10, 5), 0.3f, 1.0e-4f) << "what the restored instance plays";

        // The host has heard of the restored value by the time it has run a
        // few blocks.
        auto* openedDepth = findParameter (*opened, "depth");
        ASSERT_NE (openedDepth, nullptr);
        EXPECT_NEAR (openedDepth->getValue(), 0.3f, 1.0e-4f) << "what the host shows";
        EXPECT_NEAR (outputPeak (*opened, 10, 5), 0.3f, 1.0e-4f) << "and still plays";
    }
}

namespace
{
// The example's widgets (so that the LV2 bundle's description names their
// parameters), a string combo box and a list box of texts that start on
// their third items, and an orchestra that plays what it reads: output
// sample k of every control period carries value k (the depth, then the
// item numbers of the two text lists, 0 for a text that is none of them).
juce::String valuesDocument()
{
    const auto example = juce::File (VORRIST_EXAMPLE_DOCUMENT).loadFileAsString();
    return example.upToFirstOccurrenceOf ("</Vorrist>", false, false)
           + "combobox bounds(10, 150, 80, 20) channel(\"scmb\") channelType(\"string\") text(\"alpha\", \"beta\", \"gamma\") "
             "value(\"gamma\")\n"
             "listbox bounds(100, 150, 80, 30) channel(\"slb\") channelType(\"string\") text(\"s1\", \"s2\", \"s3\") "
             "value(\"s3\")\n"
             "</Vorrist>\n<CsoundSynthesizer>\n<CsInstruments>\nksmps = 32\nnchnls = 2\nnchnls_i = 4\n0dbfs = 1\n"
             "instr 1\n"
             "kDepth chnget \"depth\"\n"
             "SBox chnget \"scmb\"\n"
             "kA strcmpk SBox, \"alpha\"\nkB strcmpk SBox, \"beta\"\nkC strcmpk SBox, \"gamma\"\n"
             "kBox = (kA == 0 ? 1 : 0) + (kB == 0 ? 2 : 0) + (kC == 0 ? 3 : 0)\n"
             "SList chnget \"slb\"\n"
             "kL1 strcmpk SList, \"s1\"\nkL2 strcmpk SList, \"s2\"\nkL3 strcmpk SList, \"s3\"\n"
             "kList = (kL1 == 0 ? 1 : 0) + (kL2 == 0 ? 2 : 0) + (kL3 == 0 ? 3 : 0)\n"
             "aOut = 0\nvaset kDepth, 0, aOut\nvaset kBox, 1, aOut\nvaset kList, 2, aOut\n"
             "outs aOut, aOut\nendin\n</CsInstruments>\n<CsScore>\ni1 0 z\n</CsScore>\n</CsoundSynthesizer>\n";
}

// What the orchestra reads after the host has prepared and run the plug-in
// for a few blocks: depth, the string box's item and the list's item.
std::array<float, 3> playedValues (juce::AudioPluginInstance& plugin)
{
    plugin.prepareToPlay (sampleRate, blockSize);
    const auto numChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (int block = 0; block < 6; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
    }

    plugin.releaseResources();
    return { buffer.getSample (0, blockSize - 32), buffer.getSample (0, blockSize - 31), buffer.getSample (0, blockSize - 30) };
}
} // namespace

// A host that sets a plug-in up and saves the project before it ever plays
// keeps what was set: the depth the host gave, and the texts the lists
// chose. The project opened again plays them and shows them.
TEST (PluginHosting, BothFormatsSaveWhatWasSetBeforeTheyPlayed)
{
    for (const auto& built : { juce::File (VORRIST_VST3_BUNDLE), juce::File (VORRIST_LV2_BUNDLE) })
    {
        SCOPED_TRACE (built.getFileName());
        const BundleCopy copy (built, built.getFileName());
        const auto documentFile = built.getFileExtension() == ".vst3" ? copy.bundle.getChildFile ("Contents/Ducker.csd")
                                                                       : copy.bundle.getChildFile ("Ducker.csd");
        ASSERT_TRUE (documentFile.replaceWithText (valuesDocument()));

        // An LV2 host hands parameter changes to the plug-in as events of
        // its next run: before the first, the plug-in has not heard of them
        // (and the host keeps them itself). A VST3 host sets them at once.
        const auto isVst3 = built.getFileExtension() == ".vst3";
        const auto depthSet = isVst3 ? 0.3f : 0.8f;

        auto saved = instantiateCopy (copy.bundle);
        ASSERT_NE (saved, nullptr);
        auto* depth = findParameter (*saved, "depth");
        ASSERT_NE (depth, nullptr);

        if (isVst3)
            depth->setValueNotifyingHost (depthSet);

        juce::MemoryBlock state;
        saved->getStateInformation (state);
        const auto text = findStateText (state);
        EXPECT_TRUE (text.contains ("depth=\"" + juce::String (depthSet))) << text;
        EXPECT_TRUE (text.contains ("scmb=\"gamma\"")) << text;
        EXPECT_TRUE (text.contains ("slb=\"s3\"")) << text;

        // Opened, and saved again before it plays.
        auto opened = instantiateCopy (copy.bundle);
        ASSERT_NE (opened, nullptr);
        opened->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        juce::MemoryBlock again;
        opened->getStateInformation (again);
        EXPECT_EQ (findStateText (again), text);

        auto reopened = instantiateCopy (copy.bundle);
        ASSERT_NE (reopened, nullptr);
        reopened->setStateInformation (again.getData(), static_cast<int> (again.getSize()));
        const auto played = playedValues (*reopened);
        EXPECT_NEAR (played[0], depthSet, 1.0e-4f) << "the depth the orchestra reads";
        EXPECT_EQ (played[1], 3.0f) << "the string combo box's item";
        EXPECT_EQ (played[2], 3.0f) << "the list's item";

        auto* reopenedDepth = findParameter (*reopened, "depth");
        ASSERT_NE (reopenedDepth, nullptr);
        EXPECT_NEAR (reopenedDepth->getValue(), depthSet, 1.0e-4f) << "what the host shows";

        // The VST3 host reaches the string box's parameter: it shows the
        // restored item, by its text (the LV2 bundle's description lists
        // only the example's parameters).
        if (isVst3)
        {
            if (auto* box = findParameter (*reopened, "scmb"))
            {
                EXPECT_EQ (box->getText (box->getValue(), 100), "gamma");
            }
        }
    }
}

// A project of many controls, a text of many line breaks and orchestra data
// through both formats: the instance is made and saved at once (as a VST3
// host does on creating it), and a second instance restores every value,
// those beyond the host parameters' cap included, and saves the same state.
// The orchestra that saves also hands over JSON data 65,536 levels deep,
// which is refused while the host goes on.
TEST (PluginHosting, BothFormatsKeepAStateOfManyControlsAndLongTexts)
{
    const auto controls = TestSupport::underSanitizer ? 5000 : 20000;
    const auto last = "k" + juce::String (controls - 1);
    const auto example = juce::File (VORRIST_EXAMPLE_DOCUMENT).loadFileAsString();
    juce::MemoryOutputStream widgets;
    widgets << example.upToFirstOccurrenceOf ("</Vorrist>", false, false);

    for (int i = 0; i < controls; ++i)
        widgets << "rslider bounds(" << (i % 20) * 20 << ", 150, 20, 20) channel(\"k" << i << "\") range(0, 1, 0.5)\n";

    widgets << "texteditor bounds(0, 0, 100, 20) channel(\"notes\")\n</Vorrist>\n";

    // The orchestra plays the last slider's value; the one that saves sets
    // it, writes 262,144 line breaks into the text editor's channel and
    // JSON data, first too deep, then as it keeps it.
    const auto document = [&widgets, &last] (bool saves)
    {
        return widgets.toString() + "<CsoundSynthesizer>\n<CsInstruments>\nksmps = 32\nnchnls = 2\nnchnls_i = 4\n0dbfs = 1\n"
               "instr 1\nkValue chnget \"" + last + "\"\naOut = a(kValue)\nouts aOut, aOut\nendin\n"
               "instr 2\n"
               "chnset 0.25, \"" + last + "\"\n"
               "SText = \"a\\n\"\niLevel = 0\n"
               "while iLevel < 18 do\n"
               "  SText strcat SText, SText\n"
               "  iLevel += 1\n"
               "od\n"
               "chnset SText, \"notes\"\n"
               "vorristWriteStateData 0, \"{\\\"mood\\\": \\\"calm\\\"}\"\n"
               "endin\n"
               "instr 3\n"
               "SOpen = \"[\"\nSClose = \"]\"\niLevel = 0\n"
               "while iLevel < 16 do\n"
               "  SOpen strcat SOpen, SOpen\n"
               "  SClose strcat SClose, SClose\n"
               "  iLevel += 1\n"
               "od\n"
               "vorristWriteStateData 0, strcat(SOpen, SClose)\n"
               "endin\n"
               "</CsInstruments>\n<CsScore>\ni1 0 z\n"
               + (saves ? "i2 0 0\ni3 0 0\n" : "") + "</CsScore>\n</CsoundSynthesizer>\n";
    };

    for (const auto& built : { juce::File (VORRIST_VST3_BUNDLE), juce::File (VORRIST_LV2_BUNDLE) })
    {
        SCOPED_TRACE (built.getFileName());
        const BundleCopy copy (built, built.getFileName());
        const auto documentFile = built.getFileExtension() == ".vst3" ? copy.bundle.getChildFile ("Contents/Ducker.csd")
                                                                       : copy.bundle.getChildFile ("Ducker.csd");
        ASSERT_TRUE (documentFile.replaceWithText (document (true)));

        auto saved = instantiateCopy (copy.bundle);
        ASSERT_NE (saved, nullptr);

        juce::MemoryBlock created;
        saved->getStateInformation (created);
        EXPECT_TRUE (findStateText (created).contains (last + "=\"0.")) << "saved as it was made";

        EXPECT_NEAR (outputPeak (*saved, 10, 5), 0.25f, 1.0e-4f) << "the orchestra runs on";
        juce::MemoryBlock state;
        saved->getStateInformation (state);
        const auto text = findStateText (state);
        saved.reset();

        EXPECT_TRUE (text.contains (last + "=\"0.25\"")) << text.getLastCharacters (200);
        EXPECT_TRUE (text.contains ("vorristJSONData=\"{&quot;mood&quot;:&quot;calm&quot;}\"")) << text.substring (0, 200);
        EXPECT_TRUE (text.contains ("notes=\"" + juce::String::repeatedString ("a&#10;", 1 << 18) + "\""));

        // Opened by a document whose orchestra only plays.
        ASSERT_TRUE (documentFile.replaceWithText (document (false)));
        auto opened = instantiateCopy (copy.bundle);
        ASSERT_NE (opened, nullptr);
        EXPECT_NEAR (outputPeak (*opened, 10, 5), 0.5f, 1.0e-4f) << "its own value first";
        opened->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_NEAR (outputPeak (*opened, 10, 5), 0.25f, 1.0e-4f) << "the restored value";

        juce::MemoryBlock again;
        opened->getStateInformation (again);
        EXPECT_TRUE (findStateText (again) == text) << "the same state, saved again";
    }
}

namespace
{
// Runs the message loop until the condition holds, at most that long.
bool waitFor (const std::function<bool()>& condition, int milliseconds = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        TestSupport::runMessageLoop (50);
    }

    return true;
}
} // namespace

// A string combo box chosen with real clicks in the hosted editor, while
// the host's audio thread plays: the orchestra plays the item chosen, and
// the box keeps showing it. Real input moves the X server's one pointer,
// which decides where other tests' keys go: CTest runs this suite alone.
TEST (PluginHostingRealInput, BothFormatsKeepAStringChoiceMadeInTheEditor)
{
    TestSupport::ignoreXErrors();

    for (const auto& built : { juce::File (VORRIST_VST3_BUNDLE), juce::File (VORRIST_LV2_BUNDLE) })
    {
        SCOPED_TRACE (built.getFileName());
        const BundleCopy copy (built, built.getFileExtension() == ".vst3" ? "Contents/Ducker.csd" : "Ducker.csd",
                               stringBoxDocument);
        auto plugin = instantiateCopy (copy.bundle);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (sampleRate, blockSize);

        // The host's audio thread, and the level of its last block.
        std::atomic<bool> playing { true };
        std::atomic<float> level { 0.0f };
        std::thread audio ([&]
                           {
                               const auto numChannels = juce::jmax (plugin->getTotalNumInputChannels(),
                                                                    plugin->getTotalNumOutputChannels());
                               juce::AudioBuffer<float> buffer (numChannels, blockSize);

                               while (playing)
                               {
                                   buffer.clear();
                                   juce::MidiBuffer midi;
                                   plugin->processBlock (buffer, midi);
                                   level = buffer.getMagnitude (0, 0, blockSize);
                                   juce::Thread::sleep (5);
                               }
                           });

        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        // Away from the corner where other tests that share the display
        // show their windows: the clicks are real ones.
        TestSupport::HostWindow window (*editor, 700, 560);
        EXPECT_TRUE (waitFor ([&] { return std::abs (level.load() - 0.2f) < 1.0e-5f; }, 20000))
            << "beta, as the document gives it, not " << level.load();
        TestSupport::runMessageLoop (500);

        // A click on the form, as a user's first click goes to the window;
        // a click on the box opens its menu below it, on the item shown; a
        // click on the next row chooses it. Each step is waited for, as
        // long as a slow (sanitized) build needs.
        const auto box = editor->getScreenPosition() + juce::Point<int> (60, 20);
        const juce::Rectangle<int> belowTheBox (box.x - 40, box.y + 14, 80, 40);
        const auto before = ScreenCapture::grabArea (belowTheBox);
        ASSERT_TRUE (ScreenCapture::click (box + juce::Point<int> (0, 30)));
        TestSupport::runMessageLoop (500);

        const auto menuShown = [&]
        {
            const auto now = ScreenCapture::grabArea (belowTheBox);
            return now.isValid() && before.isValid()
                   && ! DrawingTest::near (now.getPixelAt (40, 20), before.getPixelAt (40, 20));
        };

        // The menu highlights the item shown (beta) in the box's colours; the
        // next row down is gamma.
        const juce::Rectangle<int> menuArea (box.x - 40, box.y + 12, 80, 100);
        int highlightTop = -1, highlightBottom = -1;

        const auto findHighlight = [&]
        {
            const auto menu = ScreenCapture::grabArea (menuArea);
            highlightTop = highlightBottom = -1;

            for (int y = 0; menu.isValid() && y < menu.getHeight(); ++y)
            {
                if (menu.getPixelAt (40, y).getBrightness() < 0.2f)
                {
                    highlightTop = highlightTop < 0 ? y : highlightTop;
                    highlightBottom = y;
                }
                else if (highlightTop >= 0)
                {
                    break;
                }
            }

            return highlightBottom > highlightTop;
        };

        const auto playsGamma = [&] { return std::abs (level.load() - 0.3f) < 1.0e-5f; };

        // A user tries again when a click went astray (a menu that had not
        // yet taken clicks on a loaded machine); a choice that does not stay
        // fails every time.
        auto chosen = false;

        for (int attempt = 0; attempt < 3 && ! chosen; ++attempt)
        {
            auto opened = false;

            for (int click = 0; click < 3 && ! opened; ++click)
            {
                ASSERT_TRUE (ScreenCapture::click (box));
                opened = waitFor (menuShown, 10000) && waitFor (findHighlight, 10000);
            }

            ASSERT_TRUE (opened) << "the box's menu opens";
            TestSupport::runMessageLoop (500);
            ASSERT_TRUE (findHighlight());
            const auto rowHeight = highlightBottom - highlightTop + 1;
            ASSERT_TRUE (ScreenCapture::click ({ menuArea.getX() + 40, menuArea.getY() + highlightBottom + rowHeight / 2 + 1 }));
            chosen = waitFor (playsGamma, 10000);

            // A menu still open is closed before the next try.
            if (! chosen && menuShown())
            {
                ScreenCapture::pressKey (0xff1b);
                waitFor ([&] { return ! menuShown(); }, 5000);
            }
        }

        EXPECT_TRUE (chosen) << "the orchestra plays gamma, not " << level.load();
        const auto shown = ScreenCapture::grabArea (editor->getScreenBounds());
        DrawingTest::keepSnapshot (shown, "hosted-string-box-" + built.getFileExtension().substring (1));

        // Later blocks keep it.
        TestSupport::runMessageLoop (2000);
        EXPECT_NEAR (level.load(), 0.3f, 1.0e-5f) << "and keeps playing it";

        // The host saves its project while the audio plays.
        juce::MemoryBlock state;
        plugin->getStateInformation (state);

        playing = false;
        audio.join();
        window.removeChildComponent (editor.get());
        editor.reset();
        window.removeFromDesktop();
        plugin->releaseResources();

        // The saved choice plays in a new instance.
        auto reopened = instantiateCopy (copy.bundle);
        ASSERT_NE (reopened, nullptr);
        reopened->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        reopened->prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (juce::jmax (reopened->getTotalNumInputChannels(), reopened->getTotalNumOutputChannels()),
                                         blockSize);
        float restoredLevel = 0.0f;

        for (int block = 0; block < 20; ++block)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            reopened->processBlock (buffer, midi);
            restoredLevel = buffer.getMagnitude (0, 0, blockSize);
        }

        EXPECT_NEAR (restoredLevel, 0.3f, 1.0e-5f) << "the state saved while playing keeps gamma";
        reopened->releaseResources();
    }
}

namespace
{
// The LV2 description of a bundle copy written again for the document it
// carries, by the build's own steps: the framework's, then the one that
// gives each choice its value.
void describeAgain (const juce::File& lv2Bundle)
{
    const auto binary = lv2Bundle.getChildFile ("libDucker.so");
    const auto description = lv2Bundle.getChildFile ("dsp.ttl");
    ASSERT_TRUE (description.deleteFile());

    for (const auto& step : { juce::StringArray { VORRIST_LV2_HELPER, binary.getFullPathName() },
                              juce::StringArray { VORRIST_LV2_SCALE_POINTS, description.getFullPathName() } })
    {
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (step));
        process.readAllProcessOutput();
        ASSERT_EQ (process.getExitCode(), 0u) << step.joinIntoString (" ");
    }

    ASSERT_TRUE (description.existsAsFile());
}

// A host playing one instance of a bundle: its audio thread runs blocks in
// real time (at real-time priority where the system grants it), and the
// editor shows in a window of the host's. value (k) is what the orchestra
// wrote into sample k of a control period (vaset), as the last block played.
class PlayingInstance
{
public:
    PlayingInstance (const juce::File& bundle, juce::Point<int> windowPosition)
        : plugin (instantiateCopy (bundle))
    {
        if (plugin == nullptr)
            return;

        plugin->prepareToPlay (sampleRate, blockSize);
        audio = std::thread ([this] { play(); });
        openEditor (windowPosition);
    }

    ~PlayingInstance()
    {
        closeEditor();
        playing = false;

        if (audio.joinable())
            audio.join();

        if (plugin != nullptr)
            plugin->releaseResources();
    }

    void openEditor (juce::Point<int> position)
    {
        TestSupport::ignoreXErrors();
        editor.reset (plugin->createEditorIfNeeded());

        if (editor != nullptr)
            window = std::make_unique<TestSupport::HostWindow> (*editor, position.x, position.y);
    }

    void closeEditor()
    {
        if (window == nullptr)
            return;

        window->removeChildComponent (editor.get());
        editor.reset();
        window->removeFromDesktop();
        window.reset();
    }

    float value (int k) const { return values[static_cast<size_t> (k)].load(); }

    // Whether the system gave the audio thread real-time priority.
    bool isRealTime() const { return realTime.load(); }

    // A point of the editor on the screen.
    juce::Point<int> onScreen (int x, int y) const { return editor->getScreenPosition() + juce::Point<int> (x, y); }

    const std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

private:
    void play()
    {
        realTime = makeThisThreadRealTime();
        const auto numChannels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        const auto period = std::chrono::microseconds (static_cast<int> (1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();

        while (playing)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            plugin->processBlock (buffer, midi);

            for (size_t k = 0; k < values.size(); ++k)
                values[k] = buffer.getSample (0, blockSize - 32 + static_cast<int> (k));

            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    std::atomic<bool> playing { true };
    std::array<std::atomic<float>, 4> values {};
    std::atomic<bool> realTime { false };
    std::thread audio;
    std::unique_ptr<TestSupport::HostWindow> window;
};

// What a host heard of one parameter: gestures begun and values, from
// whatever thread the format tells it on.
struct HostHeard : juce::AudioProcessorParameter::Listener
{
    explicit HostHeard (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostHeard() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++values; }
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }

    juce::AudioProcessorParameter& parameter;
    std::atomic<int> values { 0 }, begun { 0 }, ended { 0 };
};

// A range slider whose two values the orchestra plays (samples 0 and 1).
const char* const rangeDocument = R"(<Vorrist>
form caption("Range") size(300, 100)
hrange bounds(20, 30, 200, 30) channel("lo", "hi") range(0, 1, 0.2:0.8, 1, 0.01)
</Vorrist>
<CsoundSynthesizer>
<CsOptions>
-n -d
</CsOptions>
<CsInstruments>
ksmps = 32
nchnls = 2
nchnls_i = 4
0dbfs = 1
instr 1
  aOut = 0
  vaset chnget:k("lo"), 0, aOut
  vaset chnget:k("hi"), 1, aOut
  outs aOut, aOut
endin
</CsInstruments>
<CsScore>
i 1 0 z
</CsScore>
</CsoundSynthesizer>
)";
} // namespace

// A drag of one thumb of a hosted range slider, with real mouse input while
// the host's audio thread plays: the host hears a gesture and values of
// that thumb's parameter only (the other's used to open too, and to hear
// its unchanged value at every step); a drag from between the thumbs gives
// each parameter its gesture. An LV2 host hears the values.
TEST (PluginHostingRealInput, BothFormatsTellTheHostOfTheRangeThumbThatMoves)
{
    for (const auto& built : { juce::File (VORRIST_VST3_BUNDLE), juce::File (VORRIST_LV2_BUNDLE) })
    {
        SCOPED_TRACE (built.getFileName());
        const auto isVst3 = built.getFileExtension() == ".vst3";
        const BundleCopy copy (built, isVst3 ? "Contents/Ducker.csd" : "Ducker.csd", rangeDocument);

        if (! isVst3)
            describeAgain (copy.bundle);

        PlayingInstance host (copy.bundle, { 700, 560 });
        ASSERT_NE (host.plugin, nullptr);
        ASSERT_NE (host.editor, nullptr);
        auto* lo = findParameter (*host.plugin, "lo");
        auto* hi = findParameter (*host.plugin, "hi");
        ASSERT_TRUE (lo != nullptr && hi != nullptr);
        EXPECT_TRUE (waitFor ([&] { return std::abs (host.value (0) - 0.2f) < 1.0e-5f; }, 20000)) << host.value (0);

        HostHeard lower (*lo), upper (*hi);
        TestSupport::runMessageLoop (300);
        ASSERT_TRUE (ScreenCapture::click (host.onScreen (250, 80)));
        TestSupport::runMessageLoop (300);

        // The lower thumb sits at a fifth of the 200-pixel track.
        ASSERT_TRUE (ScreenCapture::drag (host.onScreen (60, 45), host.onScreen (100, 45)));
        // The framework's LV2 wrapper tells an LV2 host of values only (it
        // leaves gestures to a later LV2 extension): there the values count.
        const auto gestures = [isVst3] (int count) { return isVst3 ? count : 0; };
        const auto heardOf = [&] (const HostHeard& heard) { return heard.values.load() > 0 && heard.ended.load() >= gestures (1); };

        EXPECT_TRUE (waitFor ([&] { return host.value (0) > 0.3f && heardOf (lower); }, 10000))
            << "the orchestra plays the lower value " << host.value (0);
        TestSupport::runMessageLoop (300);

        EXPECT_EQ (lower.begun.load(), gestures (1));
        EXPECT_EQ (lower.ended.load(), gestures (1));
        EXPECT_GE (lower.values.load(), 1);
        EXPECT_EQ (upper.begun.load(), 0) << "the upper thumb did not move";
        EXPECT_EQ (upper.values.load(), 0);
        EXPECT_NEAR (host.value (1), 0.8f, 1.0e-5f);

        // From between the thumbs (now at about 0.4 and 0.8): both move.
        const auto lowBefore = host.value (0);
        ASSERT_TRUE (ScreenCapture::drag (host.onScreen (140, 45), host.onScreen (120, 45)));
        EXPECT_TRUE (waitFor ([&] { return host.value (0) < lowBefore && host.value (1) < 0.8f && heardOf (upper); }, 10000))
            << host.value (0) << ", " << host.value (1);
        TestSupport::runMessageLoop (300);

        EXPECT_EQ (lower.begun.load(), gestures (2));
        EXPECT_EQ (lower.ended.load(), gestures (2));
        EXPECT_EQ (upper.begun.load(), gestures (1));
        EXPECT_EQ (upper.ended.load(), gestures (1));
        EXPECT_GE (upper.values.load(), 1);
    }
}

namespace
{
// A text editor on white, and an orchestra that writes a wide text into its
// channel once the host sets "go", and plays the text's length.
const char* const textEditorDocument = R"(<Vorrist>
form caption("Text") size(300, 100) colour(255, 255, 255)
texteditor bounds(10, 10, 280, 30) channel("te") text("hi") colour(255, 255, 255) fontColour(0, 0, 0) outlineColour(255, 255, 255)
hslider bounds(10, 60, 100, 30) channel("go") range(0, 1, 0)
</Vorrist>
<CsoundSynthesizer>
<CsOptions>
-n -d
</CsOptions>
<CsInstruments>
ksmps = 32
nchnls = 2
nchnls_i = 4
0dbfs = 1
instr 1
  schedkwhen trigger:k(chnget:k("go"), 0.5, 0), 0, 1, 2, 0, 0.01
  SText chnget "te"
  kLength strlenk SText
  aOut = 0
  vaset kLength, 0, aOut
  outs aOut, aOut
endin
instr 2
  chnset "WWWWWWWWWWWWWWWWWWWW", "te"
endin
</CsInstruments>
<CsScore>
i 1 0 z
</CsScore>
</CsoundSynthesizer>
)";

// Whether the right half of the hosted text editor's field shows text, as
// the screen shows it: dark letters on the white field (a window not yet
// drawn is all black).
bool showsTextRightOfTheField (const PlayingInstance& host)
{
    const auto shown = ScreenCapture::grabArea ({ host.onScreen (150, 12), host.onScreen (288, 38) });
    const auto dark = DrawingTest::countPixels (shown, [] (juce::Colour c) { return c.getBrightness() < 0.5f; });
    const auto white = DrawingTest::countPixels (shown, [] (juce::Colour c) { return c.getBrightness() > 0.9f; });
    return dark > 50 && white > 1000;
}

bool showsBlankRightOfTheField (const PlayingInstance& host)
{
    const auto shown = ScreenCapture::grabArea ({ host.onScreen (150, 12), host.onScreen (288, 38) });
    return shown.isValid()
           && DrawingTest::countPixels (shown, [] (juce::Colour c) { return c.getBrightness() < 0.9f; }) == 0;
}
} // namespace

// In polling mode, a text the orchestra writes into a text editor's channel
// shows in the hosted editor (it never did), and in the editor opened again.
TEST (PluginHostingRealInput, BothFormatsShowTheOrchestrasTextInATextEditor)
{
    for (const auto& built : { juce::File (VORRIST_VST3_BUNDLE), juce::File (VORRIST_LV2_BUNDLE) })
    {
        SCOPED_TRACE (built.getFileName());
        const auto isVst3 = built.getFileExtension() == ".vst3";
        const BundleCopy copy (built, isVst3 ? "Contents/Ducker.csd" : "Ducker.csd", textEditorDocument);

        if (! isVst3)
            describeAgain (copy.bundle);

        PlayingInstance host (copy.bundle, { 700, 560 });
        ASSERT_NE (host.plugin, nullptr);
        ASSERT_NE (host.editor, nullptr);
        auto* go = findParameter (*host.plugin, "go");
        ASSERT_NE (go, nullptr);

        // A user's first click goes to the window.
        EXPECT_TRUE (waitFor ([&] { return host.value (0) == 2.0f; }, 20000)) << "hi, " << host.value (0);
        ASSERT_TRUE (ScreenCapture::click (host.onScreen (250, 80)));
        EXPECT_TRUE (waitFor ([&] { return showsBlankRightOfTheField (host); }, 30000)) << "\"hi\" leaves the right half blank";
        const auto format = built.getFileExtension().substring (1);
        DrawingTest::keepSnapshot (ScreenCapture::grabArea (host.editor->getScreenBounds()), "hosted-text-editor-before-" + format);

        go->setValueNotifyingHost (1.0f);
        EXPECT_TRUE (waitFor ([&] { return host.value (0) == 20.0f; }, 20000)) << "the orchestra's text, " << host.value (0);
        EXPECT_TRUE (waitFor ([&] { return showsTextRightOfTheField (host); }, 30000)) << "the field shows it";
        DrawingTest::keepSnapshot (ScreenCapture::grabArea (host.editor->getScreenBounds()), "hosted-text-editor-" + format);

        host.closeEditor();
        TestSupport::runMessageLoop (300);
        host.openEditor ({ 700, 560 });
        ASSERT_NE (host.editor, nullptr);
        ASSERT_TRUE (ScreenCapture::click (host.onScreen (250, 80)));
        EXPECT_TRUE (waitFor ([&] { return showsTextRightOfTheField (host); }, 30000)) << "and the editor opened again";
        DrawingTest::keepSnapshot (ScreenCapture::grabArea (host.editor->getScreenBounds()), "hosted-text-editor-reopened-" + format);
        EXPECT_EQ (host.value (0), 20.0f);
    }
}

namespace
{
// The string box of stringBoxDocument, with the orchestra's writes reaching
// the host.
juce::String stringBoxWithGesturesDocument()
{
    return juce::String (stringBoxDocument).replace ("0dbfs = 1\n", "0dbfs = 1\nchnset 1, \"CSOUND_GESTURES\"\n");
}

// Chooses an item of the hosted string box with real clicks: the box opens
// its menu on the item shown, highlighted in the box's colours, and a click
// on the row of the item wanted chooses it. False when the menu did not open.
bool chooseItem (const PlayingInstance& host, int shown, int wanted)
{
    // The menu is as wide as the box (100 pixels); its right end shows no
    // text, only the rows' colours.
    const auto box = host.onScreen (60, 20);
    const juce::Rectangle<int> menuArea (box.x - 40, box.y + 12, 100, 100);
    constexpr int rowColumn = 85;
    const auto before = ScreenCapture::grabArea (menuArea);
    int top = -1, bottom = -1;

    const auto findHighlight = [&]
    {
        const auto menu = ScreenCapture::grabArea (menuArea);
        top = bottom = -1;

        if (! menu.isValid() || ! before.isValid() || DrawingTest::near (menu.getPixelAt (40, 8), before.getPixelAt (40, 8)))
            return false;

        for (int y = 0; y < menu.getHeight(); ++y)
        {
            if (menu.getPixelAt (rowColumn, y).getBrightness() < 0.2f)
            {
                top = top < 0 ? y : top;
                bottom = y;
            }
            else if (top >= 0)
            {
                break;
            }
        }

        return bottom > top;
    };

    for (int click = 0; click < 3; ++click)
    {
        if (! ScreenCapture::click (box))
            return false;

        if (waitFor (findHighlight, 5000))
        {
            // A menu just shown may not take clicks yet.
            TestSupport::runMessageLoop (300);

            if (findHighlight())
            {
                const auto rowHeight = bottom - top + 1;
                return ScreenCapture::click ({ menuArea.getX() + 40, menuArea.getY() + top + (wanted - shown) * rowHeight
                                                                         + rowHeight / 2 });
            }
        }
    }

    return false;
}
} // namespace

// Three hosts play the built VST3 at once, in polling mode, with the
// orchestra's writes reaching the host: 42 string combo box items chosen in
// their editors with real clicks are all kept by the orchestra, the host
// parameters and the saved states. An older value that the channel sync
// took after a choice used to be written back, and the host to hear it: a
// few choices of every 42 were undone.
TEST (PluginHostingRealInput, Vst3StringChoicesOfThreeHostsAreAllKept)
{
    const BundleCopy copy (juce::File (VORRIST_VST3_BUNDLE), "Contents/Ducker.csd", stringBoxWithGesturesDocument());
    std::vector<std::unique_ptr<PlayingInstance>> hosts;

    for (const auto x : { 40, 380, 720 })
    {
        hosts.push_back (std::make_unique<PlayingInstance> (copy.bundle, juce::Point<int> (x, 560)));
        ASSERT_NE (hosts.back()->plugin, nullptr);
        ASSERT_NE (hosts.back()->editor, nullptr);
    }

    // The items' levels; every box starts on beta.
    const float levels[] = { 0.1f, 0.2f, 0.3f };
    const auto plays = [&levels] (const PlayingInstance& host, int item)
    { return std::abs (host.value (0) - levels[item]) < 1.0e-5f; };

    for (const auto& host : hosts)
        ASSERT_TRUE (waitFor ([&] { return plays (*host, 1); }, 20000)) << host->value (0);

    std::printf ("%s\n", realTimeNote (hosts[0]->isRealTime()));

    TestSupport::runMessageLoop (300);
    ASSERT_TRUE (ScreenCapture::click (hosts[0]->onScreen (250, 80)));
    TestSupport::runMessageLoop (300);

    // What each host hears of its box's parameter: the items, in order.
    struct ItemsHeard : juce::AudioProcessorParameter::Listener
    {
        explicit ItemsHeard (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~ItemsHeard() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float value) override
        {
            const juce::ScopedLock lock (section);
            items.add (juce::roundToInt (value * 2.0f));
        }

        void parameterGestureChanged (int, bool) override {}

        juce::Array<int> since (int first) const
        {
            const juce::ScopedLock lock (section);
            juce::Array<int> heard;

            for (int i = first; i < items.size(); ++i)
                heard.add (items[i]);

            return heard;
        }

        int count() const
        {
            const juce::ScopedLock lock (section);
            return items.size();
        }

        juce::AudioProcessorParameter& parameter;
        juce::CriticalSection section;
        juce::Array<int> items;
    };

    std::vector<std::unique_ptr<ItemsHeard>> heard;

    for (const auto& host : hosts)
    {
        auto* box = findParameter (*host->plugin, "box");
        ASSERT_NE (box, nullptr);
        heard.push_back (std::make_unique<ItemsHeard> (*box));
    }

    std::vector<int> shown (hosts.size(), 1);
    int chosen = 0, kept = 0;
    juce::StringArray undone;

    for (int round = 0; chosen < 42; ++round)
    {
        for (size_t h = 0; h < hosts.size() && chosen < 42; ++h)
        {
            auto& host = *hosts[h];

            // Each item in turn: up and down the menu, one row or two.
            const auto wanted = (shown[h] + 1 + (round / 2) % 2) % 3;

            // A click that went astray (a menu that did not yet take clicks
            // on a busy machine: the host heard nothing) is tried again, as a
            // user would.
            const auto first = heard[h]->count();
            auto made = false;

            for (int attempt = 0; attempt < 3 && ! made; ++attempt)
            {
                ASSERT_TRUE (chooseItem (host, shown[h], wanted)) << "the menu of host " << h << " opens";
                made = waitFor ([&] { return heard[h]->count() > first; }, 5000);

                if (! made)
                {
                    ScreenCapture::pressKey (0xff1b);
                    TestSupport::runMessageLoop (300);
                }
            }

            if (! made)
                DrawingTest::keepSnapshot (ScreenCapture::grabArea ({ 0, 400, 1280, 400 }), "three-hosts-choice-missed");

            ASSERT_TRUE (made) << "host " << h << " hears a choice (after " << chosen << " choices)";
            ++chosen;

            // A choice undone goes back within a few of the sync's periods:
            // the host hears the older item, and the orchestra plays it.
            waitFor ([&] { return plays (host, wanted); }, 2000);
            TestSupport::runMessageLoop (300);
            const auto items = heard[h]->since (first);

            if (plays (host, wanted) && items.getLast() == wanted)
            {
                ++kept;
            }
            else
            {
                juce::StringArray texts;

                for (const auto item : items)
                    texts.add (juce::String (item));

                undone.add ("host " + juce::String (h) + " chose " + juce::String (wanted) + ", heard " + texts.joinIntoString (" ")
                            + ", plays " + juce::String (host.value (0)));
            }

            shown[h] = wanted;

            // The box shows what the orchestra plays: the next choice starts there.
            for (int item = 0; item < 3; ++item)
                if (plays (host, item))
                    shown[h] = item;
        }
    }

    EXPECT_EQ (kept, 42) << undone.joinIntoString ("; ");

    TestSupport::runMessageLoop (1000);

    for (size_t h = 0; h < hosts.size(); ++h)
    {
        auto& host = *hosts[h];
        EXPECT_TRUE (plays (host, shown[h])) << "host " << h << " still plays its last choice";

        auto* box = findParameter (*host.plugin, "box");
        ASSERT_NE (box, nullptr);
        EXPECT_NEAR (box->getValue(), static_cast<float> (shown[h]) / 2.0f, 1.0e-4f) << "host " << h << "'s parameter";

        juce::MemoryBlock state;
        host.plugin->getStateInformation (state);
        EXPECT_TRUE (findStateText (state).contains (juce::String ("box=\"") + (shown[h] == 0 ? "alpha" : shown[h] == 1 ? "beta" : "gamma")))
            << "host " << h << "'s state";
    }
}

namespace
{
// A document whose displays the orchestra drives while the host plays: two
// waveforms of one signal, a short spectrogram of three tones, two meters at
// 0.3 and a sequencer whose step the orchestra moves twice a second.
const char* const displaysDocument = R"(<Vorrist>
form caption("Displays") size(520, 300) colour(0, 0, 0)
signaldisplay bounds(10, 10, 240, 60) signalVariable("aW") displayType("waveform") colour(0, 255, 0) backgroundColour(0, 0, 0) updateRate(50) zoom(-1)
signaldisplay bounds(270, 10, 240, 60) signalVariable("aW") displayType("waveform") colour(0, 255, 0) backgroundColour(0, 0, 0) updateRate(50) zoom(-1)
signaldisplay bounds(10, 80, 240, 40) signalVariable("aT") displayType("spectrogram") backgroundColour(0, 0, 0) updateRate(50)
hmeter bounds(270, 80, 100, 20) channel("level") outlineThickness(1) outlineColour(40, 40, 40) overlayColour(0, 0, 255) meterColour:0(0, 255, 0) meterColour:1(255, 255, 0) meterColour:2(255, 0, 0)
vmeter bounds(390, 80, 20, 100) channel("level") outlineThickness(1) outlineColour(40, 40, 40) overlayColour(0, 0, 255) meterColour:0(255, 0, 0) meterColour:1(255, 255, 0) meterColour:2(0, 255, 0)
eventsequencer bounds(10, 190, 400, 100) channel("step") matrixSize(4, 8)
</Vorrist>
<CsoundSynthesizer>
<CsOptions>
-n -d --displays
</CsOptions>
<CsInstruments>
ksmps = 32
nchnls = 2
nchnls_i = 4
0dbfs = 1
instr 1
  aW oscili 0.8, 200
  display aW, 0.02
  aT = oscili:a(0.3, 1000) + oscili:a(0.1, 7000) + oscili:a(0.03, 15000)
  dispfft aT, 0.02, 2048
  chnset 0.3, "level"
  chnset int(times:k() * 2) % 4, "step"
  outs aW * 0, aW * 0
endin
</CsInstruments>
<CsScore>
i 1 0 z
</CsScore>
</CsoundSynthesizer>
)";

// The runs of neighbouring rows of a column for which test holds.
int countBands (const juce::Image& image, int x, const std::function<bool (juce::Colour)>& test)
{
    int bands = 0;
    bool inBand = false;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto lit = test (image.getPixelAt (x, y));
        bands += lit && ! inBand ? 1 : 0;
        inBand = lit;
    }

    return bands;
}
} // namespace

// The built VST3 in a host: the audio thread plays in real time while the
// editor is on the screen. Both displays of one signal draw it, the short
// spectrogram shows all three tones, the meters show their level and nothing
// beyond it, and the sequencer's lit row moves with the orchestra.
TEST (PluginHosting, Vst3DisplaysFollowTheOrchestraWhileTheHostPlays)
{
    TestSupport::ignoreXErrors();
    const BundleCopy copy (juce::File (VORRIST_VST3_BUNDLE), "Contents/Ducker.csd", displaysDocument);
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, copy.bundle.getFullPathName());
    ASSERT_EQ (descriptions.size(), 1);
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;

    // The host prepares, then plays block after block at the pace of the
    // audio clock, on a thread of its own.
    plugin->prepareToPlay (sampleRate, blockSize);
    std::atomic<bool> playing { true };
    std::thread audio ([&]
    {
        const auto numChannels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        auto next = std::chrono::steady_clock::now();

        while (playing)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            plugin->processBlock (buffer, midi);
            next += std::chrono::microseconds (static_cast<long> (blockSize * 1.0e6 / sampleRate));
            std::this_thread::sleep_until (next);
        }
    });

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // A window of the host, in a corner of the screen that the windows of
    // the tests running beside this one leave free.
    TestSupport::HostWindow window (*editor, 740, 560);
    TestSupport::runMessageLoop (1500);

    const auto green = [] (juce::Colour c) { return c.getGreen() > 120 && c.getRed() < 100 && c.getBlue() < 100; };
    const auto blue = [] (juce::Colour c) { return c.getBlue() > 200 && c.getRed() < 60 && c.getGreen() < 60; };
    const auto cornflower = [] (juce::Colour c) { return DrawingTest::near (c, juce::Colour (100, 149, 237), 16); };
    std::set<juce::String> litRows;

    for (int shot = 0; shot < 6; ++shot)
    {
        SCOPED_TRACE ("shot " + juce::String (shot));
        TestSupport::runMessageLoop (300);
        const auto shown = ScreenCapture::grabShown (*editor);
        ASSERT_TRUE (shown.isValid());
        DrawingTest::keepSnapshot (shown, "hosted-vst3-displays-" + juce::String (shot));

        // Both waveforms of aW.
        for (const auto left : { 10, 270 })
            EXPECT_GT (DrawingTest::countPixels (shown.getClippedImage ({ left, 10, 240, 60 }), green), 100) << "waveform at " << left;

        // Three tones in the spectrogram's newest columns, 40 pixels high:
        // 1, 7 and 15 kHz of 24 kHz over 1024 bins fall in rows 1, 11 and
        // 25 from the bottom.
        const auto spectrogram = shown.getClippedImage ({ 10, 80, 240, 40 });
        const auto lit = [] (juce::Colour c) { return c.getBrightness() > 0.04f; };
        EXPECT_GE (countBands (spectrogram, 237, lit), 3);

        for (const auto row : { 1, 11, 25 })
        {
            const auto y = 39 - row;
            EXPECT_TRUE (lit (spectrogram.getPixelAt (237, y)) || lit (spectrogram.getPixelAt (237, y - 1))
                         || lit (spectrogram.getPixelAt (237, y + 1)))
                << "row " << row;
        }

        // The meters: the level, and the overlay up to their frames.
        EXPECT_TRUE (green (shown.getPixelAt (272, 90))) << DrawingTest::describe (shown.getPixelAt (272, 90));
        EXPECT_TRUE (blue (shown.getPixelAt (368, 90))) << "hmeter's empty end: " << DrawingTest::describe (shown.getPixelAt (368, 90));
        EXPECT_TRUE (blue (shown.getPixelAt (400, 82))) << "vmeter's empty end: " << DrawingTest::describe (shown.getPixelAt (400, 82));
        EXPECT_FALSE (blue (shown.getPixelAt (400, 177))) << "vmeter's level: " << DrawingTest::describe (shown.getPixelAt (400, 177));

        // One lit row of the sequencer.
        juce::String rows;

        for (int row = 0; row < 4; ++row)
            rows << (cornflower (shown.getPixelAt (200, 190 + row * 25 + 12)) ? "X" : ".");

        EXPECT_EQ (rows.indexOf ("X"), rows.lastIndexOf ("X")) << rows;
        EXPECT_NE (rows.indexOf ("X"), -1) << rows;
        litRows.insert (rows);
    }

    EXPECT_GE (litRows.size(), 2u) << "the lit row moves";

    playing = false;
    audio.join();
    window.removeChildComponent (editor.get());
    editor.reset();
    window.removeFromDesktop();
    plugin->releaseResources();
}

namespace
{
// The example's widgets, a combo box of numbers, a string combo box, a text
// editor and a file button; an orchestra that plays what it reads (output
// sample k of every control period carries value k: the depth, the combo
// box's item, the string box's item, the length of the text and of the
// path) and, when the depth falls below 0.5, writes a text and a path of
// its own.
juce::String editorOpeningDocument()
{
    const auto example = juce::File (VORRIST_EXAMPLE_DOCUMENT).loadFileAsString();
    return example.upToFirstOccurrenceOf ("</Vorrist>", false, false)
           + "combobox bounds(10, 150, 80, 20) channel(\"cmb\") text(\"one\", \"two\", \"three\") value(2)\n"
             "combobox bounds(100, 150, 80, 20) channel(\"scmb\") channelType(\"string\") text(\"alpha\", \"beta\", \"gamma\") "
             "value(\"beta\")\n"
             "texteditor bounds(190, 150, 80, 20) channel(\"te\") text(\"hello\")\n"
             "filebutton bounds(280, 150, 80, 20) channel(\"fb\") channelType(\"string\") mode(\"file\")\n"
             "</Vorrist>\n<CsoundSynthesizer>\n<CsInstruments>\nksmps = 32\nnchnls = 2\nnchnls_i = 4\n0dbfs = 1\n"
             "instr 1\n"
             "kDepth chnget \"depth\"\n"
             "kCmb chnget \"cmb\"\n"
             "SBox chnget \"scmb\"\n"
             "kA strcmpk SBox, \"alpha\"\nkB strcmpk SBox, \"beta\"\nkC strcmpk SBox, \"gamma\"\n"
             "kBox = (kA == 0 ? 1 : 0) + (kB == 0 ? 2 : 0) + (kC == 0 ? 3 : 0)\n"
             "kFell trigger kDepth, 0.5, 1\n"
             "if kFell == 1 then\n"
             "  chnset \"orc\", \"te\"\n"
             "  chnset \"/x/y.wav\", \"fb\"\n"
             "endif\n"
             "SText chnget \"te\"\nSPath chnget \"fb\"\n"
             "kText strlenk SText\nkPath strlenk SPath\n"
             "aOut = 0\nvaset kDepth, 0, aOut\nvaset kCmb, 1, aOut\nvaset kBox, 2, aOut\n"
             "vaset kText, 3, aOut\nvaset kPath, 4, aOut\n"
             "outs aOut, aOut\nendin\n</CsInstruments>\n<CsScore>\ni1 0 z\n</CsScore>\n</CsoundSynthesizer>\n";
}

// What the orchestra reads over a few blocks: the five values above.
std::array<float, 5> readValues (juce::AudioPluginInstance& plugin, int numBlocks = 6)
{
    const auto numChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (int block = 0; block < numBlocks; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
    }

    const auto at = blockSize - 32;
    return { buffer.getSample (0, at), buffer.getSample (0, at + 1), buffer.getSample (0, at + 2),
             buffer.getSample (0, at + 3), buffer.getSample (0, at + 4) };
}

// What a host hears of a hosted parameter's gestures.
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool) override { ++gestures; }
    int gestures = 0;
};
} // namespace

// Values the host sets and the orchestra writes, with the editor opened at
// once after them: the orchestra keeps reading them, the host hears no
// gesture of its own changes, and the saved state holds them (the text and
// path as the orchestra wrote them).
TEST (PluginHosting, BothFormatsKeepValuesThroughTheEditorOpeningAndInTheirState)
{
    for (const auto& built : { juce::File (VORRIST_VST3_BUNDLE), juce::File (VORRIST_LV2_BUNDLE) })
    {
        SCOPED_TRACE (built.getFileName());
        const auto isVst3 = built.getFileExtension() == ".vst3";
        const BundleCopy copy (built, isVst3 ? "Contents/Ducker.csd" : "Ducker.csd", editorOpeningDocument());
        auto plugin = instantiateCopy (copy.bundle);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (sampleRate, blockSize);
        readValues (*plugin);

        // The orchestra writes its text and path when the depth falls.
        auto* depth = findParameter (*plugin, "depth");
        ASSERT_NE (depth, nullptr);
        depth->setValueNotifyingHost (0.1f);
        readValues (*plugin);

        // The LV2 description names the example's parameters only.
        GestureCount heard;
        juce::AudioProcessorParameter* boxes[2] = { nullptr, nullptr };

        if (isVst3)
        {
            boxes[0] = findParameter (*plugin, "cmb");
            boxes[1] = findParameter (*plugin, "scmb");
            ASSERT_TRUE (boxes[0] != nullptr && boxes[1] != nullptr);

            for (auto* box : boxes)
            {
                // One position per item, each shown as its item's text.
                EXPECT_EQ (box->getNumSteps(), 3);
                box->addListener (&heard);
                box->setValue (1.0f);
            }

            EXPECT_EQ (boxes[0]->getText (0.0f, 100), "one");
            EXPECT_EQ (boxes[1]->getText (0.5f, 100), "beta");
        }

        // The editor opened at once, before the next block, in a window of
        // the host's.
        TestSupport::ignoreXErrors();

        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            TestSupport::HostWindow window (*editor, 40, 30);
            TestSupport::runMessageLoop (300);

            // The LV2 editor is a window of the plug-in's own, which a grab
            // of the host's window does not show.
            if (isVst3)
                DrawingTest::keepSnapshot (ScreenCapture::grabShown (*editor), "vst3-editor-opened-after-host-values");
        }

        TestSupport::runMessageLoop (50);
        auto values = readValues (*plugin);
        TestSupport::runMessageLoop (200);
        values = readValues (*plugin);

        EXPECT_NEAR (values[0], 0.1f, 1.0e-4f);
        EXPECT_EQ (values[3], 3.0f) << "the orchestra's text";
        EXPECT_EQ (values[4], 8.0f) << "the orchestra's path";

        if (isVst3)
        {
            EXPECT_EQ (values[1], 3.0f) << "the host's combo box item";
            EXPECT_EQ (values[2], 3.0f) << "the host's string combo box item";
            EXPECT_EQ (heard.gestures, 0) << "the host hears no gesture of its own changes";

            for (auto* box : boxes)
                box->removeListener (&heard);
        }

        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        plugin->releaseResources();
        plugin.reset();

        auto opened = instantiateCopy (copy.bundle);
        ASSERT_NE (opened, nullptr);
        opened->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        opened->prepareToPlay (sampleRate, blockSize);
        const auto restored = readValues (*opened);
        EXPECT_EQ (restored[3], 3.0f) << "the restored text is the orchestra's";
        EXPECT_EQ (restored[4], 8.0f) << "the restored path is the orchestra's";

        if (isVst3)
        {
            EXPECT_EQ (restored[1], 3.0f);
            EXPECT_EQ (restored[2], 3.0f);
        }

        opened->releaseResources();
    }
}

// The LV2 bundle's description, written again by the build's own steps
// (the framework's, then the one that gives each choice its value) for a
// copy carrying a document with combo boxes: one choice per item, with the
// item's own value (1 to 3, as the parameter runs) and its text. The
// framework's step alone gave the values 0, 0.5 and 1: a host sending a
// choice's value chose the first item, and the framework's LV2 host
// labelled every value with the last item's text. A host that sends a
// choice's value gets that item, shows its text and finds it by its text.
TEST (PluginHosting, Lv2DescriptionGivesEachComboBoxItemItsValueAndText)
{
    const BundleCopy copy (juce::File (VORRIST_LV2_BUNDLE), "Ducker.csd", editorOpeningDocument());
    const auto binary = copy.bundle.getChildFile ("libDucker.so");
    const auto description = copy.bundle.getChildFile ("dsp.ttl");
    ASSERT_TRUE (description.deleteFile());

    for (const auto& step : { juce::StringArray { VORRIST_LV2_HELPER, binary.getFullPathName() },
                              juce::StringArray { VORRIST_LV2_SCALE_POINTS, description.getFullPathName() } })
    {
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (step));
        process.readAllProcessOutput();
        ASSERT_EQ (process.getExitCode(), 0u) << step.joinIntoString (" ");
    }

    ASSERT_TRUE (description.existsAsFile());
    const auto text = description.loadFileAsString();

    // The parameter of each box (named after its channel) and its choices:
    // label and value, in order.
    const auto choicesOf = [&text] (const juce::String& channel)
    {
        const auto start = text.indexOf ("rdfs:label \"" + channel + "\"");
        const auto end = text.indexOf (start, " .\n");
        const auto block = start < 0 ? juce::String() : text.substring (start, end);
        std::vector<std::pair<juce::String, float>> choices;

        for (auto rest = block.fromFirstOccurrenceOf ("lv2:scalePoint", false, false); rest.contains ("rdfs:label \"");)
        {
            rest = rest.fromFirstOccurrenceOf ("rdfs:label \"", false, false);
            const auto label = rest.upToFirstOccurrenceOf ("\"", false, false);
            rest = rest.fromFirstOccurrenceOf ("rdf:value ", false, false);
            choices.emplace_back (label, rest.upToFirstOccurrenceOf (" ", false, false).getFloatValue());
        }

        return std::pair { block, choices };
    };

    const std::vector<std::pair<juce::String, float>> items { { "one", 1.0f }, { "two", 2.0f }, { "three", 3.0f } };
    const std::vector<std::pair<juce::String, float>> texts { { "alpha", 1.0f }, { "beta", 2.0f }, { "gamma", 3.0f } };

    for (const auto& [channel, expected] : { std::pair { "cmb", items }, std::pair { "scmb", texts } })
    {
        const auto [block, choices] = choicesOf (channel);
        EXPECT_EQ (choices, expected) << channel << "\n" << block;
        EXPECT_TRUE (block.contains ("lv2:minimum 1 ;")) << channel << "\n" << block;
        EXPECT_TRUE (block.contains ("lv2:maximum 3")) << channel << "\n" << block;
    }

    // The framework's LV2 host reads the description: it sends the plug-in
    // a choice's value in the parameter's units.
    juce::LV2PluginFormat format;
    format.searchPathsForPlugins (juce::FileSearchPath (copy.bundle.getParentDirectory().getFullPathName()), false, false);
    auto plugin = instantiate (format, JucePlugin_LV2URI);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);

    for (const auto& [channel, played] : { std::pair { "cmb", 1 }, std::pair { "scmb", 2 } })
    {
        auto* parameter = findParameter (*plugin, channel);
        ASSERT_NE (parameter, nullptr) << channel;
        const auto choices = choicesOf (channel).second;

        for (const auto& [label, value] : choices)
        {
            SCOPED_TRACE (juce::String (channel) + " " + label);
            const auto normalised = (value - 1.0f) / 2.0f;
            parameter->setValue (normalised);
            EXPECT_EQ (readValues (*plugin)[static_cast<size_t> (played)], value) << "the item the orchestra reads";
            EXPECT_EQ (parameter->getText (parameter->getValue(), 100), label) << "the text the host shows";
            EXPECT_FLOAT_EQ (parameter->getValueForText (label), normalised) << "the value of the typed text";
        }
    }

    plugin->releaseResources();
}

namespace
{
// The example's widgets with whole steps for the threshold, and an
// orchestra that plays what it reads: output sample 0 of every control
// period is 1 when the threshold is a whole number and 0.5 when not,
// sample 1 the threshold over 100.
juce::String wholeStepDocument()
{
    const auto example = juce::File (VORRIST_EXAMPLE_DOCUMENT).loadFileAsString();
    auto widgets = example.upToFirstOccurrenceOf ("</Vorrist>", true, false);
    widgets = widgets.replace ("range(-60, 0, -30, 1, 0.5)", "range(-60, 0, -30, 1, 1)");
    return widgets + "\n<CsoundSynthesizer>\n<CsInstruments>\nksmps = 32\nnchnls = 2\nnchnls_i = 4\n0dbfs = 1\n"
                     "instr 1\n"
                     "kThreshold chnget \"threshold\"\n"
                     "kWhole = kThreshold == int(kThreshold) ? 1 : 0.5\n"
                     "aOut = 0\nvaset kWhole, 0, aOut\nvaset kThreshold / 100, 1, aOut\n"
                     "outs aOut, aOut\nendin\n</CsInstruments>\n<CsScore>\ni1 0 z\n</CsScore>\n</CsoundSynthesizer>\n";
}

// Blocks of a host's audio thread, at real-time pace, while the message
// thread runs; what the last block played at the end of its last control
// period.
struct PlayingThread
{
    explicit PlayingThread (juce::AudioPluginInstance& p) : plugin (p) {}

    ~PlayingThread()
    {
        running = false;
        thread.join();
    }

    void run()
    {
        const auto numChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (numChannels, blockSize);

        // At real-time priority where the system allows it, as a host's.
        sched_param priority {};
        priority.sched_priority = sched_get_priority_min (SCHED_FIFO);
        pthread_setschedparam (pthread_self(), SCHED_FIFO, &priority);

        while (running)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            plugin.processBlock (buffer, midi);
            whole = buffer.getSample (0, blockSize - 32);
            value = buffer.getSample (0, blockSize - 31);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (5000));
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::atomic<float> whole { 0.0f };
    std::atomic<float> value { 0.0f };
    std::atomic<int> blocks { 0 };
    std::thread thread { [this] { run(); } };
};

} // namespace

// A host value between two whole steps gives the orchestra a whole number in
// both formats (the LV2 wrapper no longer snaps by a rule of its own), the
// host's parameter then shows that step, and the state gives it back whole;
// a value on a step stays as it is. Audio runs on a thread of its own with
// the editor open.
TEST (PluginHosting, BothFormatsTakeHostValuesOnTheControlsWholeSteps)
{
    for (const auto& built : { juce::File (VORRIST_VST3_BUNDLE), juce::File (VORRIST_LV2_BUNDLE) })
    {
        SCOPED_TRACE (built.getFileName());
        const auto isVst3 = built.getFileExtension() == ".vst3";
        const BundleCopy copy (built, isVst3 ? "Contents/Ducker.csd" : "Ducker.csd", wholeStepDocument());
        auto plugin = instantiateCopy (copy.bundle);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (sampleRate, blockSize);
        auto* threshold = findParameter (*plugin, "threshold");
        ASSERT_NE (threshold, nullptr);

        TestSupport::ignoreXErrors();
        juce::MemoryBlock state;

        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            TestSupport::HostWindow window (*editor, 40, 30);
            PlayingThread audio (*plugin);

            struct Case
            {
                float normalised;
                float step;
            };

            // -52.5 lies between two steps; 7/60 of the range is -53.
            for (const auto& c : { Case { 0.125f, -52.0f }, Case { 7.0f / 60.0f, -53.0f } })
            {
                SCOPED_TRACE (c.step);
                const auto blocksBefore = audio.blocks.load();
                const auto before = threshold->getValue();
                threshold->setValue (c.normalised);

                const auto shown = (c.step + 60.0f) / 60.0f;
                const auto played = [&] { return audio.blocks.load() > blocksBefore + 4 && audio.whole.load() == 1.0f
                                                 && std::abs (audio.value.load() - c.step / 100.0f) < 1.0e-6f; };

                // On a busy machine the framework's LV2 host now and then
                // drops the value it was given: its own parameter goes back
                // to the one before. It is given again then; what the
                // plug-in plays and shows is judged as before.
                if (! isVst3 && ! waitFor (played) && threshold->getValue() == before)
                {
                    std::printf ("the host's parameter went back to %g: set again\n", static_cast<double> (before));
                    threshold->setValue (c.normalised);
                }

                EXPECT_TRUE (waitFor (played)) << "played " << audio.whole.load() << ", " << audio.value.load();
                EXPECT_TRUE (waitFor ([&] { return std::abs (threshold->getValue() - shown) < 1.0e-6f; }))
                    << "the host shows " << threshold->getValue();
            }

            plugin->getStateInformation (state);
        }

        plugin->releaseResources();
        plugin.reset();

        // The state, in a new instance: the whole step.
        auto opened = instantiateCopy (copy.bundle);
        ASSERT_NE (opened, nullptr);
        opened->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        opened->prepareToPlay (sampleRate, blockSize);
        const auto restored = readValues (*opened);
        EXPECT_EQ (restored[0], 1.0f) << "a whole number";
        EXPECT_NEAR (restored[1], -0.53f, 1.0e-6f);
        opened->releaseResources();
    }
}

namespace
{
// The child processes this process starts (the framework's ChildProcess
// forks), counted from the fork itself.
std::atomic<int> forksStarted { 0 };

void countForks()
{
    static const auto registered = pthread_atfork ([] { ++forksStarted; }, nullptr, nullptr);
    ASSERT_EQ (registered, 0);
}

} // namespace

// The framework's first use of its desktop starts a child process (its
// dark-mode and scale queries), and a fork stalls every thread of the host,
// its audio thread too. The plug-in makes its desktop as it is made, also
// when an instance made and released before (a host's scan) took the
// framework's first desktop with it: the editor's first opening while the
// host plays starts no process.
TEST (PluginHosting, BothFormatsOpenTheirFirstEditorWhileAudioRunsWithoutStartingAProcess)
{
    TestSupport::ignoreXErrors();
    countForks();

    // The host's own desktop, made before anything is counted.
    juce::ignoreUnused (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay());

    for (const auto& built : { juce::File (VORRIST_VST3_BUNDLE), juce::File (VORRIST_LV2_BUNDLE) })
    {
        SCOPED_TRACE (built.getFileName());

        // A scan's instance, made and released.
        instantiateCopy (built).reset();
        TestSupport::runMessageLoop (100);

        auto plugin = instantiateCopy (built);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (sampleRate, blockSize);

        {
            PlayingThread audio (*plugin);
            ASSERT_TRUE (waitFor ([&audio] { return audio.blocks.load() >= 4; }, 10000));
            const auto forks = forksStarted.load();
            const auto blocksBefore = audio.blocks.load();

            {
                std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
                ASSERT_NE (editor, nullptr);
                TestSupport::HostWindow window (*editor, 40, 30);
                TestSupport::runMessageLoop (300);
                window.removeChildComponent (editor.get());
            }

            // The blocks went on before, during and after the opening.
            ASSERT_TRUE (waitFor ([&] { return audio.blocks.load() > blocksBefore + 2; }, 10000));
            EXPECT_EQ (forksStarted.load(), forks) << "child processes started while the editor opened";
        }

        plugin->releaseResources();
    }
}
