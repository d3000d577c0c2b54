// The path and the rack decorations (screw, socket, lamp) as a user sees
// them in the editor: pixels of the editor's snapshot.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "VorristPath.h"
#include "VorristRackWidgets.h"

namespace
{
namespace ids = VorristIdentifierIds;
using DrawingTest::describe;
using DrawingTest::near;
using EditorTest::LoadedDocument;
using EditorTest::snapshotOf;

const juce::Colour black (0xff000000);
const juce::Colour red (0xffff0000);

bool isBlank (juce::Colour colour) { return colour.getAlpha() == 0; }

// An editor whose form is transparent, so that only the widgets show.
struct Decorations
{
    explicit Decorations (const juce::String& widgetLines)
        : loaded ("form size(200, 100) colour(0, 0, 0, 0)\n" + widgetLines),
          editor (loaded.openStandardEditor())
    {
    }

    juce::Image snapshot (const juce::String& name) const
    {
        auto image = snapshotOf (*editor);
        DrawingTest::keepSnapshot (image, name);
        return image;
    }

    juce::Component& widget (int index) const { return *editor->getWidgets()[index]; }

    LoadedDocument loaded;
    std::unique_ptr<VorristPluginEditor> editor;
};
} // namespace

TEST (DecorationWidgets, PathAndLampAsTheEditorShowsThem)
{
    Decorations shown ("path bounds(0, 0, 100, 60) points(0, 0, 50, 50, 100, 0) colour(255, 0, 0)\n"
                       "light bounds(120, 10, 40, 40) colour(255, 0, 0)");
    const auto lamp = shown.loaded.findWidget (shown.widget (1).getName());

    auto image = shown.snapshot ("decorations-path-and-lamp");

    // The V passes through (25, 25); it is open, so its top stays empty.
    EXPECT_TRUE (DrawingTest::isMostlyRed (image.getPixelAt (25, 25))) << describe (image.getPixelAt (25, 25));
    EXPECT_TRUE (isBlank (image.getPixelAt (50, 5))) << describe (image.getPixelAt (50, 5));
    EXPECT_TRUE (isBlank (image.getPixelAt (50, 0))) << describe (image.getPixelAt (50, 0));

    // The lamp as built, without a value: off, a black disc.
    EXPECT_TRUE (near (image.getPixelAt (140, 30), black, 2)) << describe (image.getPixelAt (140, 30));

    // Lit: its colour in full, in a one-pixel black ring.
    shown.loaded.setWidgetProperty (shown.widget (1).getName(), ids::value, 1.0);
    image = shown.snapshot ("decorations-lamp-lit");
    EXPECT_TRUE (near (image.getPixelAt (140, 30), red)) << describe (image.getPixelAt (140, 30));
    EXPECT_TRUE (near (image.getPixelAt (120, 30), black, 40)) << describe (image.getPixelAt (120, 30));

    struct Case
    {
        double value;
        juce::Colour centre;
    };

    const Case cases[] {
        { 0.0, black }, { 0.5, juce::Colour (128, 0, 0) }, { 1.0, red }, { 1.5, red }, { -1.0, black },
    };

    for (const auto& c : cases)
    {
        shown.loaded.setWidgetProperty (shown.widget (1).getName(), ids::value, c.value);
        image = shown.snapshot ("decorations-lamp-" + juce::String (c.value));
        EXPECT_TRUE (near (image.getPixelAt (140, 30), c.centre, 2))
            << "value " << c.value << ": " << describe (image.getPixelAt (140, 30));
    }

    // The colour is the lamp's for good; its value still counts.
    shown.loaded.setWidgetProperty (shown.widget (1).getName(), ids::colour, "ff0000ff");
    EXPECT_TRUE (near (shown.snapshot ("decorations-lamp-recoloured").getPixelAt (140, 30), black, 2));
    shown.loaded.setWidgetProperty (shown.widget (1).getName(), ids::value, 1.0);
    EXPECT_TRUE (near (shown.snapshot ("decorations-lamp-relit").getPixelAt (140, 30), red, 2));
    EXPECT_TRUE (lamp.isValid());
}

TEST (DecorationWidgets, ALampShowsTheValueItsTreeHoldsWhenBuilt)
{
    struct Case
    {
        const char* line;
        juce::Colour centre;
    };

    // Without a value the lamp is off, as its channel holds 0.
    const Case cases[] {
        { "light bounds(0, 0, 20, 20) colour(255, 0, 0)", black },
        { "light bounds(0, 0, 20, 20) colour(255, 0, 0, 128)", black },
        { "light bounds(0, 0, 20, 20) colour(255, 0, 0) value(1)", red },
        { "light bounds(0, 0, 20, 20) colour(255, 0, 0) value(0)", black },
        { "light bounds(0, 0, 20, 20) colour(255, 0, 0) value(0.5)", juce::Colour (128, 0, 0) },
    };

    for (const auto& c : cases)
    {
        const Decorations shown (c.line);
        const auto centre = shown.snapshot ("decorations-lamp-built").getPixelAt (10, 10);
        EXPECT_TRUE (near (centre, c.centre, 2)) << c.line << ": " << describe (centre);
    }

    // The orchestra turned the lamp off while no editor was open.
    const Decorations first ("light bounds(0, 0, 20, 20) colour(255, 0, 0) value(1)");
    const auto name = first.widget (0).getName();
    first.loaded.setWidgetProperty (name, ids::value, 0.0);
    const auto reopened = first.loaded.openStandardEditor();
    const auto centre = snapshotOf (*reopened).getPixelAt (10, 10);
    EXPECT_TRUE (near (centre, black, 2)) << describe (centre);
}

TEST (DecorationWidgets, LampAlphaRoundsHalvesToEven)
{
    struct Case
    {
        double value;
        int alpha;
    };

    const Case cases[] {
        { 0.0, 0 },           { -0.5, 0 },          { std::nan (""), 0 },   { 1.0, 255 },
        { 7.0, 255 },         { 0.5, 128 },         { 2.5 / 255.0, 2 },     { 4.5 / 255.0, 4 },
        { 126.5 / 255.0, 126 }, { 0.25, 64 },      { 0.2, 51 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VorristLight::alphaForValue (c.value), c.alpha) << c.value;
}

TEST (DecorationWidgets, PathsDrawOpenPolylinesInWidgetPixels)
{
    struct Case
    {
        const char* points;
        std::vector<juce::Point<int>> coloured;
        std::vector<juce::Point<int>> empty;
    };

    // The path widget lies at (0, 0), 60 by 40, so its pixels are the form's.
    const Case cases[] {
        // 1.5 pixels wide about y = 10, flat ends at x = 10 and 50.
        { "10, 10, 50, 10", { { 10, 9 }, { 10, 10 }, { 30, 9 }, { 49, 10 } },
          { { 30, 8 }, { 30, 11 }, { 9, 10 }, { 9, 9 }, { 50, 10 }, { 50, 9 } } },
        // A start point alone draws nothing.
        { "10, 10, 50", {}, { { 10, 10 }, { 10, 9 }, { 9, 10 }, { 30, 10 } } },
        // A fifth number is ignored.
        { "10, 10, 50, 10, 50", { { 30, 10 } }, { { 50, 12 }, { 50, 20 }, { 51, 10 } } },
        // Not closed: nothing runs back from the last point to the first.
        { "0.5, 0, 20.5, 30, 40.5, 0", { { 10, 15 }, { 30, 15 } }, { { 20, 0 }, { 10, 0 } } },
        // Beyond the widget's bounds nothing shows.
        { "0, 20, 100, 20", { { 59, 20 } }, { { 60, 20 }, { 80, 20 } } },
        // A far end a million pixels away still shows the near part.
        { "0, 10, 1000000, 10", { { 30, 10 } }, { { 30, 20 } } },
        // A number that is not finite or lies beyond that draws nothing.
        { "0, 10, 1e30, 10, 5, 30", {}, { { 30, 10 }, { 5, 25 } } },
        { "0, 10, 50, 10, -1e999, 30", {}, { { 30, 10 } } },
        { "nan, 10, 50, 10", {}, { { 30, 10 } } },
        // Not an array of numbers.
        { "", {}, { { 0, 0 } } },
    };

    for (const auto& c : cases)
    {
        const juce::String points (c.points);
        const Decorations shown ("path bounds(0, 0, 60, 40) colour(255, 0, 0)"
                                 + (points.isEmpty() ? juce::String() : " points(" + points + ")"));
        const auto image = shown.snapshot ("decorations-path-" + juce::File::createLegalFileName (points));

        for (const auto& p : c.coloured)
            EXPECT_TRUE (image.getPixelAt (p.x, p.y).getRed() > 90 && image.getPixelAt (p.x, p.y).getAlpha() > 90)
                << c.points << " at " << p.toString() << ": " << describe (image.getPixelAt (p.x, p.y));

        for (const auto& p : c.empty)
            EXPECT_TRUE (isBlank (image.getPixelAt (p.x, p.y)))
                << c.points << " at " << p.toString() << ": " << describe (image.getPixelAt (p.x, p.y));
    }
}

TEST (DecorationWidgets, PathsFollowTheirTree)
{
    Decorations shown ("path bounds(0, 0, 60, 40) points(0, 10, 60, 10) colour(255, 0, 0)");
    const auto name = shown.widget (0).getName();

    shown.loaded.setWidgetProperty (name, ids::points, juce::Array<juce::var> { 0, 30, 60, 30 });
    auto image = shown.snapshot ("decorations-path-moved");
    EXPECT_TRUE (isBlank (image.getPixelAt (30, 10))) << describe (image.getPixelAt (30, 10));
    EXPECT_TRUE (DrawingTest::isMostlyRed (image.getPixelAt (30, 30).withAlpha (1.0f)));

    shown.loaded.setWidgetProperty (name, ids::colour, "ff0000ff");
    image = shown.snapshot ("decorations-path-recoloured");
    EXPECT_TRUE (DrawingTest::isMostlyBlue (image.getPixelAt (30, 30).withAlpha (1.0f)))
        << describe (image.getPixelAt (30, 30));

    // A sharp joint is mitered: its tip reaches more than a pixel below the
    // corner point, where a bevelled or rounded joint ends within one.
    shown.loaded.setWidgetProperty (name, ids::points, juce::Array<juce::var> { 0.5, 0, 10.5, 34, 20.5, 0 });
    image = shown.snapshot ("decorations-path-mitered");
    EXPECT_GT (image.getPixelAt (10, 35).getAlpha(), 100) << describe (image.getPixelAt (10, 35));
    EXPECT_TRUE (isBlank (image.getPixelAt (10, 37))) << describe (image.getPixelAt (10, 37));
}

TEST (DecorationWidgets, ScrewsAndSocketsStretchOverTheirBounds)
{
    const Decorations shown ("screw bounds(0, 0, 30, 15)\n"
                             "cvinput bounds(40, 0, 30, 30)\n"
                             "cvoutput bounds(80, 0, 30, 30)\n"
                             "screw bounds(120, 0, 30, 30)");
    const auto image = shown.snapshot ("decorations-rack");

    // The oval head reaches both sides and the top and bottom; the corners
    // stay empty.
    for (const auto& p : { juce::Point<int> (1, 7), { 28, 7 }, { 15, 1 }, { 15, 13 } })
        EXPECT_GT (image.getPixelAt (p.x, p.y).getAlpha(), 128) << p.toString() << ": " << describe (image.getPixelAt (p.x, p.y));

    for (const auto& p : { juce::Point<int> (0, 0), { 29, 0 }, { 0, 14 }, { 29, 14 } })
        EXPECT_LT (image.getPixelAt (p.x, p.y).getAlpha(), 64) << p.toString() << ": " << describe (image.getPixelAt (p.x, p.y));

    // A round screw: dark slot in the middle, light grey head between the arms.
    EXPECT_TRUE (near (image.getPixelAt (135, 15), juce::Colour (0xff4d4d4d), 8)) << describe (image.getPixelAt (135, 15));
    EXPECT_TRUE (near (image.getPixelAt (129, 9), juce::Colour (0xffb3b3b3), 8)) << describe (image.getPixelAt (129, 9));

    // Both socket types look the same: a black hole in a light ring.
    EXPECT_TRUE (near (image.getPixelAt (55, 15), black, 4)) << describe (image.getPixelAt (55, 15));

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_TRUE (near (image.getPixelAt (40 + x, y), image.getPixelAt (80 + x, y), 2)) << x << ", " << y;
}
