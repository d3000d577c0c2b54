// The common widget base: fields read at construction, the property changes
// every widget shares, text arrays, value and bubble texts, image properties.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"

#include <functional>
#include <vector>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::TestWidget;

// Gives a var holding an array, the form in which list properties such as bounds and pos are set.
// Each element is stored as a double, so numbers ({ 200, 50 }) also checks that whole sizes are
// read from doubles.
juce::var numbers (std::initializer_list<double> values)
{
    juce::Array<juce::var> array;

    for (auto v : values)
        array.add (v);

    return array;
}

juce::ValueTree makeTree (const juce::String& line)
{
    juce::ValueTree tree ("widget");
    // The last argument is the line number; ConstructionReadsTheCommonFields expects this 7 back
    // in the widget's field and in the component's properties.
    W::setWidgetState (tree, line, 7);
    return tree;
}

// An editor of an empty form, the owner of the widgets under test.
struct OwnedWidgets : ::testing::Test
{
    // The editor is opened from the loaded document, so the document is declared first: members
    // are built in this order and destroyed in reverse, and the editor is gone before the document
    // it came from.
    EditorTest::LoadedDocument loaded { "form size(400, 300)" };
    std::unique_ptr<VorristPluginEditor> editor = loaded.openEditor();
};

using CommonUpdates = OwnedWidgets;
using CommonTexts = OwnedWidgets;
} // namespace

// Each case builds a new widget from its line, writes its changes to the widget's tree in order
// and checks the component after the last one. Nothing here calls the widget directly, so it has
// to follow by listening to its tree.
TEST_F (CommonUpdates, PropertyChangesApplyToTheComponent)
{
    struct Change
    {
        juce::Identifier name;
        juce::var value;
    };

    struct Case
    {
        const char* what;
        const char* line;
        std::vector<Change> changes;
        std::function<void (TestWidget&)> check;
    };

    // Fields and component state are checked apart, since they can differ: with active 0 the event
    // sequencer's field reads 0 while the component stays enabled. Lists that are too short (one
    // number for pos or size, two for bounds) leave the component where it was. pos moves the
    // component but not the bounds stored in the tree, so after pos (30, 40) a colour change puts
    // it back at 10, 20.
    const std::vector<Case> cases {
        { "visible 2 hides", "rslider bounds(10, 20, 60, 70)", { { ids::visible, 2 } },
          [] (TestWidget& w) { EXPECT_FALSE (w.isVisible()); EXPECT_EQ (w.visible, 2); } },
        { "visible 2 then 1 shows", "rslider bounds(10, 20, 60, 70) visible(2)", { { ids::visible, 1 } },
          [] (TestWidget& w) { EXPECT_TRUE (w.isVisible()); } },
        { "active 0 disables a slider", "rslider bounds(10, 20, 60, 70)", { { ids::active, 0 } },
          [] (TestWidget& w) { EXPECT_FALSE (w.isEnabled()); EXPECT_EQ (w.active, 0); } },
        { "active 0 spares an event sequencer", "eventsequencer bounds(10, 20, 60, 70)", { { ids::active, 0 } },
          [] (TestWidget& w) { EXPECT_TRUE (w.isEnabled()); EXPECT_EQ (w.active, 0); } },
        { "size keeps x and y", "rslider bounds(10, 20, 60, 70)", { { ids::size, numbers ({ 200, 50 }) } },
          [] (TestWidget& w) { EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (10, 20, 200, 50)); } },
        { "pos keeps the size", "rslider bounds(10, 20, 60, 70)", { { ids::pos, numbers ({ 30, 40 }) } },
          [] (TestWidget& w) { EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (30, 40, 60, 70)); } },
        { "position is pos", "rslider bounds(10, 20, 60, 70)", { { ids::position, numbers ({ 30, 40 }) } },
          [] (TestWidget& w) { EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (30, 40, 60, 70)); } },
        { "bounds of four numbers", "rslider bounds(10, 20, 60, 70)", { { ids::bounds, numbers ({ 1, 2, 3, 4 }) } },
          [] (TestWidget& w) { EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (1, 2, 3, 4)); } },
        { "bounds of two numbers changes nothing", "rslider bounds(10, 20, 60, 70)", { { ids::bounds, numbers ({ 1, 2 }) } },
          [] (TestWidget& w) { EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (10, 20, 60, 70)); } },
        { "a single number of pos changes nothing", "rslider bounds(10, 20, 60, 70)", { { ids::pos, 5 } },
          [] (TestWidget& w) { EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (10, 20, 60, 70)); } },
        { "a one-number size changes nothing", "rslider bounds(10, 20, 60, 70)", { { ids::size, numbers ({ 9 }) } },
          [] (TestWidget& w) { EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (10, 20, 60, 70)); } },
        { "another change restores the stored bounds", "rslider bounds(10, 20, 60, 70)",
          { { ids::pos, numbers ({ 30, 40 }) }, { ids::colour, "ff00ff00" } },
          [] (TestWidget& w) { EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (10, 20, 60, 70)); } },
        { "alpha", "rslider bounds(10, 20, 60, 70)", { { ids::alpha, 0.25 } },
          [] (TestWidget& w) { EXPECT_NEAR (w.getAlpha(), 0.25f, 0.01f); EXPECT_FLOAT_EQ (w.alpha, 0.25f); } },
        { "file", "rslider bounds(10, 20, 60, 70)", { { ids::file, "a.wav" } },
          [] (TestWidget& w) { EXPECT_EQ (w.file, "a.wav"); } },
        { "text", "rslider bounds(10, 20, 60, 70) text(\"Gain\")", { { ids::text, "Level" } },
          [] (TestWidget& w) { EXPECT_EQ (w.currentText, "Level"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestWidget widget (makeTree (c.line), editor.get());

        for (const auto& change : c.changes)
            W::setProperty (widget.tree, change.name, change.value);

        c.check (widget);
    }
}

TEST_F (CommonUpdates, RotationTurnsAboutThePivotAndBack)
{
    TestWidget widget (makeTree ("rslider bounds(10, 20, 60, 70) pivotX(5) pivotY(6)"), editor.get());
    EXPECT_TRUE (widget.getTransform().isIdentity());

    // A quarter turn about (10 + 5, 20 + 6) takes a point 10 right of the
    // pivot to 10 below it.
    W::setProperty (widget.tree, ids::rotate, 1.5708);
    auto x = 25.0f, y = 26.0f;
    widget.getTransform().transformPoint (x, y);
    // 1.5708 is only close to half of pi and the point is moved in floats, hence the tolerance.
    EXPECT_NEAR (x, 15.0f, 0.01f);
    EXPECT_NEAR (y, 36.0f, 0.01f);
    EXPECT_FLOAT_EQ (widget.rotate, 1.5708f);

    // Turning back to 0 has to leave no trace of the pivot: isIdentity compares exactly, so a
    // leftover shift of any size would fail.
    W::setProperty (widget.tree, ids::rotate, 0.0);
    EXPECT_TRUE (widget.getTransform().isIdentity());
}

TEST_F (CommonUpdates, ToFrontFrontsOnEveryChangeAndReadsZeroAfter)
{
    juce::Component parent;
    TestWidget first (makeTree ("rslider bounds(0, 0, 10, 10) channel(\"a\")"), editor.get());
    TestWidget second (makeTree ("rslider bounds(0, 0, 10, 10) channel(\"b\")"), editor.get());
    parent.addAndMakeVisible (first);
    parent.addAndMakeVisible (second);
    // The count starts here, after the set-up, so it holds only what the property changes cause.
    first.timesFronted = 0;

    W::setProperty (first.tree, ids::tofront, 1);
    EXPECT_EQ (parent.getIndexOfChildComponent (&first), 1);
    // A ValueTree tells its listeners only of a value that differs, so tofront has to fall back to
    // 0: were it left at 1, the next write of 1 would go unheard.
    EXPECT_EQ (static_cast<int> (first.tree[ids::tofront]), 0);
    EXPECT_EQ (first.tofront, 0);
    EXPECT_EQ (first.timesFronted, 2) << "once for the change, once for its reset to 0";

    // Puts first behind again, so the second request has something to do. It adds another two
    // calls, which makes 4 in all.
    second.toFront (false);
    W::setProperty (first.tree, ids::tofront, 1);
    EXPECT_EQ (parent.getIndexOfChildComponent (&first), 1);
    EXPECT_EQ (first.timesFronted, 4);
    EXPECT_EQ (static_cast<int> (first.tree[ids::tofront]), 0);
}

TEST_F (CommonUpdates, ConstructionReadsTheCommonFields)
{
    const auto tree = makeTree ("rslider bounds(10, 20, 60, 70) channel(\"gain\") value(2.75) visible(0) active(0) "
                                "alpha(0.5) popupText(\"tip\") text(\"Gain\") file(\"a.wav\")");
    W::setProperty (tree, ids::csdfile, "/tmp/doc.csd");
    TestWidget widget (tree, editor.get());

    EXPECT_EQ (widget.getName(), "gain");
    EXPECT_EQ (widget.getBounds(), juce::Rectangle<int> (10, 20, 60, 70));
    EXPECT_EQ (widget.channel, "gain");
    EXPECT_FLOAT_EQ (widget.floatValue, 2.75f);
    // The integer field drops the fraction: 2.75 gives 2, not 3.
    EXPECT_EQ (widget.value, 2);
    EXPECT_EQ (widget.lineNumber, 7);
    EXPECT_EQ (static_cast<int> (widget.getProperties()[ids::linenumber]), 7);
    EXPECT_EQ (widget.csdFile, "/tmp/doc.csd");
    EXPECT_EQ (widget.popupText, "tip");
    EXPECT_EQ (widget.currentText, "Gain");
    EXPECT_EQ (widget.file, "a.wav");
    EXPECT_FALSE (widget.isVisible());
    EXPECT_FALSE (widget.isEnabled());
    // JUCE keeps a component's alpha in eight bits, so 0.5 does not come back exactly; the
    // tolerance is wider than one step of 1 / 255, about 0.004.
    EXPECT_NEAR (widget.getAlpha(), 0.5f, 0.01f);
    EXPECT_EQ (widget.tofront, 0);
}

// Bounds beyond the editor's limits are logged once, not again for the
// construction's own tree write nor for each later change; new bounds beyond
// them once more.
TEST (CommonUpdatesLog, ClampedBoundsAreLoggedOnceForEachBoundsAsked)
{
    // Created before the document is loaded, so that messages from loading and from opening the
    // editor are caught as well.
    const TestSupport::LogCapture log;
    const EditorTest::LoadedDocument loaded ("form size(400, 300)\nlabel bounds(0, 0, 50000, 20) channel(\"far\")");
    auto editor = loaded.openStandardEditor();
    const auto name = W::getStringProp (loaded.findWidget ("far"), ids::name);
    const auto countOf = [&log] (const juce::String& text)
    {
        const auto logged = log.text();
        int count = 0;

        for (auto at = logged.indexOf (text); at >= 0; at = logged.indexOf (at + 1, text))
            ++count;

        return count;
    };
    const juce::String first ("The widget " + name + " is placed at 0 0 50000 20, beyond the editor's limits; placed at 0 0 16384 20 instead");

    // Runs what is waiting in the message queue, so that a repeat of the message from there would
    // be counted too.
    EditorTest::dispatchPendingMessages();
    loaded.setWidgetProperty (name, ids::colour, "ffff0000");
    loaded.setWidgetProperty (name, ids::text, "moved on");
    EXPECT_EQ (countOf (first), 1) << log.text();

    // 60000 is over the same limit that brought 50000 down to 16384. The message must come all the
    // same, so it depends on the bounds asked for and not on those that result.
    loaded.setWidgetProperty (name, ids::bounds, numbers ({ 0, 0, 60000, 20 }));
    EXPECT_TRUE (log.text().contains ("is placed at 0 0 60000 20, beyond")) << log.text();
}

TEST (CommonUpdatesWithoutEditor, BoundsFollowTheTreeOnlyWhenAllowed)
{
    for (const auto allowed : { 0, 1 })
    {
        SCOPED_TRACE (allowed);
        auto tree = makeTree ("rslider bounds(10, 20, 60, 70)");
        W::setProperty (tree, ids::allowboundsupdate, allowed);
        TestWidget widget (tree, nullptr);
        // Moves the component alone; the tree still says 10, 20, 60, 70. The colour change below
        // then shows whether the widget goes back to the tree's bounds: with 1 it does, with 0 it
        // stays at 1, 1, 5, 5.
        widget.setBounds (1, 1, 5, 5);

        W::setProperty (tree, ids::colour, "ff00ff00");
        EXPECT_EQ (widget.getBounds(), allowed == 1 ? juce::Rectangle<int> (10, 20, 60, 70)
                                                    : juce::Rectangle<int> (1, 1, 5, 5));

        // The reset of tofront needs neither an editor nor leave to update the bounds, so it is
        // expected in both rounds.
        W::setProperty (tree, ids::tofront, 1);
        EXPECT_EQ (static_cast<int> (tree[ids::tofront]), 0);
    }
}

TEST_F (CommonTexts, ChannelAndTextArraysRepeatTheirFirstElement)
{
    struct Case
    {
        const char* line;
        juce::StringArray channels;
        juce::StringArray texts;
    };

    // The first element is added once more at the end, so n items give n + 1 entries and an index
    // one past the last item lands on the first again: a, b, c becomes a, b, c, a.
    const Case cases[] {
        { "rslider channel(\"gain\") text(\"Play\")", { "gain", "gain" }, { "Play", "Play" } },
        { "xypad channel(\"x\", \"y\") text(\"Off\", \"On\")", { "x", "y", "x" }, { "Off", "On", "Off" } },
        { "button channel(\"b\") text(\"a\", \"b\", \"c\")", { "b", "b" }, { "a", "b", "c", "a" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        TestWidget widget (makeTree (c.line), editor.get());
        EXPECT_EQ (widget.channelArray, c.channels);
        EXPECT_EQ (widget.textArray, c.texts);
    }
}

TEST_F (CommonTexts, CurrentTextsFollowTheTree)
{
    TestWidget widget (makeTree ("rslider text(\"A\") popupText(\"one\")"), editor.get());
    auto tree = widget.tree;
    // Leaving the widget out of the notification keeps its fields at "A" and "one", so the calls
    // below must read the tree themselves and bring the fields up to date.
    tree.setPropertyExcludingListener (&widget, ids::text, "B", nullptr);
    tree.setPropertyExcludingListener (&widget, ids::popuptext, "two", nullptr);

    EXPECT_EQ (widget.getCurrentText (tree), "B");
    EXPECT_EQ (widget.currentText, "B");
    EXPECT_EQ (widget.getCurrentPopupText (tree), "two");
    EXPECT_EQ (widget.popupText, "two");
}

TEST (WidgetValueTexts, NumbersAreWrittenInFixedOrGeneralNotation)
{
    struct Case
    {
        double value;
        int places;
        const char* prefix;
        const char* postfix;
        const char* expected;
    };

    // With places above zero the number has that many decimals. At zero or below it is in general
    // notation with six significant digits, so 1 / 3 gives 0.333333 and a million gives 1e+06.
    // Zero places therefore does not round to a whole number: 0.5 stays 0.5.
    const Case cases[] {
        { 0.5, 2, "", " Hz", "0.50 Hz" },
        { 12.345, 1, "<", ">", "<12.3>" },
        { 0.5, 0, "", "", "0.5" },
        { 3.0, 0, "", "", "3" },
        { 1.0e6, -1, "", "", "1e+06" },
        { 1.0 / 3.0, 0, "", "", "0.333333" },
        // A value that is zero for the reader shows no minus sign.
        { -1.0e-7, 2, "", " dB", "0.00 dB" },
        { -0.0, 0, "", "", "0" },
        { -0.004, 3, "", "", "-0.004" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (WidgetBase::createValueText (c.value, c.places, c.prefix, c.postfix), c.expected)
            << c.value << " with " << c.places << " places";
}

TEST (WidgetValueTexts, NumbersWithTheDecimalsOfTheirStep)
{
    // formatNumber takes 0 places as no decimals, unlike createValueText: 999999 stays in full and
    // -55.5 becomes -56. The minus sign goes when the rounded text is zero, as for -0.4.
    const struct
    {
        double value;
        int places;
        const char* expected;
    } numbers[] = {
        { 999999.0, 0, "999999" }, { 0.5, 3, "0.500" },     { -1.0e-7, 2, "0.00" }, { -0.4, 0, "0" },
        { -1.5, 1, "-1.5" },       { -55.5, 0, "-56" },     { 12.345, 1, "12.3" },  { 1.0e-7, 7, "0.0000001" },
    };

    for (const auto& n : numbers)
        EXPECT_EQ (WidgetBase::formatNumber (n.value, n.places), n.expected) << n.value << " with " << n.places;

    // The decimals needed to show a step: 0.25 needs 2. A step of 0.01 that went through a float
    // is about 0.0099999998 and must still give 2. The sign plays no part, a step of 0 gives 0,
    // and the count stops at 7 for 1e-9.
    const struct
    {
        double step;
        int decimals;
    } steps[] = { { 1.0, 0 }, { 0.01, 2 }, { static_cast<double> (0.01f), 2 }, { 0.25, 2 }, { 0.001, 3 },
                  { 0.0001, 4 }, { 5.0, 0 }, { 0.0, 0 }, { -0.1, 1 }, { 1.0e-9, 7 } };

    for (const auto& s : steps)
        EXPECT_EQ (WidgetBase::decimalsForStep (s.step), s.decimals) << s.step;
}

TEST (WidgetValueTexts, BubblesPreferThePopupTextThenTheAffixesThenTheChannel)
{
    struct Case
    {
        const char* popupText;
        const char* prefix;
        const char* postfix;
        const char* expected;
    };

    // One affix is enough to drop the channel name, and a popup text drops the number as well as
    // the affixes. In that text \\n is a backslash and an n, which the bubble turns into a real
    // line break.
    const Case cases[] {
        { "", "", "", "vol: 0.25" },
        { "", "Vol ", "", "Vol 0.25" },
        { "", "", " dB", "0.25 dB" },
        { "Volume\\nof the mix", "Vol ", "", "Volume\nof the mix" },
    };

    for (const auto& c : cases)
    {
        WidgetBase base ({}, nullptr);
        base.popupText = c.popupText;
        EXPECT_EQ (base.createPopupBubbleText (0.25, 2, "vol", c.prefix, c.postfix), c.expected) << c.popupText;
    }

    WidgetBase base ({}, nullptr);
    base.popupText = "a\\nb";
    base.createPopupBubbleText (1.0, 1, "vol", {}, {});
    EXPECT_EQ (base.popupText, "a\nb") << "the field keeps the converted text";
}

TEST (WidgetImageProperties, ImageFilesBesideTheDocumentBecomeFullPaths)
{
    const TestSupport::ScratchFolder folder;
    // Relative file names are looked up from this document's folder, so the images are written
    // beside it and in a folder under it.
    const auto document = folder.write ("Doc.csd", "");
    const auto on = DrawingTest::writePng (folder.folder.getChildFile ("on.png"), DrawingTest::red);
    const auto outside = DrawingTest::writePng (folder.folder.getChildFile ("other/out.png"), DrawingTest::red);
    folder.folder.getChildFile ("pictures").createDirectory();

    struct Case
    {
        const char* kind;
        juce::Identifier property;
        juce::String file;
        juce::Identifier expectedProperty;
        juce::String expected;
    };

    // The kind decides which property is read and set: sliderbg sets imgsliderbg and leaves
    // imgslider alone, and knob, which is no known kind, sets nothing. A full path is taken as it
    // is, while a missing file, an empty name and a folder give nothing.
    const Case cases[] {
        { "buttonon", ids::imgbuttonon, "on.png", ids::imgbuttonon, on.getFullPathName() },
        { "buttonoff", ids::imgbuttonoff, outside.getFullPathName(), ids::imgbuttonoff, outside.getFullPathName() },
        { "groupbox", ids::imggroupbox, "other/out.png", ids::imggroupbox, outside.getFullPathName() },
        { "buttonover", ids::imgbuttonover, "missing.png", ids::imgbuttonover, {} },
        { "buttonon", ids::imgbuttonon, "", ids::imgbuttonon, {} },
        { "buttonon", ids::imgbuttonon, "pictures", ids::imgbuttonon, {} },
        { "sliderbg", ids::imgsliderbg, "on.png", ids::imgslider, {} },
        { "sliderbg", ids::imgsliderbg, "on.png", ids::imgsliderbg, on.getFullPathName() },
        { "slider", ids::imgslider, "on.png", ids::imgslider, on.getFullPathName() },
        { "knob", ids::imgslider, "on.png", ids::imgslider, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.kind) + " " + c.file);
        juce::ValueTree tree ("widget");
        W::setProperty (tree, ids::csdfile, document.getFullPathName());
        W::setProperty (tree, c.property, c.file);

        juce::Component component;
        WidgetBase::setImgProperties (component, tree, c.kind);
        // A property that was never set reads as an empty string, so {} in the table also covers
        // "not set".
        EXPECT_EQ (component.getProperties()[c.expectedProperty].toString(), c.expected);
    }

    // A property set earlier stays when the file goes.
    juce::Component component;
    component.getProperties().set (ids::imgbuttonon, "kept");
    juce::ValueTree tree ("widget");
    W::setProperty (tree, ids::csdfile, document.getFullPathName());
    W::setProperty (tree, ids::imgbuttonon, "gone.png");
    WidgetBase::setImgProperties (component, tree, "buttonon");
    EXPECT_EQ (component.getProperties()[ids::imgbuttonon].toString(), "kept");
}
