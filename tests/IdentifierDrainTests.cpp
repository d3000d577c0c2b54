// The identifier drain and the processor's timer: queued widget updates into
// the widget trees and on to the host, the GUI modes, and the automatic
// reload with what it must rebind.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "EngineTestHelpers.h"
#include "HostRecorder.h"
#include "LoadingTestHelpers.h"

using namespace LoadingTest;
using HostTest::HostRecorder;
namespace ids = VorristIdentifierIds;
using W = WidgetData;

namespace
{
// The reload tests build their forms by replacing the text guiMode, or guiMode("queue"), in this
// string. Respelling that part would make the replacement find nothing and leave autoUpdate() out
// of their documents.
const juce::String queueForm = "form caption(\"Drain\") size(400, 300) guiMode(\"queue\")";

// Both sliders start at 0.5 in the range 0 to 1, so a real value and its normalised host value are
// the same number. They differ in automatable(0), which the host test relies on.
const juce::String widgets = queueForm + "\n"
                             "rslider bounds(10, 10, 60, 60) channel(\"gain\") range(0, 1, 0.5)\n"
                             "rslider bounds(80, 10, 60, 60) channel(\"quiet\") range(0, 1, 0.5) automatable(0)\n"
                             "checkbox bounds(150, 10, 60, 20) channel(\"check\")\n"
                             "combobox bounds(10, 80, 100, 20) channel(\"combo\") text(\"a\", \"b\")";

juce::var numbers (std::initializer_list<double> values)
{
    juce::Array<juce::var> elements;

    for (const auto value : values)
        elements.add (value);

    return elements;
}

juce::var texts (std::initializer_list<const char*> values)
{
    juce::Array<juce::var> elements;

    for (const auto* value : values)
        elements.add (juce::String (value));

    return elements;
}

// Appends straight to the queue that getIdentifierDataFromCsound() empties, so a test can choose
// the exact record without an orchestra having to produce it.
void queue (VorristPluginProcessor& processor, const IdentifierData& record)
{
    processor.inspect().identifierUpdates().append ({ record });
}

// JSON shows the type as well as the value: text keeps its quotes, an integer prints as 5 and a
// double as 1.0. The expected strings below therefore also pin down how a property is stored.
juce::String json (const juce::var& value)
{
    return juce::JSON::toString (value, true);
}
} // namespace

TEST (IdentifierDrain, AppliesEachKindOfRecordToItsWidget)
{
    // "<changed>" asks only for a new value; an empty property name asks for
    // the whole widget tree to be as it was.
    struct Check
    {
        const char* widget;
        const char* property;
        juce::String expected;
    };

    struct Case
    {
        // The initialisers give the identifier, the widget channel, whether the record is text for
        // the widget-line parser, and the arguments.
        IdentifierData record;
        std::vector<Check> checks;
    };

    // Neither marker can be mistaken for a real result, because a stored text would appear in JSON
    // with quotes around it.
    const juce::String changed { "<changed>" };
    const juce::String same { "<same>" };

    // The rows share one processor and run in order, so "<same>" means as the previous rows left
    // it, not as loaded. Fractions are cut off rather than rounded: 1.9, 2, 3 gives 01, 02, 03,
    // and with no fourth number the alpha is ff, hence "ff010203". Likewise a width of 70.9
    // becomes 70.
    const Case cases[] = {
        // Colours: the numbers joined by commas, stored as ARGB hexadecimal.
        { { "colour", "gain", false, numbers ({ 255, 0, 0, 255 }) }, { { "gain", "colour", R"("ffff0000")" } } },
        { { "colour", "gain", false, numbers ({ 0, 255, 0 }) }, { { "gain", "colour", R"("ff00ff00")" } } },
        { { "TrackerCOLOUR", "gain", false, numbers ({ 1.9, 2, 3 }) }, { { "gain", "TrackerCOLOUR", R"("ff010203")" } } },

        // With a colon the name selects the property.
        { { "fontColour:1", "gain", false, numbers ({ 0, 0, 255, 255 }) },
          { { "gain", "onFontColour", R"("ff0000ff")" }, { "gain", "fontColour", same } } },
        { { "colour:1", "check", false, numbers ({ 255, 255, 0, 255 }) },
          { { "check", "onColour", R"("ffffff00")" }, { "check", "colour", same } } },

        // Bounds need four numbers.
        { { "bounds", "gain", false, numbers ({ 5, 6, 70.9, 80 }) },
          { { "gain", "left", "5" }, { "gain", "top", "6" }, { "gain", "width", "70" }, { "gain", "height", "80" } } },
        { { "bounds", "gain", false, numbers ({ 5, 6, 70 }) }, { { "gain", "", same } } },
        { { "bounds", "gain", false, 5.0 }, { { "gain", "", same } } },

        // populate rereads the items; the value itself is not stored.
        { { "populate", "combo", false, texts ({ "*.txt" }) },
          { { "combo", "refreshFiles", changed }, { "combo", "populate", same } } },

        // Text records go through the widget-line parser.
        { { "populate(\"*.txt\", \"sub\")", "combo", true, "populate(\"*.txt\", \"sub\")" },
          { { "combo", "populate", R"(["*.txt", "sub"])" }, { "combo", "update", changed } } },
        { { "bounds(1, 2, 30, 40) visible(0)", "gain", true, "bounds(1, 2, 30, 40) visible(0)" },
          { { "gain", "left", "1.0" }, { "gain", "visible", "0.0" }, { "gain", "update", same } } },
        { { "", "gain", true, "" }, { { "gain", "", same } } },

        // Anything else is stored as it came.
        { { "value", "gain", false, 0.75 }, { { "gain", "value", "0.75" } } },
        { { "text", "combo", false, texts ({ "x", "y" }) }, { { "combo", "text", R"(["x", "y"])" } } },

        // Nothing to apply: no such widget, no value, no identifier.
        { { "colour", "nowhere", false, numbers ({ 255, 0, 0, 255 }) }, { { "gain", "", same }, { "combo", "", same } } },
        { { "colour", "gain", false, juce::var() }, { { "gain", "", same } } },
        { { "", "gain", false, 1.0 }, { { "gain", "", same } } },
        { { "value", "", false, 1.0 }, { { "gain", "", same } } },
    };

    ScratchFolder folder;
    EngineTest::LogCapture quiet;
    auto processor = loadWidgets (folder, widgets);
    ASSERT_EQ (processor->inspect().guiUpdateMode(), 0);

    for (const auto& c : cases)
    {
        const auto description = c.record.widgetChannel + "." + c.record.identifier + " = " + json (c.record.args);
        std::vector<juce::var> before;
        std::vector<juce::String> treesBefore;

        for (const auto& check : c.checks)
        {
            const auto widget = findWidget (processor->getWidgetTree(), check.widget);
            before.push_back (widget.getProperty (check.property));
            // Kept as text because a ValueTree is a handle to shared data: a copy of the tree
            // would show the drain's changes too, and the comparison would then always succeed.
            treesBefore.push_back (widget.toXmlString());
        }

        queue (*processor, c.record);
        processor->getIdentifierDataFromCsound();
        // The record must leave the queue even when nothing could be applied, as with the unknown
        // widget or the missing value; otherwise it would come round again on the next drain.
        EXPECT_TRUE (processor->inspect().identifierUpdates().empty()) << description;

        for (size_t i = 0; i < c.checks.size(); ++i)
        {
            const auto& check = c.checks[i];
            const auto widget = findWidget (processor->getWidgetTree(), check.widget);
            const auto now = widget.getProperty (check.property);

            // This case has to come first. The rows with an empty property name also expect
            // "<same>", and the later branch would compare a property that does not exist with
            // itself instead of the whole tree.
            if (juce::String (check.property).isEmpty())
                EXPECT_EQ (widget.toXmlString(), treesBefore[i]) << description << ": " << check.widget;
            else if (check.expected == changed)
                EXPECT_NE (json (now), json (before[i])) << description << ": " << check.property;
            else if (check.expected == same)
                EXPECT_EQ (json (now), json (before[i])) << description << ": " << check.property;
            else
                EXPECT_EQ (json (now), check.expected) << description << ": " << check.property;
        }
    }
}

// Runs the whole path from the opcodes through the queue to the widget tree. Among the four
// records are two that must change nothing: bounds with three numbers and a widget that does not
// exist.
TEST (IdentifierDrain, TheTimerAppliesWhatTheOrchestraSetInQueueMode)
{
    ScratchFolder folder;
    EngineTest::LogCapture quiet;
    auto processor = loadWidgets (folder, widgets,
                                  "instr 1\n"
                                  "  vorristSet 1, \"gain\", \"colour\", 255, 0, 0, 255\n"
                                  "  vorristSet \"gain\", \"fontColour:1\", 0, 0, 255, 255\n"
                                  "  vorristSet 1, \"gain\", \"bounds\", 1, 2, 3\n"
                                  "  vorristSet 1, \"nowhere\", \"colour\", 0, 255, 0, 255\n"
                                  "endin");
    ASSERT_EQ (processor->inspect().compileResult(), 0) << quiet.text();
    // The handle refers to the live tree, so the checks after the tick see the new properties
    // without another lookup. The bounds are taken out as a value beforehand, so they can serve as
    // the old state.
    const auto gain = findWidget (processor->getWidgetTree(), "gain");
    const auto bounds = W::getBounds (gain);
    // Loading alone must have left records in the queue. Without this check an orchestra that
    // queued nothing would let the bounds and empty-queue checks pass without testing the timer.
    ASSERT_FALSE (processor->inspect().identifierUpdates().empty());

    processor->timerCallback();

    EXPECT_EQ (W::getStringProp (gain, ids::colour), "ffff0000");
    EXPECT_EQ (W::getStringProp (gain, ids::onfontcolour), "ff0000ff");
    EXPECT_EQ (W::getBounds (gain), bounds);
    EXPECT_TRUE (processor->inspect().identifierUpdates().empty());
}

TEST (IdentifierDrain, OnlyTheQueueModeTimerAndTheThirdModesUpdateDrain)
{
    struct Case
    {
        int mode;
        // Whether timerCallback() applies the record, and whether handleAsyncUpdate() does. In
        // mode 1 neither call touches the queue.
        bool timerDrains;
        bool updateDrains;
    };

    const Case cases[] = { { 0, true, false }, { 1, false, false }, { 2, false, true } };

    ScratchFolder folder;
    EngineTest::LogCapture quiet;
    auto processor = loadWidgets (folder, widgets);
    const auto gain = findWidget (processor->getWidgetTree(), "gain");

    for (const auto& c : cases)
    {
        processor->inspect().guiUpdateMode() = c.mode;
        // The mode 1 row leaves its record behind, so without clearing, the mode 2 row would start
        // with two records and its result would not rest on its own one.
        processor->inspect().identifierUpdates().clear();
        // The red part is the mode times ten, so mode 1 asks for 10 and mode 2 for 20. A colour
        // left over from an earlier row therefore cannot pass for the one just queued.
        queue (*processor, { "colour", "gain", false, numbers ({ c.mode * 10.0, 0, 0, 255 }) });
        const auto expected = W::getColourText (juce::Colour (static_cast<juce::uint8> (c.mode * 10), 0, 0));

        processor->timerCallback();
        // Comparing the equality with the flag tests both directions: the colour must arrive where
        // the mode drains, and must not arrive where it doesn't.
        EXPECT_EQ (W::getStringProp (gain, ids::colour) == expected, c.timerDrains) << c.mode;
        EXPECT_EQ (processor->inspect().identifierUpdates().empty(), c.timerDrains) << c.mode;

        processor->handleAsyncUpdate();
        // The timer's result persists, so in mode 0 the colour still matches here although the
        // queue was already empty before this call.
        EXPECT_EQ (W::getStringProp (gain, ids::colour) == expected, c.timerDrains || c.updateDrains) << c.mode;
    }

    // Without an engine there is no queue to drain.
    queue (*processor, { "colour", "gain", false, numbers ({ 1, 1, 1 }) });
    // The mode 2 row emptied the queue, so the one record counted below is the one just added:
    // without an engine the drain leaves it in place instead of discarding it.
    processor->inspect().removeEngine();
    processor->getIdentifierDataFromCsound();
    EXPECT_EQ (processor->inspect().identifierUpdates().size(), 1u);
}

TEST (IdentifierDrain, ValueRecordsReachTheHostAfterTheLocksWhenTheOrchestraAsks)
{
    struct Case
    {
        // The value of the CSOUND_GESTURES channel. Its whole part decides: 1.9 reports to the
        // host just as 1.0 does, while 0.0 and 2.0 report nothing.
        double gestures;
        bool live;
        const char* gainEvents;
        // What isChanging must hold after both records; it is true only in the row where the last
        // gesture has no end.
        bool stillChanging;
    };

    const Case cases[] = {
        { 1.0, false, "begin, value 0.250, end, begin, value 0.750, end", false },
        { 1.9, false, "begin, value 0.250, end, begin, value 0.750, end", false },
        { 0.0, false, "", false },
        { 2.0, false, "", false },
        // Under Ableton Live a gesture stays open until the next record ends it.
        { 1.0, true, "begin, value 0.250, end, begin, value 0.750", true },
    };

    // A new processor for each row, because recorded events, an open gesture and parameter values
    // would otherwise carry over into the next one.
    for (const auto& c : cases)
    {
        ScratchFolder folder;
        EngineTest::LogCapture quiet;
        auto processor = loadWidgets (folder, widgets);
        processor->inspect().hostIsAbletonLive() = c.live;
        processor->inspect().engine()->SetControlChannel ("CSOUND_GESTURES", c.gestures);
        HostRecorder gainHost (*processor, "gain");
        HostRecorder quietHost (*processor, "quiet");

        // Two values are needed to see a gesture being closed: in the Live row the end after 0.250
        // is sent when 0.750 arrives, and the second gesture stays open. Draining inside the loop
        // handles the values in separate passes.
        for (const auto value : { 0.25, 0.75 })
        {
            processor->inspect().engine()->SetControlChannel ("gain", value);
            processor->inspect().engine()->SetControlChannel ("quiet", value);
            queue (*processor, { "value", "gain", false, value, true });
            queue (*processor, { "value", "quiet", false, value, true });
            processor->getIdentifierDataFromCsound();
        }

        EXPECT_EQ (gainHost.events.joinIntoString (", "), c.gainEvents) << c.gestures << (c.live ? " live" : "");
        EXPECT_EQ (processor->findVorristParameter ("gain")->isChanging.load(), c.stillChanging);
        // The widget tree takes the last value in every row, including those in which the host
        // hears nothing.
        EXPECT_FLOAT_EQ (W::getNumProp (findWidget (processor->getWidgetTree(), "gain"), ids::value), 0.75f);

        // A widget the host does not automate tells it nothing, but its
        // parameter follows.
        EXPECT_TRUE (quietHost.events.isEmpty());
        // The gain events show whether this row asked for reports. If it did, the quiet parameter
        // moves to 0.75 without an event; if not, it stays at the 0.5 it was loaded with.
        const auto reported = juce::String (c.gainEvents).isNotEmpty();
        EXPECT_FLOAT_EQ (processor->findVorristParameter ("quiet")->hostParameter->getValue(), reported ? 0.75f : 0.5f);

        // The channel sync closes a gesture the drain left open before it
        // opens its own.
        if (c.live)
        {
            gainHost.events.clear();
            // The value has to differ from the 0.75 already held, so that the sync has a change to
            // report.
            processor->inspect().engine()->SetControlChannel ("gain", 0.5);
            processor->getChannelDataFromCsound();
            EXPECT_EQ (gainHost.events.joinIntoString (", "), "end, begin, value 0.500, end");
            EXPECT_FALSE (processor->findVorristParameter ("gain")->isChanging.load());
        }
    }
}

// The instrument queues a colour, a text and a value in each control period while the timer drains
// them. The count goes out last, so after the run it belongs to the same period as the newest
// records and tells what the widget should hold.
TEST (IdentifierDrain, RacesWithTheAudioThreadStayConsistent)
{
    ScratchFolder folder;
    EngineTest::LogCapture quiet;
    auto processor = loadWidgets (folder, widgets,
                                  "instr 1\n"
                                  "  kCount init 0\n"
                                  "  kCount += 1\n"
                                  "  vorristSet 1, \"gain\", \"colour\", kCount % 256, 0, 0, 255\n"
                                  "  vorristSet 1, \"combo\", \"text\", \"a\", \"b\"\n"
                                  "  vorristSetValue \"gain\", (kCount % 100) / 100\n"
                                  "  chnset 1, \"CSOUND_GESTURES\"\n"
                                  "  chnset kCount, \"count\"\n"
                                  "endin");
    processor->prepareToPlay (44100.0, 64);
    ASSERT_EQ (processor->inspect().compileResult(), 0) << quiet.text();

    EngineTest::runBlocksOnAudioThread (*processor, 400, 64, [&] { processor->timerCallback(); });
    // Records queued after the last tick of the run are still waiting. Without this extra tick the
    // widget could lag behind the count that is read next.
    processor->timerCallback();

    // The last period's colour and value are what the widget holds.
    const auto count = static_cast<int> (EngineTest::getControl (*processor, "count"));
    const auto gain = findWidget (processor->getWidgetTree(), "gain");
    // A count of 730, for example, would ask for a red of 730 % 256 = 218 and a value of (730 %
    // 100) / 100 = 0.3. The match also shows that records are applied in the order they were
    // queued.
    EXPECT_EQ (W::getStringProp (gain, ids::colour), W::getColourText (juce::Colour (static_cast<juce::uint8> (count % 256), 0, 0)));
    EXPECT_NEAR (W::getNumProp (gain, ids::value), (count % 100) / 100.0, 1e-6);
    EXPECT_TRUE (processor->inspect().identifierUpdates().empty());
}

//==============================================================================
namespace
{
// The widget lines of the reloading documents: an automatically updated
// form in queue mode, the gain knob and extraWidget.
juce::String reloadingWidgets (const juce::String& extraWidget = {})
{
    // The gain line ends with a line break, so extraWidget starts on a line of its own and can be
    // given without one.
    return queueForm.replace ("guiMode", "autoUpdate() guiMode") + "\n"
           "rslider bounds(10, 10, 60, 60) channel(\"gain\") range(0, 1, 0.5)\n" + extraWidget;
}

// Ticks the timer until the gain widget's tree is replaced; the ticks it
// took, or -1 when it was not within limit ticks.
int ticksUntilReload (VorristPluginProcessor& processor, int limit)
{
    // Comparing ValueTrees asks whether they are the same object, not whether their contents
    // match. A property update therefore does not count as a reload, while a reload with identical
    // contents does.
    const auto before = findWidget (processor.getWidgetTree(), "gain");

    for (int tick = 1; tick <= limit; ++tick)
    {
        processor.timerCallback();

        if (findWidget (processor.getWidgetTree(), "gain") != before)
            return tick;
    }

    // The ticks have been spent even so. Callers that depend on the timer's counter must add the
    // full limit to what they have already used.
    return -1;
}
} // namespace

TEST (AutomaticReload, ReloadsAChangedDocumentAndRebindsParametersAndTheEditor)
{
    ScratchFolder folder;
    EngineTest::LogCapture quiet;
    // The echo channel reveals which orchestra is running: this one adds 100 to gain, the
    // rewritten one adds 200.
    auto processor = loadWidgets (folder, reloadingWidgets(), "instr 1\n  chnset chnget:k(\"gain\") + 100, \"echo\"\nendin");
    const auto document = processor->inspect().currentCsdFile();
    ASSERT_EQ (processor->inspect().compileResult(), 0) << quiet.text();
    ASSERT_TRUE (processor->inspect().autoUpdateEnabled());

    const auto parameterCount = processor->getParameters().size();
    auto editor = std::make_unique<VorristPluginEditor> (*processor, EditorTest::makeFactory());
    ASSERT_EQ (processor->inspect().openEditor(), editor.get());

    // The first tick looks at the document; an unchanged one is not reloaded.
    ASSERT_EQ (ticksUntilReload (*processor, 3), -1);

    const auto modified = document.getLastModificationTime();
    const auto extra = reloadingWidgets ("rslider bounds(80, 10, 60, 60) channel(\"extra\") range(0, 1, 0.5)");
    // The vorristSet after endin lies outside any instrument, so it runs when the orchestra is
    // compiled and not when a note plays. That is how a record gets into the queue during the
    // reload itself.
    document.replaceWithText (makeDocument (extra, "instr 1\n  chnset chnget:k(\"gain\") + 200, \"echo\"\nendin\n"
                                                   "vorristSet \"gain\", \"colour\", 255, 0, 0, 255"));
    // Set well ahead because a quick rewrite could otherwise end up with the same modification
    // time as the first version and go unnoticed.
    document.setLastModificationTime (modified + juce::RelativeTime::seconds (5));

    // Every 51st tick looks: the counter stands at 3, so the 49th tick does.
    // An update the old orchestra queued just before is dropped with it.
    ASSERT_EQ (ticksUntilReload (*processor, 48), -1);
    queue (*processor, { "text", "gain", false, "stale" });
    ASSERT_EQ (ticksUntilReload (*processor, 1), 1);

    // What the new orchestra queued while it compiled is applied on the same
    // tick; what the old one left is not.
    const auto gain = findWidget (processor->getWidgetTree(), "gain");
    EXPECT_EQ (W::getStringProp (gain, ids::colour), "ffff0000");
    EXPECT_NE (W::getStringProp (gain, ids::text), "stale");

    // The host keeps its parameters; they are bound to the new widget trees.
    EXPECT_EQ (processor->getParameters().size(), parameterCount);
    auto* const wrapper = processor->findVorristParameter ("gain");
    EXPECT_EQ (wrapper->hostParameter->widgetTree, gain);

    // Automation reaches the new orchestra and, in queue mode, the new tree.
    wrapper->hostParameter->setValueNotifyingHost (0.25f);
    // One control period lets the instrument read the new gain. The result is 0.25 + 200 = 200.25;
    // the old orchestra would have given 100.25.
    processor->inspect().engine()->PerformKsmps();
    EXPECT_DOUBLE_EQ (EngineTest::getControl (*processor, "echo"), 200.25);
    processor->timerCallback();
    EXPECT_FLOAT_EQ (W::getNumProp (gain, ids::value), 0.25f);

    // The open editor shows the new widgets and told the new engine so.
    const auto* gainWidget = EditorTest::findTestWidget (*editor, "gain");
    ASSERT_NE (gainWidget, nullptr);
    EXPECT_EQ (gainWidget->tree, gain);
    EXPECT_NE (EditorTest::findTestWidget (*editor, "extra"), nullptr);
    // Exactly gain and extra: the component for the old gain tree must not remain beside its
    // replacement.
    EXPECT_EQ (editor->getWidgets().size(), 2);
    EXPECT_EQ (EngineTest::getControl (*processor, "IS_EDITOR_OPEN"), 1.0);

    // The widget shows the colour the new orchestra gave it.
    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
    DrawingTest::keepSnapshot (snapshot, "editor after an automatic reload");
    // The gain slider covers 10 to 70 in both directions, so (40, 40) is its centre.
    EXPECT_EQ (snapshot.getPixelAt (40, 40), juce::Colours::red);

    // A rewrite that keeps the modification time is not seen.
    const auto kept = document.getLastModificationTime();
    document.replaceWithText (makeDocument (reloadingWidgets()));
    document.setLastModificationTime (kept);
    // 102 ticks are two full rounds of 51, so the document is certainly looked at within them and
    // the result does not come from too short a wait.
    EXPECT_EQ (ticksUntilReload (*processor, 102), -1);

    editor.reset();
    EXPECT_EQ (processor->inspect().openEditor(), nullptr);
}

// A reload that gives a control another value: the orchestra plays it, and
// the host parameter holds it and tells the host, in both GUI modes.
TEST (AutomaticReload, TheHostIsToldTheValuesOfTheReloadedDocument)
{
    struct HostListener : juce::AudioProcessorParameter::Listener
    {
        // JUCE passes the normalised value, from 0 to 1. With the range of 0 to 10 used here, a
        // gain of 6 is told as 0.6.
        void parameterValueChanged (int, float newValue) override { told.add (newValue); }
        void parameterGestureChanged (int, bool) override {}
        juce::Array<float> told;
    };

    for (const auto* mode : { "queue", "polling" })
    {
        SCOPED_TRACE (mode);
        ScratchFolder folder;
        EngineTest::LogCapture quiet;
        const auto form = queueForm.replace ("guiMode(\"queue\")", "autoUpdate() guiMode(\"" + juce::String (mode) + "\")");
        const auto widgetsWith = [&] (const char* gain)
        { return form + "\nrslider bounds(10, 10, 60, 60) channel(\"gain\") range(0, 10, " + gain + ")"; };

        auto processor = loadWidgets (folder, widgetsWith ("3"));
        ASSERT_EQ (processor->inspect().compileResult(), 0) << quiet.text();
        auto* const wrapper = processor->findVorristParameter ("gain");
        ASSERT_NE (wrapper, nullptr);
        EXPECT_FLOAT_EQ (wrapper->hostParameter->getValue(), 0.3f);

        HostListener host;
        // Added after loading, so the list holds nothing from the first document's own values.
        wrapper->hostParameter->addListener (&host);
        const auto document = processor->inspect().currentCsdFile();
        const auto modified = document.getLastModificationTime();
        document.replaceWithText (makeDocument (widgetsWith ("6")));
        document.setLastModificationTime (modified + juce::RelativeTime::seconds (5));
        // 60 ticks are more than one round of 51, so a look at the document falls within them
        // wherever the counter stands.
        ASSERT_GT (ticksUntilReload (*processor, 60), 0);

        // The same value in three forms: the engine's channel and getCurrentValue() hold the real
        // 6, while getValue() holds the normalised 0.6.
        EXPECT_DOUBLE_EQ (EngineTest::getControl (*processor, "gain"), 6.0);
        EXPECT_FLOAT_EQ (wrapper->hostParameter->getValue(), 0.6f);
        EXPECT_FLOAT_EQ (wrapper->hostParameter->getCurrentValue(), 6.0f);
        ASSERT_FALSE (host.told.isEmpty());
        EXPECT_FLOAT_EQ (host.told.getLast(), 0.6f);

        // A reload that keeps the value tells the host nothing more.
        host.told.clearQuick();
        // The label makes the document different without touching gain. The time is set 10 seconds
        // after the original, which is later than the 5 used for the previous rewrite, so this
        // change is seen as well.
        document.replaceWithText (makeDocument (widgetsWith ("6") + "\nlabel bounds(0, 0, 10, 10)"));
        document.setLastModificationTime (modified + juce::RelativeTime::seconds (10));
        ASSERT_GT (ticksUntilReload (*processor, 60), 0);
        EXPECT_TRUE (host.told.isEmpty());
        EXPECT_FLOAT_EQ (wrapper->hostParameter->getValue(), 0.6f);

        // The listener lives for one pass of the loop and is destroyed before the processor, so
        // the parameter must not be left with a pointer to it.
        wrapper->hostParameter->removeListener (&host);
    }
}

TEST (AutomaticReload, AMissingDocumentIsCheckedAgainUntilItReturns)
{
    ScratchFolder folder;
    EngineTest::LogCapture quiet;
    auto processor = loadWidgets (folder, reloadingWidgets());
    const auto document = processor->inspect().currentCsdFile();
    const auto text = document.loadFileAsString();
    const auto modified = document.getLastModificationTime();

    ASSERT_TRUE (document.deleteFile());
    // Two rounds with the file gone: its absence must neither count as a change nor end the
    // checking, which the restored file below depends on.
    EXPECT_EQ (ticksUntilReload (*processor, 102), -1);

    document.replaceWithText (text);
    document.setLastModificationTime (modified + juce::RelativeTime::seconds (5));
    // Any 51 ticks in a row contain one look, so the returned document must be picked up within
    // this limit.
    const auto ticks = ticksUntilReload (*processor, 51);
    EXPECT_GT (ticks, 0);

    // A widget gone from the reloaded document leaves its wrapper with no tree.
    document.replaceWithText (makeDocument (queueForm.replace ("guiMode", "autoUpdate() guiMode")));
    document.setLastModificationTime (modified + juce::RelativeTime::seconds (10));
    const auto* wrapper = processor->findVorristParameter ("gain");
    const auto before = wrapper->hostParameter->widgetTree;

    // Watches the wrapper's own tree, since rebinding is what is tested here. The loop ends as
    // soon as that tree changes, or after one round of ticks.
    for (int tick = 0; tick < 51 && wrapper->hostParameter->widgetTree == before; ++tick)
        processor->timerCallback();

    EXPECT_FALSE (wrapper->hostParameter->widgetTree.isValid());
    // The parameter stays with the host although its widget is gone, so the log has to name the
    // channel that no longer has one.
    EXPECT_TRUE (quiet.text().contains ("no widget for the host parameter \"gain\"")) << quiet.text();
}
