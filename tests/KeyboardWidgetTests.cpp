// The playable keyboard: notes played with the mouse reach the orchestra,
// its settings from the widget line and later tree changes, its colours and
// the outlines of pressed keys, as the editor shows them.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "VorristKeyboard.h"

namespace
{
namespace ids = VorristIdentifierIds;
using DrawingTest::describe;
using DrawingTest::near;
using EditorTest::LoadedDocument;
using EditorTest::findWidgetOf;

const juce::File playedKeys = juce::File (VORRIST_TEST_FIXTURES).getChildFile ("keyboards/PlayedKeys.csd");

juce::StringArray keyboardNames (const VorristPluginEditor& editor)
{
    juce::StringArray names;

    for (auto* widget : editor.getWidgets())
        if (dynamic_cast<VorristKeyboard*> (widget) != nullptr)
            names.add (widget->getName());

    return names;
}

// One silent block with no host MIDI.
void processBlock (juce::AudioProcessor& processor)
{
    EngineTest::runSilentBlocks (processor, 1, 64);
}

// A keyboard built alone in an editor, from one widget line.
struct OneKeyboard
{
    explicit OneKeyboard (const juce::String& line)
        : loaded ("form size(500, 400) colour(0, 0, 0, 0)\n" + line), editor (loaded.openStandardEditor())
    {
        EditorTest::showOnDesktop (*editor);
    }

    VorristKeyboard& keyboard() const
    {
        auto* widget = dynamic_cast<VorristKeyboard*> (editor->getWidgets()[0]);
        EXPECT_NE (widget, nullptr);
        return *widget;
    }

    // Any tree change re-applies the orientation, the key width and the
    // colours.
    void changeSomething() const { loaded.setWidgetProperty (keyboard().getName(), ids::popuptext, "changed"); }

    LoadedDocument loaded;
    std::unique_ptr<VorristPluginEditor> editor;
};

// The path's corners, as "M x y", "L x y" and "C x y" (the end of a curve);
// lines and curves that end where they start (square corners) are left out.
juce::StringArray cornersOf (const juce::Path& path)
{
    juce::StringArray corners;
    juce::Point<float> current;
    const auto at = [] (const char* kind, float x, float y)
    { return juce::String (kind) + " " + juce::String (x) + " " + juce::String (y); };

    for (juce::Path::Iterator it (path); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
        {
            corners.add (at ("M", it.x1, it.y1));
            current = { it.x1, it.y1 };
        }
        else if (it.elementType == juce::Path::Iterator::lineTo && juce::Point<float> (it.x1, it.y1) != current)
        {
            corners.add (at ("L", it.x1, it.y1));
            current = { it.x1, it.y1 };
        }
        else if (it.elementType == juce::Path::Iterator::cubicTo && juce::Point<float> (it.x3, it.y3) != current)
        {
            corners.add (at ("C", it.x3, it.y3));
            current = { it.x3, it.y3 };
        }
    }

    return corners;
}
} // namespace

TEST (KeyboardWidget, MousePlayedNotesReachTheNextBlockOnChannelOne)
{
    auto processor = LoadingTest::makeProcessor (playedKeys);
    processor->createCsound (playedKeys, true);
    ASSERT_EQ (processor->inspect().compileResult(), 0);

    TestSupport::ignoreXErrors();
    VorristPluginEditor editor (*processor, WidgetFactory::createStandard());
    EditorTest::showOnDesktop (editor);

    // The second keyboard line builds nothing.
    ASSERT_EQ (keyboardNames (editor).size(), 1);
    auto* keyboard = findWidgetOf<VorristKeyboard> (editor, keyboardNames (editor)[0]);
    ASSERT_NE (keyboard, nullptr);

    // Low on the key, clear of the black keys.
    const auto key = keyboard->getRectangleForKey (60);
    const auto onKey = juce::Point<float> (key.getCentreX(), key.getBottom() - 5.0f);
    EXPECT_EQ (EditorTest::clickAt (editor, editor.getLocalPoint (keyboard, onKey).toInt()), keyboard);
    EXPECT_TRUE (processor->getKeyboardState().isNoteOn (1, 60));

    processBlock (*processor);
    EXPECT_EQ (EngineTest::getControl (*processor, "onNote"), 60.0);
    EXPECT_EQ (EngineTest::getControl (*processor, "onChannel"), 1.0);
    EXPECT_EQ (EngineTest::getControl (*processor, "offNote"), 0.0);

    keyboard->mouseUp (EditorTest::makeMouseEvent (*keyboard, onKey));
    EXPECT_FALSE (processor->getKeyboardState().isNoteOn (1, 60));

    processBlock (*processor);
    EXPECT_EQ (EngineTest::getControl (*processor, "offNote"), 60.0);
    EXPECT_EQ (EngineTest::getControl (*processor, "offChannel"), 1.0);

    // A host note shows as pressed once the message thread takes it: drawn
    // in the key-down colour (over the white key).
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (2, 64, 0.5f), 0);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    processor->processBlock (buffer, host);
    processor->serviceAudioThreadRequests();

    const auto image = keyboard->createComponentSnapshot (keyboard->getLocalBounds());
    const auto e = keyboard->getRectangleForKey (64);
    const auto down = image.getPixelAt (juce::roundToInt (e.getCentreX()), juce::roundToInt (e.getBottom() - 10.0f));
    EXPECT_TRUE (near (down, juce::Colour (0xfff5f5f5).overlaidWith (juce::Colour (0x80ffff00)), 8)) << describe (down);
}

namespace
{
// The first key shown whole: the lowest visible one or, while the
// scroll-down arrow shows (as it does above the range's start), the first
// one that starts beyond the arrow.
int firstWholeKey (const VorristKeyboard& keyboard)
{
    const auto lowest = keyboard.getLowestVisibleKey();
    const auto arrow = static_cast<float> (keyboard.getScrollButtonWidth());
    auto key = lowest;

    if (lowest > keyboard.getRangeStart())
        while (key < 127 && keyboard.getKeyStartPosition (key) - keyboard.getKeyStartPosition (lowest) < arrow)
            ++key;

    return key;
}
} // namespace

TEST (KeyboardWidget, SettingsFromTheLineAndAfterATreeChange)
{
    struct Case
    {
        const char* line;
        bool horizontal;
        float keyWidth;
        float keyWidthAfterChange;
        int firstWholeKey;
        int rangeStart;
    };

    const Case cases[] {
        { "keyboard bounds(0, 0, 400, 80)", true, 16.0f, 16.0f, 60, 0 },
        { "keyboard bounds(0, 0, 400, 80) kind(\"vertical\")", false, 16.0f, 16.0f, 60, 0 },
        { "keyboard bounds(0, 0, 80, 400) kind(\"Horizontal\")", false, 16.0f, 16.0f, 60, 0 },
        { "keyboard bounds(0, 0, 400, 80) keyWidthScale(0.1)", true, 40.0f, 16.0f, 60, 0 },
        { "keyboard bounds(0, 0, 400, 80) keyWidth(12.7)", true, 12.7f, 12.0f, 60, 0 },
        { "keyboard bounds(0, 0, 400, 80) keyWidth(0.4)", true, 1.0f, 1.0f, 0, 0 },
        // No key width of 0 reaches the framework, built or changed.
        { "keyboard bounds(0, 0, 400, 80) keyWidth(0)", true, 1.0f, 1.0f, 0, 0 },
        { "keyboard bounds(0, 0, 0, 80) keyWidthScale(0.5)", true, 1.0f, 16.0f, 60, 0 },
        { "keyboard bounds(0, 0, 400, 80) scrollbars(0) value(36)", true, 16.0f, 16.0f, 36, 36 },
        { "keyboard bounds(0, 0, 400, 80) scrollbars(0) value(200)", true, 16.0f, 16.0f, 127, 127 },
        { "keyboard bounds(0, 0, 400, 80) scrollbars(0) value(-5)", true, 16.0f, 16.0f, 0, 0 },
        // Scrolled as far as the keys still fill the keyboard (from 86,
        // under the arrow).
        { "keyboard bounds(0, 0, 400, 80) value(120)", true, 16.0f, 16.0f, 88, 0 },
        // A value whose key below is black: the keys start a white key lower.
        { "keyboard bounds(0, 0, 400, 80) value(62)", true, 16.0f, 16.0f, 62, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const OneKeyboard built (c.line);
        auto& keyboard = built.keyboard();

        EXPECT_EQ (keyboard.isHorizontal(), c.horizontal);
        EXPECT_EQ (keyboard.getOrientation() == juce::KeyboardComponentBase::verticalKeyboardFacingRight,
                   ! c.horizontal);
        EXPECT_FLOAT_EQ (keyboard.getKeyWidth(), c.keyWidth);
        EXPECT_EQ (firstWholeKey (keyboard), c.firstWholeKey);
        EXPECT_EQ (keyboard.getRangeStart(), c.rangeStart);
        EXPECT_EQ (keyboard.getRangeEnd(), 127);
        EXPECT_TRUE (keyboard.getWantsKeyboardFocus());
        EXPECT_TRUE (keyboard.getMouseClickGrabsKeyboardFocus());

        // Read once: later changes of these leave the keyboard as it is.
        const auto lowest = keyboard.getLowestVisibleKey();
        built.loaded.setWidgetProperty (keyboard.getName(), ids::value, 12);
        built.loaded.setWidgetProperty (keyboard.getName(), ids::middlec, 5);
        EXPECT_EQ (keyboard.getOctaveForMiddleC(), 3);

        built.changeSomething();
        EXPECT_FLOAT_EQ (keyboard.getKeyWidth(), c.keyWidthAfterChange);
        EXPECT_EQ (keyboard.isHorizontal(), c.horizontal);

        if (c.keyWidthAfterChange == c.keyWidth)
        {
            EXPECT_EQ (keyboard.getLowestVisibleKey(), lowest);
        }
    }

    const OneKeyboard labelled ("keyboard bounds(0, 0, 400, 80) middleC(4)");
    EXPECT_EQ (labelled.keyboard().getOctaveForMiddleC(), 4);

    // `kind` follows the tree.
    const OneKeyboard turned ("keyboard bounds(0, 0, 400, 80)");
    turned.loaded.setWidgetProperty (turned.keyboard().getName(), ids::kind, "vertical");
    EXPECT_FALSE (turned.keyboard().isHorizontal());
    turned.loaded.setWidgetProperty (turned.keyboard().getName(), ids::kind, "horizontal");
    EXPECT_TRUE (turned.keyboard().isHorizontal());
}

TEST (KeyboardWidget, ColoursGoUnderTheFrameworkIds)
{
    const OneKeyboard built ("keyboard bounds(0, 0, 400, 80) whiteNoteColour(250, 250, 200) blackNoteColour(20, 0, 60) "
                             "arrowColour(255, 0, 0) arrowBackgroundColour(0, 0, 255) keySeparatorColour(0, 128, 0) "
                             "mouseOverKeyColour(255, 0, 255) keyDownColour(0, 255, 255) fontColour(128, 0, 0) "
                             "mouseDownKeyOutlineColour(255, 128, 0)");
    auto& keyboard = built.keyboard();
    using Keys = juce::MidiKeyboardComponent;
    using Buttons = juce::KeyboardComponentBase;

    std::pair<int, juce::uint32> expected[] {
        { Keys::whiteNoteColourId, 0xfffafac8 },
        { Keys::blackNoteColourId, 0xff14003c },
        { Buttons::upDownButtonArrowColourId, 0xffff0000 },
        { Buttons::upDownButtonBackgroundColourId, 0xff0000ff },
        { Keys::keySeparatorLineColourId, 0xff008000 },
        { Keys::mouseOverKeyOverlayColourId, 0xffff00ff },
        { Keys::keyDownOverlayColourId, 0xff00ffff },
        { Keys::textLabelColourId, 0xff800000 },
        { Keys::shadowColourId, 0x00000000 },
    };

    const auto check = [&keyboard, &expected]
    {
        for (const auto& [id, argb] : expected)
        {
            EXPECT_TRUE (keyboard.isColourSpecified (id)) << std::hex << id;
            EXPECT_EQ (keyboard.findColour (id), juce::Colour (argb)) << std::hex << id;
        }

        EXPECT_EQ (keyboard.getOutlineColour(), juce::Colour (0xffff8000));
    };

    check();

    // Every tree change applies them again, a new one among them.
    built.loaded.setWidgetProperty (keyboard.getName(), ids::arrowcolour, "ff00ff00");
    expected[2].second = 0xff00ff00;
    check();
}

TEST (KeyboardWidget, OutlinesOfPressedKeys)
{
    // 80 pixels high, 20-pixel keys, the range from note 36 at x 0.
    const OneKeyboard built ("keyboard bounds(0, 0, 400, 80) keyWidth(20) scrollbars(0) value(36) outlineThickness(1)");
    auto& keyboard = built.keyboard();

    struct Case
    {
        int note;
        juce::StringArray corners;
    };

    const Case cases[] {
        // The notch under C#: down x 293 to depth 56, a concave corner of 10.
        { 60, { "M 280 0", "L 293 0", "L 293 46", "C 303 56", "L 300 56", "L 300 80", "L 280 80", "L 280 0" } },
        // Notches of 7 on both sides.
        { 62, { "M 307 0", "L 313 0", "L 313 46", "C 323 56", "L 320 56", "L 320 80", "L 300 80", "L 300 56",
                "L 297 56", "C 307 46", "L 307 0" } },
        { 64, { "M 327 0", "L 340 0", "L 340 80", "L 320 80", "L 320 56", "L 317 56", "C 327 46", "L 327 0" } },
        // Rounded outer corners on the left of note 53, on the right of 83.
        { 53, { "M 210 0", "L 213 0", "L 213 46", "C 223 56", "L 220 56", "L 220 80", "L 215 80", "C 200 65",
                "L 200 15", "C 215 0" } },
        { 83, { "M 547 0", "L 545 0", "C 560 15", "L 560 65", "C 545 80", "L 540 80", "L 540 56", "L 537 56",
                "C 547 46", "L 547 0" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        const auto corners = cornersOf (keyboard.getNoteOutline (c.note, keyboard.getRectangleForKey (c.note)));
        EXPECT_EQ (corners.joinIntoString (" | "), c.corners.joinIntoString (" | "));
    }

    // A black key: its box, centred on the next key's left edge, with its
    // bottom corners rounded by 10.
    const auto box = keyboard.getBlackNoteOutlineArea (61, keyboard.getRectangleForKey (61));
    EXPECT_EQ (box, juce::Rectangle<float> (293.0f, 0.0f, 14.0f, 56.0f));
    EXPECT_EQ (cornersOf (keyboard.getNoteOutline (61, box)).joinIntoString (" | "),
               "M 293 0 | L 307 0 | L 307 46 | C 297 56 | L 303 56 | C 293 46 | L 293 0");
    EXPECT_EQ (keyboard.getNoteOutline (61, box).getBounds(), box);

    // `blackNoteWidth` narrows the outline, not the key.
    const OneKeyboard narrow ("keyboard bounds(0, 0, 400, 80) keyWidth(20) scrollbars(0) value(36) "
                              "blackNoteWidth(0.5)");
    EXPECT_EQ (narrow.keyboard().getBlackNoteOutlineArea (61, narrow.keyboard().getRectangleForKey (61)),
               juce::Rectangle<float> (295.0f, 0.0f, 10.0f, 56.0f));
    EXPECT_FLOAT_EQ (narrow.keyboard().getRectangleForKey (61).getWidth(), 14.0f);

    // On a vertical keyboard the notch depth comes from the neighbouring
    // black key's place; E, the first key of this range, has its neighbour
    // outside the range.
    const OneKeyboard vertical ("keyboard bounds(0, 0, 80, 400) kind(\"vertical\") keyWidth(20) scrollbars(0) "
                                "value(40)");
    const auto e = vertical.keyboard().getRectangleForKey (40);
    EXPECT_EQ (e, juce::Rectangle<float> (0.0f, 380.0f, 80.0f, 20.0f));
    EXPECT_FALSE (vertical.keyboard().getNoteOutline (40, e).isEmpty());
}

TEST (KeyboardWidget, KeysAsTheEditorShowsThem)
{
    // Keys 20 pixels wide, note 48 the first shown whole.
    const OneKeyboard built (
        "keyboard bounds(0, 0, 400, 80) keyWidth(20) value(48) outlineThickness(5) "
        "mouseDownKeyOutlineColour(255, 0, 0) keyDownColour(0, 0, 255) mouseOverKeyColour(0, 255, 0) "
        "arrowBackgroundColour(0, 0, 255) keySeparatorColour(0, 0, 0, 0)");
    auto& keyboard = built.keyboard();
    ASSERT_EQ (firstWholeKey (keyboard), 48);
    const auto x60 = juce::roundToInt (keyboard.getRectangleForKey (60).getX());
    const auto x62 = juce::roundToInt (keyboard.getRectangleForKey (62).getX());
    const auto x64 = juce::roundToInt (keyboard.getRectangleForKey (64).getX());

    // 60 and 61 held, 64 under the mouse.
    built.loaded.processor->getKeyboardState().noteOn (1, 60, 1.0f);
    built.loaded.processor->getKeyboardState().noteOn (1, 61, 1.0f);
    keyboard.mouseMove (EditorTest::makeMouseEvent (keyboard, { static_cast<float> (x64 + 10), 70.0f }, {}));

    const auto image = EditorTest::snapshotOf (*built.editor);
    DrawingTest::keepSnapshot (image, "keyboard-pressed-and-hovered");
    ASSERT_FALSE (DrawingTest::isBlank (image));

    const auto isRed = [] (juce::Colour c) { return DrawingTest::isMostlyRed (c); };
    const auto pixel = [&image] (int x, int y) { return image.getPixelAt (x, y); };

    // The pressed key: key-down colour inside, a 2-pixel outline (whatever
    // `outlineThickness` says) along its left edge.
    EXPECT_TRUE (near (pixel (x60 + 5, 40), juce::Colour (0xff0000ff), 10)) << describe (pixel (x60 + 5, 40));
    EXPECT_TRUE (isRed (pixel (x60, 40))) << describe (pixel (x60, 40));
    EXPECT_FALSE (isRed (pixel (x60 + 2, 40))) << describe (pixel (x60 + 2, 40));
    EXPECT_EQ (DrawingTest::areaWhere (image, { x60 - 3, 40, 8, 1 }, isRed).getWidth(), 2);

    // The key under the mouse: the mouse-over colour; the key between, as
    // it is; the held black key outlined in red.
    EXPECT_TRUE (near (pixel (x64 + 10, 70), juce::Colour (0xff00ff00), 10)) << describe (pixel (x64 + 10, 70));
    EXPECT_TRUE (near (pixel (x62 + 10, 70), juce::Colour (0xfff5f5f5), 10)) << describe (pixel (x62 + 10, 70));
    EXPECT_TRUE (DrawingTest::areaWhere (image, { x62 - 10, 0, 20, 60 }, isRed).getHeight() >= 50);

    // No shadow along the top edge; the scroll buttons in
    // `arrowBackgroundColour`.
    EXPECT_TRUE (near (pixel (x62 + 10, 1), juce::Colour (0xfff5f5f5), 10)) << describe (pixel (x62 + 10, 1));
    EXPECT_TRUE (DrawingTest::isMostlyBlue (pixel (5, 10))) << describe (pixel (5, 10));
}

// The key `value` names, held, is lit whole beside the scroll-down arrow,
// on a keyboard lying flat or upright.
TEST (KeyboardWidget, TheFirstKeyShowsWholeBesideTheScrollArrow)
{
    const juce::Colour down (0xff0000ff), over (0xff00ff00);

    for (const auto* line : { "keyboard bounds(0, 0, 400, 80)", "keyboard bounds(0, 0, 80, 400) kind(\"vertical\")" })
    {
        SCOPED_TRACE (line);
        const OneKeyboard built (juce::String (line) + " value(60) keyDownColour(0, 0, 255) mouseOverKeyColour(0, 255, 0) "
                                 "arrowBackgroundColour(255, 0, 0) keySeparatorColour(0, 0, 0, 0)");
        auto& keyboard = built.keyboard();
        built.loaded.processor->getKeyboardState().noteOn (1, 60, 1.0f);

        const auto image = DrawingTest::render (keyboard);
        DrawingTest::keepSnapshot (image, "keyboard-first-key-" + juce::String (keyboard.isHorizontal() ? "flat" : "upright"));
        const auto key = keyboard.getRectangleForKey (60).toNearestInt();
        const auto lit = DrawingTest::countPixels (image.getClippedImage (key.reduced (2)),
                                                   [down] (juce::Colour c) { return DrawingTest::near (c, down, 12); });

        // The black key beside it covers a part; the rest is lit.
        EXPECT_GT (lit, key.reduced (2).getWidth() * key.reduced (2).getHeight() / 3) << key.toString();
        EXPECT_TRUE (keyboard.getLocalBounds().contains (key)) << key.toString();
        EXPECT_EQ (DrawingTest::countPixels (image.getClippedImage (key), DrawingTest::isMostlyRed), 0) << "under the arrow";
        built.loaded.processor->getKeyboardState().allNotesOff (1);
    }
}

TEST (KeyboardWidget, SeparatorsAndRimsFollowTheLineThickness)
{
    struct Case
    {
        float lineThickness;
        int note;
        juce::Array<int> separatorColumns;
        bool rim;
    };

    // A white key drawn at x 20 to 40; the last key (127) also gets a strip
    // beyond its right edge.
    const Case cases[] {
        { 1.0f, 60, { 20 }, true },
        { 3.0f, 60, { 20, 21, 22 }, true },
        { 2.0f, 127, { 20, 21, 40, 41 }, true },
        { 0.0f, 60, {}, false },
        { 0.0f, 127, {}, false },
        { -1.0f, 60, {}, false },
    };

    const auto blue = juce::Colour (0xff0000ff);
    const auto isBlue = [] (juce::Colour c) { return DrawingTest::isMostlyBlue (c); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.lineThickness) + " " + juce::String (c.note));
        const OneKeyboard built ("keyboard bounds(0, 0, 400, 80) keySeparatorColour(0, 0, 255) lineThickness("
                                 + juce::String (c.lineThickness) + ")");
        auto& keyboard = built.keyboard();

        const auto white = DrawingTest::drawInto (60, 80, [&] (juce::Graphics& g)
        { keyboard.drawWhiteNote (c.note, g, { 20.0f, 0.0f, 20.0f, 80.0f }, false, false, blue, juce::Colours::black); });

        juce::Array<int> columns;

        for (int x = 0; x < white.getWidth(); ++x)
            if (isBlue (white.getPixelAt (x, 10)))
                columns.add (x);

        EXPECT_EQ (columns, c.separatorColumns);

        // A black key's rim shows only outside the key (half a pixel of a
        // 1-pixel line).
        const auto black = DrawingTest::drawInto (60, 80, [&] (juce::Graphics& g)
        { keyboard.drawBlackNote (61, g, { 20.0f, 10.0f, 14.0f, 56.0f }, false, false, juce::Colours::black); });
        const auto outside = black.getPixelAt (19, 30);

        EXPECT_EQ (outside.getAlpha() > 100, c.rim) << describe (outside);
        EXPECT_TRUE (outside.isTransparent() || outside.getBlue() > 200) << describe (outside);
        EXPECT_TRUE (near (black.getPixelAt (20, 30), juce::Colours::black)) << describe (black.getPixelAt (20, 30));
    }
}

TEST (KeyboardWidget, DraggingMovesThePlayedNote)
{
    const OneKeyboard built ("keyboard bounds(0, 0, 400, 80) value(48)");
    auto& keyboard = built.keyboard();
    auto& state = built.loaded.processor->getKeyboardState();
    const auto low = [&keyboard] (int note)
    { return keyboard.getRectangleForKey (note).getBottomLeft() + juce::Point<float> (3.0f, -5.0f); };

    keyboard.mouseDown (EditorTest::makeMouseEvent (keyboard, low (60)));
    EXPECT_TRUE (state.isNoteOn (1, 60));

    keyboard.mouseDrag (EditorTest::makeDragEvent (keyboard, low (62), low (60)));
    EXPECT_FALSE (state.isNoteOn (1, 60));
    EXPECT_TRUE (state.isNoteOn (1, 62));

    keyboard.mouseUp (EditorTest::makeMouseEvent (keyboard, low (62)));
    EXPECT_FALSE (state.isNoteOn (1, 62));
}
