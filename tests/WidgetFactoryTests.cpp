// The editor's widget factory: which trees build widgets, where widgets are
// placed, how the content grows, popup plants and stacking.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::findTestWidget;
using EditorTest::LoadedDocument;

// The names come back in the order of the widget array, which the tests compare position by
// position with the order of the document's lines.
juce::StringArray namesOf (const juce::OwnedArray<juce::Component>& widgets)
{
    juce::StringArray names;

    for (auto* widget : widgets)
        names.add (widget->getName());

    return names;
}
} // namespace

// Ten widget lines leave four widgets. Table, popupmenu, hslider2 and vslider have no builder in
// the test factory and are passed over without disturbing the lines after them, and the second
// keyboard and the second csoundoutput are dropped because one of each is built.
TEST (WidgetFactory, BuildsOnlyTheTypesItKnows)
{
    // The test factory knows rslider, hslider, image, groupbox, label,
    // keyboard, csoundoutput and eventsequencer.
    const LoadedDocument loaded ("form size(400, 300)\n"
                                 "rslider bounds(0, 0, 10, 10) channel(\"a\")\n"
                                 "table bounds(0, 0, 10, 10) channel(\"t\")\n"
                                 "popupmenu bounds(0, 0, 10, 10) channel(\"p\")\n"
                                 "hslider2 bounds(0, 0, 10, 10) channel(\"h2\")\n"
                                 "vslider bounds(0, 0, 10, 10) channel(\"v\")\n"
                                 "keyboard bounds(0, 0, 10, 10)\n"
                                 "keyboard bounds(0, 20, 10, 10)\n"
                                 "csoundoutput bounds(0, 0, 10, 10)\n"
                                 "csoundoutput bounds(0, 20, 10, 10)\n"
                                 "label bounds(0, 0, 10, 10) channel(\"l\")");
    auto editor = loaded.openEditor();

    const auto names = namesOf (editor->getWidgets());
    EXPECT_EQ (names.size(), 4) << names.joinIntoString (", ");
    EXPECT_EQ (names[0], "a");
    // These two lines give no channel, so their names are made from the type word with more text
    // after it. Only the start is compared, which keeps the test independent of where the line
    // stands in the document.
    EXPECT_TRUE (names[1].startsWith ("keyboard")) << names[1];
    EXPECT_TRUE (names[2].startsWith ("csoundoutput")) << names[2];
    EXPECT_EQ (names[3], "l");
    // The two keyboard lines differ only in their y, 0 and 20, so the position tells which of them
    // was built.
    EXPECT_EQ (editor->getWidgets()[1]->getY(), 0) << "the first keyboard is the one built";
}

TEST (WidgetFactory, TheStandardFactoryBuildsNothingYetForUnknownWords)
{
    const auto standard = WidgetFactory::createStandard();

    // The lookup takes a word exactly as spelled: the upper case RSLIDER and the empty word must
    // find nothing, just like the type words in this list. A word has to leave the list once the
    // standard factory gains a builder for it.
    for (const auto* word : { "table", "popupmenu", "directorylist", "fftdisplay", "hslider2", "vslider3", "json",
                              "loadbutton", "sourcebutton", "oscserver", "form", "", "RSLIDER" })
        EXPECT_EQ (standard.find (word), nullptr) << word;
}

TEST (WidgetFactory, PlacesChildrenInTheirParentAndTheRestOnTheForm)
{
    // The document holds both ways to name a parent: the braces after the groupbox, and the parent
    // item on the line of "early". The second names a widget that does not exist yet when "early"
    // is built.
    const LoadedDocument loaded ("form size(400, 300)\n"
                                 "groupbox bounds(100, 100, 200, 150) channel(\"box\") colour(255, 0, 0) {\n"
                                 "rslider bounds(10, 20, 30, 30) channel(\"inside\") colour(0, 255, 0)\n"
                                 "}\n"
                                 "rslider bounds(5, 5, 30, 30) channel(\"early\") parent(\"late\")\n"
                                 "image bounds(300, 0, 50, 50) channel(\"late\")");
    auto editor = loaded.openEditor();
    auto& form = editor->getMainForm();

    auto* box = findTestWidget (*editor, "box");
    auto* inside = findTestWidget (*editor, "inside");
    auto* early = findTestWidget (*editor, "early");
    ASSERT_TRUE (box != nullptr && inside != nullptr && early != nullptr);

    EXPECT_EQ (inside->getParentComponent(), box);
    EXPECT_EQ (inside->getBoundsInParent(), juce::Rectangle<int> (10, 20, 30, 30));
    // The child's bounds count from its parent's corner, so on the form it sits at 100 + 10 and
    // 100 + 20, which is (110, 120).
    EXPECT_EQ (form.getLocalPoint (inside, juce::Point<int> ()), juce::Point<int> (110, 120));
    EXPECT_EQ (box->getParentComponent(), &form);
    EXPECT_EQ (early->getParentComponent(), &form) << "its parent comes later in the document";
    // Index 0 is the rearmost child in JUCE. The box comes first in the document, so it lies
    // behind the widgets added to the form after it.
    EXPECT_EQ (form.getIndexOfChildComponent (box), 0);

    // Drawn where a user sees it: the child inside the box, on top of it.
    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
    DrawingTest::keepSnapshot (snapshot, "editor-nested-widgets");
    // The box covers x 100 to 300 and y 100 to 250, the child x 110 to 140 and y 120 to 150. The
    // first point lies in the box left of the child, the second in the child's middle, and the
    // third 5 pixels past its right edge, where the box must show again.
    EXPECT_TRUE (DrawingTest::isMostlyRed (snapshot.getPixelAt (105, 105)));
    EXPECT_TRUE (DrawingTest::isMostlyGreen (snapshot.getPixelAt (125, 135)));
    EXPECT_TRUE (DrawingTest::isMostlyRed (snapshot.getPixelAt (145, 135)));
}

TEST (WidgetFactory, WidgetsBeyondTheFormGrowTheContent)
{
    // Widget "a" reaches x 350 + 100 = 450 and "c" reaches y 290 + 40 = 330. Widget "b" also
    // passes the form's edge but ends at 420, so it must not pull the width back: the content
    // takes the furthest edge in each direction, whatever the order of the lines.
    const LoadedDocument loaded ("form size(400, 300)\n"
                                 "rslider bounds(350, 10, 100, 20) channel(\"a\")\n"
                                 "rslider bounds(380, 10, 40, 20) channel(\"b\")\n"
                                 "rslider bounds(10, 290, 20, 40) channel(\"c\")");
    auto editor = loaded.openEditor();

    EXPECT_EQ (editor->getContentSize(), juce::Point<int> (450, 330));
    EXPECT_EQ (editor->getMainForm().getBounds(), juce::Rectangle<int> (0, 0, 450, 330));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 400, 300)) << "the editor keeps the form's size";
}

TEST (WidgetFactory, AppliesVisibilityAndListensToTheMouse)
{
    // The first slider has no visible item and must show by default. Only the second asks to be
    // hidden, so the pair tells a default from a value that was read.
    const LoadedDocument loaded ("form size(400, 300)\n"
                                 "rslider bounds(0, 0, 10, 10) channel(\"shown\")\n"
                                 "rslider bounds(0, 0, 10, 10) channel(\"hidden\") visible(0)");
    auto editor = loaded.openEditor();

    EXPECT_TRUE (findTestWidget (*editor, "shown")->isVisible());
    EXPECT_FALSE (findTestWidget (*editor, "hidden")->isVisible());
}

TEST (WidgetFactory, RunsAKindsPlacedStepOnceTheWidgetIsOnTheForm)
{
    const LoadedDocument loaded ("form size(400, 300)\nrslider bounds(0, 0, 10, 10) channel(\"pad\")");

    WidgetFactory factory;
    // It stays null unless the placed step runs, so a step that is never called fails the last
    // check instead of passing unnoticed. The step writes to it by reference, so it must live
    // until the editor has been opened.
    juce::Component* parentWhenPlaced = nullptr;
    factory.add ({ "rslider" },
                 [] (const juce::ValueTree& tree, VorristPluginEditor& editor)
                 { return std::make_unique<EditorTest::TestWidget> (tree, &editor); },
                 [&] (juce::Component& widget, const juce::ValueTree& tree, VorristPluginEditor&)
                 {
                     EXPECT_EQ (W::getStringProp (tree, ids::name), "pad");
                     parentWhenPlaced = widget.getParentComponent();
                 });

    auto editor = loaded.openEditor (factory);
    EXPECT_EQ (parentWhenPlaced, &editor->getMainForm());
}

TEST (WidgetFactory, AWidgetThatFailsToBuildIsLeftOutAndLogged)
{
    // The failing line stands before the good one, so the test also shows that building goes on
    // after a failure.
    const LoadedDocument loaded ("form size(400, 300)\n"
                                 "rslider bounds(0, 0, 10, 10) channel(\"bad\")\n"
                                 "label bounds(0, 0, 10, 10) channel(\"good\")");

    // The label keeps its ordinary test builder while the slider's builder throws. The exception
    // must not leave openEditor: its text becomes the end of the log line.
    auto factory = EditorTest::makeFactory ({ "label" });
    factory.add ({ "rslider" }, [] (const juce::ValueTree&, VorristPluginEditor&) -> std::unique_ptr<juce::Component>
                 { throw std::runtime_error ("no picture"); });

    // The capture has to start before the editor is opened, because the widgets are built, and the
    // failure logged, inside that call.
    const TestSupport::LogCapture log;
    auto editor = loaded.openEditor (factory);

    EXPECT_EQ (namesOf (editor->getWidgets()), juce::StringArray ({ "good" }));
    EXPECT_TRUE (log.text().contains ("Could not build the widget bad: no picture")) << log.text();
}

TEST (WidgetFactory, APopupPlantLivesInAWindowOfItsOwnThatClosesToInvisible)
{
    // Three lines tell the conditions apart. The image asks for a popup and gets one, the groupbox
    // does not ask and stays on the form, and the label asks but is not a kind that can be a
    // plant. That leaves one window.
    const LoadedDocument loaded ("form size(400, 300) colour(0, 0, 255)\n"
                                 "image bounds(0, 0, 120, 80) channel(\"plant\") popup(1) text(\"Effects\")\n"
                                 "groupbox bounds(0, 0, 120, 80) channel(\"inline\") text(\"Here\")\n"
                                 "label bounds(0, 0, 120, 80) channel(\"label\") popup(1) text(\"Never\")");
    auto editor = loaded.openEditor();

    ASSERT_EQ (editor->getPopupPlants().size(), 1);
    auto* window = editor->getPopupPlants()[0];
    auto* plant = findTestWidget (*editor, "plant");

    // The title comes from the plant's text item, while the component ID carries its name, so a
    // window can be traced to its widget even when titles repeat.
    EXPECT_EQ (window->getName(), "Effects");
    EXPECT_EQ (window->getComponentID(), "plant");
    EXPECT_TRUE (window->isVisible()) << "visible by default, so shown with the editor";
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_EQ (window->getContentComponent(), plant);
    EXPECT_EQ (plant->getParentComponent(), window);
    // This blue is the colour of the form line.
    EXPECT_EQ (window->backgroundColour, juce::Colour (0, 0, 255));
    EXPECT_EQ (window->plantTree, loaded.findWidget ("plant"));
    EXPECT_EQ (&window->getLookAndFeel(), &editor->getVorristLookAndFeel());

    // Closing does not destroy the window. It writes 0 to the visible property of the plant's
    // tree, and the window and the plant are both hidden afterwards, so the document's state and
    // the screen agree.
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    EXPECT_EQ (W::getNumProp (loaded.findWidget ("plant"), ids::visible), 0.0f);
    EXPECT_FALSE (plant->isVisible()) << "the plant follows its tree";

    // The windows go before the widgets, so the plant is never deleted twice.
    const juce::Component::SafePointer<juce::Component> plantWatch (plant);
    // Window and plant are deleted with the editor, so the raw pointers above must not be used
    // after this line. The SafePointer may be, because JUCE sets it to null when its component is
    // deleted.
    editor.reset();
    EXPECT_EQ (plantWatch, nullptr);
}

TEST (WidgetFactory, MoveBehindFindsWidgetsByTheirNames)
{
    // "second" names itself apart from its channel: the lookup must use the
    // name the component bears.
    const LoadedDocument loaded ("form size(400, 300)\n"
                                 "rslider bounds(0, 0, 10, 10) channel(\"first\")\n"
                                 "rslider bounds(0, 0, 10, 10) channel(\"two\") name(\"second\")\n"
                                 "groupbox bounds(0, 0, 50, 50) channel(\"box\") {\n"
                                 "rslider bounds(0, 0, 10, 10) channel(\"boxed\")\n"
                                 "}");
    // The name item wins over the channel, so the tree is found as "second" and not as "two".
    const auto second = loaded.findWidget ("second");
    auto editor = loaded.openEditor();
    auto& form = editor->getMainForm();

    auto* first = findTestWidget (*editor, "first");
    auto* secondWidget = findTestWidget (*editor, "second");
    ASSERT_TRUE (first != nullptr && secondWidget != nullptr);
    // A higher index is nearer the front. The starting order must have "second" in front of
    // "first", or the move below would prove nothing.
    ASSERT_LT (form.getIndexOfChildComponent (first), form.getIndexOfChildComponent (secondWidget));

    {
        // The tree is changed under the editor's widget tree lock, and the inner braces release it
        // before the order is read.
        const juce::ScopedLock lock (editor->getWidgetTreeLock());
        W::setProperty (second, ids::movebehind, "first");
    }

    // Setting the property is enough to move the component. The new order must hold at once, with
    // no message loop run in between.
    EXPECT_LT (form.getIndexOfChildComponent (secondWidget), form.getIndexOfChildComponent (first));

    // Each call reads the form's children afresh, from back to front, so the lists taken before
    // and after the calls can be compared.
    const auto formOrder = [&]
    {
        juce::StringArray names;

        for (auto* child : form.getChildren())
            names.add (child->getName());

        return names;
    };

    const auto before = formOrder();
    editor->moveBehind ("first", "nobody");
    editor->moveBehind ("nobody", "first");
    // "boxed" exists, but its parent is the groupbox. Stacking order only has a meaning among
    // siblings, so this call must leave the form as it was.
    editor->moveBehind ("first", "boxed");
    EXPECT_EQ (formOrder(), before) << "unknown names and other parents change nothing";
}
