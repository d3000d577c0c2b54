// The level meters: where the overlay lies for a level, the gradient's
// colour stops, and what the editor shows of a horizontal meter.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "VorristMeter.h"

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
        { "vmeter bounds(0, 0, 20, 100)", 0.25, { 1, 1, 18, 73 } },
        { "hmeter bounds(0, 0, 100, 20)", 0.25, { 26, 1, 73, 18 } },
        { "vmeter bounds(0, 0, 20, 100)", 0, { 1, 1, 18, 98 } },
        { "hmeter bounds(0, 0, 100, 20)", 0, { 1, 1, 98, 18 } },
        { "vmeter bounds(0, 0, 20, 100)", 1, { 1, 1, 18, 0 } },
        { "hmeter bounds(0, 0, 100, 20)", 1, { 101, 1, 0, 18 } },
        // Beyond full: no overlay; below empty: beyond the frame.
        { "vmeter bounds(0, 0, 20, 100)", 1.5, { 1, 1, 18, 0 } },
        { "hmeter bounds(0, 0, 100, 20)", 1.5, { 151, 1, 0, 18 } },
        { "vmeter bounds(0, 0, 20, 100)", -0.5, { 1, 1, 18, 148 } },
        // Coordinates truncated.
        { "vmeter bounds(0, 0, 20, 100) outlineThickness(1.5)", 0.25, { 1, 1, 17, 72 } },
        // Only "vertical" exactly makes a vertical meter.
        { "hmeter bounds(0, 0, 100, 20) orientation(\"Vertical\")", 0.25, { 26, 1, 73, 18 } },
        { "vmeter bounds(0, 0, 100, 20) orientation(\"horizontal\")", 0.25, { 26, 1, 73, 18 } },
        { "hmeter bounds(0, 0, 20, 100) orientation(\"vertical\")", 0.25, { 1, 1, 18, 73 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.line) + " value " + juce::String (c.value));

        // Built at the level, and moved to it from another.
        const Meters meters ({ juce::String (c.line) + " value(" + juce::String (c.value) + ")", c.line });
        EXPECT_EQ (meters.meter (0).getOverlay().getBounds(), c.overlay);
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
    VorristWidgetData::setProperty (bare, ids::width, 50);
    VorristWidgetData::setProperty (bare, ids::height, 10);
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
    EXPECT_EQ (meters.meter (0).getOverlay().getBounds(), juce::Rectangle<int> (51, 1, 148, 38));
    EXPECT_EQ (meters.meter (0).getGradient().point2, juce::Point<float> (100.0f, 20.0f));
}
