// The opcodes that read and change the processor's widget tree: vorristGet
// with an identifier, vorristCreate and vorristGetWidgetChannels, loaded the
// way the plug-in loads a document, and the tree's lock on threads that run
// the engine without holding it.

#include "LoadingTestHelpers.h"
#include "OpcodeTestHelpers.h"
#include "WidgetTreeOpcodes.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
namespace ids = VorristIdentifierIds;
using OpcodeTest::BareEngine;

// Five widgets; each child of the tree has its first channel as its type.
const juce::String fiveWidgets =
    "form caption(\"Tree\") size(400, 300)\n"
    "rslider bounds(10, 20, 60, 70) channel(\"gain\") range(0, 1, 0.25, 0.5, 0.01) colour(255, 128, 0, 200) text(\"Gain\")\n"
    "combobox bounds(80, 20, 80, 20) channel(\"wave\") items(\"sine\", \"saw\", \"square\")\n"
    "xypad bounds(170, 20, 100, 100) channel(\"x\", \"y\")\n"
    "label bounds(10, 150, 100, 20) channel(\"caption\") text(\"Hello\")";

// The five-widget document loaded by the plug-in's own loader, with
// instrument 1 running body from the start.
struct TreeRun
{
    explicit TreeRun (const juce::String& body, const juce::String& widgets = fiveWidgets)
        : processor (LoadingTest::loadWidgets (folder, widgets,
                                               OpcodeTest::joinOpcode + OpcodeTest::numbersOpcode + "\ninstr 1\n" + body + "\nendin"))
    {
        if (processor->inspect().compileResult() != 0)
            ADD_FAILURE() << "the orchestra did not compile:\n" << processor->takeCsoundMessages();
    }

    juce::String text (const char* channel) const { return EngineTest::getString (*processor, channel); }
    double number (const char* channel) const { return EngineTest::getControl (*processor, channel); }

    void perform (int periods)
    {
        for (int i = 0; i < periods; ++i)
            processor->inspect().engine()->PerformKsmps();
    }

    juce::StringArray childTypes() const
    {
        juce::StringArray types;

        for (const auto& child : processor->getWidgetTree())
            types.add (child.getType().toString());

        return types;
    }

    TestSupport::ScratchFolder folder;
    std::unique_ptr<VorristPluginProcessor> processor;
};

// Case code with "$" standing for the case's number: each case writes its
// result as text into the channel "out$".
struct Case
{
    const char* code;
    const char* expected;
};

template <size_t Count>
juce::String codeOf (const Case (&cases)[Count])
{
    juce::String code;

    for (size_t i = 0; i < Count; ++i)
        code << juce::String (cases[i].code).replace ("$", juce::String (i)) << "\n";

    return code;
}

template <size_t Count>
void expectOutputs (const TreeRun& run, const Case (&cases)[Count])
{
    for (size_t i = 0; i < Count; ++i)
        EXPECT_EQ (run.text (("out" + juce::String (i)).toRawUTF8()), cases[i].expected) << cases[i].code;
}

bool channelExists (CSOUND* engine, const char* name)
{
    controlChannelInfo_t* channels = nullptr;
    const auto count = csoundListChannels (engine, &channels);
    auto found = false;

    for (int i = 0; i < count; ++i)
        found = found || std::strcmp (channels[i].name, name) == 0;

    csoundDeleteChannelList (engine, channels);
    return found;
}
} // namespace

TEST (VorristGetIdentifier, ReadsWidgetsOfTheTreeByTheirFirstChannel)
{
    const Case cases[] = {
        // Number arrays at i-time (row 46) and at control rate (row 45).
        { "iA$[] vorristGet \"gain\", \"bounds\"\nchnset numbers(iA$), \"out$\"", "10 20 60 70" },
        { "kA$[] vorristGet \"gain\", \"bounds\"\nchnset numbersk(kA$), \"out$\"", "10 20 60 70" },
        { "iA$[] vorristGet \"gain\", \"range\"\nchnset numbers(iA$), \"out$\"", "0 1 0.25 0.5 0.01" },
        { "iA$[] vorristGet \"gain\", \"colour\"\nchnset numbers(iA$), \"out$\"", "255 128 0 200" },
        // A colour identifier in any case; this one names no property.
        { "iA$[] vorristGet \"gain\", \"OutlineCOLOUR\"\nchnset numbers(iA$), \"out$\"", "0 0 0 0" },
        { "iA$[] vorristGet \"nobody\", \"bounds\"\nchnset numbers(iA$), \"out$\"", "0 0 0 0" },
        { "iA$[] vorristGet \"nobody\", \"range\"\nchnset numbers(iA$), \"out$\"", "0 0 0 0 0" },
        // Other identifiers and empty texts leave the output as it was.
        { "iA$[] fillarray 9, 8\niA$ vorristGet \"gain\", \"value\"\nchnset numbers(iA$), \"out$\"", "9 8" },
        { "iA$[] fillarray 9\niA$ vorristGet \"\", \"bounds\"\nchnset numbers(iA$), \"out$\"", "9" },
        { "iA$[] fillarray 9\niA$ vorristGet \"gain\", \"\"\nchnset numbers(iA$), \"out$\"", "9" },
        // Single numbers (rows 53 and 52): an array's first element, a
        // text's numeric reading, 0 for what is missing.
        { "iN$ vorristGet \"gain\", \"width\"\nchnset sprintf(\"%g\", iN$), \"out$\"", "60" },
        { "kN$ vorristGet \"gain\", \"value\"\nchnset sprintfk(\"%g\", kN$), \"out$\"", "0.25" },
        { "iN$ vorristGet \"y\", \"channel\"\nchnset sprintf(\"%g\", iN$), \"out$\"", "0" },
        { "iN$ vorristGet \"gain\", \"text\"\nchnset sprintf(\"%g\", iN$), \"out$\"", "0" },
        { "iN$ vorristGet \"nobody\", \"width\"\nchnset sprintf(\"%g\", iN$), \"out$\"", "0" },
        { "iN$ = 4\niN$ vorristGet \"gain\", \"\"\nchnset sprintf(\"%g\", iN$), \"out$\"", "4" },
        // Single texts (row 54). The pad is found by its first channel only.
        { "S$ vorristGet \"caption\", \"text\"\nchnset S$, \"out$\"", "Hello" },
        { "S$ vorristGet \"x\", \"channel\"\nchnset S$, \"out$\"", "x" },
        { "S$ vorristGet \"x\", \"width\"\nchnset S$, \"out$\"", "100.0" },
        { "S$ = \"kept\"\nS$ vorristGet \"nobody\", \"text\"\nchnset S$, \"out$\"", "" },
        // Text arrays (row 51): only text and items. A combo box keeps its
        // items in text, and items reads them there.
        { "S$[] vorristGet \"wave\", \"text\"\nchnset joined(S$), \"out$\"", "[sine][saw][square]" },
        { "S$[] fillarray \"k\"\nS$ vorristGet \"wave\", \"items\"\nchnset joined(S$), \"out$\"", "[sine][saw][square]" },
        { "S$[] fillarray \"k\"\nS$ vorristGet \"wave\", \"channel\"\nchnset joined(S$), \"out$\"", "[k]" },
        { "S$[] fillarray \"k\"\nS$ vorristGet \"\", \"items\"\nchnset joined(S$), \"out$\"", "" },
    };

    TreeRun run (codeOf (cases));
    expectOutputs (run, cases);
}

TEST (VorristGetIdentifier, ControlRateReadersFollowTheTreeAsTheMessageThreadChangesIt)
{
    TreeRun run ("kWidth vorristGet \"gain\", \"width\"\nchnset kWidth, \"width\"\n"
                 "kColour[] vorristGet \"gain\", \"colour\"\nchnset kColour[0], \"red\"\n"
                 "SText vorristGet \"caption\", \"text\"\nchnset SText, \"text\"\n"
                 "STexts[] vorristGet \"caption\", \"text\"\nchnset joinedk(STexts), \"texts\"");
    EXPECT_EQ (run.number ("width"), 60.0);
    EXPECT_EQ (run.text ("texts"), "[Hello]");

    {
        const juce::ScopedLock lock (run.processor->getCallbackLock());
        auto gain = WidgetData::getValueTreeForComponent (run.processor->getWidgetTree(), "gain", true);
        WidgetData::setProperty (gain, ids::width, 75);
        WidgetData::setColourByNumber ("10, 20, 30", gain, "colour:0");

        // A text stored as one string rather than as an array.
        auto caption = WidgetData::getValueTreeForComponent (run.processor->getWidgetTree(), "caption", true);
        WidgetData::setProperty (caption, ids::text, "Solo");
    }

    run.perform (1);
    EXPECT_EQ (run.number ("width"), 75.0);
    EXPECT_EQ (run.number ("red"), 10.0);
    EXPECT_EQ (run.text ("text"), "Solo");
    EXPECT_EQ (run.text ("texts"), "") << "a single text gives an empty array";
}

TEST (VorristGetIdentifier, ReadsWaitForTheTreeLockOnAThreadThatDoesNotHoldIt)
{
    // A new engine's first periods may run off the callback lock while the
    // host plays the old one: an identifier read then takes the lock itself.
    TreeRun run ("kWidth vorristGet \"gain\", \"width\"\nchnset kWidth, \"width\"");
    std::atomic<bool> performed { false };
    std::thread engineThread;

    {
        const juce::ScopedLock lock (run.processor->getCallbackLock());
        WidgetData::setProperty (
            WidgetData::getValueTreeForComponent (run.processor->getWidgetTree(), "gain", true), ids::width, 90);

        engineThread = std::thread ([&]
        {
            run.perform (1);
            performed = true;
        });

        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        EXPECT_FALSE (performed) << "the read waits while another thread holds the tree";
    }

    engineThread.join();
    EXPECT_TRUE (performed);
    EXPECT_EQ (run.number ("width"), 90.0);
}

TEST (VorristGetIdentifier, ReadsOnAnEngineThreadRaceNoTreeChange)
{
    // The engine runs on one thread without the callback lock while this
    // thread rebuilds widgets and their arrays under it, as the message
    // thread does. Every read sees a whole widget: without the tree's lock a
    // thread-sanitizer build reports the race.
    TreeRun run ("SItems[] vorristGet \"wave\", \"text\"\n"
                 "kBounds[] vorristGet \"gain\", \"bounds\"\n"
                 "kCount = lenarray:k(SItems)\n"
                 "kWhole = 0\n"
                 "if (kCount == 3 || kCount == 4) && kBounds[2] == 60 then\n"
                 "  kWhole = 1\n"
                 "endif\n"
                 "kWholeSoFar chnget \"whole\"\n"
                 "chnset kWholeSoFar + kWhole, \"whole\"\n"
                 "kPeriods chnget \"periods\"\n"
                 "chnset kPeriods + 1, \"periods\"");

    std::atomic<bool> stop { false };
    std::thread engineThread ([&]
    {
        for (int period = 0; period < 400 && ! stop; ++period)
            run.perform (1);
    });

    const auto start = std::chrono::steady_clock::now();

    for (int round = 0; std::chrono::steady_clock::now() - start < std::chrono::milliseconds (300); ++round)
    {
        const juce::ScopedLock lock (run.processor->getCallbackLock());
        auto& tree = run.processor->inspect().widgetTree();
        auto wave = WidgetData::getValueTreeForComponent (tree, "wave", true);
        const auto index = tree.indexOf (wave);
        tree.removeChild (wave, nullptr);

        juce::Array<juce::var> items { "sine", "saw", "square" };

        if (round % 2 == 1)
            items.add ("noise");

        juce::ValueTree replacement (wave.getType());
        replacement.copyPropertiesFrom (wave, nullptr);
        WidgetData::setProperty (replacement, ids::text, items);
        tree.addChild (replacement, index, nullptr);
    }

    stop = true;
    engineThread.join();
    EXPECT_GT (run.number ("periods"), 100.0);
    EXPECT_EQ (run.number ("whole"), run.number ("periods"));
}

//==============================================================================
TEST (VorristCreate, AddsAWidgetOnceForEachChannel)
{
    TreeRun run ("vorristCreate \"rslider\", \"bounds(0,0,50,50) channel(\\\"gain2\\\") range(0, 1, 0.3)\"\n"
                 // The same channel again, and a channel of the document.
                 "vorristCreate \"rslider\", \"bounds(0,0,80,80) channel(\\\"gain2\\\") range(0, 1, 0.9)\"\n"
                 "vorristCreate \"rslider\", \"bounds(0,0,80,80) channel(\\\"gain\\\") range(0, 1, 0.9)\"\n"
                 // Without a channel, each call adds a widget.
                 "vorristCreate \"label\", \"bounds(0,0,10,10) channel(\\\"\\\")\"\n"
                 "vorristCreate \"  \\tlabel\", \"bounds(0,0,10,10) channel(\\\"\\\")\"\n"
                 // A label is no control: its channel stays unwritten.
                 "vorristCreate \"label\", \"bounds(0,0,10,10) channel(\\\"lab\\\")\"\n"
                 "vorristCreate \"label\", \"bounds(0,0,10,10)\"\n"
                 // Found at once.
                 "iWidth vorristGet \"gain2\", \"width\"\n"
                 "chnset iWidth, \"width\"");

    EXPECT_EQ (run.childTypes().joinIntoString (" "), "form gain wave x caption gain2 TempWidget TempWidget lab label10");
    EXPECT_EQ (run.processor->getWidgetTree().getNumChildren(), 10);

    // Each is numbered as the line after the last widget; a widget without
    // a channel() item is named, and given a channel, after that number.
    const auto& tree = run.processor->inspect().widgetTree();

    for (int child = 5; child < 10; ++child)
        EXPECT_EQ (tree.getChild (child).getProperty (ids::linenumber).toString(), juce::String (child + 1));

    EXPECT_EQ (tree.getChild (9).getProperty (ids::name).toString(), "label10");

    EXPECT_EQ (run.number ("gain2"), static_cast<double> (0.3f)) << "the slider's value, as the widget holds it";
    EXPECT_EQ (run.number ("gain"), 0.25) << "the document's widget keeps its channel";
    EXPECT_EQ (run.number ("width"), 50.0);
    EXPECT_FALSE (channelExists (run.processor->inspect().engine()->GetCsound(), "lab"));
    EXPECT_FALSE (channelExists (run.processor->inspect().engine()->GetCsound(), "label10"));
}

TEST (VorristCreate, AChannelIsTakenExactlyWhileAWidgetOfTheTreeHasIt)
{
    // Instrument 2 makes a slider on the channel "made<p4>", or on "gain"
    // for a p4 below 0.
    TreeRun run ("endin\n"
                 "instr 2\n"
                 "  if p4 < 0 then\n"
                 "    SName = \"gain\"\n"
                 "  else\n"
                 "    SName sprintf \"made%d\", p4\n"
                 "  endif\n"
                 "  vorristCreate \"rslider\", sprintf(\"bounds(0, 0, 20, 20) channel(\\\"%s\\\")\", SName)");

    auto tree = run.processor->getWidgetTree();
    const auto make = [&run, &tree] (int number)
    {
        run.processor->inspect().engine()->InputMessage (("i 2 0 0 " + juce::String (number)).toRawUTF8());
        run.perform (2);
        return tree.getNumChildren();
    };

    ASSERT_EQ (make (1), 6) << run.processor->takeCsoundMessages();
    EXPECT_EQ (make (1), 6) << "made1 is taken";

    // Renamed as the GUI sync writes an ident channel's text: the document's
    // "gain" slider becomes "made2".
    run.processor->writeWidgetProperty (tree.getChild (1), ids::channel, "made2");
    ASSERT_EQ (WidgetData::getStringProp (tree.getChild (1), ids::channel), "made2");
    EXPECT_EQ (make (2), 6) << "made2 is the renamed slider's";
    EXPECT_EQ (make (-1), 7) << "gain is free again";

    // Renamed by the widget-line parser in the tree itself.
    WidgetData::setCustomWidgetState (tree.getChild (2), "channel(\"made3\")");
    EXPECT_EQ (make (3), 7) << "made3 is the combo box's";

    {
        const juce::ScopedLock lock (run.processor->getCallbackLock());

        // Appended by another engine that shares the tree.
        juce::ValueTree appended ("made4");
        appended.setProperty (ids::channel, "made4", nullptr);
        tree.appendChild (appended, nullptr);

        // Taken out, as a new start of the orchestra takes out what it made.
        tree.removeChild (tree.getChildWithName ("made1"), nullptr);
        run.processor->noteWidgetsTakenOut();
    }

    EXPECT_EQ (make (4), 7) << "made4 is the appended widget's";
    EXPECT_EQ (make (1), 8) << "made1 is free again";
}

TEST (VorristCreate, AnOrchestraMakesAtMostItsBoundOfWidgetsAndSaysSoOnce)
{
    // Instrument 1 starts instrument 2 64 times in each control period
    // (all at once would outlast the start's time limit on a slow machine),
    // which makes a label "made<p4>"; the last start makes "made0" again,
    // which is still refused without a word, and then says it is done.
    const auto bound = CreateVorristWidget::maxMadeWidgets;
    const auto calls = juce::String (bound + 10);
    TreeRun run ("kIndex init 0\n"
                 "kLast = kIndex + 64 < " + calls + " + 1 ? kIndex + 64 : " + calls + " + 1\n"
                 "while kIndex < kLast do\n"
                 "  schedulek 2, 0, 0, kIndex\n"
                 "  kIndex += 1\n"
                 "od\n"
                 "endin\n"
                 "instr 2\n"
                 "iIndex = p4 < " + calls + " ? p4 : 0\n"
                 "vorristCreate \"label\", sprintf(\"bounds(0, 0, 10, 10) channel(\\\"made%d\\\")\", iIndex)\n"
                 "if p4 == " + calls + " then\n"
                 "  chnset 1, \"done\"\n"
                 "endif");
    run.perform ((bound + 10) / 64 + 4);
    const auto messages = run.processor->takeCsoundMessages();

    EXPECT_EQ (run.processor->getWidgetTree().getNumChildren(), 5 + bound);
    EXPECT_EQ (run.number ("done"), 1.0) << "the instrument goes on";
    EXPECT_EQ (OpcodeTest::occurrences (messages, "vorristCreate: the orchestra has made " + juce::String (bound)
                                                      + " widgets, as many as it may"),
               1)
        << messages.substring (0, 2000);
}

TEST (VorristCreate, ADefaultSliderWritesItsDefaultValue)
{
    // The call as an orchestra would write it, with the slider's own range.
    TreeRun run ("vorristCreate \"rslider\", \"bounds(0,0,50,50) channel(\\\"gain2\\\")\"");
    const auto created = run.processor->getWidgetTree().getChild (5);

    ASSERT_EQ (created.getType().toString(), "gain2");
    EXPECT_EQ (run.number ("gain2"), WidgetData::getNumProp (created, ids::value));
    EXPECT_TRUE (channelExists (run.processor->inspect().engine()->GetCsound(), "gain2"));
}

TEST (VorristCreate, AnEmptyPartFailsTheCallAndAddsNothing)
{
    const char* const calls[] = {
        "vorristCreate \"\", \"bounds(0,0,10,10) channel(\\\"c\\\")\"",
        "vorristCreate \"rslider\", \"\"",
    };

    for (const auto* call : calls)
    {
        TreeRun run (juce::String (call) + "\nprints \"after\\n\"");
        const auto messages = run.processor->takeCsoundMessages();

        EXPECT_EQ (run.processor->getWidgetTree().getNumChildren(), 5) << call;
        EXPECT_FALSE (messages.contains ("after\n")) << call << ": the instance stops initialising";
        EXPECT_FALSE (messages.contains ("vorristCreate")) << call << ": without a report\n" << messages;
    }
}

TEST (VorristCreate, HeaderCodeSeesTheRealTreeAndLaterInstrumentsFindItsWidgets)
{
    TestSupport::ScratchFolder folder;
    const auto document = folder.folder.getChildFile ("HeaderReadsWidgets.csd");
    ASSERT_TRUE (juce::File (VORRIST_TEST_FIXTURES "/opcodes/HeaderReadsWidgets.csd").copyFileTo (document));

    auto processor = LoadingTest::makeProcessor (document);
    processor->createCsound (document, true);
    ASSERT_EQ (processor->inspect().compileResult(), 0) << processor->takeCsoundMessages();

    const auto check = [&] (const char* when)
    {
        EXPECT_EQ (EngineTest::getControl (*processor, "headerWidth"), 60.0) << when;
        EXPECT_EQ (EngineTest::getControl (*processor, "madeHeight"), 40.0) << when;
        EXPECT_EQ (EngineTest::getControl (*processor, "sliders"), 2.0) << when;
        EXPECT_EQ (EngineTest::getString (*processor, "secondSlider"), "made") << when;
        EXPECT_EQ (EngineTest::getControl (*processor, "made"), static_cast<double> (0.3f)) << when;
        ASSERT_EQ (processor->getWidgetTree().getNumChildren(), 3) << when;
        EXPECT_EQ (processor->getWidgetTree().getChild (2).getType().toString(), "made") << when;
    };

    check ("first load");

    // Made before the host parameters, it has one like the document's slider.
    EXPECT_NE (processor->findVorristParameter ("made"), nullptr);
    EXPECT_NE (processor->findVorristParameter ("gain"), nullptr);

    // A reload rebuilds the tree from the document; the header adds the
    // widget again, once.
    processor->createCsound (document, false);
    check ("reload");
}

TEST (VorristCreate, AnEngineWithoutAWidgetTreeGetsNoWidgetButTheChannelValue)
{
    BareEngine engine;
    ASSERT_TRUE (engine.start ("vorristCreate \"rslider\", \"channel(\\\"made\\\") range(0, 1, 0.3)\"\n"
                               "giWidth vorristGet \"made\", \"width\"\n"
                               "instr 1\n"
                               "SChannels[] vorristGetWidgetChannels\n"
                               "chnset giWidth, \"width\"\n"
                               "chnset lenarray(SChannels), \"channels\"\n"
                               "endin\n"
                               "schedule 1, 0, 0.01"))
        << engine.messages;
    csoundPerformKsmps (engine.engine);

    EXPECT_EQ (engine.number ("width"), 0.0);
    EXPECT_EQ (engine.number ("channels"), 0.0);
    EXPECT_EQ (csoundQueryGlobalVariable (engine.engine, "vorristWidgetsValueTree"), nullptr) << "never made by an opcode";
    EXPECT_EQ (engine.number ("made"), static_cast<double> (0.3f)) << "the control widget's value is written all the same";
}

//==============================================================================
TEST (VorristGetWidgetChannels, ListsTheChannelsOfWidgetsThatMatchTheFilter)
{
    const Case cases[] = {
        { "S$[] vorristGetWidgetChannels \"type(\\\"xypad\\\")\"\nchnset joined(S$), \"out$\"", "[x][y]" },
        { "S$[] vorristGetWidgetChannels \"type(\\\"rslider\\\")\"\nchnset joined(S$), \"out$\"", "[gain][gain2]" },
        { "S$[] vorristGetWidgetChannels \"colour(255, 128, 0, 200)\"\nchnset joined(S$), \"out$\"", "[gain]" },
        { "S$[] vorristGetWidgetChannels \"type(\\\"rslider\\\") colour(255, 128, 0, 200)\"\nchnset joined(S$), \"out$\"", "[gain]" },
        { "S$[] vorristGetWidgetChannels \"text(\\\"Hello\\\")\"\nchnset joined(S$), \"out$\"", "[caption]" },
        { "S$[] vorristGetWidgetChannels \"type(\\\"button\\\")\"\nchnset joined(S$), \"out$\"", "" },
    };

    // A widget created before the calls is listed too.
    TreeRun run ("vorristCreate \"rslider\", \"channel(\\\"gain2\\\") colour(0, 0, 255)\"\n" + codeOf (cases));
    expectOutputs (run, cases);
}

TEST (VorristGetWidgetChannels, WithoutAFilterListsEveryWidgetsChannelsInTreeOrder)
{
    TreeRun run ("SAll[] vorristGetWidgetChannels\nchnset joined(SAll), \"all\"");

    // The form's channel is a single text, the pad's two an array.
    EXPECT_EQ (run.text ("all"), "[form][gain][wave][x][y][caption]");
}
