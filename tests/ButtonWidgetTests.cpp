// The button family as a user and a host meet it: texts by state, radio
// groups that never echo orchestra values back to the host, the look-and-feel
// each member gets, and the information button's launcher, which opens only
// plain web addresses and ordinary files beside the document.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "HostRecorder.h"
#include "VorristButton.h"
#include "VorristCheckbox.h"
#include "VorristInfoButton.h"
#include "VorristLauncher.h"
#include "VorristOptionButton.h"

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace ids = VorristIdentifierIds;
using EditorTest::LoadedDocument;
using W = WidgetData;

// A press and release at the middle of a widget, as the mouse gives them.
void clickOn (VorristPluginEditor& editor, juce::Component& widget)
{
    // The point is converted to the editor's coordinates because the click is aimed at the editor,
    // which finds the component under it. A widget covered by another one is caught by the ASSERT
    // below.
    const auto centre = editor.getLocalPoint (&widget, widget.getLocalBounds().getCentre());
    auto* target = EditorTest::clickAt (editor, centre);
    ASSERT_EQ (target, &widget);
    // The release goes to the widget directly, with its position in the widget's own coordinates.
    // A failed ASSERT above returns from this helper only: the calling test carries on, already
    // marked as failed.
    target->mouseUp (EditorTest::makeMouseEvent (*target, widget.getLocalBounds().getCentre().toFloat()));
}

// Sets `value` in the trees of the widgets before an editor shows them.
void setValues (const LoadedDocument& loaded, const std::vector<std::pair<const char*, double>>& values)
{
    for (const auto& [name, value] : values)
        loaded.setWidgetProperty (name, ids::value, value);
}

// What a fake opener was asked to start.
struct StartLog
{
    VorristLauncher::Start function()
    {
        // The function keeps a pointer to this log, so the log must still exist whenever the
        // function is called.
        return [this] (const juce::String& program, const juce::StringArray& arguments)
        {
            // Both lists grow together, so entry n of `programs` belongs to entry n of `starts`.
            // Returning true tells the launcher that the start succeeded, though nothing was run.
            programs.add (program);
            starts.add (arguments);
            return true;
        };
    }

    juce::StringArray programs;
    juce::Array<juce::StringArray> starts;
};
} // namespace

// The same number can give a different state when the widget is built from it than when it arrives
// later, so the test sets values before the editor opens and then again while it is open.
TEST (ButtonWidget, StateAndTextFollowTheValue)
{
    const LoadedDocument loaded ("form size(300, 200)\n"
                                 "button bounds(0, 0, 40, 20) channel(\"b0\") text(\"Off\", \"On\")\n"
                                 "button bounds(40, 0, 40, 20) channel(\"b1\") text(\"Off\", \"On\")\n"
                                 "button bounds(80, 0, 40, 20) channel(\"b2\") text(\"Off\", \"On\")\n"
                                 "button bounds(120, 0, 40, 20) channel(\"b3\") text(\"Off\", \"On\")\n"
                                 "button bounds(160, 0, 40, 20) channel(\"single\") text(\"Play\")\n"
                                 "checkbox bounds(0, 40, 40, 20) channel(\"c0\")\n"
                                 "checkbox bounds(40, 40, 40, 20) channel(\"c1\")\n"
                                 "checkbox bounds(80, 40, 40, 20) channel(\"c2\")\n"
                                 "optionbutton bounds(0, 80, 40, 20) channel(\"o\") text(\"A\", \"B\", \"C\")");
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
    // Set before the editor exists, so that the widgets read these values while they are being
    // built.
    setValues (loaded, { { "b0", 0.95 }, { "b1", 1.0 }, { "b2", 2.0 }, { "b3", -1.0 }, { "single", 1.0 },
                         { "c0", 1.0 }, { "c1", 0.95 }, { "c2", 2.0 } });
    auto editor = loaded.openStandardEditor();

    // Built from the tree: on for any whole value but 0; the text at the
    // value's place in Off, On, Off.
    const struct
    {
        const char* name;
        bool on;
        // With the texts Off and On the places are 0 Off, 1 On and 2 Off again. So 2.0 is on but
        // reads "Off", -1.0 is on with no text, and 0.95 counts as 0. A single text is shown at 1
        // as well.
        const char* text;
    } built[] { { "b0", false, "Off" }, { "b1", true, "On" }, { "b2", true, "Off" }, { "b3", true, "" },
                { "single", true, "Play" } };

    for (const auto& row : built)
    {
        SCOPED_TRACE (row.name);
        auto* button = EditorTest::findWidgetOf<VorristButton> (*editor, row.name);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getToggleState(), row.on);
        EXPECT_EQ (button->getButtonText(), row.text);
    }

    // A check box starts on only at exactly 1.
    for (const auto& [name, on] : { std::pair { "c0", true }, { "c1", false }, { "c2", false } })
    {
        auto* box = EditorTest::findWidgetOf<VorristCheckbox> (*editor, name);
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getToggleState(), on) << name;
        // Clicking a check box must not take the keyboard focus.
        EXPECT_FALSE (box->getWantsKeyboardFocus());
    }

    // Later values: on above 0.9.
    auto* button = EditorTest::findWidgetOf<VorristButton> (*editor, "b0");
    auto* box = EditorTest::findWidgetOf<VorristCheckbox> (*editor, "c1");

    // Each value flips the state left by the one before, so a widget that ignored a change would
    // fail. 0.9 itself is off. 2.0 now reads "On", while the button built with 2.0 above reads
    // "Off": a later value picks the text by the state, not by its place.
    for (const auto& [value, on] : { std::pair { 0.91, true }, { 0.9, false }, { 2.0, true }, { 0.0, false } })
    {
        SCOPED_TRACE (value);
        loaded.setWidgetProperty ("b0", ids::value, value);
        loaded.setWidgetProperty ("c1", ids::value, value);
        EXPECT_EQ (button->getToggleState(), on);
        EXPECT_EQ (button->getButtonText(), on ? "On" : "Off");
        EXPECT_EQ (box->getToggleState(), on);
    }

    // The option button shows the text its value names and never toggles.
    auto* option = EditorTest::findWidgetOf<VorristOptionButton> (*editor, "o");
    ASSERT_NE (option, nullptr);

    // The fraction is dropped, not rounded: 1.7 gives entry 1, "B". With three texts, 3.0 is one
    // past the end and gives the first text again, while 4.0 and -1.0 name no text. The row with
    // 2.0 comes last because the checks after the loop build on it.
    for (const auto& [value, text] : { std::pair { 3.0, "A" }, { 4.0, "" }, { -1.0, "" }, { 1.7, "B" }, { 2.0, "C" } })
    {
        loaded.setWidgetProperty ("o", ids::value, value);
        EXPECT_EQ (option->getButtonText(), text) << value;
        EXPECT_FALSE (option->getToggleState());
    }

    // A click moves the host parameter on, past the last text to the first;
    // the option button itself never toggles.
    ASSERT_TRUE (loaded.processor->writeWidgetChannel ("o", 2.0));
    // The channel was just put at 2.0, the last of the places 0, 1 and 2, so this click has to
    // wrap round to 0.
    clickOn (*editor, *option);
    EXPECT_EQ (loaded.getControl ("o"), 0.0);
    EXPECT_FALSE (option->getToggleState());

    // A longer text list shows its entry at the current value.
    loaded.setWidgetProperty ("o", ids::text, juce::Array<juce::var> { "x", "y", "z", "w" });
    // Entry 2 counting from 0, which is the value the loop above last set in the tree.
    EXPECT_EQ (option->getButtonText(), "z");
}

// Two ways of switching a group are compared: a click, which changes the parameters, and a value
// set from outside, which must move the buttons without any report to the host.
TEST (ButtonWidget, RadioGroupsSwitchSiblingsWithoutEchoingToTheHost)
{
    const LoadedDocument loaded ("form size(300, 100)\n"
                                 "button bounds(10, 10, 60, 30) channel(\"one\") text(\"1\") radioGroup(\"g\") colour:1(255, 0, 0)\n"
                                 "button bounds(80, 10, 60, 30) channel(\"two\") text(\"2\") radioGroup(\"g\") colour:1(255, 0, 0)\n"
                                 "checkbox bounds(150, 10, 60, 30) channel(\"three\") radioGroup(\"g\") colour:1(255, 0, 0)\n"
                                 "button bounds(220, 10, 60, 30) channel(\"apart\") text(\"x\") radioGroup(\"h\")");
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
    auto editor = loaded.openStandardEditor();
    auto* one = EditorTest::findWidgetOf<VorristButton> (*editor, "one");
    auto* two = EditorTest::findWidgetOf<VorristButton> (*editor, "two");
    auto* three = EditorTest::findWidgetOf<VorristCheckbox> (*editor, "three");
    auto* apart = EditorTest::findWidgetOf<VorristButton> (*editor, "apart");
    ASSERT_TRUE (one != nullptr && two != nullptr && three != nullptr && apart != nullptr);

    // Names get 100, 101 ... in the editor's table; a check box joins a
    // button's group of the same name.
    EXPECT_EQ (one->getRadioGroupId(), 100);
    EXPECT_EQ (two->getRadioGroupId(), 100);
    EXPECT_EQ (three->getRadioGroupId(), 100);
    EXPECT_EQ (apart->getRadioGroupId(), 101);

    // Taken before any click, while every button is off, to compare with the picture after the
    // clicks.
    const auto offImage = EditorTest::snapshotOf (*editor);

    // The user's click sets its parameter and switches the others off.
    clickOn (*editor, *three);
    // The check box was clicked first so that it is on at this point. The button then has to
    // switch off a group member of another class.
    clickOn (*editor, *one);
    EXPECT_TRUE (one->getToggleState());
    EXPECT_FALSE (two->getToggleState());
    EXPECT_FALSE (three->getToggleState());
    EXPECT_EQ (loaded.getControl ("one"), 1.0);
    EXPECT_EQ (loaded.getControl ("three"), 0.0);

    const auto onImage = EditorTest::snapshotOf (*editor);
    EXPECT_FALSE (DrawingTest::isBlank (offImage));
    // Only the red-on colour given by colour:1 is counted, so a picture that did not change with
    // the state would give equal counts. The blank check before it rules out a picture with
    // nothing drawn.
    EXPECT_NE (DrawingTest::countPixels (onImage, DrawingTest::isMostlyRed),
               DrawingTest::countPixels (offImage, DrawingTest::isMostlyRed));
    DrawingTest::keepSnapshot (offImage, "buttons-off");
    DrawingTest::keepSnapshot (onImage, "buttons-on");

    // A value from the orchestra or the host: the group follows, the
    // others' channels read 0, and the host hears nothing of any of them.
    HostTest::HostRecorder hearsOne (*loaded.processor, "one");
    HostTest::HostRecorder hearsTwo (*loaded.processor, "two");
    HostTest::HostRecorder hearsThree (*loaded.processor, "three");
    ASSERT_TRUE (loaded.processor->writeWidgetChannel ("two", 1.0));
    // The channel was written first and the tree second, so the button follows a value its channel
    // already holds.
    loaded.setWidgetProperty ("two", ids::value, 1.0);
    EXPECT_TRUE (two->getToggleState());
    EXPECT_FALSE (one->getToggleState());
    EXPECT_FALSE (three->getToggleState());
    EXPECT_EQ (loaded.getControl ("one"), 0.0);
    EXPECT_EQ (loaded.getControl ("two"), 1.0);

    // This time only the tree is written. "two" must still go off and its channel must read 0, as
    // "one" did before.
    loaded.setWidgetProperty ("three", ids::value, 1.0);
    EXPECT_TRUE (three->getToggleState());
    EXPECT_FALSE (two->getToggleState());
    EXPECT_EQ (loaded.getControl ("two"), 0.0);

    EXPECT_TRUE (hearsOne.events.isEmpty()) << hearsOne.events.joinIntoString (", ");
    EXPECT_TRUE (hearsTwo.events.isEmpty()) << hearsTwo.events.joinIntoString (", ");
    EXPECT_TRUE (hearsThree.events.isEmpty()) << hearsThree.events.joinIntoString (", ");

    // The other group is untouched.
    EXPECT_FALSE (apart->getToggleState());
}

// The label is green in both states and only the tick box turns red, so the two can be told apart
// by colour in a snapshot.
TEST (ButtonWidget, ATickedCheckBoxKeepsItsLabelAndItsBoxSize)
{
    const juce::String look (" colour:1(255, 0, 0) fontColour:0(0, 255, 0) fontColour:1(0, 255, 0)");
    const LoadedDocument loaded ("form size(300, 100) colour(0, 0, 0)\n"
                                 "checkbox bounds(10, 10, 120, 20) channel(\"alone\") text(\"Enable\")" + look + "\n"
                                 "checkbox bounds(10, 40, 120, 20) channel(\"first\") text(\"First\") radioGroup(\"g\")" + look + "\n"
                                 "checkbox bounds(10, 70, 120, 20) channel(\"second\") text(\"Second\") radioGroup(\"g\")" + look);
    ASSERT_EQ (loaded.processor->inspect().compileResult(), 0);
    auto editor = loaded.openStandardEditor();

    // The limits leave room for edge pixels blended with the black form, while keeping the two
    // colours apart: no pixel can pass both tests.
    const auto reddish = [] (juce::Colour c) { return c.getRed() > 120 && c.getGreen() < 80 && c.getBlue() < 80; };
    const auto greenish = [] (juce::Colour c) { return c.getGreen() > 120 && c.getRed() < 80 && c.getBlue() < 80; };

    // Clicked, in order; then each box as the clicks leave it.
    const struct
    {
        const char* name;
        const char* label;
        // "alone" has no group and keeps its tick. "second" is clicked after "first" in the same
        // group, so "first" ends up off.
        bool ticked;
    } rows[] { { "alone", "Enable", true }, { "first", "First", false }, { "second", "Second", true } };

    for (const auto* name : { "alone", "first", "second" })
    {
        auto* box = EditorTest::findWidgetOf<VorristCheckbox> (*editor, name);
        ASSERT_NE (box, nullptr);
        clickOn (*editor, *box);
        // Handles what a click left in the message queue before the next click, so the clicks take
        // effect one after the other.
        EditorTest::dispatchPendingMessages();
    }

    const auto image = EditorTest::snapshotOf (*editor);
    DrawingTest::keepSnapshot (image, "check-boxes-ticked");

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto* box = EditorTest::findWidgetOf<VorristCheckbox> (*editor, row.name);
        EXPECT_EQ (box->getToggleState(), row.ticked);
        EXPECT_EQ (box->getButtonText(), row.label);

        // The box is a square of the widget's height; the label follows it.
        const auto area = box->getBounds();
        // For a box 20 high, the square with one pixel to spare covers offsets 0 to 20 and the
        // label area starts at offset 22. Red in the label area means that the box was drawn wider
        // than its square.
        const auto boxArea = area.withWidth (area.getHeight() + 1);
        const auto labelArea = area.withTrimmedLeft (area.getHeight() + 2);
        EXPECT_EQ (DrawingTest::areaWhere (image, labelArea, reddish), juce::Rectangle<int>()) << "box beyond its square";
        // More than 20 pixels of width is enough to show that a word was drawn, without depending
        // on the exact font.
        EXPECT_GT (DrawingTest::areaWhere (image, labelArea, greenish).getWidth(), 20) << "label";
        // The area must be empty exactly when the box is not ticked, so an unticked box showing
        // the red also fails.
        EXPECT_EQ (DrawingTest::areaWhere (image, boxArea, reddish).isEmpty(), ! row.ticked) << "box";
    }
}

// A caption too long for its check box ends in an ellipsis inside the box,
// as a label's does, not in a letter cut at the edge; a short one is whole.
TEST (ButtonWidget, ACheckBoxCaptionTooLongForItsBoxEndsInAnEllipsis)
{
    const LoadedDocument loaded ("form size(300, 100) colour(0, 0, 0)\n"
                                 "checkbox bounds(10, 10, 110, 20) channel(\"long\") text(\"Enable the long delay line\") "
                                 "fontColour:0(0, 255, 0)\n"
                                 "checkbox bounds(10, 40, 110, 20) channel(\"short\") text(\"Enable\") fontColour:0(0, 255, 0)");
    auto editor = loaded.openStandardEditor();
    const auto image = EditorTest::snapshotOf (*editor);
    DrawingTest::keepSnapshot (image, "check-box-long-caption");

    // A lower limit for green than in the test above, so that the fainter edges of letters and
    // dots count as written.
    const auto ink = [] (juce::Colour c) { return c.getGreen() > 90 && c.getRed() < 80 && c.getBlue() < 80; };

    for (const auto* name : { "long", "short" })
    {
        SCOPED_TRACE (name);
        auto* box = EditorTest::findWidgetOf<VorristCheckbox> (*editor, name);
        ASSERT_NE (box, nullptr);
        // The part right of the square: a box 110 wide and 20 high leaves 88 pixels for the
        // caption.
        const auto caption = box->getBounds().withTrimmedLeft (box->getHeight() + 2);
        const auto written = DrawingTest::areaWhere (image, caption, ink);
        ASSERT_FALSE (written.isEmpty());

        // The caption ends before the box's edge.
        EXPECT_LT (written.getRight(), caption.getRight() - 1) << written.toString();

        // Its last few columns: the dots of an ellipsis, low and short, for
        // the long caption; the end of a letter for the short one.
        const auto end = DrawingTest::areaWhere (image, caption.withLeft (written.getRight() - 8), ink);
        EXPECT_EQ (end.getHeight() <= 3, juce::String (name) == "long") << end.toString();
    }
}

// Which look-and-feel a widget gets depends on its type, on the form's style and on its own
// imgFile or style. Each row gives one such combination and the kind of object expected.
TEST (ButtonWidget, EachMemberGetsItsLookAndFeel)
{
    const struct
    {
        const char* form;
        // The widget type, followed in some rows by identifiers of its own. The bounds, channel
        // and text are appended after it. No picture is written for the imgFile rows, so naming
        // one is enough to change the result.
        const char* widget;
        const char* expected; // "editor", "flat" or "main"
    } rows[] {
        { "style(\"legacy\")", "button", "editor" },
        { "style(\"legacy\")", "optionbutton", "editor" },
        { "style(\"legacy\")", "infobutton", "editor" },
        { "style(\"legacy\")", "checkbox", "main" },
        { "", "button", "flat" },
        { "", "optionbutton", "flat" },
        { "", "infobutton", "flat" },
        { "", "checkbox", "main" },
        { "", "button imgFile(\"on\", \"missing.png\")", "main" },
        { "", "optionbutton imgFile(\"over\", \"missing.png\")", "editor" },
        { "", "infobutton imgFile(\"off\", \"missing.png\")", "editor" },
        { "", "button style(\"round\")", "main" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.form) + " " + row.widget);
        const LoadedDocument loaded (juce::String ("form size(100, 100) ") + row.form + "\n" + row.widget
                                     + " bounds(0, 0, 50, 20) channel(\"w\") text(\"W\")");
        auto editor = loaded.openStandardEditor();
        // Looked up as a plain component because the rows make widgets of different classes.
        auto* widget = EditorTest::findWidgetOf<juce::Component> (*editor, "w");
        ASSERT_NE (widget, nullptr);
        auto& lookAndFeel = widget->getLookAndFeel();
        const juce::String expected (row.expected);

        // "editor" means the very object that the editor owns, so the addresses are compared. For
        // "main" the type alone would not do: the second condition rules out the editor's own
        // object.
        if (expected == "editor")
            EXPECT_EQ (&lookAndFeel, &editor->getVorristLookAndFeel());
        else if (expected == "flat")
            EXPECT_NE (dynamic_cast<FlatButtonLookAndFeel*> (&lookAndFeel), nullptr);
        else
            EXPECT_TRUE (dynamic_cast<MainLookAndFeel*> (&lookAndFeel) != nullptr
                         && &lookAndFeel != &editor->getVorristLookAndFeel());
    }
}

// A font style belongs to one widget. The bold button is made first, so a font shared with the
// editor or with the widgets after it would show up as bold there.
TEST (ButtonWidget, ABoldFlatButtonLeavesTheEditorsFontAlone)
{
    const LoadedDocument loaded ("form size(200, 100)\n"
                                 "button bounds(0, 0, 50, 20) channel(\"bold\") fontStyle(\"bold\")\n"
                                 "optionbutton bounds(0, 30, 50, 20) channel(\"plain\") text(\"a\", \"b\")\n"
                                 "checkbox bounds(0, 60, 50, 20) channel(\"box\")");
    auto editor = loaded.openStandardEditor();
    auto* bold = EditorTest::findWidgetOf<VorristButton> (*editor, "bold");
    auto* plain = EditorTest::findWidgetOf<VorristOptionButton> (*editor, "plain");
    auto* box = EditorTest::findWidgetOf<VorristCheckbox> (*editor, "box");
    ASSERT_TRUE (bold != nullptr && plain != nullptr && box != nullptr);

    // Shows that the style did take effect. Without this line the three checks after it would pass
    // even if fontStyle were ignored.
    EXPECT_TRUE (bold->getFlatLookAndFeel().customFont.isBold());
    EXPECT_FALSE (editor->customFont.isBold());
    EXPECT_FALSE (plain->getFlatLookAndFeel().customFont.isBold());
    EXPECT_FALSE (box->getMainLookAndFeel().customFont.isBold());
}

// The test goes from a click on the real button, to the launcher's rules with a fake opener, to
// the real start function running a small script.
TEST (ButtonWidget, InformationButtonOpensOnlyPlainAddressesAndFilesBesideTheDocument)
{
    const LoadedDocument loaded ("form size(100, 100)\n"
                                 "infobutton bounds(0, 0, 50, 20) channel(\"help\") file(\"help.html\") text(\"a\\nb\")");
    const auto folder = loaded.document.getParentDirectory();
    // The space in this name is there for the check of toFileUri below, which has to turn it into
    // %20.
    const auto help = loaded.folder.write ("help page.html", "<p>help</p>");
    loaded.folder.write ("help.html", "<p>help</p>");
    // Lies beside the document and is made executable on the next line. Its place would allow it,
    // yet the table expects it to be refused.
    const auto tool = loaded.folder.write ("tool.sh", "#!/bin/sh\ntouch pwned\n");
    ::chmod (tool.getFullPathName().toRawUTF8(), 0755);
    loaded.folder.write ("docs/inner.html", "x");
    TestSupport::ScratchFolder outside;
    const auto outsideFile = outside.write ("out.html", "x");
    // The link's own path lies in the document's folder but its target does not, so a check of the
    // name alone would let it through.
    TestSupport::makeLink (folder.getChildFile ("escape.html"), outsideFile.getFullPathName());

    // The button: its text with a line break, and a click that reaches the
    // opener with one file:// argument, whatever the working folder.
    {
        auto editor = loaded.openStandardEditor();
        auto* button = EditorTest::findWidgetOf<VorristInfoButton> (*editor, "help");
        ASSERT_NE (button, nullptr);
        // The document holds a backslash followed by "n"; the button must show a real line break
        // in its place.
        EXPECT_EQ (button->getButtonText(), "a\nb");
        StartLog log;
        button->getLauncher().setStartFunction (log.function());
        // The working folder holds no help.html, so the relative name has to be looked up from the
        // document's folder.
        const TestSupport::ScopedWorkingFolder elsewhere (outside.folder);
        clickOn (*editor, *button);
        ASSERT_EQ (log.starts.size(), 1);
        EXPECT_EQ (log.programs[0], "xdg-open");
        // Comparing the whole array also checks that there is exactly one argument.
        EXPECT_EQ (log.starts[0], juce::StringArray { VorristLauncher::toFileUri (folder.getChildFile ("help.html")) });
        EXPECT_TRUE (log.starts[0][0].startsWith ("file:///"));
    }

    EXPECT_EQ (VorristLauncher::toFileUri (help), "file://" + help.getFullPathName().replace (" ", "%20"));

    // Each name, as `file` would give it: what the opener is given, if
    // anything. Only a click's rule is tested: local file first, then a web
    // address.
    const struct
    {
        juce::String file;
        // Empty where nothing may be opened. Refused web addresses hold a quote, space, backslash,
        // backtick or line break, have no host, or do not begin with a lower-case scheme. Refused
        // files include a folder, a script and whatever lies outside the document's folder.
        // "docs/../help.html" is refused although it leads to a file that is allowed under its
        // plain name.
        juce::String opened;
    } rows[] {
        { "https://example.org/x", "https://example.org/x" },
        { "http://example.org/a?b=c#d", "http://example.org/a?b=c#d" },
        { "docs/inner.html", VorristLauncher::toFileUri (folder.getChildFile ("docs/inner.html")) },
        { folder.getChildFile ("help.html").getFullPathName(), VorristLauncher::toFileUri (folder.getChildFile ("help.html")) },
        { "https://example.org/\"x", {} },
        { "https://example.org/$(touch pwned)", {} },
        { "https://example.org/`touch pwned`", {} },
        { "https://example.org/a b", {} },
        { "https://example.org/a\\b", {} },
        { "https://example.org/a'b", {} },
        { "https://example.org/a\nb", {} },
        { "https://", {} },
        { "https:///path", {} },
        { "HTTPS://example.org/x", {} },
        { "x http://example.org/x", {} },
        { "help\"x.html", {} },
        { "$(touch pwned)", {} },
        { "`touch pwned`", {} },
        { "docs", {} },
        { "", {} },
        { "tool.sh", {} },
        { "../out.html", {} },
        { "docs/../help.html", {} },
        { outsideFile.getFullPathName(), {} },
        { "escape.html", {} },
        { "missing.html", {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.file);
        // A new log for each row, so that a start counted here can only come from this row.
        StartLog log;
        const VorristLauncher launcher (log.function());
        // The web address is tried only when no local file was opened, so one name cannot start
        // two programs.
        const auto launched = launcher.openLocalFile (row.file, folder) || launcher.openWebAddress (row.file);
        EXPECT_EQ (launched, row.opened.isNotEmpty());

        if (row.opened.isNotEmpty())
        {
            ASSERT_EQ (log.starts.size(), 1);
            EXPECT_EQ (log.starts[0], juce::StringArray { row.opened });
        }
        else
        {
            // Returning false is not enough: the opener must not have been called either.
            EXPECT_TRUE (log.starts.isEmpty());
        }
    }

    // The real start function runs a program with its argument as given,
    // without a shell: "$(...)" reaches it untouched.
    const auto marker = loaded.folder.folder.getChildFile ("ran");
    const auto script = loaded.folder.folder.getChildFile ("record.sh");
    // The script writes its first argument to its own path plus ".out", with no line break added,
    // so the result can be compared exactly. It is written without a byte-order mark and with
    // plain line feeds, since either would spoil the "#!" line.
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > \"$0.out\"\n", false, false, "\n"));
    ::chmod (script.getFullPathName().toRawUTF8(), 0755);
    // If a shell took the argument apart, it would run touch and create the marker file, which the
    // last check looks for.
    ASSERT_TRUE (VorristLauncher::startDetached (script.getFullPathName(), { "$(touch " + marker.getFullPathName() + ")" }));
    const auto output = juce::File (script.getFullPathName() + ".out");

    // The program runs on its own, so its output has to be waited for: at most 500 times 10 ms,
    // about five seconds. A file that does not exist yet has size 0.
    for (int wait = 0; wait < 500 && output.getSize() == 0; ++wait)
        juce::Thread::sleep (10);

    EXPECT_EQ (output.loadFileAsString(), "$(touch " + marker.getFullPathName() + ")");
    EXPECT_FALSE (marker.exists());
}

// A launched program would inherit every descriptor not marked close-on-exec. The test opens two
// kinds, starts a program that lists its own descriptors, and looks for them in the list.
TEST (ButtonWidget, LaunchedProgramsGetNoneOfTheHostsDescriptors)
{
    const TestSupport::ScratchFolder scratch;
    const auto heldFile = scratch.write ("held.txt", "the host's own file");

    // A file and a pipe the host holds open, inheritable as plain open() and
    // pipe() make them.
    const auto held = ::open (heldFile.getFullPathName().toRawUTF8(), O_RDONLY);
    int pipeEnds[2] = { -1, -1 };
    // Descriptors 0 to 2 are the standard streams, so the file must have a higher number to be
    // told apart from them. A failed open gives -1 and stops here too.
    ASSERT_GE (held, 3);
    ASSERT_EQ (::pipe (pipeEnds), 0);

    char pipeTarget[256] {};
    // readlink adds no terminating zero and returns -1 on failure. Hence the returned length is
    // used for the string, with a failure taken as length 0.
    const auto pipeLength = ::readlink (("/proc/self/fd/" + std::to_string (pipeEnds[0])).c_str(), pipeTarget,
                                        sizeof (pipeTarget) - 1);
    // Linux names a pipe by its inode, as in "pipe:[123]", and both ends carry the same name.
    // Searching for it once therefore covers both descriptors.
    const auto pipeName = juce::String (pipeTarget, static_cast<size_t> (juce::jmax<ssize_t> (0, pipeLength)));
    EXPECT_TRUE (pipeName.startsWith ("pipe:")) << pipeName;

    const auto listing = scratch.folder.getChildFile ("descriptors.txt");
    // The program gets the path to write its list to as its only argument.
    const auto started = VorristLauncher::startDetached (VORRIST_LIST_DESCRIPTORS_PROGRAM, { listing.getFullPathName() });

    // Waits at most 1000 times 10 ms, about ten seconds, and keeps the descriptors open meanwhile
    // so that they are there to be inherited.
    for (int wait = 0; wait < 1000 && ! listing.existsAsFile(); ++wait)
        juce::Thread::sleep (10);

    ::close (held);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
    // Checked only after the descriptors are closed, because a failing ASSERT leaves the test at
    // once and would keep them open for the tests that follow.
    ASSERT_TRUE (started);
    ASSERT_TRUE (listing.existsAsFile());

    // Input and output go nowhere, standard error stays, nothing else.
    const auto text = listing.loadFileAsString();
    std::map<int, juce::String> targets;

    // Each line is a number, a space and a target: "0 /dev/null" becomes entry 0 with "/dev/null".
    for (const auto& line : juce::StringArray::fromLines (text.trimEnd()))
        targets[line.getIntValue()] = line.fromFirstOccurrenceOf (" ", false, false);

    // The size is checked first because looking up a missing number with [] adds it to the map.
    // For the same reason descriptor 2 is checked with count.
    EXPECT_EQ (targets.size(), 3u) << text;
    EXPECT_EQ (targets[0], "/dev/null") << text;
    EXPECT_EQ (targets[1], "/dev/null") << text;
    EXPECT_TRUE (targets.count (2) == 1) << text;
    // The whole text is searched, so the file would be found under any number, including
    // descriptor 2, whose target is not checked above.
    EXPECT_FALSE (text.contains (heldFile.getFullPathName())) << text;
    EXPECT_FALSE (text.contains (pipeName)) << text;
}

TEST (ButtonWidget, LauncherRevealsOnlyExistingFoldersAsOneArgument)
{
    const TestSupport::ScratchFolder scratch;
    // A legal folder name that a shell would run as a command. The working folder is set to the
    // scratch folder below, so the file "x" would appear there, where the last check looks.
    const auto hostile = scratch.folder.getChildFile ("$(touch x)");
    ASSERT_TRUE (hostile.createDirectory());
    scratch.write ("plain.txt", "text");
    const TestSupport::ScopedWorkingFolder working (scratch.folder);

    StartLog log;
    const VorristLauncher launcher (log.function());

    EXPECT_TRUE (launcher.revealFolder (hostile));
    ASSERT_EQ (log.starts.size(), 1);
    EXPECT_EQ (log.programs[0], "xdg-open");
    EXPECT_EQ (log.starts[0], juce::StringArray { hostile.getFullPathName() });

    // A name that does not exist, an ordinary file and an empty File: each must be refused.
    for (const auto& refused : { scratch.folder.getChildFile ("missing"), scratch.folder.getChildFile ("plain.txt"),
                                 juce::File() })
        EXPECT_FALSE (launcher.revealFolder (refused)) << refused.getFullPathName();

    // Still the one start from the accepted folder, so the refusals did not reach the opener.
    EXPECT_EQ (log.starts.size(), 1) << "nothing more started";

    EXPECT_FALSE (scratch.folder.getChildFile ("x").exists());
}
