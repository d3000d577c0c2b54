// The keyboard display: the keyboard component's layout, scrolling and
// pointer handling, and the widget that lights the notes of `keyPressed`,
// repainting only the keys that changed.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "VorristKeyboardDisplay.h"

#include <set>

namespace
{
namespace ids = VorristIdentifierIds;
using DrawingTest::describe;
using DrawingTest::near;
using EditorTest::LoadedDocument;

// A display keyboard on its own, showing, at a size.
struct ShownKeyboard : MidiKeyboardDisplay
{
    ShownKeyboard (int width, int height)
    {
        setBounds (0, 0, width, height);
        EditorTest::showOnDesktop (*this);
    }

    // A point low on a white key, clear of the black keys.
    juce::Point<float> lowOn (int note) const { return keyRectangle (note).getBottomLeft() + juce::Point<float> (3.0f, -5.0f); }
};

// A widget tree as the parser makes it from one line.
juce::ValueTree treeOf (const juce::String& line)
{
    juce::ValueTree tree ("widget");
    WidgetData::setWidgetState (tree, line, 1);
    return tree;
}

// The widget with the notes it repaints recorded.
struct RepaintSpy : VorristKeyboardDisplay
{
    explicit RepaintSpy (const juce::ValueTree& tree) : VorristKeyboardDisplay (tree, nullptr) {}

    void repaintNote (int note) override
    {
        repainted.insert (note);
        VorristKeyboardDisplay::repaintNote (note);
    }

    std::set<int> repainted;
};

void press (juce::Button& button)
{
    button.triggerClick();
    EditorTest::dispatchPendingMessages();
}

struct ChangeCount : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};
} // namespace

TEST (KeyboardDisplay, ScrollButtonsStepByOctaves)
{
    struct Case
    {
        float from;
        juce::Button& (MidiKeyboardDisplay::*button)();
        float to;
    };

    const Case cases[] {
        { 60.0f, &MidiKeyboardDisplay::getScrollDownButton, 48.0f },
        { 60.0f, &MidiKeyboardDisplay::getScrollUpButton, 72.0f },
        { 50.0f, &MidiKeyboardDisplay::getScrollDownButton, 48.0f },
        { 12.0f, &MidiKeyboardDisplay::getScrollDownButton, 0.0f },
        { 72.0f, &MidiKeyboardDisplay::getScrollUpButton, 84.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.from);
        ShownKeyboard keyboard (400, 100);
        keyboard.setLowestVisibleNote (c.from);
        ASSERT_EQ (keyboard.getLowestVisibleNote(), c.from);
        auto& button = (keyboard.*c.button)();
        ASSERT_TRUE (button.isVisible());

        press (button);
        EXPECT_EQ (keyboard.getLowestVisibleNote(), c.to);
        EXPECT_EQ (keyboard.getScrollOffset(), keyboard.getKeyPosition (static_cast<int> (c.to), 16.0f).getStart());
    }

    // At the bottom the down button hides; pressing it anyway changes
    // nothing and sends nothing.
    ShownKeyboard bottom (400, 100);
    bottom.setLowestVisibleNote (0.0f);
    EXPECT_FALSE (bottom.getScrollDownButton().isVisible());
    EXPECT_TRUE (bottom.getScrollUpButton().isVisible());
    EditorTest::dispatchPendingMessages();
    ChangeCount changes;
    bottom.addChangeListener (&changes);
    press (bottom.getScrollDownButton());
    EXPECT_EQ (bottom.getLowestVisibleNote(), 0.0f);
    EXPECT_EQ (changes.changes, 0);
    bottom.removeChangeListener (&changes);
}

TEST (KeyboardDisplay, LayoutKeepsTheKeysFillingTheLength)
{
    // Every key fits: the keyboard starts at note 0 with no buttons.
    ShownKeyboard small (400, 100);
    small.setLowestVisibleNote (60.0f);
    small.setWhiteKeyWidth (5.0f);
    EXPECT_EQ (small.getLowestVisibleNote(), 0.0f);
    EXPECT_FALSE (small.getScrollDownButton().isVisible());
    EXPECT_FALSE (small.getScrollUpButton().isVisible());

    // Pulled back once, never raised again by a later layout.
    ShownKeyboard pulled (400, 100);
    pulled.setLowestVisibleNote (120.0f);
    EXPECT_EQ (pulled.getLowestVisibleNote(), 86.0f);
    pulled.setWhiteKeyWidth (30.0f);
    EXPECT_EQ (pulled.getLowestVisibleNote(), 86.0f);

    // Without scroll buttons the keyboard begins at note 0.
    ShownKeyboard fixed (400, 100);
    fixed.setLowestVisibleNote (60.0f);
    fixed.setScrollButtonsShown (false);
    EXPECT_EQ (fixed.getLowestVisibleNote(), 0.0f);
    EXPECT_EQ (fixed.getScrollOffset(), 0.0f);
    EXPECT_FALSE (fixed.getScrollDownButton().isVisible());
    EXPECT_FALSE (fixed.getScrollUpButton().isVisible());

    // The wheel moves by delta × key width notes; the whole-number part
    // sets the scroll offset.
    ShownKeyboard wheeled (400, 100);
    wheeled.setLowestVisibleNote (60.0f);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.1f;
    wheeled.mouseWheelMove (EditorTest::makeMouseEvent (wheeled, { 100.0f, 50.0f }, {}), wheel);
    EXPECT_FLOAT_EQ (wheeled.getLowestVisibleNote(), 61.6f);
    EXPECT_EQ (wheeled.getScrollOffset(), wheeled.getKeyPosition (61, 16.0f).getStart());

    // Vertical: low notes at the bottom, black keys along the left edge.
    ShownKeyboard upright (100, 400);
    upright.setKeyboardOrientation (MidiKeyboardDisplay::Orientation::vertical);
    upright.setLowestVisibleNote (60.0f);
    EXPECT_EQ (upright.keyRectangle (60), juce::Rectangle<float> (0.0f, 384.0f, 100.0f, 16.0f));
    const auto sharp = upright.keyRectangle (61);
    EXPECT_EQ (sharp.getX(), 0.0f);
    EXPECT_FLOAT_EQ (sharp.getWidth(), 70.0f);
    EXPECT_NEAR (sharp.getY(), 400.0f - 9.28f - 11.2f, 1.0e-3f);
    EXPECT_NEAR (sharp.getHeight(), 11.2f, 1.0e-3f);
    EXPECT_EQ (upright.getScrollDownButton().getBounds(), juce::Rectangle<int> (0, 388, 100, 12));
}

TEST (KeyboardDisplay, NotesUnderPointsAndTheirLabels)
{
    ShownKeyboard keyboard (400, 100);
    keyboard.setLowestVisibleNote (60.0f);
    ASSERT_TRUE (keyboard.getScrollDownButton().isVisible());

    struct Case
    {
        juce::Point<float> at;
        int note;
    };

    // 60 starts at x 0; C# covers 9.28 to 20.48 down to y 70.
    const Case cases[] {
        { { 14.0f, 90.0f }, 60 },  { { 14.0f, 30.0f }, 61 }, { { 14.0f, 69.9f }, 61 }, { { 14.0f, 70.0f }, 60 },
        { { 17.0f, 90.0f }, 62 },  { { 399.0f, 50.0f }, -1 }, { { 400.0f, 50.0f }, -1 }, { { 30.0f, -1.0f }, -1 },
        // A point on the visible down button hits no key.
        { { 5.0f, 90.0f }, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (keyboard.noteAtPoint (c.at), c.note) << c.at.toString();

    struct Label
    {
        int note;
        int middleC;
        const char* text;
    };

    const Label labels[] {
        { 60, 3, "C3" }, { 72, 3, "C4" }, { 0, 3, "C-2" }, { 60, 4, "C4" }, { 61, 3, "" }, { 62, 3, "" }, { 132, 3, "" },
    };

    for (const auto& label : labels)
    {
        keyboard.setMiddleCOctave (label.middleC);
        EXPECT_EQ (keyboard.getWhiteNoteText (label.note), label.text) << label.note;
    }

    // Pointers are only tracked: hovered and held notes, nothing else.
    keyboard.mouseDown (EditorTest::makeMouseEvent (keyboard, keyboard.lowOn (64)));
    EXPECT_EQ (keyboard.getHeldNote (0), 64);
    EXPECT_EQ (keyboard.getHoveredNote (0), 64);
    keyboard.mouseDrag (EditorTest::makeDragEvent (keyboard, keyboard.lowOn (65), keyboard.lowOn (64)));
    EXPECT_EQ (keyboard.getHeldNote (0), 65);
    keyboard.mouseUp (EditorTest::makeMouseEvent (keyboard, keyboard.lowOn (65)));
    EXPECT_EQ (keyboard.getHeldNote (0), -1);
    EXPECT_EQ (keyboard.getHoveredNote (0), 65);
    keyboard.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (keyboard.getHoveredNote (0), -1);
}

TEST (KeyboardDisplay, LitNotesRepaintOnlyTheKeysThatChanged)
{
    const auto tree = treeOf ("keyboarddisplay bounds(0, 0, 400, 100) keyPressed(60, 64, 67)");
    RepaintSpy display (tree);
    EXPECT_EQ (display.getLitNotes(), juce::Array<int> ({ 60, 64, 67 }));

    struct Case
    {
        juce::var pressed;
        juce::Array<int> lit;
        std::set<int> repainted;
    };

    const Case cases[] {
        { juce::Array<juce::var> { 60 }, { 60 }, { 64, 67 } },
        { juce::Array<juce::var> { 60, 60, 64 }, { 60, 64 }, { 64 } },
        { 62, { 62 }, { 60, 64, 62 } },
        { "70 and more", { 70 }, { 62, 70 } },
        // An empty list keeps the lit notes.
        { juce::Array<juce::var>(), { 70 }, {} },
        { juce::Array<juce::var> { -1, 200 }, { -1, 200 }, { 70 } },
        // No value at all is note 0.
        { juce::var(), { 0 }, { 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pressed.toString());
        display.repainted.clear();
        WidgetData::setProperty (tree, ids::keypressed, c.pressed);
        EXPECT_EQ (display.getLitNotes(), c.lit);
        EXPECT_EQ (display.repainted, c.repainted);
    }

    // Another change of the tree repaints no key.
    display.repainted.clear();
    WidgetData::setProperty (tree, ids::popuptext, "changed");
    EXPECT_TRUE (display.repainted.empty());
}

namespace
{
// The first key shown whole: the lowest visible one or, while the
// scroll-down button shows, the first that starts beyond the button.
int firstWholeKey (MidiKeyboardDisplay& display)
{
    auto key = static_cast<int> (display.getLowestVisibleNote());
    const auto button = display.getScrollDownButton().getBounds().toFloat();

    if (display.getScrollDownButton().isVisible())
        while (key < 127 && (display.isHorizontal() ? display.keyRectangle (key).getX() < button.getRight()
                                                    : display.keyRectangle (key).getBottom() > button.getY()))
            ++key;

    return key;
}
} // namespace

TEST (KeyboardDisplay, SettingsAreReadWhenBuilt)
{
    struct Case
    {
        const char* line;
        int firstWhole;
        float keyWidth;
        bool horizontal;
    };

    const Case cases[] {
        { "keyboarddisplay bounds(0, 0, 400, 100)", 60, 16.0f, true },
        // `value` is limited with the default key width, before `keyWidth`.
        { "keyboarddisplay bounds(0, 0, 400, 100) value(100) keyWidth(30)", 86, 30.0f, true },
        { "keyboarddisplay bounds(0, 0, 400, 100) scrollbars(0) value(60)", 0, 16.0f, true },
        { "keyboarddisplay bounds(0, 0, 100, 400) kind(\"Horizontal\")", 60, 16.0f, false },
        { "keyboarddisplay bounds(0, 0, 100, 400) kind(\"vertical\")", 60, 16.0f, false },
        // No zero-wide keys.
        { "keyboarddisplay bounds(0, 0, 400, 100) keyWidth(0)", 0, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const auto tree = treeOf (c.line);
        VorristKeyboardDisplay display (tree, nullptr);
        EXPECT_EQ (firstWholeKey (display), c.firstWhole);
        EXPECT_EQ (display.getWhiteKeyWidth(), c.keyWidth);
        EXPECT_EQ (display.isHorizontal(), c.horizontal);

        // Later changes of these do nothing; `kind` follows the tree.
        const auto lowest = display.getLowestVisibleNote();
        WidgetData::setProperty (tree, ids::value, 20);
        WidgetData::setProperty (tree, ids::keywidth, 8);
        EXPECT_EQ (display.getLowestVisibleNote(), lowest);
        EXPECT_EQ (display.getWhiteKeyWidth(), c.keyWidth);
        WidgetData::setProperty (tree, ids::kind, c.horizontal ? "vertical" : "horizontal");
        EXPECT_EQ (display.isHorizontal(), ! c.horizontal);
    }
}

// The key `value` names, lit by the orchestra, shows whole beside the
// scroll-down button, as the playing keyboard shows its first key, on a
// display lying flat or upright.
TEST (KeyboardDisplay, TheValueKeyShowsWholeBesideTheScrollButton)
{
    const juce::Colour lit (0xff00ff00);

    for (const auto* line : { "keyboarddisplay bounds(0, 0, 400, 80)", "keyboarddisplay bounds(0, 0, 80, 400) kind(\"vertical\")" })
    {
        SCOPED_TRACE (line);
        const auto tree = treeOf (juce::String (line) + " value(60) keyPressed(60, 64, 67) mouseOverKeyColour(0, 255, 0) "
                                  "arrowBackgroundColour(255, 0, 0) keySeparatorColour(0, 0, 0, 0)");
        VorristKeyboardDisplay display (tree, nullptr);
        ASSERT_TRUE (display.getScrollDownButton().isVisible());

        const auto image = DrawingTest::render (display);
        DrawingTest::keepSnapshot (image, "keyboard-display-first-key-" + juce::String (display.isHorizontal() ? "flat" : "upright"));
        const auto key = display.keyRectangle (60).toNearestInt();
        const auto litPixels = DrawingTest::countPixels (image.getClippedImage (key.reduced (2)),
                                                         [lit] (juce::Colour c) { return near (c, lit, 12); });

        // The black key beside it covers a part; the rest is lit, and none
        // of it lies under the button.
        EXPECT_GT (litPixels, key.reduced (2).getWidth() * key.reduced (2).getHeight() / 3) << key.toString();
        EXPECT_TRUE (display.getLocalBounds().contains (key)) << key.toString();
        EXPECT_EQ (DrawingTest::countPixels (image.getClippedImage (key), DrawingTest::isMostlyRed), 0) << "under the button";
        EXPECT_EQ (firstWholeKey (display), 60);
    }
}

TEST (KeyboardDisplay, LitKeysAsTheEditorShowsThem)
{
    const LoadedDocument loaded ("form size(420, 240) colour(0, 0, 0, 0)\n"
                                 "keyboarddisplay bounds(0, 0, 400, 100) value(48) keyPressed(60, 61) "
                                 "mouseOverKeyColour(255, 0, 0) keyDownColour(0, 255, 0) arrowBackgroundColour(0, 0, 255) "
                                 "arrowColour(255, 255, 255)\n"
                                 "keyboarddisplay bounds(0, 120, 400, 100) value(48)");
    auto editor = loaded.openStandardEditor();
    ASSERT_EQ (editor->getWidgets().size(), 2);
    auto* display = dynamic_cast<VorristKeyboardDisplay*> (editor->getWidgets()[0]);
    ASSERT_NE (display, nullptr);

    auto image = EditorTest::snapshotOf (*editor);
    DrawingTest::keepSnapshot (image, "keyboard-display-lit");
    ASSERT_FALSE (DrawingTest::isBlank (image));

    const auto at = [display] (int note, float depth)
    {
        const auto key = display->keyRectangle (note);
        return juce::Point<int> (juce::roundToInt (key.getCentreX()), juce::roundToInt (depth));
    };

    // The lit white key in the mouse-over colour; the lit black key
    // overlaid with it (an opaque one covers it); the next key as it was.
    const auto white = juce::Colour (0xfff5f5f5);
    DrawingTest::expectProbes (
        image, {
                   { at (60, 90.0f), [] (juce::Colour c) { return DrawingTest::isMostlyRed (c); }, "lit C" },
                   { at (61, 30.0f), [] (juce::Colour c) { return DrawingTest::isMostlyRed (c); }, "lit C#" },
                   { at (62, 90.0f), [white] (juce::Colour c) { return near (c, white, 10); }, "unlit D" },
                   { at (63, 30.0f), [] (juce::Colour c) { return c.getBrightness() < 0.5f; }, "unlit D#" },
                   // The look-and-feel's faint shadow, not a black band.
                   { at (62, 1.0f), [] (juce::Colour c) { return c.getBrightness() > 0.6f; }, "top of D" },
                   { { 5, 10 }, [] (juce::Colour c) { return DrawingTest::isMostlyBlue (c); }, "scroll button" },
               });

    // The orchestra lights another key; the other display stays dark.
    loaded.setWidgetProperty (display->getName(), ids::keypressed, juce::Array<juce::var> { 62 });
    image = EditorTest::snapshotOf (*editor);
    DrawingTest::keepSnapshot (image, "keyboard-display-relit");
    EXPECT_TRUE (near (image.getPixelAt (at (60, 90.0f).x, 90), white, 10));
    EXPECT_TRUE (DrawingTest::isMostlyRed (image.getPixelAt (at (62, 90.0f).x, 90)));
    EXPECT_TRUE (near (image.getPixelAt (at (62, 90.0f).x, 210), white, 10))
        << describe (image.getPixelAt (at (62, 90.0f).x, 210));
}
