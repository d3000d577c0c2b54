// The flat look-and-feel's buttons and fonts (its sliders are tested with
// the main look-and-feel's).

#include "DrawingTestHelpers.h"
#include "FlatButtonLookAndFeel.h"
#include "MainLookAndFeel.h"

#include <gtest/gtest.h>

using namespace DrawingTest;

namespace
{
TEST (FlatButtonTest, OutlineRimAroundTheBaseColour)
{
    FlatButtonLookAndFeel lookAndFeel;

    struct Case
    {
        const char* name;
        int corners;
        int thickness;
        const char* outline;
        bool down;
        // The colours expected in the first three columns at half height, where the rounding of
        // the corners does not reach. A rim of 2 covers x 0 and 1, so x 2 already shows the fill.
        juce::Colour atX0;
        juce::Colour atX1;
        juce::Colour atX2;
    };

    // A pressed button changes its fill only; the rim keeps its colour.
    const auto pressedGreen = green.contrasting (0.2f);
    const Case cases[] {
        { "rim 2", 5, 2, "ff0000ff", false, blue, blue, green },
        { "rim 1", 0, 1, "ff0000ff", false, blue, green, green },
        { "no rim", 5, 0, "ff0000ff", false, green, green, green },
        { "pressed", 0, 2, "ff0000ff", true, blue, blue, pressedGreen },
    };

    for (const auto& c : cases)
    {
        juce::TextButton button;
        button.setBounds (0, 0, 60, 24);
        button.setColour (juce::TextButton::buttonColourId, green);
        // The style reads the corners and the rim from the button's properties. The outline colour
        // is passed as a text of hexadecimal digits, alpha first.
        button.getProperties().set ("corners", c.corners);
        button.getProperties().set ("outlinethickness", c.thickness);
        button.getProperties().set ("outlinecolour", c.outline);

        const auto image = drawInto (60, 24, [&] (juce::Graphics& g)
                                     { lookAndFeel.drawButtonBackground (g, button, {}, false, c.down); });
        keepSnapshot (image, juce::String ("flat button ") + c.name);

        for (const auto& [x, expected] : { std::pair { 0, c.atX0 }, std::pair { 1, c.atX1 }, std::pair { 2, c.atX2 } })
            EXPECT_TRUE (near (image.getPixelAt (x, 12), expected, 2))
                << c.name << " at x " << x << ": " << describe (image.getPixelAt (x, 12));

        // The middle of the button must show the fill whatever the rim is.
        EXPECT_TRUE (near (image.getPixelAt (30, 12), c.down ? pressedGreen : green, 2)) << c.name;
    }

    // Rounded: the corner pixel of a radius-5 button stays clear.
    juce::TextButton rounded;
    rounded.setBounds (0, 0, 60, 24);
    rounded.getProperties().set ("corners", 5);
    const auto image = drawInto (60, 24, [&] (juce::Graphics& g)
                                 { lookAndFeel.drawButtonBackground (g, rounded, {}, false, false); });
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (FlatButtonTest, TextSizeComesFromOnePointSixTimesTheHeight)
{
    struct Case
    {
        int height;
        float flatSize;
        float mainSize;
    };

    // min (0.6 × trunc (1.6 h), 15) for the flat style, min (0.6 h, 15) for the main one.
    for (const auto& c : { Case { 20, 15.0f, 12.0f }, Case { 10, 9.6f, 6.0f } })
    {
        // At height 10 the flat style gets 0.6 × 16 = 9.6 and the main one 6. At height 20 the
        // flat style would get 0.6 × 32 = 19.2 and is held at 15, while the main one stays below
        // the limit with 12.
        juce::TextButton button ("Play");
        button.setBounds (0, 0, 80, c.height);

        FlatButtonLookAndFeel flat;
        MainLookAndFeel main;
        // Starts at a size that neither case expects, so a font that was not updated is noticed.
        main.customFont = juce::Font (14.0f);

        // The picture is thrown away. The calls matter for what they leave in customFont, which is
        // read below.
        drawInto (80, c.height, [&] (juce::Graphics& g)
                  {
                      flat.drawButtonText (g, button, false, false);
                      main.getTextButtonFont (button, c.height);
                  });

        EXPECT_FLOAT_EQ (flat.customFont.getHeight(), c.flatSize) << c.height;
        EXPECT_FLOAT_EQ (main.customFont.getHeight(), c.mainSize) << c.height;
    }
}

TEST (ButtonTextTest, OnlyTheMainStyleNarrowsTheTextOfAPressedButton)
{
    const auto inkCentre = [] (juce::LookAndFeel& lookAndFeel, bool pressed)
    {
        juce::TextButton button ("MM");
        button.setBounds (0, 0, 100, 20);
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);

        const auto image = drawInto (100, 20, [&] (juce::Graphics& g)
                                     { lookAndFeel.drawButtonText (g, button, false, pressed); });
        // Starts as an empty range, left beyond right, so the EXPECT_LT below fails when no text
        // was drawn.
        int left = 100;
        int right = -1;

        // Finds the leftmost and rightmost columns with ink. Pixels with an alpha of 60 or less,
        // the faint edges of letters, are not counted.
        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 20; ++y)
                if (image.getPixelAt (x, y).getAlpha() > 60)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }

        EXPECT_LT (left, right);
        return (left + right) / 2.0;
    };

    FlatButtonLookAndFeel flat;
    MainLookAndFeel main;

    EXPECT_NEAR (inkCentre (flat, false), 50.0, 2.0);
    EXPECT_DOUBLE_EQ (inkCentre (flat, true), inkCentre (flat, false));
    // When the text area loses 3 pixels on its right and the text stays centred in it, the centre
    // moves left by half of that, 1.5 pixels. The tolerance allows for ink being measured in whole
    // pixels.
    EXPECT_NEAR (inkCentre (main, false) - inkCentre (main, true), 1.5, 0.6) << "3 pixels narrower, centred";
}
} // namespace
