/*
 * Draws linear and rotary sliders from the slider's colours and properties. A linear slider is
 * painted either as one bar or as a track with its thumb on top, and both parts derive the same
 * radius r from getSliderThumbRadius, so they must change together. A usable picture file replaces
 * the matching drawn part: the linear methods then draw nothing, while the rotary method paints
 * the picture itself through the pictures cache. Two-value thumbs are positioned by a shared
 * helper that calls back into drawTwoValueThumb.
 */
#include "MainLookAndFeel.h"

#include "LookAndFeelShared.h"

#include <cmath>

using namespace LookAndFeelShared;

//==============================================================================
void MainLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                            juce::Slider& slider)
{
    // Bar styles are complete after this one call and have no thumb.
    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
    {
        drawBar (g, x, y, width, height, slider);
        return;
    }

    // The track must come first, since the thumb covers the end of the value bar.
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

// Paints marker scale, groove and value bar, in that order, for a horizontal slider and then, in
// the second half, for a vertical one. L is the length of travel, r the offset at which the groove
// starts, and z * L the point the value bar grows from.
void MainLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int y, int width, int height,
                                                      float sliderPos, float, float, juce::Slider::SliderStyle style,
                                                      juce::Slider& slider)
{
    if (usableImageFile (slider, "imgsliderbg") != juce::File())
        return;

    const auto track = slider.findColour (juce::Slider::trackColourId);
    const auto z = zeroProportion (slider);
    const auto gradient = intProperty (slider, "gradient", 1) != 0;
    const auto thickness = static_cast<float> (doubleProperty (slider, "trackerthickness", 0.75));
    const auto r = static_cast<float> (getSliderThumbRadius (slider) - 2);
    const auto v = slider.getValue();
    const auto negativeRange = slider.getMinimum() < 0.0;
    const auto W = static_cast<float> (width);
    const auto H = static_cast<float> (height);

    if (slider.isHorizontal())
    {
        const auto L = W - 8.0f;
        drawMarkerScale (g, true, 0.5f * L + r + 4.0f, L, H, 1.5f);

        // The light shape goes first and the dark groove over it. At a height of 40 the groove
        // covers y 17 to 23 and the light one 17.6 to 23.6, so a thin light edge remains below.
        g.setColour (juce::Colours::whitesmoke.withAlpha (0.1f));
        g.fillRoundedRectangle (r, 0.44f * H, 1.021f * L, 0.15f * H, 0.05f * H);
        g.setColour (juce::Colour (0xff050505));
        g.fillRoundedRectangle (r, 0.425f * H, 1.1f * L, 0.15f * H, 0.05f * H);

        if (style == juce::Slider::TwoValueHorizontal)
        {
            // The bar spans the two values instead of starting at zero. With L = 200, r = 6 and
            // proportions 0.25 and 0.75 it starts at 59 and is 103 wide.
            const auto pMin = proportionOf (slider, slider.getMinValue()) * L;
            const auto pMax = proportionOf (slider, slider.getMaxValue()) * L;
            g.setColour (track);
            g.fillRoundedRectangle (1.5f * r + pMin, 0.425f * H, pMax - pMin + 0.5f * r, 0.15f * H, 0.05f * H);
            return;
        }

        // The colour fades in away from the zero point. Without negative values it is full from a
        // quarter of L onwards. Otherwise, with L = 200 and z = 0.5, a positive value fades in
        // from 100 to 200, and a value of zero or below from 125 back to 0.
        if (! gradient)
            g.setColour (track);
        else if (! negativeRange)
            g.setGradientFill ({ juce::Colours::transparentBlack, 0.0f, 0.0f, track, 0.25f * L, 0.0f, false });
        else
            g.setGradientFill ({ juce::Colours::transparentBlack, v <= 0.0 ? z * L * 1.25f : z * L, 0.0f, track,
                                 v <= 0.0 ? 0.0f : L, 0.0f, false });

        const auto zx = z * L;
        // The value bar is centred and may be thicker than the groove: at a height of 40 the
        // default 0.75 gives 30 pixels from y = 5, against 6 for the groove.
        const auto t = thickness * H;
        const auto top = (H - t) / 2.0f;

        // For a positive value the bar ends at sliderPos + 0.5 * r, under the thumb: zero at 100,
        // r = 6 and sliderPos = 160 give 106 to 163. Otherwise it runs from sliderPos up to the
        // zero point, and the lower limit keeps its width from going negative.
        if (v > 0.0)
            g.fillRoundedRectangle (zx + r, top, sliderPos - 0.5f * r - zx, t, 5.0f);
        else
            g.fillRoundedRectangle (sliderPos, top, juce::jmax (zx + r - sliderPos, 0.0f), t, 5.0f);

        return;
    }

    const auto L = H - 6.0f;
    drawMarkerScale (g, false, 0.5f * L + r + 3.0f, L, W, 1.59f);

    g.setColour (juce::Colours::whitesmoke.withAlpha (0.1f));
    g.fillRoundedRectangle (0.44f * W, r, 0.15f * W, 1.003f * L, 0.05f * W);
    g.setColour (juce::Colour (0xff050505));
    g.fillRoundedRectangle (0.425f * W, r, 0.15f * W, 1.1f * L, 0.05f * W);

    if (style == juce::Slider::TwoValueVertical)
    {
        // y grows downwards, so the larger value gives the top edge. With L = 200, r = 6 and
        // proportions 0.25 and 0.75 the bar starts at 59 and is 100 high.
        const auto y1 = proportionOf (slider, slider.getMinValue()) * L;
        const auto y2 = proportionOf (slider, slider.getMaxValue()) * L;
        g.setColour (track);
        g.fillRoundedRectangle (0.44f * W, 1.5f * r + juce::jmax (L - y2, 0.0f), 0.15f * W, y2 - y1, 0.05f * W);
        return;
    }

    // As in the horizontal case, but along y. Without negative values the colour fades in from the
    // bottom, L, and is full from 0.8 * L upwards. With L = 200 and z = 0.5 a positive value fades
    // in from 125 up to 0, any other from 100 down to 200.
    if (! gradient)
        g.setColour (track);
    else if (! negativeRange)
        g.setGradientFill ({ juce::Colours::transparentBlack, 0.0f, L, track, 0.0f, 0.8f * L, false });
    else
        g.setGradientFill ({ juce::Colours::transparentBlack, 0.0f, v > 0.0 ? z * L * 1.25f : z * L, track, 0.0f,
                             v <= 0.0 ? L : 0.0f, false });

    const auto zy = z * L;
    const auto t = thickness * W;
    const auto left = (W - t) / 2.0f;

    // A negative value hangs down from the zero point and ends at sliderPos. Zero takes the other
    // branch, unlike in the horizontal case; there the height is cut to whole pixels and never
    // falls below 0.
    if (v < 0.0)
        g.fillRoundedRectangle (left, zy + r, t, std::abs (sliderPos - r - zy), 3.0f);
    else
        g.fillRoundedRectangle (left, static_cast<float> (y) + sliderPos - 2.0f * r, t,
                                std::trunc (juce::jmax (0.0f, L - sliderPos + r + 1.5f - zy)), 3.0f);
}

void MainLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height,
                                                 float sliderPos, float minSliderPos, float maxSliderPos,
                                                 juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (usableImageFile (slider, "imgslider") != juce::File())
        return;

    const auto [knob, outline] = thumbLook (slider);
    const auto r = static_cast<float> (getSliderThumbRadius (slider) - 2);
    const auto fx = static_cast<float> (x);
    const auto fy = static_cast<float> (y);
    const auto W = static_cast<float> (width);
    const auto H = static_cast<float> (height);

    if (style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical)
    {
        const auto horizontal = style == juce::Slider::LinearHorizontal;
        const auto centre = horizontal ? juce::Point<float> (sliderPos, fy + 0.5f * H)
                                       : juce::Point<float> (fx + 0.5f * W, sliderPos);
        // The ellipse is narrower along the direction of travel: 1.5 * r against 2 * r across it.
        const auto size = horizontal ? juce::Point<float> (1.5f * r, 2.0f * r)
                                     : juce::Point<float> (2.0f * r, 1.5f * r);
        const auto white = juce::Colours::white;

        juce::ColourGradient fill (white, 0.0f, 0.0f, knob, 0.5f * size.x, 0.5f * size.y, false);
        // The knob colour is laid over white, so a translucent knob gets a pale middle tone, while
        // an opaque one reaches its full colour at this point already.
        fill.addColour (0.4, white.overlaidWith (knob));
        g.setGradientFill (fill);

        // Placed from centre - r on both axes, so along the travel it reaches from sliderPos - r
        // to sliderPos + 0.5 * r, the same end as the positive horizontal value bar.
        const juce::Rectangle<float> ellipse (centre.x - r, centre.y - r, size.x, size.y);
        g.fillEllipse (ellipse);
        // Changing the opacity keeps the gradient. The second, fainter ellipse, moved by one
        // pixel, leaves a soft rim at the lower right.
        g.setOpacity (0.4f);
        g.fillEllipse (ellipse.translated (1.0f, 1.0f));
        return;
    }

    // Every remaining style comes here. The helper chooses position, size and direction of the
    // thumbs, and the callback only draws them. knob and outline are captured by initialisers
    // because C++17 does not allow structured bindings in a plain capture.
    placeTwoValueThumbs (style, fx, fy, W, H, r, minSliderPos, maxSliderPos,
                         [&g, knob = knob, outline = outline] (float tx, float ty, float diameter, int direction)
                         { drawTwoValueThumb (g, tx, ty, diameter, knob, outline, direction); });
}

void MainLookAndFeel::drawTwoValueThumb (juce::Graphics& g, float x, float y, float diameter,
                                             const juce::Colour& colour, float outlineThickness, int direction)
{
    // An outline as thick as the thumb would leave no area to fill.
    if (diameter <= outlineThickness)
        return;

    juce::Path shape;
    // A trapezoid whose narrow edge juts out of the square by 0.2 * diameter. For diameter 10 at
    // (0, 0) that edge runs from (2, -2) to (8, -2). Direction 1 turns it about (5, 5) to (12, 2)
    // and (12, 8), so it points right.
    shape.startNewSubPath (x + 0.2f * diameter, y - 0.2f * diameter);
    shape.lineTo (x + 0.8f * diameter, y - 0.2f * diameter);
    shape.lineTo (x + diameter, y + diameter);
    shape.lineTo (x, y + diameter);
    shape.closeSubPath();
    const auto turn = static_cast<float> (direction) * juce::MathConstants<float>::halfPi;
    shape.applyTransform (juce::AffineTransform::rotation (turn, x + 0.5f * diameter, y + 0.5f * diameter));

    fillTwoValueThumb (g, shape, x, y, diameter, colour, outlineThickness);
}

//==============================================================================
void MainLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The slider widget sets the vertical-drag rotary style when it attaches
    // this look-and-feel: drawing never changes the slider.
    if (intProperty (slider, "filmstrip", 0) == 1)
    {
        // A transparent fill changes no pixels: for a film strip nothing visible is drawn here.
        g.fillAll (juce::Colours::transparentWhite);
        return;
    }

    // The dial is the largest centred circle less a 2-pixel margin. An area of 100 by 80 at (0, 0)
    // gives rad = 38, rw = 76 and a top-left corner of (12, 2).
    const auto R = juce::jmin (width / 2, height / 2);
    const auto rad = static_cast<float> (R - 2);
    const auto cx = static_cast<float> (x) + 0.5f * static_cast<float> (width);
    const auto cy = static_cast<float> (y) + 0.5f * static_cast<float> (height);
    const auto rx = cx - rad;
    const auto ry = cy - rad;
    const auto rw = 2.0f * rad;
    const auto enabled = slider.isEnabled();
    // A disabled slider never shows the hover look.
    const auto over = slider.isMouseOverOrDragging() && enabled;
    const auto inner = static_cast<float> (doubleProperty (slider, "trackerinnerradius", 0.7));
    const auto outer = static_cast<float> (doubleProperty (slider, "trackerouterradius", 1.0));
    const auto sliderWidth = slider.getWidth();
    const auto sliderHeight = slider.getHeight();
    const auto scaleCentreX = 0.5f * static_cast<float> (width);
    const auto scaleCentreY = 0.5f * static_cast<float> (height);

    const auto background = usableImageFile (slider, "imgsliderbg");
    // Depends on the file alone, not on whether it could be decoded: a picture that fails to load
    // still suppresses the outline further down.
    const auto hasBackground = background != juce::File();

    if (pictureKind (background) == PictureKind::bitmap)
    {
        const auto image = pictures.getImage (background);

        // The whole bitmap is scaled into the dial's square, whereas an SVG background is
        // stretched over the entire slider.
        if (image.isValid() && sliderWidth > 0 && sliderHeight > 0)
            g.drawImage (image, static_cast<int> (rx), static_cast<int> (ry), static_cast<int> (rw), static_cast<int> (rw), 0,
                         0, image.getWidth(), image.getHeight());
    }
    else if (pictureKind (background) == PictureKind::svg)
    {
        drawFromSVG (g, background, sliderWidth, sliderHeight, sliderWidth, sliderHeight, {}, &pictures);
    }

    // sliderPos runs from 0 to 1 between the end angles, measured clockwise from the top. From 1.2
    // pi to 2.8 pi, a position of 0.5 gives 2 pi, straight up.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // For shapes built around (0, 0): they are turned first and then moved to the centre. The
    // other order would swing them around the component's corner.
    const auto placed = juce::AffineTransform::rotation (angle).translated (cx, cy);

    // Reached when the shorter side is below 30 pixels: 29 gives 12, 30 gives 13. Such a small
    // dial is just a disc, a ring and a pointer, without value arc or knob picture.
    if (rad <= 12.0f)
    {
        juce::Path disc;
        disc.addEllipse (-0.4f * rw, -0.4f * rw, 0.8f * rw, 0.8f * rw);
        disc.applyTransform (placed);
        // withAlpha replaces the colour's own alpha, so even a transparent thumb colour shows on
        // small dials. The larger dial multiplies the alpha instead, and there transparent stays
        // invisible.
        g.setColour (slider.findColour (juce::Slider::thumbColourId).withAlpha (over ? 1.0f : 0.7f));
        g.fillPath (disc);

        juce::Path ellipse;
        ellipse.addEllipse (-0.4f * rw, -0.4f * rw, 0.8f * rw, 0.8f * rw);
        juce::Path ring;
        juce::PathStrokeType (0.1f * rw).createStrokedPath (ring, ellipse);
        // The pointer runs from the centre straight up, which is angle 0, so the rotation in
        // placed aims it at the value.
        ring.addLineSegment ({ 0.0f, 0.0f, 0.0f, -rad }, 0.2f * rw);
        ring.applyTransform (placed);
        g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId).withAlpha (over ? 0.7f : 0.5f));
        g.fillPath (ring);
        return;
    }

    const auto valueArc = scaledPieSegment (rx, ry, rw, rotaryStartAngle, angle, inner, outer, scaleCentreX,
                                            scaleCentreY);
    const auto track = slider.findColour (juce::Slider::trackColourId);
    g.setColour (track.withMultipliedAlpha (over ? 1.0f : 0.9f));
    g.fillPath (valueArc);

    const auto knobPicture = usableImageFile (slider, "imgslider");

    if (knobPicture != juce::File())
    {
        g.setColour (track.isTransparent() ? juce::Colours::transparentBlack
                                           : track.withMultipliedAlpha (over ? 1.0f : 0.9f));
        g.setOpacity (1.0f);
        g.fillPath (valueArc);

        // The pivot is the middle of a square with the slider's width as its side, the same square
        // the bitmap is fitted into below, so the bitmap turns about its own centre.
        const auto turn = juce::AffineTransform::rotation (angle, static_cast<float> (sliderWidth / 2),
                                                           static_cast<float> (sliderWidth / 2));

        if (pictureKind (knobPicture) == PictureKind::bitmap)
        {
            const auto image = pictures.getImage (knobPicture);

            if (image.isValid())
            {
                // Fits the bitmap into the square without distorting it. The drawable is rebuilt
                // for each paint, but it shares the image's pixels instead of copying them.
                juce::DrawableImage knob (image);
                knob.setTransformToFit ({ static_cast<float> (sliderWidth), static_cast<float> (sliderWidth) },
                                        juce::RectanglePlacement::centred);
                knob.draw (g, 1.0f, turn);
            }
        }
        else if (pictureKind (knobPicture) == PictureKind::svg)
        {
            drawFromSVG (g, knobPicture, sliderWidth, sliderHeight, sliderWidth, sliderHeight, turn, &pictures);
        }
    }

    if (! hasBackground)
    {
        // Covers the full range of angles, not just the part up to the value. Its line is 0.3
        // thick when disabled, 2 under the mouse and 1.2 otherwise.
        auto outline = scaledPieSegment (rx, ry, rw, rotaryStartAngle, rotaryEndAngle, inner, outer, scaleCentreX,
                                   scaleCentreY);
        outline.closeSubPath();
        g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
        g.strokePath (outline, juce::PathStrokeType (! enabled ? 0.3f : (over ? 2.0f : 1.2f)));
    }

    // Leaves only now, so that a dial with a knob picture but no background picture still gets its
    // outline.
    if (knobPicture != juce::File())
        return;

    juce::Path knob;
    // Twelve flat sides make the turning visible. The radius uses the same inner proportion as the
    // value arc: rad = 38 and 0.7 give 26.6.
    knob.addPolygon ({ cx, cy }, 12, rad * inner, 0.0f);
    knob.applyTransform (juce::AffineTransform::rotation (angle, cx, cy));

    const auto thumb = slider.findColour (juce::Slider::thumbColourId);
    const auto knobColour = thumb.withMultipliedAlpha (over ? 1.0f : 0.9f);

    // The white highlight takes the thumb's alpha, so a translucent knob stays translucent. A
    // fully transparent thumb colour leaves the knob invisible.
    if (thumb.getAlpha() > 0)
        g.setGradientFill ({ juce::Colours::white.withAlpha (thumb.getAlpha()), 0.0f, 0.0f, knobColour, 0.6f * rw,
                             0.4f * rw, false });
    else
        g.setColour (knobColour);

    g.fillPath (knob);
}

juce::Font MainLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return sizedFont (customFont, 15.0f, juce::Font::bold, true);
}

juce::Slider::SliderLayout MainLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // The framework's layout is the starting point, which applyLayoutOverrides then edits in place
    // from the slider's properties.
    auto layout = LookAndFeel_V3::getSliderLayout (slider);
    applyLayoutOverrides (slider, layout);
    return layout;
}
