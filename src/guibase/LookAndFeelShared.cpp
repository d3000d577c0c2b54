/*
 * Drawing steps and property readers for JUCE look-and-feels, written as free functions that keep
 * no state of their own. Paint code reads a component's named values first, turning a picture path
 * into a file that was checked on disc, and then hands that file to the drawing functions. The
 * file's extension picks the way it is drawn, and the decoded picture comes from the PictureCache
 * that the caller passes in. The drawing functions leave their last colour, gradient or font set
 * in the Graphics, so callers set their own before drawing on. sizedFont changes its caller's
 * font, so the order of font calls matters.
 */
#include "LookAndFeelShared.h"

#include "PictureCache.h"
#include "FileUtilities.h"

#include <cmath>

namespace LookAndFeelShared
{
// The fallback covers only a missing property. One that is present but holds text is converted by
// juce::var, so "12" gives 12 and "abc" gives 0, not the fallback.
int intProperty (const juce::Component& component, const juce::Identifier& name, int fallback)
{
    const auto* value = component.getProperties().getVarPointer (name);
    return value != nullptr ? static_cast<int> (*value) : fallback;
}

double doubleProperty (const juce::Component& component, const juce::Identifier& name, double fallback)
{
    const auto* value = component.getProperties().getVarPointer (name);
    return value != nullptr ? static_cast<double> (*value) : fallback;
}

// Text converts to true when it reads as a non-zero number, "true" or "yes"; other text gives
// false even when the fallback is true.
bool boolProperty (const juce::Component& component, const juce::Identifier& name, bool fallback)
{
    const auto* value = component.getProperties().getVarPointer (name);
    return value != nullptr ? static_cast<bool> (*value) : fallback;
}

// The text needs its alpha digits: "ff00ff00" is opaque green, while "00ff00" has alpha 0 and is
// invisible.
juce::Colour colourProperty (const juce::Component& component, const juce::Identifier& name, juce::Colour fallback)
{
    const auto* value = component.getProperties().getVarPointer (name);
    return value != nullptr ? juce::Colour::fromString (value->toString()) : fallback;
}

juce::File existingNonFolder (const juce::Component& component, const juce::Identifier& name)
{
    // A missing property reads as a void var, whose text is empty, so it leaves through the same
    // test as an empty path.
    const auto path = component.getProperties()[name].toString();

    // juce::File expects an absolute path and asserts in debug builds when given a relative one,
    // so this test has to come before the constructor.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};

    const juce::File file (path);
    // The disc is asked at each call, so a picture that is deleted or added later is noticed the
    // next time the component is painted.
    return file.exists() && ! file.isDirectory() ? file : juce::File();
}

juce::File usableImageFile (const juce::Component& component, const juce::Identifier& name)
{
    const auto file = existingNonFolder (component, name);
    return file.hasFileExtension ("csd") ? juce::File() : file;
}

PictureKind pictureKind (const juce::File& file)
{
    // Tested before the extensions so that "no picture" stays apart from "a picture of another
    // kind". The extension tests ignore case, and the contents of the file are not looked at.
    if (file == juce::File())
        return PictureKind::none;

    if (file.hasFileExtension ("png"))
        return PictureKind::bitmap;

    if (file.hasFileExtension ("svg"))
        return PictureKind::svg;

    return PictureKind::other;
}

void drawBitmap (juce::Graphics& g, PictureCache& pictures, const juce::File& file, int width, int height)
{
    // A size that is not positive draws nothing here, whereas drawStretched falls back to the
    // natural size.
    if (width <= 0 || height <= 0)
        return;

    const auto image = pictures.getImage (file);

    // Scaled as it is drawn: no scaled copy is allocated at each paint.
    if (image.isValid())
        g.drawImage (image, { 0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height) },
                     juce::RectanglePlacement::stretchToFit);
}

// Works from the average character width instead of measuring each prefix. Ten characters 100 wide
// with maxWidth 55 give 55 / 10 + 0.5 - 2 = 4, so four characters and the two dots remain. Text
// whose leading characters are wider than average can still come out wider than maxWidth.
juce::String vorristString (const juce::String& text, const juce::Font& font, float maxWidth)
{
    // At least 1, so that empty text still gives a width above zero to divide by below.
    const auto textWidth = juce::jmax (1.0f, font.getStringWidthFloat (text));

    // Written as a negation so that a maxWidth that is not a number returns the text whole instead
    // of reaching the conversion to an integer.
    if (! (textWidth > maxWidth))
        return text;

    const auto characters = juce::jmax (1, text.length());
    const auto keep = FileUtilities::truncateToInt (maxWidth / (textWidth / (float) characters) + 0.5 - 2.0);
    // For a very narrow space keep is negative; it is raised to 0 and only the dots are returned.
    return text.substring (0, juce::jmax (0, keep)) + "..";
}

float limitFontSize (float size)
{
    // A component of height 0 asks for size 0 and gets 0.1 instead.
    return juce::jlimit (0.1f, 10000.0f, size);
}

// customFont is a reference to the caller's font, so the new height outlasts the call and is what
// later code sees when it uses that font without sizing it.
juce::Font sizedFont (juce::Font& customFont, float size, int styleWithoutCustom, bool applyStyleToCustom)
{
    size = limitFontSize (size);

    // The height doubles as the mark for "no typeface named", so it must be read before setHeight,
    // and a marked font is left untouched. For the same reason a named font must not be given a
    // size above 900: the next call would take it for a marked one.
    if (customFont.getHeight() > 900.0f)
        return juce::Font (size, styleWithoutCustom);

    customFont.setHeight (size);

    if (applyStyleToCustom)
        customFont.setStyleFlags (styleWithoutCustom);

    return customFont;
}

// The gradients start at (0, 0) and not at the area's corner, so the area is expected to begin at
// the origin. Both lengths derive from the height, so a wide button has a left sheen as narrow as
// its top one.
void drawSheens (juce::Graphics& g, juce::Rectangle<float> area, float corner, float opacity, float height)
{
    for (const auto across : { false, true })
    {
        const auto length = 0.1f * height;
        g.setGradientFill (juce::ColourGradient (juce::Colours::whitesmoke, 0.0f, 0.0f, juce::Colours::transparentWhite,
                                                 across ? length : 0.0f, across ? 0.0f : length, false));
        // Has to follow setGradientFill, because a new fill brings its own opacity with it.
        g.setOpacity (opacity);
        g.fillRoundedRectangle (area, corner);
    }
}

void drawShadowLayers (juce::Graphics& g, float width, float height, float corner, float extraOffset)
{
    // Black with alpha 255, 127, 85 and 63, that is 255 divided by the layer's number. The darkest
    // layer is drawn first, and the later ones show mainly where they stick out to the right and
    // below.
    const juce::uint32 shades[] { 0xff000000, 0x7f000000, 0x55000000, 0x3f000000 };

    for (int layer = 0; layer < 4; ++layer)
    {
        // With width 200 and no extra offset the layers start at x = 2, 4, 6 and 8. Each is 190
        // wide, so the last one ends at 198 and stays inside the component.
        const auto step = 0.01f * static_cast<float> (layer + 1);
        g.setColour (juce::Colour (shades[layer]));
        g.fillRoundedRectangle (step * width + extraOffset, step * height + extraOffset, 0.95f * width, 0.95f * height,
                                corner);
    }
}

void drawSvg (juce::Graphics& g, PictureCache& pictures, const juce::File& file, int width, int height,
              const juce::AffineTransform& transform)
{
    // The pointer needs no test here, since drawStretched accepts null.
    drawStretched (g, pictures.getDrawable (file, { width, height, true }), width, height, transform);
}

void drawStretched (juce::Graphics& g, const juce::Drawable* drawable, int width, int height,
                    const juce::AffineTransform& transform)
{
    if (drawable == nullptr)
        return;

    // Stays the identity when either size is not positive, which draws the picture at its own
    // coordinates.
    auto placement = juce::AffineTransform();

    // Each axis is scaled separately, so proportions are not kept. Bounds of (10, 10, 50, 50)
    // fitted to 100 × 100 are scaled by 2 and moved by -20, which brings their corner to the
    // origin.
    if (width > 0 && height > 0)
        placement = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                        .getTransformToFit (drawable->getDrawableBounds(),
                                            { static_cast<float> (width), static_cast<float> (height) });

    // The fit comes first, so the caller's transform works in target pixels and not in the
    // drawing's own units.
    drawable->draw (g, 1.0f, placement.followedBy (transform));
}

void drawPicture (juce::Graphics& g, PictureCache& pictures, const juce::File& file, int width, int height)
{
    // There is no default case, so compilers that check switches over enumerations can point here
    // when a kind is added.
    switch (pictureKind (file))
    {
        case PictureKind::bitmap:
            drawBitmap (g, pictures, file, width, height);
            break;

        case PictureKind::svg:
            drawSvg (g, pictures, file, width, height, {});
            break;

        case PictureKind::none:
        case PictureKind::other:
            break;
    }
}

// The indents shrink with the button and with the font, and a side joined to a neighbour gets a
// smaller one. A 100 × 30 button with a font 15 high has corner size 15 and a limit of 9, so a
// free side is indented by min (9, 2 + 7) = 9 and a joined one by 2 + 3 = 5. Two free sides leave
// 82 for the text.
void drawButtonTextWithFont (juce::Graphics& g, juce::TextButton& button, const juce::Font& font, int widthReduction)
{
    g.setFont (font);
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const auto width = button.getWidth();
    const auto height = button.getHeight();
    const auto yIndent = juce::jmin (4, juce::roundToInt (0.3f * static_cast<float> (height)));
    const auto cornerSize = juce::jmin (width, height) / 2;
    const auto fontHeight = juce::roundToInt (0.6f * font.getHeight());
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const auto textWidth = width - leftIndent - rightIndent;

    // widthReduction is taken off the right end only, so centred text moves left by half of it: a
    // reduction of 3 shifts it by 1.5.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth - widthReduction,
                          height - 2 * yIndent, juce::Justification::centred, 2);
}

float proportionOf (juce::Slider& slider, double value)
{
    // The slider does the conversion itself, so its skew is taken into account.
    return static_cast<float> (slider.valueToProportionOfLength (value));
}

float zeroProportion (juce::Slider& slider)
{
    // A linear slider from -10 to 10 gives 0.5, and one from 0 to 10 gives 0.
    return slider.getMinimum() < 0.0 ? proportionOf (slider, 0.0) : 0.0f;
}

juce::Path scaledPieSegment (float x, float y, float size, float from, float to, float inner, float outer,
                             float scaleCentreX, float scaleCentreY)
{
    juce::Path segment;
    segment.addPieSegment (x, y, size, size, from, to, inner);
    // One factor serves both axes, so the ring stays round and the inner radius shrinks with the
    // outer. Size 100, inner 0.8 and outer 0.9 about the middle give radii of 45 and 36.
    segment.applyTransform (juce::AffineTransform::scale (outer, outer, scaleCentreX, scaleCentreY));
    return segment;
}

ThumbLook thumbLook (juce::Slider& slider)
{
    const auto enabled = slider.isEnabled();
    // The false leaves out child components, so focus in the slider's text box does not saturate
    // the knob.
    auto knob = slider.findColour (juce::Slider::thumbColourId)
                    .withMultipliedSaturation (slider.hasKeyboardFocus (false) && enabled ? 1.3f : 0.9f);

    // The pressed state is tested first because isMouseOverOrDragging is also true while the
    // button is held. A disabled slider takes neither branch.
    if (enabled && slider.isMouseButtonDown())
        knob = knob.contrasting (0.2f);
    else if (enabled && slider.isMouseOverOrDragging())
        knob = knob.contrasting (0.1f);

    return { knob, enabled ? 0.8f : 0.3f };
}

// The two thumbs lie on opposite sides of the axis and are clamped to the slider's edges. For a
// vertical slider at x = 0, 40 wide with radius 12, the minimum's thumb would start at 20 - 24 =
// -4 and is put at 0, while the maximum's would start at 20 and is pulled back to 16. draw must
// hold a function, since calling an empty one throws.
void placeTwoValueThumbs (juce::Slider::SliderStyle style, float x, float y, float width, float height, float radius,
                          float minSliderPos, float maxSliderPos,
                          const std::function<void (float, float, float, int)>& draw)
{
    const auto diameter = 2.0f * radius;

    if (style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical)
    {
        const auto sr = juce::jmin (0.4f * width, radius);
        draw (juce::jmax (0.0f, x + 0.5f * width - diameter), minSliderPos - radius, diameter, 1);
        draw (juce::jmin (x + 0.5f * width, x + width - diameter), maxSliderPos - sr, diameter, 3);
    }
    else if (style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal)
    {
        const auto sr = juce::jmin (0.4f * height, radius);
        // The hundredth of the height moves this thumb up and the next one down, which draws the
        // pair slightly apart.
        draw (minSliderPos - sr, juce::jmax (0.0f, y + 0.5f * height - diameter) - 0.01f * height, diameter, 2);
        draw (maxSliderPos - radius, juce::jmin (y + 0.5f * height, y + height - diameter) + 0.01f * height, diameter,
              4);
    }
}

void drawMarkerScale (juce::Graphics& g, bool horizontal, float centre, float length, float cross,
                      float centreThickness)
{
    // along is a position on the slider's axis; from and to are proportions of cross, measured
    // from the origin.
    const auto line = [&] (float along, float from, float to, float thickness)
    {
        if (horizontal)
            g.drawLine (along, from * cross, along, to * cross, thickness);
        else
            g.drawLine (from * cross, along, to * cross, along, thickness);
    };

    g.setColour (juce::Colours::whitesmoke.withAlpha (0.6f));
    line (centre, 0.25f, 0.75f, centreThickness);

    g.setColour (juce::Colours::whitesmoke.withAlpha (0.3f));

    // With length 90 and centre 45 the ticks lie at 5, 15, 25, 35, 55, 65, 75 and 85, so the outer
    // ones stay half a step inside the ends.
    for (int k = 1; k <= 4; ++k)
        for (const auto sign : { -1.0f, 1.0f })
            line (centre + sign * static_cast<float> (k) * length / 9.0f, 0.3f, 0.7f, 0.7f);
}

void drawBar (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider)
{
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillRoundedRectangle (static_cast<float> (x), static_cast<float> (y), static_cast<float> (width),
                            static_cast<float> (height), 3.0f);
}

void fillTwoValueThumb (juce::Graphics& g, const juce::Path& shape, float x, float y, float diameter,
                        juce::Colour colour, float outlineThickness)
{
    // Laying each tone over white makes it opaque, so a translucent thumb colour gives a paler
    // thumb and does not let the track show through.
    const auto white = juce::Colours::white;
    juce::ColourGradient face (white.overlaidWith (colour.withMultipliedAlpha (0.7f)), 0.0f, y,
                               white.overlaidWith (colour.withMultipliedAlpha (0.5f)), 0.0f, y + diameter, false);
    face.addColour (0.4, white.overlaidWith (colour));
    g.setGradientFill (face);
    g.fillPath (shape);

    const auto alpha = colour.getFloatAlpha();
    // Limited because a thick outline could push the product above 1, outside the range withAlpha
    // takes. Thickness 0.8 with an opaque colour gives 0.4.
    const auto rim = juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, 0.5f * outlineThickness * alpha));
    // A radial gradient from the middle with a radius of 0.7 × diameter. It is clear up to half of
    // that radius, so only the edge of the thumb darkens.
    juce::ColourGradient shade (juce::Colours::transparentBlack, x + 0.5f * diameter, y + 0.5f * diameter, rim,
                                x - 0.2f * diameter, y + 0.5f * diameter, true);
    shade.addColour (0.5, juce::Colours::transparentBlack);
    shade.addColour (0.7, juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, 0.07f * outlineThickness)));
    g.setGradientFill (shade);
    g.fillPath (shape);

    // The outline comes after both fills, which would otherwise cover its inner half.
    g.setColour (juce::Colours::black.withAlpha (0.5f * alpha));
    g.strokePath (shape, juce::PathStrokeType (outlineThickness));
}

// Call this once the layout has been computed, since it overwrites the areas in place. Each
// property acts alone, so one area can be overridden while the other keeps its computed value.
void applyLayoutOverrides (const juce::Slider& slider, juce::Slider::SliderLayout& layout)
{
    const auto fourNumbers = [&slider] (const char* name, juce::Rectangle<int>& area)
    {
        const auto value = slider.getProperties()[name];

        if (value.isArray() && value.size() >= 4)
            area = { static_cast<int> (value[0]), static_cast<int> (value[1]), static_cast<int> (value[2]),
                     static_cast<int> (value[3]) };
    };

    fourNumbers ("valueTextBoxBounds", layout.textBoxBounds);
    fourNumbers ("sliderBounds", layout.sliderBounds);
}

juce::Colour readableOn (juce::Colour wanted, juce::Colour background)
{
    // Perceived brightness leaves alpha out, so it says little about a colour that is less than
    // about half opaque; such colours are not compared.
    if (background.getAlpha() < 128 || wanted.getAlpha() < 128
        || std::abs (wanted.getPerceivedBrightness() - background.getPerceivedBrightness()) >= 0.25f)
        return wanted;

    // The result differs from the background by at least 0.5 in brightness, twice the limit above.
    // It is opaque, whatever alpha the wanted colour had.
    return background.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;
}

void setEditingColours (juce::Label& label, juce::Colour text, juce::Colour background, juce::Colour highlight)
{
    // Chosen once and used for text and caret alike, and as the starting point for selected text,
    // so the colours change only where brightness demands it.
    const auto ink = readableOn (text, background);
    label.setColour (juce::Label::textWhenEditingColourId, ink);
    label.setColour (juce::Label::backgroundWhenEditingColourId, background);
    // The label hands its own colours to the field it opens.
    label.setColour (juce::TextEditor::highlightColourId, highlight);
    // A highlight is often translucent, so the comparison uses the colour that results over the
    // background.
    label.setColour (juce::TextEditor::highlightedTextColourId, readableOn (ink, background.overlaidWith (highlight)));
    label.setColour (juce::CaretComponent::caretColourId, ink);
}

void drawTitleBar (const juce::LookAndFeel& lookAndFeel, juce::DocumentWindow& window, juce::Graphics& g,
                   int w, int h, int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                   bool drawTitleTextOnLeft, float contrast)
{
    if (w * h == 0)
        return;

    const auto active = window.isActiveWindow();
    const auto background = window.getBackgroundColour();

    // An inactive window gets a flatter gradient: contrast 0.15 drops to 0.05, and anything up to
    // 0.1 becomes a plain fill.
    g.setGradientFill (juce::ColourGradient::vertical (
        background, 0.0f, background.contrasting (active ? contrast : juce::jmax (0.0f, contrast - 0.1f)),
        static_cast<float> (h)));
    g.fillAll();

    const juce::Font font (limitFontSize (0.65f * static_cast<float> (h)), juce::Font::bold);
    g.setFont (font);

    auto textW = static_cast<int> (std::ceil (font.getStringWidthFloat (window.getName())));
    auto iconW = 0;
    auto iconH = 0;

    // An icon of height 0 is skipped, as its height is the divisor below.
    if (icon != nullptr && icon->getHeight() > 0)
    {
        iconH = static_cast<int> (font.getHeight());
        // The width follows the icon's proportions plus 4 for spacing: a 32 × 32 icon with a font
        // 16 high takes 20. The image is centred in that width, so the spare pixels fall on both
        // sides.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }

    textW = juce::jmin (titleSpaceW, textW + iconW);
    // Centred on the whole bar, not on the title space, so the name can run into the window's
    // buttons until the next step moves it back.
    auto textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);

    // With w = 400, a space from 10 to 210 and a text 120 wide, the centred start is 140 and the
    // end 260, so the start moves to 90. As textW is at most titleSpaceW, this does not go left of
    // titleSpaceX.
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (icon != nullptr && icon->getHeight() > 0)
    {
        g.setOpacity (active ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
        // From here on position and width stand for the name alone.
        textX += iconW;
        textW -= iconW;
    }

    const auto textColourId = juce::DocumentWindow::textColourId;

    // The look-and-feel's colour counts only when it was set explicitly; otherwise the text colour
    // is derived from the background and so suits any window colour.
    if (window.isColourSpecified (textColourId) || lookAndFeel.isColourSpecified (textColourId))
    {
        const auto colour = window.findColour (textColourId);
        // A transparent colour is kept as it is, because contrasting would lay black or white over
        // it and make a hidden title visible in an inactive window.
        g.setColour (colour.isTransparent() ? colour : colour.contrasting (active ? 0.0f : 0.4f));
    }
    else
    {
        g.setColour (background.contrasting (active ? 0.7f : 0.4f));
    }

    g.drawText (window.getName(), textX, 0, textW, h, juce::Justification::centredLeft, true);
}
} // namespace LookAndFeelShared
