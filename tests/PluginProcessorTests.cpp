/*
 * Builds processors from small documents, mostly through createForDocument, and checks their
 * buses, logging, editors, GUI updates and teardown. DocumentFolder supplies the documents,
 * LogCapture collects the log lines, and inspect() opens the processor's inner state to the
 * checks. LogCapture has to be created before the processor, because several expected lines are
 * logged during construction. Callbacks that a host or message loop would make, such as
 * handleAsyncUpdate and timerCallback, are called directly, so no test waits for a timer.
 */
#include <gtest/gtest.h>

#include "VorristPluginEditor.h"
#include "TestSupport.h"
#include "ProcessorInspection.h"
#include "VorristPluginProcessor.h"

namespace
{
using TestSupport::LogCapture;

// A scratch folder for documents of a form line and an orchestra header.
struct DocumentFolder : TestSupport::ScratchFolder
{
    // Puts the header between the CsInstruments tags, so a case states just the lines it is about.
    // This method hides the inherited write of the same name, which is why the call below is
    // qualified; without ScratchFolder:: it would call itself.
    juce::File write (const juce::String& name, const juce::String& header) const
    {
        return ScratchFolder::write (name, "<Vorrist>\nform size(200, 100)\n</Vorrist>\n<CsoundSynthesizer>\n<CsInstruments>\n"
                                               + header + "\n</CsInstruments>\n<CsScore>\n</CsScore>\n</CsoundSynthesizer>\n");
    }
};

juce::StringArray busNames (const juce::AudioProcessor& processor, bool isInput)
{
    juce::StringArray names;

    for (int i = 0; i < processor.getBusCount (isInput); ++i)
        names.add (processor.getBus (isInput, i)->getName());

    return names;
}

juce::String missingDocumentLine (const juce::File& document)
{
    return "Could not find .csd file " + document.getFullPathName() + ", please make sure it's in the correct folder";
}

// Runs one block of a sine on every channel with a note-on at sample 3 and
// checks that nothing comes out.
void expectSilentBlock (juce::AudioProcessor& processor)
{
    // JUCE passes input and output in the same buffer, so it needs as many channels as the larger
    // side. With two inputs and four outputs that is four.
    const auto numChannels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, 64);

    // The input must not be silent: a processor that leaves the buffer alone would otherwise pass
    // the checks below.
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (channel, i, std::sin (0.1f * static_cast<float> (i)));

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.5f), 3);

    processor.processBlock (buffer, midi);

    for (int channel = 0; channel < processor.getTotalNumOutputChannels(); ++channel)
        EXPECT_EQ (buffer.getMagnitude (channel, 0, 64), 0.0f) << "channel " << channel;

    // The note put in at sample 3 must be gone as well, or the host would take it for MIDI output.
    EXPECT_TRUE (midi.isEmpty());
}
} // namespace

TEST (PluginProcessor, DeclaresOneStereoBusPerTwoHeaderChannels)
{
    struct Case
    {
        const char* what;
        const char* header;
        juce::StringArray outputs;
        juce::StringArray inputs;
    };

    // The bus count is the channel count halved and rounded up: nchnls = 3 gives (3 + 1) / 2 = 2
    // buses. Inputs take the output count when nchnls_i is absent or 0, while a negative value
    // gives no input bus. With neither line there is one bus each way.
    const Case cases[] = {
        { "stereo, no nchnls_i", "nchnls = 2", { "Output #1" }, { "n'Input #1" } },
        { "four out, two in", "nchnls = 4\nnchnls_i = 2", { "Output #1", "Output #2" }, { "n'Input #1" } },
        { "odd count rounds up", "nchnls = 3", { "Output #1", "Output #2" }, { "n'Input #1", "n'Input #2" } },
        { "mono", "nchnls = 1", { "Output #1" }, { "n'Input #1" } },
        { "nchnls_i 0 follows the outputs", "nchnls = 2\nnchnls_i = 0", { "Output #1" }, { "n'Input #1" } },
        { "nchnls_i 4", "nchnls = 2\nnchnls_i = 4", { "Output #1" }, { "n'Input #1", "n'Input #2" } },
        { "nchnls_i before nchnls", "nchnls_i = 4\nnchnls = 2", { "Output #1" }, { "n'Input #1", "n'Input #2" } },
        { "no outputs", "nchnls = 0", {}, {} },
        { "negative inputs", "nchnls = 2\nnchnls_i = -3", { "Output #1" }, {} },
        { "no header", "instr 1\nendin", { "Output #1" }, { "n'Input #1" } },
    };

    DocumentFolder documents;

    for (const auto& c : cases)
    {
        auto processor = VorristPluginProcessor::createForDocument (documents.write ("Buses.csd", c.header));

        EXPECT_EQ (busNames (*processor, false), c.outputs) << c.what;
        EXPECT_EQ (busNames (*processor, true), c.inputs) << c.what;

        for (auto isInput : { true, false })
        {
            for (int i = 0; i < processor->getBusCount (isInput); ++i)
            {
                EXPECT_EQ (processor->getBus (isInput, i)->getCurrentLayout(), juce::AudioChannelSet::stereo()) << c.what;
                EXPECT_TRUE (processor->getBus (isInput, i)->isEnabledByDefault()) << c.what;
            }
        }

        // The Csound side counts the channels of the buses and not those of the header: nchnls = 3
        // leads to two buses and so to 4 channels.
        EXPECT_EQ (processor->inspect().numCsoundOutputChannels(), 2 * c.outputs.size()) << c.what;
        EXPECT_EQ (processor->inspect().numCsoundInputChannels(), 2 * c.inputs.size()) << c.what;
        EXPECT_TRUE (processor->isBusesLayoutSupported (processor->getBusesLayout())) << c.what;
    }
}

TEST (PluginProcessor, AbsurdChannelCountsAreCappedAndLogged)
{
    DocumentFolder documents;
    LogCapture log;

    auto processor = VorristPluginProcessor::createForDocument (documents.write ("Huge.csd", "nchnls = 2000000000"));

    // Halving alone would give a billion buses. The cap is 64 buses, or 128 channels, and the
    // inputs meet it too because they follow nchnls here.
    EXPECT_EQ (processor->getBusCount (false), 64);
    EXPECT_EQ (processor->getBusCount (true), 64);
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("nchnls = 2000000000"));
}

TEST (PluginProcessor, MissingDocumentIsLoggedOnceAndTheProcessorStaysSilentAndUsable)
{
    DocumentFolder documents;
    // Three ways to have no document: a path where nothing exists, a folder in place of a file,
    // and a default File without a path.
    const juce::File missing[] = { documents.folder.getChildFile ("Gone.csd"), documents.folder, juce::File() };

    for (const auto& document : missing)
    {
        LogCapture log;
        auto processor = VorristPluginProcessor::createForDocument (document);

        // The whole list is compared, so a repeated line or any further message during
        // construction fails too.
        EXPECT_EQ (log.lines, juce::StringArray (missingDocumentLine (document))) << document.getFullPathName();
        EXPECT_EQ (busNames (*processor, false), juce::StringArray ("Output #1"));
        EXPECT_EQ (busNames (*processor, true), juce::StringArray ("n'Input #1"));
        EXPECT_EQ (processor->inspect().compileResult(), -1);
        EXPECT_EQ (processor->getWidgetTree().getNumChildren(), 0);
        EXPECT_TRUE (processor->getParameters().isEmpty());
        EXPECT_TRUE (processor->isTimerRunning());
        EXPECT_EQ (processor->getTimerInterval(), 20);

        processor->prepareToPlay (44100.0, 64);
        expectSilentBlock (*processor);
        expectSilentBlock (*processor);

        juce::MemoryBlock state;
        processor->getStateInformation (state);
        // Neither call may disturb the processor: first 12 bytes, counting the final 0, that are
        // no state, then a null pointer with size 0.
        const char garbage[] = "not a state";
        processor->setStateInformation (garbage, sizeof (garbage));
        processor->setStateInformation (nullptr, 0);

        processor->setEditorFactory (&VorristPluginEditor::create);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        EXPECT_NE (editor, nullptr);
        // The editor refers to its processor, so it has to go before the processor does.
        editor.reset();

        processor->handleAsyncUpdate();
        processor->timerCallback();
        processor->releaseResources();
    }
}

TEST (PluginProcessor, EntryPointLooksBesideTheRunningBinary)
{
    const auto binary = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto expected = binary.getParentDirectory().getSiblingFile (binary.getFileNameWithoutExtension() + ".csd");
    // The test relies on no such file being there; with one, the line expected below would not be
    // logged.
    ASSERT_FALSE (expected.exists());

    LogCapture log;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    ASSERT_NE (dynamic_cast<VorristPluginProcessor*> (processor.get()), nullptr);
    EXPECT_EQ (log.lines, juce::StringArray (missingDocumentLine (expected)));
    EXPECT_TRUE (processor->hasEditor()) << "the entry point gives the GUI's editor";
    EXPECT_EQ (processor->getName(), binary.getFileNameWithoutExtension());
}

TEST (PluginProcessor, FoundDocumentIsNotReportedMissing)
{
    DocumentFolder documents;
    const auto document = documents.write ("Found.csd", "nchnls = 2");

    LogCapture log;
    auto processor = VorristPluginProcessor::createForDocument (document);

    EXPECT_FALSE (log.lines.joinIntoString ("\n").contains ("Could not find"));
    EXPECT_EQ (processor->inspect().csdFile(), document);
    EXPECT_EQ (processor->inspect().currentCsdFile(), document);
}

TEST (PluginProcessor, EditorsAndTheEditorOpenFlag)
{
    struct Bare : EngineProcessor
    {
        Bare() : EngineProcessor (juce::File(), BusesProperties().withOutput ("Output #1", juce::AudioChannelSet::stereo())) {}
    };

    // The engine makes no editor of its own: only the GUI's factory does.
    Bare bare;
    EXPECT_FALSE (bare.hasEditor());
    EXPECT_EQ (std::unique_ptr<juce::AudioProcessorEditor> (bare.createEditor()), nullptr);

    LogCapture quiet;
    auto processor = VorristPluginProcessor::createForDocument (juce::File());
    EXPECT_FALSE (processor->hasEditor());
    EXPECT_EQ (std::unique_ptr<juce::AudioProcessorEditor> (processor->createEditor()), nullptr);

    processor->setEditorFactory (&VorristPluginEditor::create);
    EXPECT_TRUE (processor->hasEditor());
    // The flag follows the editor's life and not the factory: it is false after the factory is
    // set, true once createEditor has run and false again after the editor is deleted.
    EXPECT_FALSE (processor->isEditorOpen());

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    EXPECT_NE (dynamic_cast<VorristPluginEditor*> (editor.get()), nullptr);
    EXPECT_TRUE (processor->isEditorOpen());

    editor.reset();
    EXPECT_FALSE (processor->isEditorOpen());
}

TEST (PluginProcessor, AsyncUpdateCallsFollowTheGuiMode)
{
    // Replaces the three transfer methods by ones that note their name, so calls holds which of
    // them handleAsyncUpdate used and in which order.
    struct Recorder : EngineProcessor
    {
        Recorder() : EngineProcessor (juce::File(), BusesProperties()) {}
        void sendChannelDataToCsound() override { calls.add ("send"); }
        void getIdentifierDataFromCsound() override { calls.add ("identifiers"); }
        void getChannelDataFromCsound() override { calls.add ("channels"); }

        juce::StringArray calls;
    };

    struct Case { int mode; juce::StringArray calls; };
    const Case cases[] = {
        { 0, {} },
        { 1, { "channels", "send" } },
        { 2, { "channels", "send", "identifiers" } },
    };

    for (const auto& c : cases)
    {
        Recorder recorder;
        recorder.inspect().guiUpdateMode() = c.mode;
        recorder.handleAsyncUpdate();
        EXPECT_EQ (recorder.calls, c.calls) << "mode " << c.mode;
    }
}

TEST (PluginProcessor, DestructionRemovesWidgetsLastFirstFromTheSharedTree)
{
    struct RemovalRecorder : juce::ValueTree::Listener
    {
        // Notes type and index, since the index tells the order of removal: taking the first child
        // each time would give form@0, rslider@0, label@0.
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int index) override
        {
            removed.add (child.getType().toString() + "@" + juce::String (index));
        }

        juce::StringArray removed;
    };

    LogCapture quiet;
    auto processor = VorristPluginProcessor::createForDocument (juce::File());

    for (const auto* type : { "form", "rslider", "label" })
        processor->inspect().widgetTree().appendChild (juce::ValueTree (type), nullptr);

    // A ValueTree is a counted handle to shared data, so this copy keeps the tree alive after the
    // processor is gone. Listeners belong to the handle they were added to, so the copy must also
    // stay in scope.
    auto sharedTree = processor->getWidgetTree();
    RemovalRecorder recorder;
    sharedTree.addListener (&recorder);

    // An automator made by hand, which the processor owns from here.
    auto& automators = processor->inspect().xyAutomators();
    automators.add (new XYPadAutomator ("xypad1", nullptr, nullptr, processor.get()));
    // Destroys the processor and with it the automator; the automators reference above dangles
    // from here on.
    processor.reset();

    EXPECT_EQ (recorder.removed, juce::StringArray ({ "label@2", "rslider@1", "form@0" }));
    EXPECT_EQ (sharedTree.getNumChildren(), 0);
    // recorder is destroyed before sharedTree, so it must be taken off first.
    sharedTree.removeListener (&recorder);
}
