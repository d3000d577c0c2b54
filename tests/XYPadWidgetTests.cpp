// The XY pad: the layout of its area, the two mapping rules between ball and
// values, press, drag and throw, tree values that move the ball only, its
// value labels, the drawing, and pads whose range or area leaves the rules
// nothing to divide by.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "HostRecorder.h"
#include "VorristXYPad.h"

#include <cmath>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
using EditorTest::LoadedDocument;

// A pad of 200 × 200 at (10, 10): its area is (4, 4, 192, 166), the ball's
// corner travels 168 pixels across and 142 down while the values run
// through their ranges.
juce::String padDocument (const juce::String& items)
{
    return "form size(300, 300)\nxypad bounds(10, 10, 200, 200) channel(\"x\", \"y\") " + items;
}

VorristXYPad* findPad (const VorristPluginEditor& editor, const LoadedDocument& loaded, const char* channel = "x")
{
    return EditorTest::findWidgetOf<VorristXYPad> (editor, W::getStringProp (loaded.findWidget (channel), ids::name));
}

juce::Point<float> sliderValues (VorristXYPad& pad)
{
    return { static_cast<float> (pad.getXSlider().getValue()), static_cast<float> (pad.getYSlider().getValue()) };
}

const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
} // namespace

TEST (XYPadWidget, AreaIsLaidOutInStepsThatKeepItsFarEdges)
{
    const LoadedDocument loaded (padDocument ("rangeX(0, 1, 0.5) rangeY(0, 1, 0.5)"));
    auto editor = loaded.openStandardEditor();
    auto* pad = findPad (*editor, loaded);
    ASSERT_NE (pad, nullptr);

    // The first layout starts from an empty area at the origin.
    EXPECT_EQ (pad->getPadArea(), juce::Rectangle<float> (4.0f, 4.0f, 192.0f, 166.0f));
    EXPECT_EQ (pad->getXLabel().getBounds(), juce::Rectangle<int> (0, 176, 100, 20));
    EXPECT_EQ (pad->getYLabel().getBounds(), juce::Rectangle<int> (100, 176, 100, 20));

    // A later one starts from the area there is.
    pad->resized();
    EXPECT_EQ (pad->getPadArea(), juce::Rectangle<float> (4.0f, 4.0f, 196.0f, 170.0f));
    EXPECT_EQ (pad->getXLabel().getBounds(), juce::Rectangle<int> (0, 180, 100, 20));

    // The ball stays where it was, and the hidden sliders are nobody's
    // children: only the ball and the labels are.
    EXPECT_EQ (pad->getNumChildComponents(), 3);
    EXPECT_EQ (pad->getXSlider().getParentComponent(), nullptr);
    EXPECT_EQ (pad->getXSlider().getName(), pad->getName() + "_x");
    EXPECT_EQ (pad->getYSlider().getName(), pad->getName() + "_y");
}

TEST (XYPadWidget, ValuesPlaceTheBallAndThePressReadsThemBack)
{
    struct Case
    {
        const char* items;
        juce::Point<int> corner;
        // What a press on the ball's centre reports.
        juce::Point<float> pressed;
    };

    const Case cases[] {
        // A quarter of the x travel, three quarters of the y travel.
        { "rangeX(0, 1, 0.25) rangeY(0, 1, 0.25)", { 46, 110 }, { 0.25f, 0.2535f } },
        { "rangeX(0, 1, 0) rangeY(0, 1, 0)", { 4, 146 }, { 0.0f, 0.0f } },
        { "rangeX(0, 1, 1) rangeY(0, 1, 1)", { 172, 4 }, { 1.0f, 1.0f } },
        { "rangeX(-1, 1, 0) rangeY(10, 20, 15)", { 88, 75 }, { 0.0f, 15.0f } },
        // Values beyond the ranges place the ball at the area's far edges.
        { "rangeX(0, 1, 2) rangeY(0, 1, -1)", { 176, 150 }, { 1.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.items);
        const LoadedDocument loaded (padDocument (c.items));
        auto editor = loaded.openStandardEditor();
        auto* pad = findPad (*editor, loaded);
        ASSERT_NE (pad, nullptr);
        EXPECT_EQ (pad->getBall().getBounds(), juce::Rectangle<int> (c.corner.x, c.corner.y, 20, 20));

        const auto centre = pad->getBall().getBounds().getCentre();
        EXPECT_EQ (EditorTest::clickAt (*editor, centre + pad->getPosition()), pad);
        EXPECT_EQ (pad->getBall().getPosition(), c.corner);
        EXPECT_NEAR (pad->getXSlider().getValue(), c.pressed.x, 1e-3);
        EXPECT_NEAR (pad->getYSlider().getValue(), c.pressed.y, 1e-3);
    }
}

TEST (XYPadWidget, PressAndDragSetTheValuesThroughTheEditor)
{
    const LoadedDocument loaded (padDocument ("rangeX(0, 1, 0.5) rangeY(0, 1, 0.5)"));
    auto editor = loaded.openStandardEditor();
    auto* pad = findPad (*editor, loaded);
    ASSERT_NE (pad, nullptr);

    // A press below the area (on the value labels) centres the ball on the
    // mouse there; the values stay within their ranges. y is 0, the value
    // an unset hidden slider held, so it once never reached the channel.
    EXPECT_EQ (EditorTest::clickAt (*editor, pad->getPosition() + juce::Point<int> (100, 190)), pad);
    EXPECT_EQ (pad->getBall().getPosition(), juce::Point<int> (90, 180));
    EXPECT_NEAR (pad->getXSlider().getValue(), 86.0 / 168.0, 1e-5);
    EXPECT_EQ (pad->getYSlider().getValue(), 0.0);
    EXPECT_EQ (pad->getYLabel().getText(), "0.000");

    // The hidden sliders reach the host parameters and the channels.
    EditorTest::dispatchPendingMessages();
    EXPECT_NEAR (loaded.getControl ("x"), 86.0 / 168.0, 1e-5);
    EXPECT_EQ (loaded.getControl ("y"), 0.0);

    // Far to the right the ball's left edge stops at Ax + Aw - B, x at 1
    // (already once the edge passes Aw - B).
    const juce::Point<float> press (50.0f, 50.0f);
    pad->mouseDown (EditorTest::makeMouseEvent (*pad, press));
    pad->mouseDrag (EditorTest::makeDragEvent (*pad, { 400.0f, 50.0f }, press));
    EXPECT_EQ (pad->getBall().getPosition(), juce::Point<int> (176, 40));
    EXPECT_EQ (pad->getXSlider().getValue(), 1.0);
    pad->mouseDrag (EditorTest::makeDragEvent (*pad, { 184.0f, 50.0f }, press));
    EXPECT_EQ (pad->getBall().getX(), 174);
    EXPECT_EQ (pad->getXSlider().getValue(), 1.0);

    // Up and left the ball stops at the area's corner, at x 0 and y 1.
    pad->mouseDrag (EditorTest::makeDragEvent (*pad, { -300.0f, -300.0f }, press));
    EXPECT_EQ (pad->getBall().getPosition(), juce::Point<int> (4, 4));
    EXPECT_EQ (sliderValues (*pad), juce::Point<float> (0.0f, 1.0f));
    EXPECT_EQ (pad->getXLabel().getText(), "0.000");
    EXPECT_EQ (pad->getYLabel().getText(), "1.000");

    // A left drag draws no throw line and a left release starts nothing.
    EXPECT_FALSE (pad->isThrowing());
    pad->mouseUp (EditorTest::makeDragEvent (*pad, { -300.0f, -300.0f }, press));
    EXPECT_FALSE (pad->isAutomating());

    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (loaded.getControl ("x"), 0.0);
    EXPECT_EQ (loaded.getControl ("y"), 1.0);
}

TEST (XYPadWidget, RightButtonThrowStoresTheLineInInternalValues)
{
    const LoadedDocument loaded (padDocument ("rangeX(0, 1, 0.5) rangeY(0, 1, 0.5)"));
    auto editor = loaded.openStandardEditor();
    auto* pad = findPad (*editor, loaded);
    ASSERT_NE (pad, nullptr);

    // Press centre (46, 75); the release point taken as a corner.
    const juce::Point<float> press (46.0f, 75.0f);
    pad->mouseDown (EditorTest::makeMouseEvent (*pad, press, right));
    pad->mouseDrag (EditorTest::makeDragEvent (*pad, { 88.0f, 40.0f }, press, 1, right));
    EXPECT_TRUE (pad->isThrowing());
    pad->mouseUp (EditorTest::makeDragEvent (*pad, { 88.0f, 40.0f }, press, 1, right));
    EXPECT_FALSE (pad->isThrowing());
    EXPECT_TRUE (pad->isAutomating());

    const auto line = pad->getAutomationLine();
    EXPECT_NEAR (line.getStartX(), 42.0f / 168.0f, 1e-6f);
    EXPECT_NEAR (line.getStartY(), 71.0f / 142.0f, 1e-6f);
    EXPECT_NEAR (line.getEndX(), 84.0f / 168.0f, 1e-6f);
    EXPECT_NEAR (line.getEndY(), 36.0f / 142.0f, 1e-6f);

    // The sliders hold the end, y flipped.
    EXPECT_NEAR (pad->getXSlider().getValue(), 0.5, 1e-6);
    EXPECT_NEAR (pad->getYSlider().getValue(), 1.0 - 36.0 / 142.0, 1e-6);

    // A press ends the automating state.
    pad->mouseDown (EditorTest::makeMouseEvent (*pad, press));
    EXPECT_FALSE (pad->isAutomating());
}

TEST (XYPadWidget, TreeValuesMoveTheBallAndTheLabelsOnly)
{
    const LoadedDocument loaded (padDocument ("rangeX(0, 1, 0.5) rangeY(0, 1, 0.5) valuePrefix(\"x:\",\"y:\")"));
    auto editor = loaded.openStandardEditor();
    auto* pad = findPad (*editor, loaded);
    ASSERT_NE (pad, nullptr);
    const auto before = sliderValues (*pad);
    ASSERT_TRUE (loaded.processor->writeWidgetChannel ("x", 0.3));
    HostTest::HostRecorder host (*loaded.processor, pad->getName() + "_x");

    loaded.setWidgetProperty (pad->getName(), ids::valuex, 1.0);
    loaded.setWidgetProperty (pad->getName(), ids::valuey, 1.0);
    EXPECT_EQ (pad->getBall().getPosition(), juce::Point<int> (172, 4));

    // Beyond the range the ball stays inside the area.
    loaded.setWidgetProperty (pad->getName(), ids::valuex, 5.0);
    EXPECT_EQ (pad->getBall().getX(), 176);

    // The labels show the values; sliders, host and channels keep what the
    // pad set.
    EXPECT_EQ (pad->getXLabel().getText(), "x:5.000");
    EXPECT_EQ (pad->getYLabel().getText(), "y:1.000");
    EXPECT_EQ (sliderValues (*pad), before);
    EditorTest::dispatchPendingMessages();
    EXPECT_EQ (loaded.getControl ("x"), 0.3);
    EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ");

    // Other properties reach the common handling and the colours.
    loaded.setWidgetProperty (pad->getName(), ids::ballcolour, "ffff0000");
    loaded.setWidgetProperty (pad->getName(), ids::fontcolour, "ff0000ff");
    EXPECT_EQ (pad->getBall().colour, juce::Colour (0xffff0000));
    EXPECT_EQ (pad->getXLabel().findColour (juce::Label::textColourId), juce::Colour (0xff0000ff));
    loaded.setWidgetProperty (pad->getName(), ids::visible, 0);
    EXPECT_FALSE (pad->isVisible());
}

TEST (XYPadWidget, LabelsFollowAHostMove)
{
    const LoadedDocument loaded (padDocument ("rangeX(0, 1, 0.5) rangeY(0, 1, 0.5)"));
    auto editor = loaded.openStandardEditor();
    auto* pad = findPad (*editor, loaded);
    ASSERT_NE (pad, nullptr);

    // The host automates both parameters; the sync carries the channels
    // into the tree.
    loaded.processor->findVorristParameter (pad->getName() + "_x")->hostParameter->setValue (0.25f);
    loaded.processor->findVorristParameter (pad->getName() + "_y")->hostParameter->setValue (0.75f);
    loaded.processor->applyPendingParameterWrites();
    loaded.processor->getChannelDataFromCsound();
    EditorTest::dispatchPendingMessages();

    ASSERT_NEAR (loaded.getControl ("x"), 0.25, 1e-6);
    EXPECT_EQ (pad->getXLabel().getText(), "0.250");
    EXPECT_EQ (pad->getYLabel().getText(), "0.750");
    EXPECT_EQ (pad->getBall().getPosition(), juce::Point<int> (46, 39));
    DrawingTest::keepSnapshot (EditorTest::snapshotOf (*editor), "xypad-host-move");
}

TEST (XYPadWidget, CaptionStaysClearOfTheValues)
{
    for (const auto width : { 160, 200, 249, 300 })
    {
        SCOPED_TRACE (width);
        const auto size = juce::String (width);
        const LoadedDocument loaded ("form size(320, 320) colour(0, 0, 0)\nxypad bounds(0, 0, " + size + ", " + size
                                     + ") channel(\"x\", \"y\") rangeX(0, 1, 0.5) rangeY(0, 1, 0.5) text(\"xypad\") "
                                       "textColour(255, 255, 255) fontColour(255, 0, 0)");
        auto editor = loaded.openStandardEditor();
        auto* pad = findPad (*editor, loaded);
        ASSERT_NE (pad, nullptr);
        DrawingTest::keepSnapshot (EditorTest::snapshotOf (*editor), "xypad-caption-" + size);

        const auto caption = pad->getCaptionArea();
        ASSERT_FALSE (caption.isEmpty());

        // Where each label draws its text: centred in the label.
        for (auto* label : { &pad->getXLabel(), &pad->getYLabel() })
        {
            EXPECT_EQ (DrawingTest::drawnLabelText (*label), "0.500");
            const auto font = label->getLookAndFeel().getLabelFont (*label);
            const auto textWidth = juce::roundToInt (std::ceil (font.getStringWidthFloat (label->getText())));
            const auto text = label->getBounds().withSizeKeepingCentre (textWidth, static_cast<int> (font.getHeight()));
            EXPECT_FALSE (text.intersects (caption)) << text.toString() << " under " << caption.toString();
        }

        // No red value pixel lies in the caption's box.
        const auto drawn = DrawingTest::render (*pad);
        EXPECT_EQ (DrawingTest::countPixels (drawn.getClippedImage (caption), DrawingTest::isMostlyRed), 0);
    }
}

// Pads of the sizes documents give, with and without a caption: both values
// are written whole, inside the pad and clear of the caption, to within a
// hundredth of their range, and show on screen in the font colour.
TEST (XYPadWidget, ValuesStayReadableAtEverySize)
{
    struct Case
    {
        int size;
        const char* items;
        float x, y, rangeWidth;
        bool captionKept;
    };

    const Case cases[] {
        { 100, "text(\"XY\") rangeX(0, 1, 0.25) rangeY(0, 1, 0.75)", 0.25f, 0.75f, 1.0f, true },
        { 130, "text(\"XY\") rangeX(-100, 100, -55.5) rangeY(-100, 100, 99.25)", -55.5f, 99.25f, 200.0f, true },
        { 220, "text(\"A rather long caption\") rangeX(0, 1000, 500) rangeY(0, 1000, 250)", 500.0f, 250.0f, 1000.0f, true },
        { 120, "rangeX(0, 1, 0.5) rangeY(0, 1, 0.5)", 0.5f, 0.5f, 1.0f, false },
        { 100, "text(\"A caption too long for it\") rangeX(0, 1, 0.25) rangeY(0, 1, 0.75)", 0.25f, 0.75f, 1.0f, false },
        { 200, "text(\"xypad\") rangeX(-1000, 1000, -999.5) rangeY(0, 1, 0.125)", -999.5f, 0.125f, 1.0f, true },
    };

    for (const auto& c : cases)
    {
        const auto size = juce::String (c.size);
        SCOPED_TRACE (size + " " + c.items);
        const LoadedDocument loaded ("form size(250, 250) colour(0, 0, 0)\nxypad bounds(0, 0, " + size + ", " + size
                                     + ") channel(\"x\", \"y\") textColour(255, 255, 255) fontColour(255, 0, 0) "
                                     + c.items);
        auto editor = loaded.openStandardEditor();
        auto* pad = findPad (*editor, loaded);
        ASSERT_NE (pad, nullptr);
        const auto drawn = DrawingTest::render (*pad);
        DrawingTest::keepSnapshot (drawn, "xypad-values-" + size + "-" + juce::String (c.items).retainCharacters ("XYAr"));

        EXPECT_EQ (pad->getCaptionArea().isEmpty(), ! c.captionKept) << pad->getCaptionArea().toString();
        EXPECT_GE (pad->getValueFontHeight(), 9.0f);

        for (auto* label : { &pad->getXLabel(), &pad->getYLabel() })
        {
            const auto value = label == &pad->getXLabel() ? c.x : c.y;
            EXPECT_EQ (DrawingTest::drawnLabelText (*label), label->getText()) << "cut";
            EXPECT_NEAR (label->getText().getDoubleValue(), value, c.rangeWidth / 100.0f) << label->getText();

            // The text inside the pad, and clear of the caption.
            const auto font = label->getLookAndFeel().getLabelFont (*label);
            const auto textWidth = juce::roundToInt (std::ceil (font.getStringWidthFloat (label->getText())));
            const auto textBox = label->getBounds().withSizeKeepingCentre (textWidth, juce::roundToInt (font.getHeight()));
            EXPECT_TRUE (pad->getLocalBounds().contains (textBox)) << textBox.toString();
            EXPECT_FALSE (textBox.intersects (pad->getCaptionArea())) << textBox.toString();
            EXPECT_GT (DrawingTest::countPixels (drawn.getClippedImage (textBox), DrawingTest::isMostlyRed), 0)
                << label->getText() << " in " << textBox.toString();
        }
    }
}

TEST (XYPadWidget, LabelsTakeTheAffixesOfListsOnly)
{
    struct Case
    {
        const char* items;
        // A plain text put in place of the line's prefix before the editor
        // opens, as the orchestra may set it.
        const char* plainPrefix;
        const char* xText;
        const char* yText;
    };

    // The line keeps the blank after a list's comma.
    const Case cases[] {
        { "valuePrefix(\"L \", \"R \") valuePostfix(\" Hz\", \"dB\")", nullptr, "L 0.250 Hz", " R 0.750 dB" },
        { "valuePrefix(\"L \") valuePostfix(\" Hz\")", nullptr, "L 0.250 Hz", "0.750" },
        { "", "P ", "0.250", "0.750" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.items);
        const LoadedDocument loaded (padDocument ("rangeX(0, 1, 0.25) rangeY(0, 1, 0.75) " + juce::String (c.items)));

        if (c.plainPrefix != nullptr)
            loaded.setWidgetProperty (W::getStringProp (loaded.findWidget ("x"), ids::name), ids::valueprefix,
                                      c.plainPrefix);

        auto editor = loaded.openStandardEditor();
        auto* pad = findPad (*editor, loaded);
        ASSERT_NE (pad, nullptr);
        EXPECT_EQ (pad->getXLabel().getText(), c.xText);
        EXPECT_EQ (pad->getYLabel().getText(), c.yText);
    }
}

// An empty range divided by zero in the value-to-position rule, an area no
// larger than the ball in the position-to-value rule: NaN reached the ball,
// the sliders, the host parameters and the channels.
TEST (XYPadWidget, EmptyRangesAndTinyAreasGiveNoNaN)
{
    struct Case
    {
        const char* lines;
        juce::Point<int> corner;
        juce::Point<float> pressed;
    };

    const Case cases[] {
        { "xypad bounds(10, 10, 200, 200) channel(\"x\", \"y\") rangeX(0.5, 0.5, 0.5) rangeY(2, 2, 2)", { 4, 4 },
          { 0.5f, 2.0f } },
        { "xypad bounds(10, 10, 20, 20) channel(\"x\", \"y\") rangeX(0, 1, 0.5) rangeY(0, 1, 0.5)", { 0, 0 },
          { 0.0f, 1.0f } },
        { "xypad bounds(10, 10, 0, 0) channel(\"x\", \"y\") rangeX(0, 1, 0.5) rangeY(0, 1, 0.5)", { 0, 0 },
          { 0.0f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lines);
        const LoadedDocument loaded ("form size(300, 300)\n" + juce::String (c.lines));
        auto editor = loaded.openStandardEditor();
        auto* pad = findPad (*editor, loaded);
        ASSERT_NE (pad, nullptr);
        EXPECT_EQ (pad->getBall().getPosition(), c.corner);

        pad->mouseDown (EditorTest::makeMouseEvent (*pad, { 15.0f, 15.0f }));
        pad->mouseDrag (EditorTest::makeDragEvent (*pad, { 90.0f, 90.0f }, { 15.0f, 15.0f }));
        EXPECT_EQ (sliderValues (*pad), c.pressed);

        loaded.setWidgetProperty (pad->getName(), ids::valuex, 0.7);
        loaded.setWidgetProperty (pad->getName(), ids::valuey, 0.7);
        EXPECT_EQ (pad->getBall().getPosition(), c.corner);

        EditorTest::dispatchPendingMessages();
        EXPECT_TRUE (std::isfinite (loaded.getControl ("x")));
        EXPECT_TRUE (std::isfinite (loaded.getControl ("y")));
        EXPECT_NEAR (loaded.getControl ("x"), c.pressed.x, 1e-6);
        EXPECT_NEAR (loaded.getControl ("y"), c.pressed.y, 1e-6);
        EXPECT_FALSE (DrawingTest::isBlank (EditorTest::snapshotOf (*editor)));
    }
}

TEST (XYPadWidget, DrawsBodyAreaBallGuideLinesAndThrowLine)
{
    const LoadedDocument loaded ("form size(220, 220) colour(0, 0, 0)\n"
                                 "xypad bounds(10, 10, 200, 200) channel(\"x\", \"y\") rangeX(0, 1, 0.5) rangeY(0, 1, 0.5) "
                                 "text(\"Pad\") colour(0, 0, 255) backgroundColour(40, 40, 40) ballColour(0, 255, 0) "
                                 "fontColour(255, 0, 0) textColour(255, 255, 255)");
    auto editor = loaded.openStandardEditor();
    auto* pad = findPad (*editor, loaded);
    ASSERT_NE (pad, nullptr);
    ASSERT_EQ (pad->getBall().getPosition(), juce::Point<int> (88, 75));

    const auto area = [] (juce::Colour c) { return DrawingTest::near (c, juce::Colour (40, 40, 40), 12); };
    const auto greenish = [] (juce::Colour c) { return c.getGreen() > c.getRed() + 25; };
    const auto reddish = [] (juce::Colour c) { return c.getRed() > 100 && c.getRed() > c.getGreen() + 60; };
    const auto white = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; };
    const auto count = [] (const juce::Image& image, juce::Rectangle<int> band, std::function<bool (juce::Colour)> test)
    { return DrawingTest::countPixels (image.getClippedImage (band), test); };

    // The ball, guide lines through its centre (98, 85), the area, the body
    // below the area and the caption's white text in the bottom right.
    const auto idle = DrawingTest::render (*pad);
    DrawingTest::keepSnapshot (EditorTest::snapshotOf (*editor), "xypad-idle");
    DrawingTest::expectProbes (idle, { { { 98, 85 }, DrawingTest::isMostlyGreen, "ball" },
                                       { { 40, 40 }, area, "pad area" },
                                       { { 2, 172 }, DrawingTest::isMostlyBlue, "body" } });
    EXPECT_GT (count (idle, { 96, 20, 5, 50 }, greenish), 0) << "vertical guide line";
    EXPECT_GT (count (idle, { 20, 83, 60, 5 }, greenish), 0) << "horizontal guide line";
    EXPECT_GT (count (idle, { 160, 176, 40, 24 }, white), 0) << "caption";

    // A right-button drag draws the throw line in the font colour, from the
    // press to the ball's centre (158, 125).
    const juce::Point<float> press (98.0f, 85.0f);
    pad->mouseDown (EditorTest::makeMouseEvent (*pad, press, right));
    pad->mouseDrag (EditorTest::makeDragEvent (*pad, { 158.0f, 125.0f }, press, 1, right));
    const auto throwing = DrawingTest::render (*pad);
    DrawingTest::keepSnapshot (EditorTest::snapshotOf (*editor), "xypad-throwing");
    EXPECT_GT (count (throwing, { 120, 97, 16, 16 }, reddish), 0) << "throw line";

    // Once automating: no guide lines and no throw line.
    pad->mouseUp (EditorTest::makeDragEvent (*pad, { 158.0f, 125.0f }, press, 1, right));
    ASSERT_TRUE (pad->isAutomating());
    const auto automating = DrawingTest::render (*pad);
    DrawingTest::keepSnapshot (EditorTest::snapshotOf (*editor), "xypad-automating");
    EXPECT_EQ (count (automating, { 156, 20, 5, 80 }, greenish), 0) << "vertical guide line";
    EXPECT_EQ (count (automating, { 20, 123, 110, 5 }, greenish), 0) << "horizontal guide line";
    EXPECT_EQ (count (automating, { 120, 97, 16, 16 }, reddish), 0) << "throw line";
    EXPECT_TRUE (area (automating.getPixelAt (128, 105)));
}
