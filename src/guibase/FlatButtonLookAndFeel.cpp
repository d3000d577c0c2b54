/*
 * Draws buttons, sliders and title bars in flat colours, with settings read from the drawn
 * component's properties. For linear sliders, drawLinearSlider is the entry: it hands bars to
 * drawBar and the other styles to the background and thumb methods, which must agree on their
 * geometry. drawRotarySlider does all its own drawing, inside the bounds that getSliderLayout
 * returns. Both entries leave film strip sliders blank.
 */
#include "FlatButtonLookAndFeel.h"

#include "LookAndFeelShared.h"

#include <cmath>

using namespace LookAndFeelShared;

namespace
{
// Only the value 1 marks a film strip; any other number leaves the slider to the normal drawing.
bool isFilmStrip (const juce::Slider& slider)
{
    return intProperty (slider, "filmstrip", 0) == 1;
}
} // namespace

FlatButtonLookAndFeel::FlatButtonLookAndFeel() = default;
FlatButtonLookAndFeel::~FlatButtonLookAndFeel() = default;

//==============================================================================
void FlatButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                  bool isMouseOverButton, bool isButtonDown)
{
    auto base = button.findColour (button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                           : juce::TextButton::buttonColourId);

    // contrasting shifts a colour towards black or white, whichever stands out against it. Down is
    // tested first because a pressed button normally has the mouse over it too.
    if (isButtonDown)
        base = base.contrasting (0.2f);
    else if (isMouseOverButton)
        base = base.contrasting (0.3f);

    const auto corners = static_cast<float> (intProperty (button, "corners", 0));
    // A negative thickness would make the inner rectangle larger than the button.
    const auto thickness = static_cast<float> (juce::jmax (0, intProperty (button, "outlinethickness", 0)));
    const auto w = static_cast<float> (button.getWidth());
    const auto h = static_cast<float> (button.getHeight());

    // The outline is a full-size fill that the base colour then covers except for the rim, not a
    // stroke. A 100 x 30 button with thickness 2 gets an inner fill of 96 x 26 at (2, 2). A
    // translucent base lets the outline colour show through.
    g.setColour (colourProperty (button, "outlinecolour", juce::Colours::white));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corners);

    // The rim is outlinethickness wide on every side.
    g.setColour (base);
    g.fillRoundedRectangle (thickness, thickness, w - 2.0f * thickness, h - 2.0f * thickness, corners);
}

juce::Font FlatButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The size asked for grows with the height up to 15: a height of 20 gives 12, and from 25 on
    // it stays 15.
    return sizedFont (customFont, juce::jmin (0.6f * static_cast<float> (buttonHeight), 15.0f), juce::Font::plain);
}

void FlatButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The height is scaled by 1.6 first, so the text takes up to about 0.96 of the button's
    // height. A height of 12 becomes 19 and asks for 11.4; a height of 16 becomes 25 and reaches
    // the cap of 15.
    const auto font = getTextButtonFont (button, static_cast<int> (1.6f * static_cast<float> (button.getHeight())));
    drawButtonTextWithFont (g, button, font, 0);
}

juce::Font FlatButtonLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // A box 16 high asks for 13.6; from 18 on the cap of 15 applies.
    return sizedFont (customFont, juce::jmin (0.85f * static_cast<float> (box.getHeight()), 15.0f), juce::Font::plain);
}

juce::Font FlatButtonLookAndFeel::getLabelFont (juce::Label&)
{
    // Without a typeface from the document, JUCE's default font stands in. Otherwise customFont is
    // used at its own height, whatever the label's size.
    return customFont.getHeight() > 900.0f ? juce::Font() : customFont;
}

juce::Font FlatButtonLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return sizedFont (customFont, 15.0f, juce::Font::bold, true);
}

juce::Slider::SliderLayout FlatButtonLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // The V3 layout comes first so that the overrides have the last word. drawRotarySlider reads
    // its bounds from here as well, so a change to them also moves the dial.
    auto layout = LookAndFeel_V3::getSliderLayout (slider);
    applyLayoutOverrides (slider, layout);
    return layout;
}

void FlatButtonLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                        int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                                        bool drawTitleTextOnLeft)
{
    drawTitleBar (*this, window, g, w, h, titleSpaceX, titleSpaceW, icon, drawTitleTextOnLeft, titleBarContrast);
}

//==============================================================================
void FlatButtonLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                              juce::Slider& slider)
{
    if (isFilmStrip (slider))
    {
        // A fully transparent fill leaves what lies underneath as it is.
        g.fillAll (juce::Colours::transparentWhite);
        return;
    }

    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
    {
        drawBar (g, x, y, width, height, slider);
        return;
    }

    // The track goes first so that the thumb lies on top of it.
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void FlatButtonLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int y, int width, int height,
                                                        float sliderPos, float, float, juce::Slider::SliderStyle style,
                                                        juce::Slider& slider)
{
    // Multiplied by L below, this gives the pixel offset from which the value is filled.
    const auto zero = zeroProportion (slider);
    const auto thickness = static_cast<float> (doubleProperty (slider, "trackerthickness", 0.75));
    const auto markers = intProperty (slider, "gapmarkers", 0) != 0;
    const auto trackBackground = colourProperty (slider, "trackerbgcolour", juce::Colours::black);
    const auto track = slider.findColour (juce::Slider::trackColourId);
    // drawLinearSliderThumb computes the same r; change both together, or the fill and the thumb
    // no longer line up.
    const auto r = static_cast<float> (getSliderThumbRadius (slider) - 2);
    const auto v = slider.getValue();
    const auto W = static_cast<float> (width);
    const auto H = static_cast<float> (height);
    const auto horizontal = slider.isHorizontal();
    // The travel in pixels to which proportions are scaled: a width of 200 gives 192, a height of
    // 200 gives 194.
    const auto L = horizontal ? W - 8.0f : H - 6.0f;
    const auto cross = horizontal ? H : W;

    // The scale is drawn before the track, which therefore covers it where they overlap.
    if (markers)
        drawMarkerScale (g, horizontal, L / 2.0f + r + 3.0f, L, cross, horizontal ? 1.5f : 1.59f);

    g.setColour (trackBackground);

    // 0.425 plus half of 0.15 is 0.5, which centres the track across the slider.
    if (horizontal)
        g.fillRoundedRectangle (1.5f * r, 0.425f * H, L + 1.1f * r, 0.15f * H, 0.05f * H);
    else
        g.fillRoundedRectangle (0.425f * W, r, 0.15f * W, 2.0f * r + 1.005f * L - 6.0f, 0.05f * W);

    g.setColour (track);

    if (style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical)
    {
        // The fill spans the two values: with L 192 and proportions 0.25 and 0.75, a is 48, b is
        // 144 and the fill is 96 long.
        const auto a = proportionOf (slider, slider.getMinValue()) * L;
        const auto b = proportionOf (slider, slider.getMaxValue()) * L;

        // The clamp is needed because std::pow of a negative base with the exponent 1.01 is NaN.
        // In the vertical case high values lie near the top, so the top edge comes from L - b.
        if (horizontal)
            g.fillRoundedRectangle (1.5f * r + std::pow (juce::jmax (0.0f, a), 1.01f), 0.425f * H, b - a, 0.15f * H,
                                    0.05f * H);
        else
            g.fillRoundedRectangle (0.44f * W, 1.5f * r + juce::jmax (L - b, 0.0f), 0.15f * W, b - a, 0.05f * W);

        return;
    }

    if (horizontal)
    {
        // The thickness is a share of the height: 0.75 of 20 gives 15, with 2.5 left above and
        // below.
        const auto t = thickness * H;
        const auto top = (H - t) / 2.0f;

        // Above 0 the fill runs from r + zero * L to half of r past sliderPos. With r 6, zero 0.5,
        // L 192 and sliderPos 150 it starts at 102, is 51 wide and ends at 153. At 0 or below it
        // runs from sliderPos up to the zero point, and the clamp avoids a negative width.
        if (v > 0.0)
            g.fillRoundedRectangle (r + zero * L, top, sliderPos - 0.5f * r - zero * L, t, 5.0f);
        else
            g.fillRoundedRectangle (sliderPos, top, juce::jmax (r + zero * L - sliderPos, 0.0f), t, 5.0f);

        return;
    }

    const auto t = thickness * W;
    const auto left = (W - t) / 2.0f;

    // From 0 up, sliderPos cancels out of top plus height, so the lower edge stays put, but for
    // the truncation, while the top moves. With y 0, L 194, r 6, zero 0 and sliderPos 100 the top
    // is 94, the height 106 and the lower edge 200.
    if (v >= 0.0)
        g.fillRoundedRectangle (left, static_cast<float> (y) + sliderPos - r, t,
                                std::trunc (juce::jmax (L - sliderPos + 2.0f * r - zero * L, 0.0f)), 3.0f);
    else
        g.fillRoundedRectangle (left, zero * L + r, t, std::abs (sliderPos - r - zero * L), 3.0f);
}

void FlatButtonLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                                   float sliderPos, float minSliderPos, float maxSliderPos,
                                                   juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // A fully transparent track hides the thumb as well.
    if (slider.findColour (juce::Slider::trackColourId).getAlpha() == 0)
        return;

    const auto [knob, outline] = thumbLook (slider);
    const auto r = static_cast<float> (getSliderThumbRadius (slider) - 2);
    const auto fx = static_cast<float> (x);
    const auto fy = static_cast<float> (y);
    const auto W = static_cast<float> (width);
    const auto H = static_cast<float> (height);

    if (style == juce::Slider::LinearVertical)
    {
        // The thumb is a slab lying across the track: r 8 makes it 16 wide and 10 high.
        drawThumb (g, fx + W / 2.0f - r, sliderPos - r, 2.0f * r, 1.25f * r, knob, outline);
    }
    else if (style == juce::Slider::LinearHorizontal)
    {
        // Stretches the travel so that the right end moves out by r while the left end stays. With
        // fx 10, W 100 and r 8, sliderPos 10 stays 10 and 110 becomes 118. The test on W avoids a
        // division by zero.
        const auto kx = W > 0.0f ? fx + (sliderPos - fx) * (W + r) / W : fx;
        drawThumb (g, kx - r, fy + H / 2.0f - r, 1.25f * r, 2.0f * r, knob, outline);
    }
    else
    {
        // knob and outline are structured bindings, which a lambda cannot capture by plain name
        // before C++20, hence the initialisers.
        const auto draw = [this, &g, knob = knob, outline = outline] (float tx, float ty, float diameter,
                                                                      int direction)
        { drawTwoValueThumb (g, tx, ty, diameter, knob, outline, direction); };

        placeTwoValueThumbs (style, fx, fy, W, H, r, minSliderPos, maxSliderPos, draw);
    }
}

void FlatButtonLookAndFeel::drawThumb (juce::Graphics& g, float x, float y, float w, float h,
                                       const juce::Colour& colour, float)
{
    const auto white = juce::Colours::white;
    juce::ColourGradient fill (white, 0.0f, 0.0f, colour, w / 2.0f, h / 2.0f, false);
    // An opaque colour covers the white completely, so the blend is finished at 0.4; a translucent
    // one gives a paler tint there.
    fill.addColour (0.4, white.overlaidWith (colour));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (x, y, w, h, 3.0f);
}

void FlatButtonLookAndFeel::drawTwoValueThumb (juce::Graphics& g, float x, float y, float diameter,
                                               const juce::Colour& colour, float outline, int direction)
{
    if (diameter <= outline)
        return;

    juce::Path shape;
    // The bar fills the left 0.6 of the square, and the turn is about the square's centre, not the
    // bar's own. One quarter turn therefore takes it to the top and two take it to the right.
    shape.addRoundedRectangle (x, y - 3.0f, 0.6f * diameter, diameter, 3.0f);
    const auto turn = static_cast<float> (direction) * juce::MathConstants<float>::halfPi;
    shape.applyTransform (juce::AffineTransform::rotation (turn, x + diameter / 2.0f, y + diameter / 2.0f));

    fillTwoValueThumb (g, shape, x, y, diameter, colour, outline);
}

//==============================================================================
void FlatButtonLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPos,
                                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The slider widget sets the vertical-drag rotary style when it attaches
    // this look-and-feel: drawing never changes the slider.
    if (isFilmStrip (slider))
    {
        g.fillAll (juce::Colours::transparentWhite);
        return;
    }

    // The position and size passed in are ignored in favour of this class's own layout.
    const auto bounds = getSliderLayout (slider).sliderBounds;
    // The halves are whole numbers: bounds of 61 x 80 give 30 - 2 = 28.
    const auto R = static_cast<float> (juce::jmin (bounds.getWidth() / 2, bounds.getHeight() / 2) - 2);
    const auto d = 2.0f * R;
    const auto cx = static_cast<float> (bounds.getX()) + 0.5f * static_cast<float> (bounds.getWidth());
    const auto cy = static_cast<float> (bounds.getY()) + 0.5f * static_cast<float> (bounds.getHeight());
    // Angles run clockwise from the top: from 1.2 pi to 2.8 pi, a sliderPos of 0.5 gives 2 pi,
    // straight up.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const auto enabled = slider.isEnabled();
    // A disabled slider never counts as hovered, so none of the highlights below react to the
    // mouse then.
    const auto hover = slider.isMouseOverOrDragging() && enabled;
    const auto inner = static_cast<float> (doubleProperty (slider, "trackerinnerradius", 0.7));
    const auto outer = static_cast<float> (doubleProperty (slider, "trackerouterradius", 1.0));
    const auto scaleCentreX = 0.5f * static_cast<float> (bounds.getWidth());
    const auto scaleCentreY = 0.5f * static_cast<float> (bounds.getHeight());
    // Background, tracker and outline share this geometry, so their edges coincide.
    const auto arc = [&] (float from, float to)
    { return scaledPieSegment (cx - R, cy - R, d, from, to, inner, outer, scaleCentreX, scaleCentreY); };

    g.setColour (colourProperty (slider, "trackerbgcolour", juce::Colours::black));
    g.fillPath (arc (rotaryStartAngle, rotaryEndAngle));

    const auto trackerCentre = static_cast<float> (doubleProperty (slider, "trackerCentre", 0.1f));
    g.setColour (slider.findColour (juce::Slider::trackColourId).contrasting (hover ? 0.1f : 0.0f));
    // The value arc starts at the angle of trackerCentre, not at rotaryStartAngle: 0.1 gives 1.2
    // pi, 0.5 gives 2 pi at the top and 0.9 gives 2.8 pi.
    g.fillPath (arc ((2.0f * trackerCentre + 1.0f) * juce::MathConstants<float>::pi, angle));

    auto outline = arc (rotaryStartAngle, rotaryEndAngle);
    outline.closeSubPath();
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    g.strokePath (outline, juce::PathStrokeType (! enabled ? 0.3f : (hover ? 2.0f : 1.2f)));

    // Small dials get no face. As d is twice a whole number, the face first appears at 26, when
    // the shorter side of the bounds is 30.
    if (d >= 25.0f)
    {
        juce::Path face;
        // The radius makes the face fit inside the tracker ring, and the rotation makes its
        // corners turn with the value.
        face.addPolygon ({ cx, cy }, 24, R * inner, 0.0f);
        face.applyTransform (juce::AffineTransform::rotation (angle, cx, cy));
        const auto thumb = slider.findColour (juce::Slider::thumbColourId);
        g.setColour (thumb.withMultipliedAlpha (hover ? 1.0f : 0.9f));
        g.fillPath (face);
    }

    auto marker = colourProperty (slider, "markercolour", juce::Colours::white);

    // contrasting lays a faint black or white over the colour, which would make a fully
    // transparent marker visible on hover.
    if (hover && ! marker.isTransparent())
        marker = marker.contrasting (0.1f);

    // Negative because y grows downwards: the pointer is built pointing straight up from the
    // origin. With R 50, inner 0.7 and the default start and end, it reaches from about 16.6 to
    // 29.9 above the centre.
    const auto M = -0.95f * R * inner;
    // The width follows the ring's thickness: d 100 with radii 0.7 and 1.0 gives 3.75.
    const auto k = static_cast<float> (doubleProperty (slider, "markerthickness", 1.0)) * d * std::abs (outer - inner)
                   / 8.0f;
    const auto start = static_cast<float> (doubleProperty (slider, "markerstart", 0.5));
    const auto end = static_cast<float> (doubleProperty (slider, "markerend", 0.9));

    juce::Path segment;
    segment.addLineSegment ({ 0.0f, start * M, 0.0f, end * M }, k);
    juce::Path pointer;
    // Stroking the bar's edge with its own width rounds the corners and doubles the width, so a k
    // of 3.75 draws a pointer 7.5 wide.
    juce::PathStrokeType (k, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (pointer, segment);
    // The rotation must come before the move: it turns about the origin, where the pointer was
    // built.
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
    g.setColour (marker);
    g.fillPath (pointer);
}
