/*
 * Paints buttons, toggles, combo boxes, labels and group boxes for JUCE. Buttons, toggles and
 * group boxes first look for picture files named in the component's properties; when these are
 * usable they are drawn through the shared picture cache, otherwise shapes are painted from the
 * component's colours. Text is set in customFont unless its height marks it as unnamed. The font
 * getters write a new height into customFont, while the button, toggle and group title painters
 * use it at the height it has at that moment, so these methods are linked through that member.
 */
#include "MainLookAndFeel.h"

#include "PictureDecoder.h"
#include "LookAndFeelShared.h"

using namespace LookAndFeelShared;

MainLookAndFeel::MainLookAndFeel() = default;
MainLookAndFeel::~MainLookAndFeel() = default;

//==============================================================================
void MainLookAndFeel::drawFromSVG (juce::Graphics& g, const juce::File& svgFile, int width, int height, int, int,
                                       const juce::AffineTransform& transform, PictureCache* cache)
{
    // With a cache the loaded drawing can be used again at later paints. The two unnamed size
    // parameters are ignored; only width and height count.
    if (cache != nullptr)
    {
        drawSvg (g, *cache, svgFile, width, height, transform);
        return;
    }

    // This cache lives for one call, so the file is loaded anew each time. It must outlive the
    // drawing step, which works on a drawing obtained from it.
    PictureCache once;
    drawSvg (g, once, svgFile, width, height, transform);
}

juce::Image MainLookAndFeel::drawToggleImage (float width, float height, bool isToggleOn, juce::Colour colour,
                                                  bool isRectangle, float corners)
{
    // Fractions are cut off so that the shapes match the image's whole pixels: 20.7 becomes 20,
    // and anything below 1 becomes 0 and returns an empty image.
    const auto w = static_cast<float> (static_cast<int> (width));
    const auto h = static_cast<float> (static_cast<int> (height));

    if (w <= 0.0f || h <= 0.0f)
        return {};

    // A widget may be 16384 pixels a side: memory for its picture may not be free.
    juce::String reason;
    auto image = PictureDecoder::allocate (juce::Image::ARGB, static_cast<int> (w), static_cast<int> (h), true, reason);

    // The reason text is dropped. The caller sees only an invalid image, and drawToggleButton then
    // leaves out the box and still draws the caption.
    if (! image.isValid())
        return {};

    juce::Graphics g (image);

    if (isRectangle)
    {
        auto sheenOpacity = 0.4f;

        // The switched-on box has no shadow and a stronger sheen, which makes it look pressed in.
        if (isToggleOn)
        {
            g.setColour (colour);
            g.fillRoundedRectangle (0.01f * w, 0.01f * h, 0.98f * w, 0.98f * h, corners);
        }
        else
        {
            // The shadow goes first so that the face covers all but its edge.
            drawShadowLayers (g, w, h, corners, 1.0f);
            g.setColour (colour);
            g.fillRoundedRectangle (0.01f * w, 0.01f * h, 0.99f * w, 0.99f * h, corners);
            sheenOpacity = 0.2f;
        }

        drawSheens (g, { w, h }, corners, sheenOpacity, h);
        return image;
    }

    // The round box is built from discs laid over one another, each later one smaller or equal to
    // the bezel, so the order decides which rings stay visible.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white, -0.3f * w, -0.3f * h, juce::Colours::black,
                                             0.8f * w, 0.8f * h, false));
    g.fillEllipse (0.0f, 0.0f, w, h);
    g.setColour (colour);
    g.fillEllipse (0.09f * w, 0.09f * h, 0.82f * w, 0.82f * h);
    // The grey takes the alpha of the colour, so a translucent toggle keeps a translucent ring.
    g.setColour (juce::Colour (juce::uint8 { 0x46 }, juce::uint8 { 0x46 }, juce::uint8 { 0x46 }, colour.getAlpha()));
    g.fillEllipse (0.04f * w, 0.04f * h, 0.92f * w, 0.92f * h);
    g.setColour (colour);
    // Covers the middle of the grey disc again. At w = 100 this leaves a grey ring between radius
    // 41 and 46, with the white-to-black bezel outside it up to 50.
    g.fillEllipse (0.09f * w, 0.09f * h, 0.82f * w, 0.82f * h);

    if (! isToggleOn)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff19191c), 0.0f, 0.0f, juce::Colour (0xff0f0f12),
                                                 0.5f * w, 0.5f * h, false));
        // Set after the gradient, which would otherwise replace it. At 0.4 the dark disc only dims
        // the colour, so an off toggle still shows its hue.
        g.setOpacity (0.4f);
        g.fillEllipse (0.1f * w, 0.1f * h, 0.8f * w, 0.8f * h);
    }

    return image;
}

//==============================================================================
void MainLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool isMouseOverButton, bool isButtonDown)
{
    // The background colour that JUCE passes in is not used; the face takes its colour from the
    // button's own colour settings further down.
    const auto width = button.getWidth();
    const auto height = button.getHeight();
    const auto on = usableImageFile (button, "imgbuttonon");
    const auto off = usableImageFile (button, "imgbuttonoff");

    // Both pictures are needed. With only one of them usable the button is painted as if it had
    // none.
    if (on != juce::File() && off != juce::File())
    {
        auto over = existingNonFolder (button, "imgbuttonover");

        // The hover picture is optional, and the off picture stands in for it.
        if (over == juce::File())
            over = off;

        const auto toggled = button.getToggleState();
        // The toggled state outranks the mouse, so the hover picture appears only while the button
        // is off.
        const auto& picture = toggled ? on : (isMouseOverButton ? over : off);
        const auto onKind = pictureKind (on);

        // The on and off pictures must be of one kind. A png paired with an svg draws nothing, and
        // the return below still skips the painted face.
        if (onKind == pictureKind (off) && onKind == PictureKind::bitmap)
            drawBitmap (g, pictures, picture, width, height);
        else if (onKind == pictureKind (off) && onKind == PictureKind::svg)
            drawFromSVG (g, picture, width, height, width, height, {}, &pictures);

        return;
    }

    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    const auto corner = 0.1f * h;

    g.setColour (juce::Colour (0xff0a0a0a));
    g.fillRoundedRectangle (0.0f, 0.0f, 0.95f * w, 0.95f * h, corner);

    // A pressed button loses its shadow and, further down, most of its sheen, so it seems to sink.
    if (! isButtonDown)
        drawShadowLayers (g, w, h, corner, 0.0f);

    const auto face = button.findColour (button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                                 : juce::TextButton::buttonColourId);
    // The gradient ends at the middle of the button, so the lower right part has the darker tone
    // throughout.
    g.setGradientFill (juce::ColourGradient (face, 0.0f, 0.0f, face.darker (0.4f), 0.5f * w, 0.5f * h, false));
    g.fillRoundedRectangle (0.01f * w, 0.01f * h, 0.93f * w, 0.93f * h, corner);

    drawSheens (g, { 0.95f * w, 0.95f * h }, corner, isButtonDown ? 0.1f : 0.3f, h);
}

// A button 20 high gets size 12, and from a height of 25 on the size stays at 15. The call also
// leaves this size in customFont, where drawButtonText picks it up.
juce::Font MainLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return sizedFont (customFont, juce::jmin (0.6f * static_cast<float> (buttonHeight), 15.0f), juce::Font::plain);
}

void MainLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isButtonDown)
{
    // This size serves only the default typeface. A named font is used at its present height,
    // which comes from the latest call that sized it.
    const auto size = limitFontSize (juce::jmin (0.6f * static_cast<float> (button.getHeight()), 15.0f));
    const auto font = customFont.getHeight() > 900.0f ? juce::Font (size) : customFont;

    // The reduction of 3 while pressed moves the centred caption slightly to the left, as a sign
    // of the click.
    drawButtonTextWithFont (g, button, font, isButtonDown ? 3 : 0);
}

void MainLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();
    const auto on = usableImageFile (button, "imgbuttonon");
    const auto off = usableImageFile (button, "imgbuttonoff");
    const auto corners = intProperty (button, "corners", 2);
    const auto square = boolProperty (button, "shape", false);
    const auto toggled = button.getToggleState();

    // Drawn before the box or picture, which may therefore cover part of the frame. The true
    // counts focus in child components as well.
    if (button.hasKeyboardFocus (true))
    {
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, width, height);
    }

    if (on != juce::File() && off != juce::File())
    {
        const auto& picture = toggled ? on : off;

        // Unlike in drawButtonBackground there is no early return, so a toggle with pictures also
        // shows its caption.
        if (pictureKind (on) == pictureKind (off))
            drawPicture (g, pictures, picture, width, height);
    }
    else
    {
        const auto colour = button.findColour (toggled ? juce::TextButton::buttonOnColourId
                                                       : juce::TextButton::buttonColourId);
        // With a caption the box is a square at the left, otherwise it fills the button. A 120 ×
        // 20 toggle has a box 20 wide, and its caption starts at 25 with 95 left for it.
        const auto boxWidth = button.getButtonText().isNotEmpty() ? height : width;
        const auto box = drawToggleImage (static_cast<float> (boxWidth), static_cast<float> (height), toggled, colour,
                                          square, static_cast<float> (corners));

        if (box.isValid())
        {
            // The opacity applies to the whole image, so shadows, sheens and bezel fade together
            // with the colour.
            g.setOpacity (colour.getFloatAlpha());
            g.drawImageAt (box, 0, 0);
        }
    }

    const auto text = button.getButtonText();

    if (text.isEmpty())
        return;

    g.setColour (button.findColour (toggled ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    // The named font is not resized here, so the caption has whatever height customFont was last
    // given.
    g.setFont (customFont.getHeight() < 900.0f ? customFont : juce::Font());
    // A caption too long for the box ends in an ellipsis, as labels do.
    g.drawText (text, height + 5, 1, juce::jmax (0, width - height - 5), height - 3, juce::Justification::left, true);
}

//==============================================================================
void MainLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                        juce::ComboBox& box)
{
    // From a width of 40 on the arrow has 20 pixels; a narrower box gives it half, so a box 30
    // wide keeps 15 for the arrow.
    const auto arrowZone = static_cast<float> (width < 40 ? width / 2 : 20);
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.1f * h);

    g.setColour (juce::Colour (0x33a0a0a0));
    // The half-pixel inset keeps the line, one pixel thick, wholly inside the component, where its
    // outer half would otherwise be clipped.
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 0.1f * h, 1.0f);

    juce::Path arrow;
    // With a shaft thickness of 0 only the arrowhead is visible, a triangle pointing down.
    arrow.addArrow ({ w - 0.5f * arrowZone, 0.3f * h, w - 0.5f * arrowZone, 0.7f * h }, 0.0f, 0.4f * arrowZone,
                    0.4f * h);
    g.setColour (box.findColour (juce::ComboBox::textColourId));
    g.fillPath (arrow);
}

juce::Font MainLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The cap of 15 is reached at a height of 18; a box 16 high gets 13.6.
    return sizedFont (customFont, juce::jmin (0.85f * static_cast<float> (box.getHeight()), 15.0f), juce::Font::plain);
}

void MainLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // A 100 × 20 box gives a label 83 × 16, which leaves the right end to the arrow. A box taller
    // than it is wide could give a negative width, hence the limit at 0.
    label.setBounds (1, 2, juce::jmax (0, box.getWidth() - box.getHeight() + 3), juce::jmax (0, box.getHeight() - 4));
    label.setFont (getComboBoxFont (box));
}

juce::Font MainLookAndFeel::getLabelFont (juce::Label& label)
{
    // Bold applies only to the default typeface; a named font keeps the style it already has.
    return sizedFont (customFont, juce::jmin (0.85f * static_cast<float> (label.getHeight()), 15.0f), juce::Font::bold);
}

//==============================================================================
const juce::String& MainLookAndFeel::getGroupTitleTypeface()
{
    // Listing the installed typefaces is slow, so the answer is kept and the search runs only
    // while the name is still empty.
    if (groupTitleTypeface.isEmpty())
        groupTitleTypeface = juce::Font::findAllTypefaceNames().contains ("Helvetica", true)
                                 ? juce::String ("Helvetica")
                                 : juce::Font::getDefaultSansSerifFontName();

    return groupTitleTypeface;
}

void MainLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int w, int h, const juce::String& text,
                                                     const juce::Justification& position, juce::GroupComponent& group)
{
    const auto picture = usableImageFile (group, "imggroupbox");
    // The outline thickness also serves the line under the title. The "linethickness" value only
    // decides whether that line is drawn, with 0 hiding it.
    const auto outlineThickness = static_cast<float> (intProperty (group, "outlinethickness", 1));
    const auto lineThickness = intProperty (group, "linethickness", 1);
    const auto width = static_cast<float> (w);
    const auto height = static_cast<float> (h);

    if (picture == juce::File())
    {
        const auto corner = static_cast<float> (intProperty (group, "cornersize", 5));
        g.setColour (group.findColour (juce::TextButton::buttonColourId));
        g.fillRoundedRectangle (0.0f, 0.0f, width, height, corner);

        g.setColour (group.findColour (juce::GroupComponent::outlineColourId));
        g.drawRoundedRectangle (0.5f, 0.5f, width - 1.0f, height - 1.0f, corner, outlineThickness);

        if (lineThickness > 0)
            g.drawLine (10.0f, 20.0f, width - 10.0f, 20.0f, outlineThickness);
    }
    else if (pictureKind (picture) == PictureKind::svg)
    {
        drawFromSVG (g, picture, group.getWidth(), group.getHeight(), group.getWidth(), group.getHeight(), {},
                     &pictures);
    }
    else
    {
        drawPicture (g, pictures, picture, w, h);
    }

    // The title is drawn over a picture as well as over the painted box. The fallback size of 12.5
    // fits between the title's top at 5 and the line at 20.
    const auto font = customFont.getHeight() > 900.0f ? juce::Font (getGroupTitleTypeface(), "Bold", 12.5f)
                                                      : customFont;
    g.setFont (font);
    g.setColour (group.findColour (juce::GroupComponent::textColourId));

    // The flags are compared as a whole, so a justification that also carries a vertical flag gets
    // neither the left nor the right margin.
    const auto flags = position.getFlags();
    const auto x = flags == juce::Justification::left ? 10 : 0;
    const auto titleWidth = flags == juce::Justification::right ? w - 10 : w;
    // Shortened against the full width of the group first; drawFittedText then squeezes what is
    // left into the title's area.
    g.drawFittedText (LookAndFeelShared::vorristString (text, font, static_cast<float> (group.getWidth())), x, 5,
                      titleWidth, static_cast<int> (font.getHeight()), position, 36);
}
