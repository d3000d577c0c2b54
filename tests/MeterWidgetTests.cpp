// The level meters: where the overlay lies for a level, the gradient's
// colour stops, and what the editor shows of a horizontal meter.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "VorristMeter.h"

#include <cmath>
#include <limits>

namespace
{
namespace ids = VorristIdentifierIds;
using EditorTest::LoadedDocument;

// The meters of a document in an open editor, in line order.
struct Meters
{
    explicit Meters (const juce::StringArray& lines)
        : loaded ("form size(400, 400) colour(0, 0, 0, 0)\n" + lines.joinIntoString ("\n")),
          editor (loaded.openStandardEditor())
    {
    }

    VorristMeter& meter (int index) const
    {
        auto* widget = dynamic_cast<VorristMeter*> (editor->getWidgets()[index]);
        EXPECT_NE (widget, nullptr);
        return *widget;
    }

    void set (int index, const juce::Identifier& property, const juce::var& value) const
    {
        loaded.setWidgetProperty (meter (index).getName(), property, value);
    }

    LoadedDocument loaded;
    std::unique_ptr<VorristPluginEditor> editor;
};
} // namespace

TEST (MeterWidget, OverlayCoversThePartBeyondTheLevel)
{
    struct Case
    {
        const char* line;
        double value;
        juce::Rectangle<int> overlay;
    };

    const Case cases[] {
        // The lit part is the level's share of the inner length (98 pixels
        // here); a part pixel at the level is covered.
        { "vmeter bounds(0, 0, 20, 100)", 0.25, { 1, 1, 18, 74 } },
        { "hmeter bounds(0, 0, 100, 20)", 0.25, { 25, 1, 74, 18 } },
        { "vmeter bounds(0, 0, 20, 100)", 0, { 1, 1, 18, 98 } },
        { "hmeter bounds(0, 0, 100, 20)", 0, { 1, 1, 98, 18 } },
        { "vmeter bounds(0, 0, 20, 100)", 1, { 1, 1, 18, 0 } },
        { "hmeter bounds(0, 0, 100, 20)", 1, { 99, 1, 0, 18 } },
        // Beyond full: full; below empty, NaN and infinities: clamped once.
        { "vmeter bounds(0, 0, 20, 100)", 1.5, { 1, 1, 18, 0 } },
        { "hmeter bounds(0, 0, 100, 20)", 1.5, { 99, 1, 0, 18 } },
        { "vmeter bounds(0, 0, 20, 100)", -0.5, { 1, 1, 18, 98 } },
        { "hmeter bounds(0, 0, 100, 20)", -0.5, { 1, 1, 98, 18 } },
        { "hmeter bounds(0, 0, 100, 20)", -1e9, { 1, 1, 98, 18 } },
        { "vmeter bounds(0, 0, 20, 100)", -1e9, { 1, 1, 18, 98 } },
        { "hmeter bounds(0, 0, 100, 20)", -std::numeric_limits<double>::infinity(), { 1, 1, 98, 18 } },
        { "vmeter bounds(0, 0, 20, 100)", -std::numeric_limits<double>::infinity(), { 1, 1, 18, 98 } },
        { "hmeter bounds(0, 0, 100, 20)", std::numeric_limits<double>::quiet_NaN(), { 1, 1, 98, 18 } },
        { "vmeter bounds(0, 0, 20, 100)", std::numeric_limits<double>::quiet_NaN(), { 1, 1, 18, 98 } },
        { "hmeter bounds(0, 0, 100, 20)", std::numeric_limits<double>::infinity(), { 99, 1, 0, 18 } },
        // Edges out to whole pixels beyond the inner area (1.5 to 18.5 and
        // to 98.5), the level's edge at 1.5 + 0.75 × 97 rounded up.
        { "vmeter bounds(0, 0, 20, 100) outlineThickness(1.5)", 0.25, { 1, 1, 18, 74 } },
        { "hmeter bounds(0, 0, 100, 20) outlineThickness(1.5)", 0.25, { 25, 1, 74, 18 } },
        // A level that is not a whole pixel: the overlay still ends at the
        // inner area's edge.
        { "hmeter bounds(0, 0, 100, 20)", 0.3, { 30, 1, 69, 18 } },
        { "vmeter bounds(0, 0, 20, 100)", 0.3, { 1, 1, 18, 69 } },
        // A thick outline: 0.9 lights 81 of 90 inner pixels, 171 of 190.
        { "hmeter bounds(0, 0, 100, 20) outlineThickness(5)", 0.9, { 86, 5, 9, 10 } },
        { "vmeter bounds(0, 0, 20, 200) outlineThickness(5)", 0.9, { 5, 5, 10, 19 } },
        // Only "vertical" exactly makes a vertical meter.
        { "hmeter bounds(0, 0, 100, 20) orientation(\"Vertical\")", 0.25, { 25, 1, 74, 18 } },
        { "vmeter bounds(0, 0, 100, 20) orientation(\"horizontal\")", 0.25, { 25, 1, 74, 18 } },
        { "hmeter bounds(0, 0, 20, 100) orientation(\"vertical\")", 0.25, { 1, 1, 18, 74 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.line) + " value " + juce::String (c.value));

        // Built at the level (a level a line can hold), and moved to it
        // from another, as the orchestra moves it.
        const auto writable = std::isfinite (c.value);
        const Meters meters ({ juce::String (c.line) + (writable ? " value(" + juce::String (c.value) + ")" : ""), c.line });

        if (writable)
        {
            EXPECT_EQ (meters.meter (0).getOverlay().getBounds(), c.overlay);
        }

        meters.set (1, ids::value, 0.5);
        meters.set (1, ids::value, c.value);
        EXPECT_EQ (meters.meter (1).getOverlay().getBounds(), c.overlay);
        EXPECT_EQ (meters.meter (1).getOverlay().getParentComponent(), &meters.meter (1));
    }
}

TEST (MeterWidget, GradientStopsSitAtTheirShareOfTheColours)
{
    struct Case
    {
        const char* colours;
        std::vector<double> positions;
    };

    const Case cases[] {
        { "meterColour:0(255, 0, 0) meterColour:1(0, 255, 0) meterColour:2(0, 0, 255)", { 0.0, 1.0 / 3.0, 1.0 } },
        { "meterColour:0(255, 0, 0) meterColour:1(0, 255, 0) meterColour:2(0, 0, 255) meterColour:3(0, 0, 0)",
          { 0.0, 0.25, 0.5, 1.0 } },
        { "meterColour:0(255, 0, 0) meterColour:1(0, 0, 255)", { 0.0, 1.0 } },
        { "meterColour:0(255, 0, 0)", { 0.0, 1.0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.colours);
        const Meters meters ({ "hmeter bounds(0, 0, 100, 20) " + juce::String (c.colours),
                               "vmeter bounds(200, 0, 20, 100) " + juce::String (c.colours) });

        for (int index = 0; index < 2; ++index)
        {
            const auto& gradient = meters.meter (index).getGradient();
            ASSERT_EQ (gradient.getNumColours(), static_cast<int> (c.positions.size()));

            for (int stop = 0; stop < gradient.getNumColours(); ++stop)
                EXPECT_NEAR (gradient.getColourPosition (stop), c.positions[static_cast<size_t> (stop)], 1e-6) << stop;

            EXPECT_FALSE (gradient.isRadial);
        }

        // Horizontal from the left edge, vertical from the top-left corner.
        EXPECT_EQ (meters.meter (0).getGradient().point1, juce::Point<float> (0.0f, 20.0f));
        EXPECT_EQ (meters.meter (0).getGradient().point2, juce::Point<float> (100.0f, 20.0f));
        EXPECT_EQ (meters.meter (1).getGradient().point1, juce::Point<float> (0.0f, 0.0f));
        EXPECT_EQ (meters.meter (1).getGradient().point2, juce::Point<float> (20.0f, 100.0f));
    }

    // Without colours the gradient is transparent.
    juce::ValueTree bare ("widget");
    WidgetData::setProperty (bare, ids::width, 50);
    WidgetData::setProperty (bare, ids::height, 10);
    const VorristMeter meter (bare, nullptr);
    EXPECT_EQ (meter.getGradient().getColourAtPosition (0.5), juce::Colours::transparentBlack);
}

TEST (MeterWidget, EditorShowsTheLevelInItsColoursAndTheRestInTheOverlay)
{
    const Meters meters ({ "hmeter bounds(0, 0, 100, 20) value(0.5) corners(0) outlineColour(0, 0, 0) "
                           "meterColour:0(255, 0, 0) meterColour:1(0, 0, 255) overlayColour(0, 255, 0)" });
    auto image = EditorTest::snapshotOf (*meters.editor);
    DrawingTest::keepSnapshot (image, "meter-horizontal-half");

    DrawingTest::expectProbes (image, { { { 0, 10 }, [] (juce::Colour c) { return DrawingTest::near (c, juce::Colours::black); }, "outline" },
                                        { { 2, 10 }, DrawingTest::isMostlyRed, "first colour at the left" },
                                        { { 45, 10 }, [] (juce::Colour c) { return c.getRed() > 80 && c.getBlue() > 80; }, "towards the middle" },
                                        { { 75, 10 }, DrawingTest::isMostlyGreen, "overlay at the right" } });

    // A new overlay colour shows at the overlay's next repaint, which the
    // next level brings.
    meters.set (0, ids::overlaycolour, "ffffffff");
    EXPECT_EQ (meters.meter (0).getOverlay().overlayFill, juce::Colours::white);
    meters.set (0, ids::value, 0.25);
    image = EditorTest::snapshotOf (*meters.editor);
    DrawingTest::keepSnapshot (image, "meter-horizontal-quarter");
    EXPECT_TRUE (DrawingTest::near (image.getPixelAt (75, 10), juce::Colours::white));
    EXPECT_TRUE (DrawingTest::isMostlyRed (image.getPixelAt (2, 10)));

    // A new size moves the overlay at once; the gradient stays as built.
    meters.meter (0).setSize (200, 40);
    EXPECT_EQ (meters.meter (0).getOverlay().getBounds(), juce::Rectangle<int> (50, 1, 149, 38));
    EXPECT_EQ (meters.meter (0).getGradient().point2, juce::Point<float> (100.0f, 20.0f));
}

TEST (MeterWidget, ATransparentOverlayShowsTheFrameBeyondTheLevel)
{
    const auto lit = DrawingTest::isMostlyGreen;
    const auto white = [] (juce::Colour c) { return DrawingTest::near (c, juce::Colours::white); };
    const auto dimGreen = [] (juce::Colour c) { return c.getGreen() > 60 && c.getGreen() < 200 && c.getRed() < 40 && c.getBlue() < 40; };
    const auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* look;
        double value;
        // Where the meter shows its colour, and what lies beyond the level.
        int litUpTo;
        std::function<bool (juce::Colour)> beyond;
    };

    // A default meter: green gradient, white frame, transparent overlay.
    const Case cases[] {
        { "", 0.25, 50, white },
        { "", 0.0, 0, white },
        { "", -inf, 0, white },
        { "", -1e9, 0, white },
        { "", std::numeric_limits<double>::quiet_NaN(), 0, white },
        { "", 1.0, 200, white },
        // Opaque and part-transparent overlays cover the gradient as before.
        { "overlayColour(0, 0, 255)", 0.25, 50, DrawingTest::isMostlyBlue },
        { "overlayColour(0, 0, 0, 128)", 0.25, 50, dimGreen },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.look) + " at " + juce::String (c.value));
        const Meters meters (juce::StringArray { "hmeter bounds(0, 0, 200, 20) " + juce::String (c.look) });
        meters.set (0, ids::value, 0.5);
        meters.set (0, ids::value, c.value);
        const auto image = EditorTest::snapshotOf (*meters.editor);
        DrawingTest::keepSnapshot (image, "meter-" + juce::String (c.look).retainCharacters ("0123456789") + "-"
                                              + juce::String (c.value));

        // Along the middle row, inside the frame and clear of the rounded
        // corners and of the pixel at the level.
        for (int x = 4; x < 196; ++x)
        {
            if (std::abs (x - c.litUpTo) <= 2)
                continue;

            const auto pixel = image.getPixelAt (x, 10);

            if (x < c.litUpTo)
                ASSERT_TRUE (lit (pixel)) << "lit at " << x << ": " << DrawingTest::describe (pixel);
            else
                ASSERT_TRUE (c.beyond (pixel)) << "beyond the level at " << x << ": " << DrawingTest::describe (pixel);
        }
    }
}

// Both orientations in green, yellow and red at levels that fall between
// pixels: the lit part shows the gradient, everything beyond it up to the
// frame the overlay, with no sliver of colour at the empty end. A vertical
// meter's gradient runs from its top-left corner (the first colour at the
// top), a horizontal one's from its left edge.
TEST (MeterWidget, OrientationsShowTheLevelAndNothingBeyondIt)
{
    const auto colours = juce::String ("meterColour:0(0, 255, 0) meterColour:1(255, 255, 0) meterColour:2(255, 0, 0) "
                                       "overlayColour(0, 0, 255) outlineColour(0, 0, 0) corners(0) ");
    const auto blue = DrawingTest::isMostlyBlue;
    const auto green = [] (juce::Colour c) { return c.getGreen() > 150 && c.getRed() < 120 && c.getBlue() < 60; };
    const auto red = [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 120 && c.getBlue() < 60; };

    struct Case
    {
        const char* line;
        double value;
        std::vector<DrawingTest::Probe> probes;
    };

    const Case cases[] {
        { "hmeter bounds(0, 0, 100, 20)", 0.3,
          { { { 1, 10 }, green, "the first colour at the left end" },
            { { 33, 10 }, blue, "the overlay just past the level" },
            { { 98, 10 }, blue, "the overlay up to the frame" },
            { { 98, 1 }, blue, "the overlay's corner" } } },
        { "hmeter bounds(0, 0, 100, 20) outlineThickness(1.5)", 0.3,
          { { { 98, 10 }, blue, "the overlay up to the frame" }, { { 50, 18 }, blue, "the overlay's bottom row" } } },
        { "hmeter bounds(0, 0, 100, 20)", 1.0, { { { 98, 10 }, red, "the last colour at the right end" } } },
        { "vmeter bounds(0, 0, 20, 100)", 0.3,
          { { { 10, 98 }, [] (juce::Colour c) { return c.getRed() > 150 && c.getBlue() < 60; }, "the level from the bottom" },
            { { 10, 66 }, blue, "the overlay just above the level" },
            { { 10, 1 }, blue, "the overlay up to the frame" },
            { { 18, 1 }, blue, "the overlay's corner" } } },
        { "vmeter bounds(0, 0, 20, 100) outlineThickness(1.5)", 0.0,
          { { { 10, 98 }, blue, "the overlay down to the frame" }, { { 18, 50 }, blue, "the overlay's right column" } } },
        { "vmeter bounds(0, 0, 20, 100)", 1.0,
          { { { 3, 2 }, green, "the first colour at the top" }, { { 17, 97 }, red, "the last colour at the bottom" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.line) + " at " + juce::String (c.value));
        const Meters meters (juce::StringArray { juce::String (c.line) + " " + colours });
        meters.set (0, ids::value, 0.5);
        meters.set (0, ids::value, c.value);
        const auto image = EditorTest::snapshotOf (*meters.editor);
        DrawingTest::keepSnapshot (image, "meter-" + juce::String (c.line).retainCharacters ("vh") + juce::String (c.value));
        DrawingTest::expectProbes (image, c.probes);
    }
}

// Rounded frames: the overlay stays inside the frame's rounded inside, so
// the frame's corners show in the outline colour at the empty end and
// nothing shows beyond the frame's rounded outside.
TEST (MeterWidget, TheOverlayFollowsTheRoundedFrame)
{
    const auto red = [] (juce::Colour c) { return c.getAlpha() > 200 && DrawingTest::isMostlyRed (c); };
    const auto empty = [] (juce::Colour c) { return ! DrawingTest::isMostlyBlue (c) && ! DrawingTest::isMostlyRed (c); };
    const auto colours = juce::String (" corners(8) outlineThickness(2) outlineColour(255, 0, 0) overlayColour(0, 0, 255) "
                                       "meterColour:0(0, 255, 0)");

    for (const auto* line : { "hmeter bounds(0, 0, 100, 20)", "vmeter bounds(0, 0, 20, 100) orientation(\"vertical\")" })
    {
        SCOPED_TRACE (line);
        const Meters meters (juce::StringArray { juce::String (line) + colours });
        meters.set (0, ids::value, 0.5);
        meters.set (0, ids::value, 0.0);
        const auto image = EditorTest::snapshotOf (*meters.editor);
        DrawingTest::keepSnapshot (image, "meter-rounded-" + juce::String (line).substring (0, 1));
        const auto right = meters.meter (0).getWidth() - 1;
        const auto bottom = meters.meter (0).getHeight() - 1;

        DrawingTest::expectProbes (image, { { { 3, 3 }, red, "the frame's top-left corner" },
                                            { { right - 3, 3 }, red, "the frame's top-right corner" },
                                            { { 3, bottom - 3 }, red, "the frame's bottom-left corner" },
                                            { { right - 3, bottom - 3 }, red, "the frame's bottom-right corner" },
                                            { { 1, 1 }, empty, "outside the rounded frame" },
                                            { { right - 1, bottom - 1 }, empty, "outside the rounded frame" },
                                            { { right / 2, bottom / 2 }, DrawingTest::isMostlyBlue, "the overlay" } });
    }
}

// A thick outline: the lit length is the level's share of the inner length.
TEST (MeterWidget, TheLitLengthIsTheLevelsShareOfTheInnerLength)
{
    struct Case
    {
        const char* line;
        double value;
        int lit;
    };

    const Case cases[] {
        { "hmeter bounds(0, 0, 100, 20)", 0.9, 81 },
        { "vmeter bounds(0, 0, 20, 200) orientation(\"vertical\")", 0.9, 171 },
        { "hmeter bounds(0, 0, 100, 20)", 0.5, 45 },
        { "hmeter bounds(0, 0, 100, 20)", 1.0, 90 },
        { "vmeter bounds(0, 0, 20, 200) orientation(\"vertical\")", 0.25, 47 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.line) + " at " + juce::String (c.value));
        const Meters meters (juce::StringArray { juce::String (c.line) + " outlineThickness(5) corners(0) outlineColour(0, 0, 0) "
                                                                          "overlayColour(0, 0, 255) meterColour:0(0, 255, 0)" });
        meters.set (0, ids::value, c.value);
        const auto image = EditorTest::snapshotOf (*meters.editor);
        DrawingTest::keepSnapshot (image, "meter-thick-" + juce::String (c.line).substring (0, 1) + juce::String (c.value));
        const auto& meter = meters.meter (0);
        const auto vertical = meter.getHeight() > meter.getWidth();
        const auto across = vertical ? juce::Rectangle<int> (meter.getWidth() / 2, 0, 1, meter.getHeight())
                                     : juce::Rectangle<int> (0, meter.getHeight() / 2, meter.getWidth(), 1);
        EXPECT_EQ (DrawingTest::countPixels (image.getClippedImage (across), DrawingTest::isMostlyGreen), c.lit);
    }
}

TEST (MeterWidget, TheExamplesMeterIsEmptyAtRestAndFollowsTheSideInput)
{
    auto processor = EngineTest::load (juce::File (VORRIST_EXAMPLE_DOCUMENT));
    ASSERT_EQ (processor->inspect().compileResult(), 0);
    ASSERT_EQ (processor->getTotalNumInputChannels(), 4);
    TestSupport::ignoreXErrors();
    auto editor = std::make_unique<VorristPluginEditor> (*processor, WidgetFactory::createStandard());

    VorristMeter* meter = nullptr;

    for (auto* widget : editor->getWidgets())
        if (auto* found = dynamic_cast<VorristMeter*> (widget))
            meter = found;

    ASSERT_NE (meter, nullptr);

    // The green pixels along the meter's middle row, after half a second of
    // a sine on the main input and one of that level on the side input.
    const auto litAfter = [&] (double sideLevel)
    {
        const auto rate = 44100.0;
        EngineTest::renderBlocks<float> (*processor, 344, 64, [&] (int channel, int i)
        {
            const auto level = channel < 2 ? 0.5 : sideLevel;
            return static_cast<float> (level * std::sin (2.0 * juce::MathConstants<double>::pi * 100.0 * i / rate));
        });
        processor->getChannelDataFromCsound();

        const auto image = EditorTest::snapshotOf (*editor);
        DrawingTest::keepSnapshot (image, "example-meter-" + juce::String (sideLevel));
        const auto row = meter->getBounds().withTrimmedLeft (3).withTrimmedRight (3).withY (meter->getBounds().getCentreY()).withHeight (1);
        return DrawingTest::areaWhere (image, row, DrawingTest::isMostlyGreen).getWidth();
    };

    EXPECT_EQ (litAfter (0.0), 0) << "at rest";
    EXPECT_GT (litAfter (0.5), meter->getWidth() / 2) << "a loud side input ducks deep";
    EXPECT_EQ (litAfter (0.0), 0) << "released again";
}
