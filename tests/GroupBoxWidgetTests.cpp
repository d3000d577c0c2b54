// The group box as a user meets it in the editor: its frame, separator and
// picture, where its title lands and how a long one is cut, and how it
// follows its tree as a plain box and as a popup plant.

#include "DrawingTestHelpers.h"
#include "EditorTestHelpers.h"
#include "VorristGroupBox.h"
#include "VorristLabel.h"

namespace
{
namespace ids = VorristIdentifierIds;
using DrawingTest::describe;
using EditorTest::LoadedDocument;

bool isBlank (juce::Colour colour) { return colour.getAlpha() == 0; }
// The tolerance lets nearly black pixels pass, so slight blending does not fail a probe.
bool isBlack (juce::Colour colour) { return DrawingTest::near (colour, juce::Colours::black, 30); }
// Brightness is the largest of the three colour parts, so pure red counts as bright just as white
// does. The title tests therefore switch the red outline and separator off.
bool isBright (juce::Colour colour) { return colour.getBrightness() > 0.5f; }

// A group box of 100 × 60 on a transparent form.
juce::String boxDocument (const juce::String& settings)
{
    // The form is fully transparent, so whatever the group box leaves undrawn has an alpha of 0,
    // which is what isBlank looks for.
    return "form size(100, 60) colour(0, 0, 0, 0)\n"
           "groupbox bounds(0, 0, 100, 60) channel(\"box\") colour(0, 0, 0) outlineColour(255, 0, 0) "
           + settings;
}

// The bright pixels within the rows of the title.
juce::Rectangle<int> titleArea (const juce::Image& image)
{
    // Rows 3 to 17, the same rows that brightRows counts.
    return DrawingTest::areaWhere (image, { 0, 3, image.getWidth(), 15 }, isBright);
}

// The rows in which a column holds bright pixels.
int brightRows (const juce::Image& image, int x)
{
    // A count of rows tells a tall letter stroke from a dot, whatever the exact height at which
    // the title is drawn.
    int rows = 0;

    for (int y = 3; y < 18; ++y)
        if (isBright (image.getPixelAt (x, y)))
            ++rows;

    return rows;
}
} // namespace

TEST (GroupBoxWidget, DrawsItsFrameSeparatorOrPicture)
{
    struct Case
    {
        const char* name;
        const char* settings;
        std::vector<DrawingTest::Probe> probes;
    };

    const auto isRed = [] (juce::Colour c) { return DrawingTest::isMostlyRed (c); };
    const auto isGreen = [] (juce::Colour c) { return DrawingTest::isMostlyGreen (c); };
    // Accepts a darker red as well, for the separator of one pixel, which need not reach the full
    // colour.
    const auto isReddish = [] (juce::Colour c) { return c.getRed() > 60 && c.getGreen() < 30; };

    // lineThickness only switches the separator on or off; its width is that of the outline. With
    // 1 and 3 the rows 19 and 20 are red, with 4 and 1 the rows 18 and 21 stay black. A PNG
    // picture takes the place of fill, outline and separator. A JPEG does so too but is not drawn
    // itself, so nothing is left to see. A picture that does not exist brings the normal frame
    // back.
    const Case cases[] {
        { "separator-as-wide-as-the-outline", "lineThickness(1) outlineThickness(3)",
          { { { 50, 19 }, isRed, "separator" }, { { 50, 20 }, isRed, "separator" },
            { { 50, 16 }, isBlack, "fill above" }, { { 50, 24 }, isBlack, "fill below" },
            { { 1, 40 }, isRed, "outline" }, { { 50, 40 }, isBlack, "fill" } } },
        { "no-separator", "lineThickness(0) outlineThickness(3)",
          { { { 50, 20 }, isBlack, "no separator" }, { { 1, 40 }, isRed, "outline" } } },
        { "thin-separator", "lineThickness(4) outlineThickness(1)",
          { { { 50, 19 }, isReddish, "separator" }, { { 50, 18 }, isBlack, "one pixel, not four" },
            { { 50, 21 }, isBlack, "one pixel, not four" } } },
        { "png-picture", "imgFile(\"back.png\") lineThickness(1) outlineThickness(3)",
          { { { 50, 40 }, isGreen, "the picture" }, { { 1, 40 }, isGreen, "no outline" },
            { { 50, 20 }, isGreen, "no separator" } } },
        { "jpeg-picture", "imgFile(\"back.jpg\") lineThickness(1) outlineThickness(3)",
          { { { 50, 40 }, isBlank, "no fill" }, { { 1, 40 }, isBlank, "no outline" },
            { { 50, 20 }, isBlank, "no separator" } } },
        { "missing-picture", "imgFile(\"gone.png\") outlineThickness(3)",
          { { { 50, 40 }, isBlack, "the fill" }, { { 1, 40 }, isRed, "the outline" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const LoadedDocument loaded (boxDocument (c.settings));
        // The folder exists only once the document is loaded, so the pictures are written here.
        // They still have to be there before the editor opens and makes its widgets.
        DrawingTest::writePng (loaded.folder.folder.getChildFile ("back.png"), DrawingTest::green);

        {
            // The inner block closes the stream at its end, so the JPEG is completely written
            // before the editor can look for it.
            juce::Image jpeg (juce::Image::RGB, 8, 8, false);
            jpeg.clear (jpeg.getBounds(), juce::Colours::green);
            juce::FileOutputStream out (loaded.folder.folder.getChildFile ("back.jpg"));
            juce::JPEGImageFormat().writeImageToStream (jpeg, out);
        }

        auto editor = loaded.openStandardEditor();
        const auto image = EditorTest::snapshotOf (*editor);
        DrawingTest::keepSnapshot (image, juce::String ("groupbox-") + c.name);

        DrawingTest::expectProbes (image, c.probes);
    }
}

TEST (GroupBoxWidget, PlacesItsTitleByAlignAndCutsALongOne)
{
    struct Case
    {
        const char* align;
        // A plain function pointer is enough, because none of the lambdas below captures anything.
        bool (*placed) (juce::Rectangle<int> title);
    };

    const auto centred = [] (juce::Rectangle<int> t) { return std::abs (t.getCentreX() - 50) <= 3; };
    // getRight is the first column after the title, so 90 leaves the same margin of ten pixels
    // that the left case has.
    const auto right = [] (juce::Rectangle<int> t) { return t.getRight() <= 90 && t.getRight() >= 86; };

    // "top" is placed like "centre", and "bottom" like "right", as is a box whose align is blank.
    const Case cases[] {
        { "left", [] (juce::Rectangle<int> t) { return t.getX() >= 10 && t.getX() <= 13; } },
        { "centre", centred },
        { "top", centred },
        { "right", right },
        { "bottom", right },
        { "", right },
    };

    for (const auto& c : cases)
    {
        const LoadedDocument loaded (boxDocument ("lineThickness(0) outlineThickness(0) fontColour(255, 255, 255) "
                                                  "text(\"HH\") align(\"" + juce::String (c.align) + "\")"));
        auto editor = loaded.openStandardEditor();
        const auto image = EditorTest::snapshotOf (*editor);
        DrawingTest::keepSnapshot (image, "groupbox-align-" + juce::String (c.align));
        const auto title = titleArea (image);

        // An empty area would have no meaningful position, so a title that was not drawn is
        // reported as such.
        EXPECT_FALSE (title.isEmpty()) << c.align;
        EXPECT_TRUE (c.placed (title)) << "align \"" << c.align << "\": title at " << title.toString();
    }

    // A title wider than the box ends in two dots: low, short marks where
    // the letters stand full height.
    const LoadedDocument loaded (boxDocument ("lineThickness(0) outlineThickness(0) fontColour(255, 255, 255) "
                                              "align(\"left\") text(\"HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH\")"));
    auto editor = loaded.openStandardEditor();
    const auto image = EditorTest::snapshotOf (*editor);
    DrawingTest::keepSnapshot (image, "groupbox-long-title");
    const auto title = titleArea (image);
    // The columns probed below are taken from this area, so the test cannot go on without one.
    ASSERT_FALSE (title.isEmpty());
    EXPECT_LE (title.getRight(), 100);
    // One column in from the left edge lies within the upright stroke of the first H. The last
    // column of the area belongs to the closing dots, which are at most two rows high.
    EXPECT_GE (brightRows (image, title.getX() + 1), 6) << "a letter";
    EXPECT_LE (brightRows (image, title.getRight() - 1), 2) << "a dot";
}

TEST (GroupBoxWidget, FollowsItsTreeButLeavesItsChildrenAlone)
{
    // The label stands in the braces of the group box and so becomes its child, with bounds
    // counted from the box's corner.
    const LoadedDocument loaded ("form size(200, 200) colour(0, 0, 0, 0)\n"
                                 "groupbox bounds(0, 0, 100, 60) channel(\"box\") colour(0, 0, 0) text(\"\") {\n"
                                 "label bounds(33, 30, 33, 21) channel(\"inside\")\n"
                                 "}");
    auto editor = loaded.openStandardEditor();
    auto* inside = EditorTest::findWidgetOf<VorristLabel> (*editor, "inside");
    ASSERT_NE (inside, nullptr);
    // Without this check the label could sit on the form, and its unchanged bounds below would
    // prove nothing.
    ASSERT_NE (dynamic_cast<VorristGroupBox*> (inside->getParentComponent()), nullptr);

    loaded.setWidgetProperty ("box", ids::colour, "ff0000ff");
    auto image = EditorTest::snapshotOf (*editor);
    // This pixel lies left of the label, which starts at x 33, so it shows the fill of the box
    // itself.
    EXPECT_TRUE (DrawingTest::isMostlyBlue (image.getPixelAt (5, 40))) << describe (image.getPixelAt (5, 40));

    const auto before = inside->getBounds();
    // The label reaches to x 66 and y 51, so the smaller box of 60 × 40 no longer holds it
    // completely. It must be neither moved nor scaled to fit.
    loaded.setWidgetProperty ("box", ids::width, 60);
    loaded.setWidgetProperty ("box", ids::height, 40);
    EXPECT_EQ (inside->getBounds(), before);
}
