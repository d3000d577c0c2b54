// Slider drawing and layout of the main and the flat look-and-feel, probed on
// sliders painted through JUCE's own slider component.

#include "DrawingTestHelpers.h"
#include "FlatButtonLookAndFeel.h"
#include "TestSupport.h"
#include "MainLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>

using namespace DrawingTest;

namespace
{
// A slider drawn by a look-and-feel, detached again before either goes.
struct StyledSlider
{
    // The bounds are set last, so the layout they trigger already sees the final style, text box
    // and look-and-feel. The look-and-feel is held by reference to the caller's object, so a test
    // declares it before this struct and it is destroyed after it.
    StyledSlider (juce::LookAndFeel& lookAndFeel, juce::Slider::SliderStyle style, int width, int height)
    {
        slider.setSliderStyle (style);
        // Without a text box the whole of the bounds goes to the knob or track, which lets the
        // tests work out pixel positions from the width and height alone. The layout tests switch
        // a box on again themselves.
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // Each part gets its own primary colour, so counting pixels of one colour tells whether
        // that part was drawn: green for the value arc or fill, red for the knob or thumb, blue
        // for the outline arc.
        slider.setColour (juce::Slider::trackColourId, green);
        slider.setColour (juce::Slider::thumbColourId, red);
        slider.setColour (juce::Slider::rotarySliderOutlineColourId, blue);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setBounds (0, 0, width, height);
    }

    // JUCE asserts when a look-and-feel is destroyed while a component still refers to it, so the
    // link is cut before the slider member goes.
    ~StyledSlider() { slider.setLookAndFeel (nullptr); }

    // Properties that change the layout take effect at the next resize.
    void set (const juce::Identifier& name, const juce::var& value)
    {
        slider.getProperties().set (name, value);
        // Called directly because the size stays the same, and setting equal bounds again would
        // not trigger a layout.
        slider.resized();
    }

    juce::Image paint (const juce::String& snapshotName)
    {
        const auto image = render (slider);
        keepSnapshot (image, snapshotName);
        return image;
    }

    juce::Slider slider;
};

int greenPixels (const juce::Image& image)
{
    // The limits leave room for darkened and blended edge pixels, yet demand low red and blue, so
    // white, yellow or grey pixels with a strong green channel are not counted.
    return countPixels (image, [] (juce::Colour c) { return c.getGreen() > 120 && c.getRed() < 80 && c.getBlue() < 80; });
}

//==============================================================================
TEST (MainRotarySliderTest, SmallKnobsDrawNoArcs)
{
    struct Case
    {
        int size;
        bool arcs;
    };

    // The sizes 26 and 30 lie close on either side of the point where the arcs appear, and 60
    // stands for an ordinary knob. The exact limit between 26 and 30 is left open.
    for (const auto& c : { Case { 26, false }, Case { 30, true }, Case { 60, true } })
    {
        MainLookAndFeel lookAndFeel;
        StyledSlider styled (lookAndFeel, juce::Slider::RotaryVerticalDrag, c.size, c.size);
        // At the maximum the value arc has its full length, so a missing arc comes from the knob's
        // size and not from a value that leaves nothing to fill.
        styled.slider.setValue (styled.slider.getMaximum());
        const auto image = styled.paint ("main rotary " + juce::String (c.size));

        EXPECT_EQ (greenPixels (image) > 0, c.arcs) << c.size;
        // Up and left of the centre, clear of the pointer.
        EXPECT_TRUE (isMostlyRed (image.getPixelAt (c.size / 2 - 4, c.size / 2 - 2))) << c.size << ": the knob";
    }
}

TEST (RotarySliderTest, FilmStripDrawsNothingAndPaintKeepsTheStyle)
{
    MainLookAndFeel main;
    FlatButtonLookAndFeel flat;

    // The list holds base class pointers so that one loop can run both styles. Comparing the
    // address with that of main later tells which one is in use.
    for (auto* lookAndFeel : std::initializer_list<juce::LookAndFeel*> { &main, &flat })
    {
        const auto name = lookAndFeel == &main ? juce::String ("main") : juce::String ("flat");

        for (const auto style : { juce::Slider::Rotary, juce::Slider::RotaryHorizontalDrag })
        {
            StyledSlider styled (*lookAndFeel, style, 60, 60);
            const auto image = styled.paint (name + " rotary");

            EXPECT_FALSE (isBlank (image)) << name;
            // The style decides how the slider answers a drag, so a look-and-feel that switched it
            // while painting would change the behaviour of the control as well as its picture.
            EXPECT_EQ (styled.slider.getSliderStyle(), style) << name << ": painting changed the style";
        }

        // Same size and look-and-feel as the sliders above, which did paint something, so a blank
        // image here comes from the property.
        StyledSlider strip (*lookAndFeel, juce::Slider::RotaryVerticalDrag, 60, 60);
        strip.set ("filmstrip", 1);
        EXPECT_TRUE (isBlank (strip.paint (name + " rotary film strip"))) << name;

        StyledSlider linear (*lookAndFeel, juce::Slider::LinearHorizontal, 120, 30);
        linear.set ("filmstrip", 1);

        // The flat style leaves a film-strip linear slider blank too; the
        // main style draws its track.
        EXPECT_EQ (isBlank (linear.paint (name + " linear film strip")), lookAndFeel == &flat) << name;
    }
}

TEST (MainRotarySliderTest, OuterRadiusScalesTheArcsAboutTheCentre)
{
    struct Case
    {
        double outer;
        bool arcNearTheEdge;
        bool arcNearTheMiddle;
    };

    // Each row expects green at one probe and none at the other. A ring that kept its size, or one
    // that filled the whole disc, would fail in at least one row.
    for (const auto& c : { Case { 1.0, true, false }, Case { 0.5, false, true } })
    {
        MainLookAndFeel lookAndFeel;
        StyledSlider styled (lookAndFeel, juce::Slider::RotaryVerticalDrag, 100, 100);
        // The knob takes the thumb colour. Making it transparent keeps it from covering the probed
        // pixels when the arcs shrink towards the centre.
        styled.slider.setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);
        // The full sweep is needed so that the arc certainly passes straight left of the centre,
        // where both probes lie.
        styled.slider.setValue (styled.slider.getMaximum());
        styled.set ("trackerouterradius", c.outer);
        const auto image = styled.paint ("main rotary outer " + juce::String (c.outer));

        // rad 48, inner 0.7: the value arc's ring lies 34 to 48 from the
        // centre, 17 to 24 at half size. Probed straight left of the centre.
        EXPECT_EQ (isMostlyGreen (image.getPixelAt (50 - 41, 50)), c.arcNearTheEdge) << c.outer;
        // The probe distances 41 and 20 sit near the middle of their rings, 34 to 48 and 17 to 24,
        // so rounding or a soft edge of a pixel does not decide the result.
        EXPECT_EQ (isMostlyGreen (image.getPixelAt (50 - 20, 50)), c.arcNearTheMiddle) << c.outer;
    }
}

TEST (MainRotarySliderTest, BackgroundPictureDropsOnlyTheOutlineArc)
{
    TestSupport::ScratchFolder scratch;
    // Yellow has strong red and green and no blue, so the picture itself, if it were painted,
    // would count neither as value arc nor as outline arc.
    const auto picture = scratch.write ("background.svg", squareSvg ("#ffff00"));

    for (const auto withPicture : { false, true })
    {
        MainLookAndFeel lookAndFeel;
        StyledSlider styled (lookAndFeel, juce::Slider::RotaryVerticalDrag, 60, 60);
        // Half way along the range, 5 for JUCE's default of 0 to 10, the value arc takes up half
        // the sweep. Both the value colour and the outline colour then have room to show.
        styled.slider.setValue (styled.slider.getMinimum() + 0.5 * (styled.slider.getMaximum() - styled.slider.getMinimum()));

        if (withPicture)
            styled.set ("imgsliderbg", picture.getFullPathName());

        const auto image = styled.paint (withPicture ? "main rotary with background" : "main rotary without background");
        const auto bluePixels = countPixels (image, isMostlyBlue);

        // The value arc is expected in both runs. This keeps the missing blue in the second run
        // from being explained by a knob that drew no arcs whatever.
        EXPECT_GT (greenPixels (image), 0) << "value arc";
        EXPECT_EQ (bluePixels > 0, ! withPicture) << "outline arc";
    }
}

//==============================================================================
TEST (SliderLayoutTest, PropertiesReplaceTheComputedAreas)
{
    MainLookAndFeel main;
    FlatButtonLookAndFeel flat;

    for (auto* lookAndFeel : std::initializer_list<juce::LookAndFeel*> { &main, &flat })
    {
        for (const auto position : { juce::Slider::TextBoxAbove, juce::Slider::TextBoxLeft, juce::Slider::TextBoxBelow })
        {
            StyledSlider styled (*lookAndFeel, juce::Slider::RotaryVerticalDrag, 60, 100);
            styled.slider.setTextBoxStyle (position, false, 40, 16);
            // The layout is taken before any property is set and serves as the reference, so the
            // test does not depend on the exact areas that each style computes.
            const auto computed = lookAndFeel->getSliderLayout (styled.slider);

            // Only the text box is replaced at first. The slider area must then still equal the
            // computed one, which shows that the two properties work independently of each other.
            styled.set ("valueTextBoxBounds", juce::Array<juce::var> { 0, 80, 60, 20 });
            auto layout = lookAndFeel->getSliderLayout (styled.slider);
            EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (0, 80, 60, 20));
            EXPECT_EQ (layout.sliderBounds, computed.sliderBounds);

            // The fifth number is surplus: the first four are read as x, y, width and height, and
            // 99 has no effect.
            styled.set ("sliderBounds", juce::Array<juce::var> { 10, 10, 50, 50, 99 });
            layout = lookAndFeel->getSliderLayout (styled.slider);
            EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (10, 10, 50, 50));
        }

        // Arrays of fewer than four numbers, or other values, leave the computed areas.
        for (const auto& shortValue : { juce::var (juce::Array<juce::var> { 5, 6 }), juce::var (juce::Array<juce::var>()),
                                        juce::var ("0, 80, 60, 20") })
        {
            // The values tried are an array of two numbers, an empty array, and a string that
            // merely looks like four numbers. Both properties get the same value before one layout
            // is taken.
            StyledSlider styled (*lookAndFeel, juce::Slider::LinearHorizontal, 100, 40);
            styled.slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, 16);
            const auto computed = lookAndFeel->getSliderLayout (styled.slider);
            styled.set ("valueTextBoxBounds", shortValue);
            styled.set ("sliderBounds", shortValue);
            const auto layout = lookAndFeel->getSliderLayout (styled.slider);

            EXPECT_EQ (layout.textBoxBounds, computed.textBoxBounds);
            EXPECT_EQ (layout.sliderBounds, computed.sliderBounds);
            // Painting goes through the layout as well, so this also checks that a malformed value
            // does not leave the slider without a drawing area.
            EXPECT_FALSE (isBlank (styled.paint ("short layout array")));
        }
    }
}

TEST (FlatRotarySliderTest, SliderBoundsPlaceTheArcs)
{
    FlatButtonLookAndFeel lookAndFeel;
    StyledSlider styled (lookAndFeel, juce::Slider::RotaryVerticalDrag, 100, 100);
    styled.slider.setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);
    styled.slider.setValue (styled.slider.getMaximum());
    // Eight hex digits with a zero alpha make the background arc invisible. With the thumb
    // transparent too, the pixels that remain come mainly from the value arc.
    styled.set ("trackerbgcolour", "00000000");
    styled.set ("sliderBounds", juce::Array<juce::var> { 50, 50, 50, 50 });
    const auto image = styled.paint ("flat rotary in slider bounds");

    // Everything lies in the lower right quarter.
    int outside = 0;

    // Walks the three quarters outside the given area. The limit is 48 and not 50, which leaves
    // two pixels for line ends and soft edges that reach slightly past the border.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if ((x < 48 || y < 48) && image.getPixelAt (x, y).getAlpha() > 0)
                ++outside;

    EXPECT_EQ (outside, 0);
    // An empty image would also have nothing outside the area, so some green must be present for
    // the count above to mean anything.
    EXPECT_GT (greenPixels (image), 0);
}

TEST (FlatRotarySliderTest, FaceOnlyFromTwentyFivePixelsAcross)
{
    struct Case
    {
        int size;
        bool face;
    };

    // The two sizes lie clearly below and above the limit, so the test shows that the face depends
    // on the size without pinning the exact pixel.
    for (const auto& c : { Case { 20, false }, Case { 40, true } })
    {
        FlatButtonLookAndFeel lookAndFeel;
        StyledSlider styled (lookAndFeel, juce::Slider::RotaryVerticalDrag, c.size, c.size);
        styled.slider.setValue (styled.slider.getMaximum());
        // Opaque white sets the pointer apart from the green arc and the red face, so the three
        // checks below do not count each other's pixels.
        styled.set ("markercolour", "ffffffff");
        const auto image = styled.paint ("flat rotary " + juce::String (c.size));

        EXPECT_GT (greenPixels (image), 0) << c.size << ": value arc";
        EXPECT_EQ (countPixels (image, isMostlyRed) > 0, c.face) << c.size << ": knob face";
        EXPECT_GT (countPixels (image, [] (juce::Colour p) { return p.getRed() > 200 && p.getGreen() > 200 && p.getBlue() > 200; }), 0)
            << c.size << ": pointer";
    }
}

//==============================================================================
TEST (LinearSliderTest, ValueFillRunsBetweenZeroAndTheThumb)
{
    // Horizontal, 208 wide: thumb radius 9, so the track area is 190 wide
    // from x = 9 and L = 182; r = 7.
    struct Case
    {
        double value;
        int filledX;
        int emptyX;
    };

    // Zero lies at the middle of the 208 pixels, near x = 104. For 0.5 the fill covers 130 and
    // leaves 70 bare; for -0.5 the two probes swap roles. A fill that started at the left end
    // would fail the first row.
    const Case cases[] {
        { 0.5, 130, 70 },   // from the middle (zero) to the right
        { -0.5, 70, 130 },  // from the thumb to the middle
    };

    MainLookAndFeel main;
    FlatButtonLookAndFeel flat;

    for (auto* lookAndFeel : std::initializer_list<juce::LookAndFeel*> { &main, &flat })
    {
        for (const auto& c : cases)
        {
            const auto name = (lookAndFeel == &main ? juce::String ("main") : juce::String ("flat")) + " linear "
                              + juce::String (c.value);
            StyledSlider styled (*lookAndFeel, juce::Slider::LinearHorizontal, 208, 40);
            // The range comes before the value because setValue clamps to the current range: with
            // JUCE's default of 0 to 10, -0.5 would become 0.
            styled.slider.setRange (-1.0, 1.0);
            styled.slider.setValue (c.value);
            styled.slider.setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);
            // Without the gradient the fill is one flat colour, so the probe can be compared with
            // the track colour to within 2.
            styled.set ("gradient", 0);
            const auto image = styled.paint (name);

            EXPECT_TRUE (near (image.getPixelAt (c.filledX, 20), green, 2))
                << name << ": " << describe (image.getPixelAt (c.filledX, 20));
            EXPECT_FALSE (isMostlyGreen (image.getPixelAt (c.emptyX, 20))) << name;
        }
    }
}

TEST (MainLinearSliderTest, VerticalGrooveIsLongerThanTheTrack)
{
    // 224 high: the track area is 206 high, so L = 200 and the groove runs
    // 1.1 L = 220 from y = r = 7.
    MainLookAndFeel lookAndFeel;
    StyledSlider styled (lookAndFeel, juce::Slider::LinearVertical, 40, 224);
    styled.slider.setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);
    const auto image = styled.paint ("main vertical");

    // A groove as long as the track would end at 7 + 200 = 207. At 1.1 L it reaches 227, past the
    // lower edge, so the pixel at y = 222 must have the groove's dark colour.
    EXPECT_TRUE (near (image.getPixelAt (20, 222), juce::Colour (0xff050505), 2)) << describe (image.getPixelAt (20, 222));
    // The pixel lies just above the groove's start at y = 7, and the next one lies beside it, so
    // both must stay fully transparent.
    EXPECT_EQ (image.getPixelAt (20, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (5, 100).getAlpha(), 0);
}

TEST (MainLinearSliderTest, PicturesReplaceTrackAndThumb)
{
    TestSupport::ScratchFolder scratch;
    const auto picture = scratch.write ("picture.svg", squareSvg ("#ffffff"));

    MainLookAndFeel lookAndFeel;
    StyledSlider styled (lookAndFeel, juce::Slider::LinearVertical, 40, 206);
    // With both picture properties set, the look-and-feel is expected to paint neither its own
    // track nor its own thumb, which leaves the image blank.
    styled.set ("imgsliderbg", picture.getFullPathName());
    styled.set ("imgslider", picture.getFullPathName());

    EXPECT_TRUE (isBlank (styled.paint ("main linear with pictures")));
}

TEST (MainLinearSliderTest, TwoValueSliderFillsBetweenItsValues)
{
    MainLookAndFeel lookAndFeel;
    StyledSlider styled (lookAndFeel, juce::Slider::TwoValueHorizontal, 208, 40);
    styled.slider.setRange (0.0, 1.0);
    // A slider of this style has a lower and an upper value in place of a single one. Both are
    // clamped to the range, so the range is set first.
    styled.slider.setMinAndMaxValues (0.25, 0.75, juce::dontSendNotification);
    styled.slider.setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);
    const auto image = styled.paint ("main two-value");

    // Fill from 1.5r + 0.25 L = 56 to 1.5r + 0.75 L + 0.5r = 150, in the area's coordinates.
    EXPECT_TRUE (isMostlyGreen (image.getPixelAt (100, 20)));
    // The two outer probes lie below 56 and above 150 with enough margin that the offset between
    // the area and the image does not matter.
    EXPECT_FALSE (isMostlyGreen (image.getPixelAt (40, 20)));
    EXPECT_FALSE (isMostlyGreen (image.getPixelAt (175, 20)));
}

//==============================================================================
TEST (FlatLinearSliderTest, TransparentTrackShowsNoThumb)
{
    // The two ends and the middle are tried because the thumb's position follows the value, and it
    // must be visible at the limits of its travel too.
    for (const auto value : { 0.0, 5.0, 10.0 })
    {
        FlatButtonLookAndFeel lookAndFeel;
        StyledSlider styled (lookAndFeel, juce::Slider::LinearHorizontal, 200, 30);
        styled.slider.setRange (0.0, 10.0);
        styled.slider.setValue (value);
        styled.set ("trackerbgcolour", "00000000");
        const auto visible = styled.paint ("flat linear thumb " + juce::String (value));
        EXPECT_GT (countPixels (visible, isMostlyRed), 0) << value;

        // Only the track colour changes and the thumb colour stays red, so the blank image shows
        // that the thumb's visibility hangs on the track colour.
        styled.slider.setColour (juce::Slider::trackColourId, juce::Colours::transparentBlack);
        EXPECT_TRUE (isBlank (styled.paint ("flat linear no thumb " + juce::String (value)))) << value;
    }
}

TEST (FlatLinearSliderTest, GapMarkersDrawNineStrokes)
{
    FlatButtonLookAndFeel lookAndFeel;
    StyledSlider styled (lookAndFeel, juce::Slider::LinearHorizontal, 200, 40);
    styled.slider.setColour (juce::Slider::trackColourId, juce::Colours::transparentBlack);
    styled.set ("trackerbgcolour", "00000000");
    // With track and background transparent the slider paints nothing. This is checked first so
    // that all ink in the next image belongs to the markers.
    EXPECT_TRUE (isBlank (styled.paint ("flat linear no markers")));

    styled.set ("gapmarkers", 1);
    const auto image = styled.paint ("flat linear markers");

    // Count the strokes crossing the row just inside the ticks' extent.
    int strokes = 0;
    auto inStroke = false;

    for (int x = 0; x < 200; ++x)
    {
        const auto ink = image.getPixelAt (x, 13).getAlpha() > 10;
        // A stroke is counted where ink begins after a gap, so one several pixels wide counts
        // once: the row blank, ink, ink, blank, ink gives 2. The alpha limit of 10 ignores faint
        // edges.
        strokes += ink && ! inStroke ? 1 : 0;
        inStroke = ink;
    }

    EXPECT_EQ (strokes, 9);
}
} // namespace
