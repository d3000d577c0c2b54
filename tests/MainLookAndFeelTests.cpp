// The main look-and-feel's buttons, check boxes, combo boxes, labels, group
// boxes and shared drawing routines, probed on rendered images.

#include "DrawingTestHelpers.h"
#include "TestSupport.h"
#include "MainLookAndFeel.h"
#include "LookAndFeelShared.h"

#include <gtest/gtest.h>

using namespace DrawingTest;

namespace
{
// The limits are fractions of the measured width, so the expected strings don't depend on which
// typeface the machine supplies for the font.
TEST (VorristStringTest, ShortensTextsWiderThanTheMaximum)
{
    const juce::Font font (20.0f);
    const juce::String tenCharacters ("abcdefghij");
    const auto width = font.getStringWidthFloat (tenCharacters);

    struct Case
    {
        juce::String text;
        float maxWidth;
        juce::String expected;
    };

    // The second row shows that a text exactly as wide as the limit is kept whole. Subtracting 2
    // makes room for the two dots, so "abc.." takes the five characters that half the width
    // allows. One character's room gives int (1 + 0.5 - 2) = 0 kept, leaving the dots alone. The
    // huge negative width would not fit into an int, so the count has to be bounded before it is
    // converted.
    const Case cases[] {
        // int (maxWidth / (width / 10) + 0.5 - 2) = int (5 + 0.5 - 2) = 3 characters kept.
        { tenCharacters, width / 2.0f, "abc.." },
        { tenCharacters, width, tenCharacters },
        { tenCharacters, width + 50.0f, tenCharacters },
        { "", 0.0f, ".." },
        // Fewer than two characters' room keeps none.
        { tenCharacters, width / 10.0f, ".." },
        { tenCharacters, -1.0e30f, ".." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (LookAndFeelShared::vorristString (c.text, font, c.maxWidth), c.expected)
            << c.text << " at " << c.maxWidth;
}

TEST (ToggleImageTest, DrawsRoundAndSquareBoxes)
{
    struct Case
    {
        const char* name;
        bool on;
        bool square;
        float corners;
        // Only a square without rounding reaches the pixel at (0, 0). A disc or a radius of 8
        // leaves it clear.
        bool cornerTransparent;
        // Red at the centre of the box: 255 where the colour shows unchanged, and 255 × (1 - 0.4)
        // = 153 where the dark disc covers it.
        int centreRed;
    };

    const Case cases[] {
        { "round on", true, false, 2.0f, true, 255 },
        // Off lays a dark disc at 0.4 opacity over the colour.
        { "round off", false, false, 2.0f, true, 153 },
        { "square on, no rounding", true, true, 0.0f, false, 255 },
        { "square on, rounded", true, true, 8.0f, true, 255 },
    };

    for (const auto& c : cases)
    {
        const auto image = MainLookAndFeel::drawToggleImage (20.0f, 20.0f, c.on, red, c.square, c.corners);
        keepSnapshot (image, juce::String ("toggle image ") + c.name);

        // The pixel checks below read at fixed positions, so a wrong size ends the test first.
        ASSERT_EQ (image.getWidth(), 20) << c.name;
        ASSERT_EQ (image.getHeight(), 20) << c.name;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() == 0, c.cornerTransparent) << c.name;
        EXPECT_TRUE (near (image.getPixelAt (10, 10), juce::Colour::fromRGB ((juce::uint8) c.centreRed, 0, 0), 8))
            << c.name << ": " << describe (image.getPixelAt (10, 10));
    }

    // A box without width gives an invalid image rather than an empty one, so callers can test for
    // it with isValid.
    EXPECT_FALSE (MainLookAndFeel::drawToggleImage (0.0f, 20.0f, true, red, true, 2.0f).isValid());
    // Fractions of a pixel are dropped, not rounded: 20.9 gives 20.
    EXPECT_EQ (MainLookAndFeel::drawToggleImage (20.9f, 10.5f, true, red, true, 2.0f).getWidth(), 20);
}

//==============================================================================
struct PictureFiles
{
    // Red, blue and green stand for on, off and over, so the colour in the middle of a rendered
    // component tells which picture was drawn. The SVG pair uses the same colours as the PNG pair.
    PictureFiles()
    {
        writePng (scratch.folder.getChildFile ("on.png"), red);
        writePng (scratch.folder.getChildFile ("off.png"), blue);
        writePng (scratch.folder.getChildFile ("over.png"), green);
        scratch.write ("on.svg", squareSvg ("#ff0000"));
        scratch.write ("off.svg", squareSvg ("#0000ff"));
        // The content is a valid PNG under a document's extension. A refusal to draw it therefore
        // has to come from the file name, not from a failed decode.
        writePng (scratch.folder.getChildFile ("picture.csd"), red);
    }

    // Components receive pictures as full path names in their properties, so the tests convert the
    // short names here.
    juce::String path (const char* name) const { return scratch.folder.getChildFile (name).getFullPathName(); }

    // Members are initialised before the constructor body runs, so the folder is ready when the
    // pictures are written into it.
    TestSupport::ScratchFolder scratch { "vorrist pictures" };
};

TEST (MainButtonBackgroundTest, DrawsPicturesOrTheBuiltInButton)
{
    PictureFiles files;
    MainLookAndFeel lookAndFeel;

    // "builtIn" and "nothing" are separate outcomes: some picture settings fall back to the drawn
    // button, while others leave the area empty.
    enum class Expect
    {
        builtIn,
        nothing,
        onPicture,
        offPicture,
        overPicture
    };

    struct Case
    {
        const char* name;
        // A null name means the property is not set on the button at all, which differs from
        // setting it to an empty path.
        const char* on;
        const char* off;
        const char* over;
        bool toggled;
        bool mouseOver;
        Expect expected;
    };

    // Pictures are used only when both on and off are given. One alone, or a file with a
    // document's extension, brings back the built-in button. A PNG paired with an SVG draws
    // nothing, not even the built-in button. The over picture replaces only the off picture: a
    // button that is on keeps its on picture under the mouse, and without an over picture the off
    // one stays.
    const Case cases[] {
        { "no pictures", nullptr, nullptr, nullptr, false, false, Expect::builtIn },
        { "on picture only", "on.png", nullptr, nullptr, true, false, Expect::builtIn },
        { "document as picture", "picture.csd", "off.png", nullptr, false, false, Expect::builtIn },
        { "png on, svg off", "on.png", "off.svg", nullptr, true, false, Expect::nothing },
        { "png pair, on", "on.png", "off.png", nullptr, true, false, Expect::onPicture },
        { "png pair, off", "on.png", "off.png", nullptr, false, false, Expect::offPicture },
        { "png pair, off under the mouse", "on.png", "off.png", "over.png", false, true, Expect::overPicture },
        { "png pair, off under the mouse, no over picture", "on.png", "off.png", nullptr, false, true, Expect::offPicture },
        { "png pair, on under the mouse", "on.png", "off.png", "over.png", true, true, Expect::onPicture },
        { "svg pair, on", "on.svg", "off.svg", nullptr, true, false, Expect::onPicture },
        { "svg pair, off", "on.svg", "off.svg", nullptr, false, false, Expect::offPicture },
    };

    for (const auto& c : cases)
    {
        juce::TextButton button;
        button.setBounds (0, 0, 40, 30);
        // Both states get the same green, so the built-in face looks alike whether toggled or not
        // and cannot be taken for the red or blue picture.
        button.setColour (juce::TextButton::buttonColourId, green);
        button.setColour (juce::TextButton::buttonOnColourId, green);
        button.setToggleState (c.toggled, juce::dontSendNotification);

        // The property names are paired with the row's files, and null entries are skipped so that
        // their property stays absent.
        for (const auto& [property, name] : { std::pair { "imgbuttonon", c.on }, std::pair { "imgbuttonoff", c.off },
                                              std::pair { "imgbuttonover", c.over } })
            if (name != nullptr)
                button.getProperties().set (property, files.path (name));

        // Mouse-over is passed as an argument, so no real pointer is needed to reach that branch.
        const auto image = drawInto (40, 30, [&] (juce::Graphics& g)
                                     { lookAndFeel.drawButtonBackground (g, button, {}, c.mouseOver, false); });
        keepSnapshot (image, juce::String ("button background ") + c.name);
        const auto centre = image.getPixelAt (20, 15);

        switch (c.expected)
        {
            case Expect::builtIn:
                // The face's gradient runs from the button colour to a darker one.
                EXPECT_TRUE (centre.getGreen() > 100 && centre.getRed() < 40 && centre.getAlpha() == 255)
                    << c.name << ": " << describe (centre);
                break;
            case Expect::nothing:
                // The whole image is checked, since a button with a clear centre could still have
                // drawn an edge.
                EXPECT_TRUE (isBlank (image)) << c.name;
                break;
            case Expect::onPicture:
                EXPECT_TRUE (near (centre, red)) << c.name << ": " << describe (centre);
                break;
            case Expect::offPicture:
                EXPECT_TRUE (near (centre, blue)) << c.name << ": " << describe (centre);
                break;
            case Expect::overPicture:
                EXPECT_TRUE (near (centre, green)) << c.name << ": " << describe (centre);
                break;
        }
    }
}

TEST (MainButtonBackgroundTest, PressedButtonHasNoShadowLayers)
{
    MainLookAndFeel lookAndFeel;
    juce::TextButton button;
    // At 100 pixels a side the fractions below read as pixels: position 97 lies beyond the
    // button's 95 and within the layers' 99, so only a shadow layer can colour it.
    button.setBounds (0, 0, 100, 100);

    for (const auto pressed : { false, true })
    {
        const auto image = drawInto (100, 100, [&] (juce::Graphics& g)
                                     { lookAndFeel.drawButtonBackground (g, button, {}, false, pressed); });
        keepSnapshot (image, pressed ? "button pressed" : "button released");

        // The layers reach 0.99 of the size; the button itself 0.95.
        EXPECT_EQ (image.getPixelAt (97, 50).getAlpha() == 0, pressed) << "pressed " << pressed;
        EXPECT_EQ (image.getPixelAt (50, 97).getAlpha() == 0, pressed) << "pressed " << pressed;
    }
}

//==============================================================================
TEST (MainFontTest, GettersUseTheCustomFontOnlyWhenThereIsOne)
{
    juce::TextButton button;
    juce::ComboBox box;
    // A height of 10 keeps the combo box font below its upper limit: 10 × 0.85 = 8.5.
    box.setBounds (0, 0, 100, 10);
    juce::Label label;
    label.setBounds (0, 0, 100, 40);
    juce::Slider slider;

    {
        MainLookAndFeel plain;
        // The button font is 0.6 of the height: 20 × 0.6 = 12. For a height of 100 that would be
        // 60, so the limit of 15 applies instead.
        EXPECT_FLOAT_EQ (plain.getTextButtonFont (button, 20).getHeight(), 12.0f);
        EXPECT_FLOAT_EQ (plain.getTextButtonFont (button, 100).getHeight(), 15.0f);
        EXPECT_FLOAT_EQ (plain.getComboBoxFont (box).getHeight(), 8.5f);
        EXPECT_FLOAT_EQ (plain.getLabelFont (label).getHeight(), 15.0f);
        EXPECT_TRUE (plain.getLabelFont (label).isBold());
        EXPECT_FLOAT_EQ (plain.getSliderPopupFont (slider).getHeight(), 15.0f);
        EXPECT_TRUE (plain.getSliderPopupFont (slider).isBold());
        // The member starts at a height of 999. The getters called above must not resize it while
        // no custom typeface is set.
        EXPECT_FLOAT_EQ (plain.customFont.getHeight(), 999.0f) << "no typeface: the member is left alone";
    }

    // A second instance is used because, with a custom typeface, the getters write to customFont,
    // and that would spoil the check on the untouched member.
    MainLookAndFeel custom;
    // The monospaced face and the italic style can both be recognised in the returned fonts. The
    // height of 30 equals none of the expected heights, so each getter has to change it.
    custom.customFont = juce::Font (juce::Font::getDefaultMonospacedFontName(), 30.0f, juce::Font::italic);

    EXPECT_FLOAT_EQ (custom.getTextButtonFont (button, 20).getHeight(), 12.0f);
    // The getter resizes the shared member as well as returning a font. Its height therefore
    // reflects whichever getter ran last: 12 here, then 8.5 after the combo box call.
    EXPECT_FLOAT_EQ (custom.customFont.getHeight(), 12.0f);
    EXPECT_EQ (custom.getComboBoxFont (box).getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (custom.customFont.getHeight(), 8.5f);

    const auto labelFont = custom.getLabelFont (label);
    EXPECT_TRUE (labelFont.isItalic()) << "a custom font keeps its own style";
    EXPECT_FALSE (labelFont.isBold());

    // Unlike the label getter, this one makes the custom font bold and leaves the member bold
    // afterwards. The label font is checked as not bold before this call for that reason.
    EXPECT_TRUE (custom.getSliderPopupFont (slider).isBold());
    EXPECT_FLOAT_EQ (custom.customFont.getHeight(), 15.0f);
    EXPECT_TRUE (custom.customFont.isBold());
}

TEST (MainComboBoxTest, ArrowZoneIsHalfTheWidthBelowFortyElseTwenty)
{
    MainLookAndFeel lookAndFeel;

    // The head's length is kept to 0.8 of the 0.4h line, so its base lies at
    // y = 15.2 of 40. Just below it the arrow spans about 0.9 × 0.4 × zone
    // around width − zone / 2.
    struct Case
    {
        int width;
        int insideX;
        // Lies outside the arrow for the right zone but inside it for the wrong one: 18 is within
        // 17.3 .. 22.7 and 45 within 39.6 .. 50.4. insideX is the reverse, so the two points
        // together tell the zone rules apart.
        int outsideX;
    };

    const Case cases[] {
        { 30, 24, 18 }, // zone 15: 19.8 .. 25.2 (a zone of 20 would span 17.3 .. 22.7)
        { 60, 52, 45 }, // zone 20: 46.4 .. 53.6 (a zone of 30 would span 39.6 .. 50.4)
    };

    for (const auto& c : cases)
    {
        juce::ComboBox box;
        box.setBounds (0, 0, c.width, 40);
        box.setColour (juce::ComboBox::backgroundColourId, blue);
        box.setColour (juce::ComboBox::textColourId, red);

        const auto image = drawInto (c.width, 40, [&] (juce::Graphics& g)
                                     { lookAndFeel.drawComboBox (g, c.width, 40, false, 0, 0, 0, 0, box); });
        keepSnapshot (image, "combo box " + juce::String (c.width));

        // Row 16 is just under the base of the head, where the arrow is widest.
        EXPECT_TRUE (isMostlyRed (image.getPixelAt (c.insideX, 16))) << c.width << ": " << describe (image.getPixelAt (c.insideX, 16));
        EXPECT_TRUE (isMostlyBlue (image.getPixelAt (c.outsideX, 16))) << c.width << ": " << describe (image.getPixelAt (c.outsideX, 16));
        // The head is 0.8 × 16 = 12.8 long, so its tip is at 15.2 + 12.8 = 28. Row 32 shows the
        // background again.
        EXPECT_TRUE (isMostlyBlue (image.getPixelAt (c.insideX, 32))) << c.width << ": below the tip";
    }

    juce::ComboBox box;
    box.setBounds (0, 0, 100, 24);
    juce::Label label;
    lookAndFeel.positionComboBoxText (box, label);
    // The label ends at 1 + 79 = 80, leaving the 20 pixel arrow zone of a box 100 wide. Two pixels
    // are left free above and below: 24 - 4 = 20.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 2, 79, 20));
    // Positioning also gives the label the combo box font. A height of 24 would make it 20.4, so
    // it is held at 15.
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 15.0f);
}

//==============================================================================
TEST (MainToggleButtonTest, BoxSizeFollowsTheTextAndShape)
{
    MainLookAndFeel lookAndFeel;

    struct Case
    {
        const char* name;
        const char* text;
        bool square;
        int redX;      // inside the box
        int clearX;    // beside the box, before any text
    };

    // With text the box is as wide as the button is high, 20, which puts its centre at 10 and
    // leaves 22 clear. Without text it stretches over the full 100, so column 50 is filled. The -1
    // then skips the clear check, as no column beside the box is left.
    const Case cases[] {
        { "round with text", "Go", false, 10, 22 },
        { "square with text", "Go", true, 10, 22 },
        { "round without text", "", false, 50, -1 },
    };

    for (const auto& c : cases)
    {
        juce::ToggleButton button (c.text);
        button.setBounds (0, 0, 100, 20);
        button.setToggleState (true, juce::dontSendNotification);
        // The look-and-feel reads the TextButton colour ids for a toggle button too, so the box
        // colour is set through them.
        button.setColour (juce::TextButton::buttonOnColourId, red);
        button.getProperties().set ("shape", c.square);
        // Without rounding a square covers the pixel at (0, 0), and a disc never does. The corner
        // check relies on this to tell the shapes apart.
        button.getProperties().set ("corners", 0);

        const auto image = drawInto (100, 20, [&] (juce::Graphics& g)
                                     { lookAndFeel.drawToggleButton (g, button, false, false); });
        keepSnapshot (image, juce::String ("toggle button ") + c.name);

        EXPECT_TRUE (isMostlyRed (image.getPixelAt (c.redX, 10))) << c.name << ": " << describe (image.getPixelAt (c.redX, 10));
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() > 128, c.square) << c.name << ": the corner";

        if (c.clearX >= 0)
        {
            EXPECT_EQ (image.getPixelAt (c.clearX, 10).getAlpha(), 0) << c.name;
        }
    }
}

TEST (MainToggleButtonTest, TextStartsFivePixelsRightOfTheBox)
{
    MainLookAndFeel lookAndFeel;
    juce::ToggleButton button ("MMMM");
    button.setBounds (0, 0, 200, 20);
    // The button is off, so this is the colour its box takes. Being transparent, it lets the scan
    // for the first ink find the text.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);

    const auto image = drawInto (200, 20, [&] (juce::Graphics& g)
                                 { lookAndFeel.drawToggleButton (g, button, false, false); });
    keepSnapshot (image, "toggle button text");

    // Stays at -1 if nothing is drawn, which then fails the lower limit. The break leaves only the
    // inner loop; the condition on firstInk ends the outer one.
    int firstInk = -1;

    for (int x = 0; x < 200 && firstInk < 0; ++x)
        for (int y = 0; y < 20; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 40)
            {
                firstInk = x;
                break;
            }

    // The box is 20 wide and the gap 5, so text begins at 25. Up to three more columns are allowed
    // for the blank space a glyph has on its left.
    EXPECT_GE (firstInk, 25);
    EXPECT_LE (firstInk, 28);
}

//==============================================================================
TEST (MainGroupBoxTest, TitleLineIsOutlineThickAndSwitchedByLineThickness)
{
    MainLookAndFeel lookAndFeel;

    struct Case
    {
        // Serves only as a switch: 0 hides the line under the title, and any value used here above
        // 0 shows it.
        int lineThickness;
        int outlineThickness;
        bool lineAtRow20;
        bool lineAtRow17;
    };

    const Case cases[] {
        { 3, 1, true, false },
        { 0, 1, false, false },
        { 1, 6, true, true },
    };

    for (const auto& c : cases)
    {
        juce::GroupComponent group;
        group.setBounds (0, 0, 120, 60);
        group.setColour (juce::TextButton::buttonColourId, blue);
        group.setColour (juce::GroupComponent::outlineColourId, red);
        group.getProperties().set ("linethickness", c.lineThickness);
        group.getProperties().set ("outlinethickness", c.outlineThickness);

        const auto image = drawInto (120, 60, [&] (juce::Graphics& g)
                                     { lookAndFeel.drawGroupComponentOutline (g, 120, 60, {}, juce::Justification::centred, group); });
        keepSnapshot (image, "group box line " + juce::String (c.lineThickness) + " outline " + juce::String (c.outlineThickness));

        // The limit is well below full red, so a row that the line covers only in part still
        // counts.
        const auto reddish = [] (juce::Colour colour) { return colour.getRed() > 100; };
        EXPECT_EQ (reddish (image.getPixelAt (60, 20)), c.lineAtRow20) << c.lineThickness << "/" << c.outlineThickness;
        EXPECT_EQ (reddish (image.getPixelAt (60, 17)), c.lineAtRow17) << c.lineThickness << "/" << c.outlineThickness;
        // Row 40 lies under the title line and has to keep the box's fill in each case.
        EXPECT_TRUE (isMostlyBlue (image.getPixelAt (60, 40)));
    }
}

TEST (MainGroupBoxTest, TitlePlacementFollowsItsJustification)
{
    MainLookAndFeel lookAndFeel;

    struct Case
    {
        const char* name;
        juce::Justification position;
        // Columns that must stay empty: the 10 pixel margin on the side the title is aligned to.
        int clearFrom;
        int clearTo;
    };

    const Case cases[] {
        { "left", juce::Justification::left, 0, 10 },
        { "right", juce::Justification::right, 110, 120 },
    };

    for (const auto& c : cases)
    {
        juce::GroupComponent group;
        group.setBounds (0, 0, 120, 60);
        // Fill and outline are transparent, so any ink found belongs to the title.
        group.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        group.setColour (juce::GroupComponent::outlineColourId, juce::Colours::transparentBlack);
        group.setColour (juce::GroupComponent::textColourId, juce::Colours::white);

        const auto image = drawInto (120, 60, [&] (juce::Graphics& g)
                                     { lookAndFeel.drawGroupComponentOutline (g, 120, 60, "Title", c.position, group); });
        keepSnapshot (image, juce::String ("group box title ") + c.name);

        // Looks only at the top 20 rows, the band that holds the title. Alpha of 40 or less is
        // ignored as faint glyph edge.
        const auto inkIn = [&] (int from, int to)
        {
            for (int x = from; x < to; ++x)
                for (int y = 0; y < 20; ++y)
                    if (image.getPixelAt (x, y).getAlpha() > 40)
                        return true;

            return false;
        };

        EXPECT_FALSE (inkIn (c.clearFrom, c.clearTo)) << c.name;
        // Guards the check above, which would also pass if no title had been drawn.
        EXPECT_TRUE (inkIn (0, 120)) << c.name << ": the title is drawn";
    }
}

TEST (MainGroupBoxTest, PicturesReplaceTheBuiltInBox)
{
    PictureFiles files;
    MainLookAndFeel lookAndFeel;

    struct Case
    {
        const char* picture;
        bool expectRed;
    };

    // SVG and PNG pictures both replace the box. The PNG with a document's extension is refused,
    // and the built-in blue box appears instead.
    for (const auto& c : { Case { "on.svg", true }, Case { "on.png", true }, Case { "picture.csd", false } })
    {
        juce::GroupComponent group;
        group.setBounds (0, 0, 80, 60);
        group.setColour (juce::TextButton::buttonColourId, blue);
        group.getProperties().set ("imggroupbox", files.path (c.picture));

        const auto image = drawInto (80, 60, [&] (juce::Graphics& g)
                                     { lookAndFeel.drawGroupComponentOutline (g, 80, 60, {}, juce::Justification::centred, group); });

        // The point is below the title area, where a picture and the built-in fill differ clearly.
        // Checking for red and for blue rules out an empty result in either case.
        EXPECT_EQ (isMostlyRed (image.getPixelAt (40, 45)), c.expectRed) << c.picture;
        EXPECT_EQ (isMostlyBlue (image.getPixelAt (40, 45)), ! c.expectRed) << c.picture;
    }
}

TEST (MainLabelTest, DrawsWithTheBoldLabelFont)
{
    MainLookAndFeel lookAndFeel;
    juce::Label label ({}, "Gain");
    label.setBounds (0, 0, 80, 20);
    label.setColour (juce::Label::backgroundColourId, blue);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::Label::outlineColourId, red);
    // The label is painted through its own paint routine, which asks the look-and-feel set here.
    // The other tests call the drawing method directly.
    label.setLookAndFeel (&lookAndFeel);

    const auto image = render (label);
    keepSnapshot (image, "label");
    // The label refers to the look-and-feel without owning it, so the link is cleared as soon as
    // the image exists.
    label.setLookAndFeel (nullptr);

    EXPECT_TRUE (isMostlyRed (image.getPixelAt (0, 10))) << "outline";
    EXPECT_TRUE (isMostlyBlue (image.getPixelAt (3, 3))) << "background";
    // White needs all three channels high, which excludes the red outline and the blue ground.
    // Asking for more than 10 such pixels means real strokes, not a stray blend.
    EXPECT_GT (countPixels (image, [] (juce::Colour c) { return c.getRed() > 200 && c.getBlue() > 200 && c.getGreen() > 200; }), 10)
        << "white text";
}
} // namespace
