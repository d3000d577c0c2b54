/*
 * Loads small documents through the document loader and checks what imports turn into: document
 * lines, a widget tree, a merged orchestra and log messages. Some tests call the loader by hand,
 * while others run a whole createCsound on a processor and then inspect its compile result and
 * widgets. The script tests make a plant script fail and follow the error to an alert window.
 * Since alerts arrive through the message queue, those tests dispatch messages themselves, wait on
 * the number of modal components and dismiss the alert before they end.
 */
#include "LoadingTestHelpers.h"

#include "DocumentLoader.h"

#include "ScriptErrorAlert.h"
#include "VorristPluginEditor.h"

#include <thread>

using namespace LoadingTest;
namespace ids = VorristIdentifierIds;
using W = WidgetData;

namespace
{
const juce::File plantFixtures { juce::File (VORRIST_TEST_FIXTURES).getChildFile ("plants") };

// The document's lines after the loader's import.
juce::StringArray importInto (const juce::File& document)
{
    // The loader works without a processor here, so the document has to be set by hand before the
    // import. The lines are changed in place.
    DocumentLoader loader;
    loader.document = document;
    auto lines = linesOf (document);
    loader.addImportFiles (lines);
    return lines;
}

// Line lists compared as text, so that a failure shows them.
juce::String listed (const juce::StringArray& lines)
{
    return "{ " + lines.joinIntoString (" | ") + " }";
}

// The lines strictly between the first exact matches of two lines: for a, b, c, d with a and d it
// gives b and c. The result is empty when either line is missing or the last comes before the
// first.
juce::String between (const juce::StringArray& lines, const juce::String& first, const juce::String& last)
{
    const auto from = lines.indexOf (first);
    const auto to = lines.indexOf (last);
    juce::StringArray section;

    for (int i = from + 1; from >= 0 && i < to; ++i)
        section.add (lines[i]);

    return section.joinIntoString ("\n");
}

// Runs blocks of 64 samples; the peak of output channel 0 in the last one.
float runBlocks (juce::AudioProcessor& processor, int numBlocks)
{
    // One buffer carries both input and output, so it needs the larger of the two channel counts.
    constexpr int blockSize = 64;
    juce::AudioBuffer<float> buffer (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);

    for (int block = 0; block < numBlocks; ++block)
    {
        // processBlock leaves its output in the buffer, which would otherwise be the next block's
        // input.
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    return buffer.getMagnitude (0, 0, blockSize);
}

// A processor whose loader runs plant scripts.
struct ScriptRun
{
    explicit ScriptRun (const juce::File& document = juce::File::getCurrentWorkingDirectory().getChildFile ("None.csd"))
        : processor (makeProcessor (document))
    {
    }

    // Each call starts from a fresh plant holding just the given lines, and returns those lines as
    // the script left them. The processor is shared between calls.
    juce::StringArray run (const juce::String& script, juce::StringArray widgetLines = {})
    {
        PlantImportStruct plant;
        plant.widgetLines = widgetLines;
        processor->inspect().documentLoader().generateVorristCodeFromJS (plant, script);
        return plant.widgetLines;
    }

    std::unique_ptr<VorristPluginProcessor> processor;
};

bool hasDisplay()
{
    // The static is initialised once, so the display is looked up and the X error handling set up
    // a single time per process.
    static const bool ready = []
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            return false;

        TestSupport::ignoreXErrors();
        return true;
    }();

    return ready;
}

// Dispatches posted messages until the condition holds or half a minute
// passes.
template <typename Condition>
bool dispatchUntil (Condition condition)
{
    // The condition is tested before the deadline, so one that already holds returns true without
    // dispatching anything.
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        // With true the call returns at once when the queue is empty, which lets the deadline be
        // checked. The short sleep keeps the loop from spinning.
        juce::dispatchNextMessageOnSystemQueue (true);
        juce::Thread::sleep (1);
    }

    return true;
}

// The count covers the whole process, so an alert left open by one test would upset the exact
// counts awaited in another.
int openModalWindows()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}
} // namespace

//==============================================================================
TEST (PlantImport, TwoKnobPlantsGiveTwoScaledPrefixedInstancesAndTheMergedDocumentPlaysTheirCode)
{
    // Declared before the processor, so it exists during the load and is destroyed after it.
    LogCapture log;
    const auto document = plantFixtures.getChildFile ("Knobs.csd");
    auto processor = makeProcessor (document);
    processor->createCsound (document, true);

    ASSERT_EQ (processor->inspect().compileResult(), 0) << log.lines.joinIntoString ("\n");
    ASSERT_EQ (processor->inspect().importedPlants().size(), 2);

    // The instance lines are lines 2 and 3 of the document.
    struct Expected
    {
        const char* instance;
        int line;
        juce::Rectangle<int> image, slider;
    };

    // The right image is 0.5 times as wide and 0.4 times as high as the left, and its slider
    // follows: x 10 becomes 5, y 10 becomes 4, width 80 becomes 40 and height 80 becomes 32.
    for (const auto& expected : { Expected { "left", 2, { 10, 10, 100, 100 }, { 10, 10, 80, 80 } },
                                  Expected { "right", 3, { 200, 20, 50, 40 }, { 5, 4, 40, 32 } } })
    {
        const juce::String instance (expected.instance);
        // Ties the expected line number, counted from zero, to the fixture's text, so an edited
        // fixture fails here rather than in the widget checks.
        ASSERT_TRUE (linesOf (document)[expected.line].contains ("channel(\"" + instance + "\")"));

        const auto slider = findWidget (processor->getWidgetTree(), instance + "gain");
        ASSERT_TRUE (slider.isValid()) << instance;

        // The slider names its parent in a property, and the image is looked up by that name.
        const auto image = findWidget (processor->getWidgetTree(), slider.getProperty (ids::parentcomponent).toString());
        ASSERT_TRUE (image.isValid()) << instance;
        EXPECT_EQ (W::getStringProp (image, ids::type), "image");

        EXPECT_EQ (W::getBounds (image), expected.image) << instance;
        EXPECT_EQ (W::getBounds (slider), expected.slider) << instance;

        for (const auto& widget : { image, slider })
        {
            EXPECT_EQ (W::getStringProp (widget, ids::plant), "5") << instance;
            EXPECT_EQ (W::getNumProp (widget, ids::surrogatelinenumber), static_cast<float> (expected.line)) << instance;
        }
    }

    // Both plants' instruments play: 0.5 * 0.5 from the left, 0.5 from the right.
    processor->prepareToPlay (44100.0, 64);
    // Eight blocks are 512 samples, or 16 control periods at a ksmps of 32, and the peak is taken
    // from the last block.
    EXPECT_NEAR (runBlocks (*processor, 8), 0.75f, 1e-6f);

    // The code went in unchanged, above the document's own orchestra; the
    // later plant's code stands first.
    const auto merged = processor->inspect().temporaryDocument().getFile().loadFileAsString().replace ("\r\n", "\n");
    const auto orchestra = merged.fromFirstOccurrenceOf ("<CsInstruments>\n", false, false);
    EXPECT_TRUE (orchestra.startsWith ("\ninstr 3\n")) << orchestra;
    EXPECT_TRUE (orchestra.contains ("  if (kGain < 0.9) then\n    Sword = \"a<b> & 'c'\"\n")) << orchestra;
    // A missing text has index -1. As instr 3 is already known to stand at the start, these two
    // comparisons also fail if instr 2 or the ksmps line is absent.
    EXPECT_LT (orchestra.indexOf ("instr 3"), orchestra.indexOf ("instr 2"));
    EXPECT_LT (orchestra.indexOf ("instr 2"), orchestra.indexOf ("ksmps = 32"));
    EXPECT_FALSE (log.lines.joinIntoString ("\n").contains ("import")) << log.lines.joinIntoString ("\n");
}

//==============================================================================
TEST (PlainImport, LinesGoAfterTheFormLineAndBecomeWidgets)
{
    ScratchFolder folder;
    LogCapture log;
    folder.write ("parts.txt", "rslider bounds(0, 0, 50, 50) channel(\"p1\")\nhslider bounds(0, 60, 100, 20) channel(\"p2\")");
    folder.folder.getChildFile ("sub").createDirectory();
    folder.write ("sub/more.txt", "button channel(\"p3\")");
    const auto document = folder.write ("Doc.csd", makeDocument ("form size(300, 200) import(\"parts.txt\", \"missing.txt\", \"sub/more.txt\")\n"
                                                                 "label channel(\"own\")"));
    auto processor = makeProcessor (document);

    const auto lines = importInto (document);
    // The last import in the list stands first, and an empty line follows each file's text. The
    // missing file leaves no trace in the lines.
    EXPECT_EQ (between (lines, lines[1], "label channel(\"own\")"),
               "button channel(\"p3\")\n\nrslider bounds(0, 0, 50, 50) channel(\"p1\")\nhslider bounds(0, 60, 100, 20) channel(\"p2\")\n");

    // The direct import above met the same missing file, so the log is emptied to make sure the
    // message comes from the full load.
    log.lines.clear();
    processor->createCsound (document, true);

    EXPECT_EQ (processor->inspect().compileResult(), 0);
    EXPECT_EQ (listed (namesOfChildren (processor->getWidgetTree())), listed ({ "form", "p3", "p1", "p2", "own" }));
    EXPECT_EQ (W::getBounds (findWidget (processor->getWidgetTree(), "p2")), juce::Rectangle<int> (0, 60, 100, 20));
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("The import file " + folder.folder.getChildFile ("missing.txt").getFullPathName()
                                                           + " does not exist; skipped"));
}

TEST (PlainImport, AFileThatImportsItselfIsReadOnceAndTheLoadEnds)
{
    ScratchFolder folder;
    LogCapture log;

    // Directly, through another file, and a document that imports itself.
    folder.write ("self.txt", "form import(\"self.txt\")\nrslider channel(\"self\")");
    folder.write ("a.txt", "form import(\"b.txt\")\nrslider channel(\"a\")");
    folder.write ("b.txt", "form import(\"a.txt\")\nrslider channel(\"b\")");
    const auto document = folder.write ("Loop.csd", makeDocument ("form size(100, 100) import(\"self.txt\", \"a.txt\", \"Loop.csd\")"));

    auto processor = makeProcessor (document);
    processor->createCsound (document, true);

    EXPECT_EQ (processor->inspect().compileResult(), 0);
    // In order: the document's form, then a.txt's form, with b.txt's form and slider placed right
    // after it, then a.txt's own slider, then self.txt's form and slider. The repeated imports,
    // Loop.csd among them, add nothing.
    EXPECT_EQ (listed (namesOfChildren (processor->getWidgetTree())), listed ({ "form", "form", "form", "b", "a", "form", "self" }));
    EXPECT_TRUE (log.lines.contains ("The import file " + folder.folder.getChildFile ("self.txt").getFullPathName()
                                     + " is already imported; skipped"));
}

//==============================================================================
TEST (ScriptErrorAlerts, TheAlertOpensWithoutAModalLoopAndWithTheGivenLookAndFeel)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";

    juce::LookAndFeel_V4 editorLook;
    juce::Component editor;
    editor.setLookAndFeel (&editorLook);

    auto* alert = ScriptErrorAlert::open ("javaScript Error:oops", &editor);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Vorrist Message");
    EXPECT_EQ (alert->getNumButtons(), 1);
    EXPECT_EQ (&alert->getLookAndFeel(), &editorLook);
    EXPECT_TRUE (alert->isCurrentlyModal());

    // Dismissed by its button, it goes.
    const juce::Component::SafePointer<juce::Component> watched (alert);
    alert->triggerButtonClick ("Ok");
    // The alert is deleted while messages are dispatched, so from here on only the safe pointer
    // may be used.
    EXPECT_TRUE (dispatchUntil ([&] { return watched == nullptr; }));
    EXPECT_EQ (openModalWindows(), 0);

    // A look-and-feel must not be in use when it is destroyed. The alert that shared it is already
    // gone.
    editor.setLookAndFeel (nullptr);
}

TEST (ScriptErrorAlerts, AFailingScriptOnAHostThreadPostsTheAlertAndTheLoadGoesOn)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";

    ScratchFolder folder;
    LogCapture log;
    folder.write ("bad.plant", makePlant ("bad", "", "label bounds(0, 0, 10, 10)", {}, "Vorrist.print(\"button bounds(0, 0, 10, 10)\"); oops();"));
    const auto document = folder.write ("Bad.csd", makeDocument ("form import(\"bad.plant\")\nbad bounds(0, 0, 10, 10) channel(\"b\")"));
    auto processor = makeProcessor (document);
    // Installed before the load, so that the script's failure during it can raise an alert.
    ScriptErrorAlert::installFor (*processor);

    // Nobody dismisses anything while the host's thread loads.
    std::thread host ([&] { processor->createCsound (document, true); });
    // This blocks the message thread, so a load that waited for the alert to be shown or dismissed
    // would never finish.
    host.join();

    EXPECT_EQ (processor->inspect().compileResult(), 0);
    ASSERT_EQ (processor->inspect().importedPlants().size(), 1);
    // The plant's label and the button printed before the script failed: output made ahead of the
    // error is kept.
    EXPECT_EQ (processor->inspect().importedPlants().getReference (0).widgetLines.size(), 2);
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("javaScript Error:Line 2, column "))
        << log.lines.joinIntoString ("\n");

    // The alert waits in the message queue.
    EXPECT_EQ (openModalWindows(), 0);
    ASSERT_TRUE (dispatchUntil ([] { return openModalWindows() == 1; }));

    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Vorrist Message");
    alert->triggerButtonClick ("Ok");
    EXPECT_TRUE (dispatchUntil ([] { return openModalWindows() == 0; }));
}

TEST (ScriptErrorAlerts, OnTheMessageThreadTheAlertTakesTheEditorsLookAndFeel)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";

    LogCapture quiet;
    ScriptRun run;
    ScriptErrorAlert::installFor (*run.processor);

    juce::LookAndFeel_V4 editorLook;
    run.processor->setEditorFactory (&VorristPluginEditor::create);
    // Created after the factory is set, and declared after the processor and the look-and-feel so
    // that it is destroyed before both.
    std::unique_ptr<juce::AudioProcessorEditor> editor (run.processor->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setLookAndFeel (&editorLook);

    // Even on the message thread the alert is awaited by dispatching, not expected as soon as the
    // script returns.
    run.run ("oops();");
    ASSERT_TRUE (dispatchUntil ([] { return openModalWindows() == 1; }));

    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (&alert->getLookAndFeel(), &editorLook);
    alert->triggerButtonClick ("Ok");
    EXPECT_TRUE (dispatchUntil ([] { return openModalWindows() == 0; }));

    editor->setLookAndFeel (nullptr);
}
