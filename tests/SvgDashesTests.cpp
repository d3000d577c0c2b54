// Dashed strokes that the framework's reader would dash without end, or
// into more dashes than memory holds, are drawn solid and said so; others
// keep their dashes.

#include "DrawingTestHelpers.h"
#include "PictureCache.h"
#include "SvgDashes.h"

#include <gtest/gtest.h>

namespace
{
juce::String svg (const juce::String& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" "
           "height=\"100\">"
           + body + "</svg>";
}

juce::String nestedScales (int depth, const juce::String& inner)
{
    return juce::String::repeatedString ("<g transform=\"scale(2)\">", depth) + inner
           + juce::String::repeatedString ("</g>", depth);
}

// Lines across a frame of 100 x 100 (which sets the picture's size), each
// with that stroke.
juce::String framedLines (int count, const juce::String& stroke)
{
    juce::String body ("<rect width=\"100\" height=\"100\" fill=\"#eee\"/>");

    for (int i = 0; i < count; ++i)
        body << "<line x1=\"0\" y1=\"" << (5 + 5 * i) << "\" x2=\"100\" y2=\"" << (5 + 5 * i) << "\" stroke=\"black\" " << stroke
             << "/>";

    return body;
}

// The dash lengths of every shape drawn, clip paths included, in order.
struct ClipPathOf : juce::Drawable
{
    static juce::Drawable* get (juce::Drawable& drawable) { return (drawable.*(&ClipPathOf::drawableClipPath)).get(); }
};

void collectDashes (juce::Drawable& drawable, std::vector<juce::Array<float>>& dashes)
{
    if (auto* shape = dynamic_cast<juce::DrawableShape*> (&drawable))
        dashes.push_back (shape->getDashLengths());

    if (auto* clipPath = ClipPathOf::get (drawable))
        collectDashes (*clipPath, dashes);

    for (auto* child : drawable.getChildren())
        if (auto* inner = dynamic_cast<juce::Drawable*> (child))
            collectDashes (*inner, dashes);
}

TEST (SvgDashes, StrokesBeyondTheBoundsAreDrawnSolidOthersDashed)
{
    struct Case
    {
        const char* name;
        juce::String body;
        std::vector<bool> dashed; // of each shape drawn, in order
        juce::StringArray logged; // each part of one line
        SvgDashes::Drawing drawing = { 100, 100, true };
    };

    const auto tooMany = [] (const juce::String& made, int most)
    {
        return "that would make " + made + " at the size it is drawn, more than the " + juce::String (most)
               + " a stroke may have there; it is drawn solid";
    };

    const auto beyondPicture = "would bring the picture's dashes beyond the 200000 a picture may have; it is drawn solid";

    const Case cases[] {
        { "rectangle scaled by 1e30",
          "<g transform=\"scale(1e30)\"><rect width=\"1\" height=\"1\" stroke-dasharray=\"1 1\" stroke=\"red\"/></g>",
          { false }, { "has a dashed <rect> (outline 1) " + tooMany ("4.000e+30 dashes", 20000) } },
        { "line of 100,000 with dashes of 0.001",
          "<line x1=\"0\" y1=\"5\" x2=\"100000\" y2=\"5\" stroke=\"black\" stroke-dasharray=\"0.001\"/>", { false },
          { "has a dashed <line> (outline 1) that would make 99999", "a stroke may have there; it is drawn solid" } },
        { "circle of radius 10^6 with dashes of 0.01",
          "<circle cx=\"0\" cy=\"0\" r=\"1000000\" stroke=\"black\" style=\"stroke-dasharray: 0.01 0.01\"/>", { false },
          { "has a dashed <circle> (outline 1) that would make", "a stroke may have there; it is drawn solid" } },
        { "254 nested scale(2) groups",
          nestedScales (254, "<rect width=\"1\" height=\"1\" stroke=\"red\" stroke-dasharray=\"1\"/>"), { false },
          { "has a dashed <rect> (outline 1) " + tooMany ("dashes without end", 20000) } },
        { "dashes from a class rule, on a <use> of a scaled rectangle",
          "<style>.d { stroke-dasharray: 1 2 }</style><rect id=\"r\" width=\"10\" height=\"10\"/>"
          "<g transform=\"scale(1e20)\"><use class=\"d\" stroke=\"blue\" xlink:href=\"#r\"/></g>",
          { false, false }, { "has a dashed <use> (outline 2) that would make", "a stroke may have there" } },
        { "dashes of a group on a large shape in a clip path",
          "<clipPath id=\"c\"><g stroke-dasharray=\"0.001\"><rect width=\"1e9\" height=\"1e9\" stroke=\"red\"/></g>"
          "</clipPath><rect width=\"50\" height=\"50\" clip-path=\"url(#c)\"/>",
          { false, false }, { "has a dashed <rect> (outline 1) that would make", "a stroke may have there" } },
        { "a dashed square and a zero dash",
          "<rect width=\"20\" height=\"20\" stroke=\"red\" stroke-dasharray=\"2 2\"/>"
          "<line x2=\"50\" stroke=\"red\" stroke-dasharray=\"0 3\"/>",
          { true, true }, {} },
        // The same stroke, drawn larger, sweeps more rows each time it is
        // filled.
        { "line of 10,002 thin dashes drawn 100 pixels high", framedLines (1, "stroke-dasharray=\"0.01\""), { false, true },
          {} },
        { "line of 10,002 thin dashes drawn 400 pixels high", framedLines (1, "stroke-dasharray=\"0.01\""), { false, false },
          { "has a dashed <line> (outline 2) " + tooMany ("10002 dashes", 5000) }, { 400, 400, true } },
        // Width and caps weigh: two lines of 1,001 dashes 60 wide fit with
        // butt caps; with round ones the second is beyond the picture's.
        { "two lines of 1,001 dashes 60 wide, butt caps",
          framedLines (2, "stroke-width=\"60\" stroke-dasharray=\"0.1\""), { false, true, true }, {} },
        { "two lines of 1,001 dashes 60 wide, round caps",
          framedLines (2, "stroke-width=\"60\" stroke-linecap=\"round\" stroke-dasharray=\"0.1\""), { false, true, false },
          { "has a dashed <line> (outline 3) whose 1001 dashes, weighed by the pixel rows they cover where it is drawn, "
            + juce::String (beyondPicture) } },
        { "two lines of 1,001 thin dashes, round caps",
          framedLines (2, "stroke-linecap=\"round\" stroke-dasharray=\"0.1\""), { false, true, true }, {} },
        // Thin dashes of many lines: those past the picture's bound go solid
        // (the frame is outline 1).
        { "twelve lines of 10,002 thin dashes", framedLines (12, "stroke-dasharray=\"0.01\""),
          { false, true, true, true, true, true, true, true, true, false, false, false, false },
          { "has a dashed <line> (outline 10) whose 10002 dashes", beyondPicture } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String reason;
        juce::StringArray logged;
        auto drawing = PictureCache::parseSvg (svg (c.body), &reason, nullptr, &logged, c.drawing);
        ASSERT_NE (drawing, nullptr) << reason;

        std::vector<juce::Array<float>> dashes;
        collectDashes (*drawing, dashes);
        std::vector<bool> dashed;

        for (const auto& lengths : dashes)
            dashed.push_back (! lengths.isEmpty());

        EXPECT_EQ (dashed, c.dashed);

        for (const auto& line : c.logged)
            EXPECT_TRUE (logged.joinIntoString ("\n").contains (line)) << line << "\n" << logged.joinIntoString ("\n");

        if (c.logged.isEmpty())
        {
            EXPECT_TRUE (logged.isEmpty()) << logged.joinIntoString ("\n");
        }

        // Drawn, as a widget draws it.
        const auto image = DrawingTest::drawInto (c.drawing.width, c.drawing.height, [&] (juce::Graphics& g)
                                                  { drawing->drawWithin (g, { 0.0f, 0.0f, static_cast<float> (c.drawing.width),
                                                                              static_cast<float> (c.drawing.height) },
                                                                         juce::RectanglePlacement::stretchToFit, 1.0f); });
        EXPECT_TRUE (image.isValid());
    }
}

// A user sees the difference: a dashed line that fits shows its gaps; one
// that would make too many dashes is a solid line.
TEST (SvgDashes, ASolidLineStandsForTooManyDashes)
{
    const auto drawLine = [] (const char* dashes)
    {
        const auto drawing = PictureCache::parseSvg (
            svg ("<rect width=\"100\" height=\"100\" fill=\"none\"/><line x1=\"0\" y1=\"50\" x2=\"100\" y2=\"50\" stroke=\"black\" stroke-width=\"6\" stroke-dasharray=\""
                 + juce::String (dashes) + "\"/>"));
        EXPECT_NE (drawing, nullptr);

        return DrawingTest::drawInto (100, 100, [&] (juce::Graphics& g)
                                      { drawing->drawWithin (g, { 0.0f, 0.0f, 100.0f, 100.0f },
                                                             juce::RectanglePlacement::stretchToFit, 1.0f); });
    };

    const auto dashed = drawLine ("10 10");
    const auto tooMany = drawLine ("0.0004 0.0004");
    DrawingTest::keepSnapshot (dashed, "svg-dashes-dashed");
    DrawingTest::keepSnapshot (tooMany, "svg-dashes-solid");

    EXPECT_GT (dashed.getPixelAt (5, 50).getAlpha(), 200);
    EXPECT_LT (dashed.getPixelAt (15, 50).getAlpha(), 50);
    EXPECT_GT (tooMany.getPixelAt (5, 50).getAlpha(), 200);
    EXPECT_GT (tooMany.getPixelAt (15, 50).getAlpha(), 200);
    EXPECT_LT (tooMany.getPixelAt (15, 40).getAlpha(), 50);
}

TEST (SvgDashes, CountsTheDashesTheFrameworkWouldMake)
{
    juce::Path line;
    line.startNewSubPath (0.0f, 0.0f);
    line.lineTo (100.0f, 0.0f);

    struct Case
    {
        juce::Array<float> lengths;
        double dashes;
    };

    const Case cases[] {
        { { 10.0f, 10.0f }, 12.0 },
        { { 1.0f }, 101.0 },
        { { 0.0f, 1.0f }, std::numeric_limits<double>::infinity() },
        { { std::numeric_limits<float>::infinity(), 1.0f }, 2.0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SvgDashes::countDashes (line, c.lengths), c.dashes) << c.lengths[0];

    juce::Path far;
    far.startNewSubPath (0.0f, 0.0f);
    far.lineTo (std::numeric_limits<float>::max(), 0.0f);
    far.lineTo (-std::numeric_limits<float>::max(), 0.0f);
    EXPECT_FALSE (SvgDashes::countDashes (far, { 1.0e30f }) <= SvgDashes::maxRowsPerStroke);
}
} // namespace
