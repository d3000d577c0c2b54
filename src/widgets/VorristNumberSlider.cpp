/*
 * Shows a number in a coloured bar, changed by dragging or typing, with an optional caption.
 * Properties flow from the widget's tree into the slider, the caption and the look-and-feel; the
 * number itself is not written back here. The look-and-feel copies colours and font size into the
 * text box when it makes one, so a change of either is followed by a rebuild. The font size
 * depends on the bar's height, so layout comes before the font.
 */
#include "VorristNumberSlider.h"

#include "LookAndFeelShared.h"

#include <cmath>


namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

juce::Colour colourOf (const juce::ValueTree& tree, const juce::Identifier& identifier)
{
    return juce::Colour::fromString (W::getStringProp (tree, identifier));
}

bool isBarStyle (const juce::Slider& slider)
{
    const auto style = slider.getSliderStyle();
    return style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;
}
} // namespace

// The slider positions are ignored: the bar is filled whole whatever the value, and only the text
// tells the number. A "corners" property of 0 gives square corners.
void SliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float, float,
                                          float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    const auto& properties = slider.getProperties();
    const auto corners = properties.contains ("corners") ? static_cast<int> (properties["corners"]) : 3;
    const juce::Rectangle<float> area (static_cast<float> (x), static_cast<float> (y), static_cast<float> (width),
                                       static_cast<float> (height));

    if (corners != 0)
        g.fillRoundedRectangle (area, static_cast<float> (corners));
    else
        g.fillRect (area);
}

// The slider calls this at each look-and-feel change and owns the label returned. Colours and font
// are copied here, so a later change of them shows once the box is made again.
juce::Label* SliderLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new juce::Label();
    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);

    const auto bar = isBarStyle (slider);
    const auto textColour = slider.findColour (juce::Slider::textBoxTextColourId);
    const auto background = slider.findColour (juce::Slider::textBoxBackgroundColourId);
    const auto outline = slider.findColour (juce::Slider::textBoxOutlineColourId);

    label->setColour (juce::Label::textColourId, textColour);
    // In a bar style the text box lies over the bar, so it is transparent; a filled box would
    // cover the rounded shape that drawLinearSlider paints.
    label->setColour (juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : background);
    label->setColour (juce::Label::outlineColourId, outline);
    label->setColour (juce::TextEditor::outlineColourId, outline);
    // Typed text as readable as the number, a selection's too.
    LookAndFeelShared::setEditingColours (*label, textColour,
                                          background.withAlpha (bar ? juce::uint8 (0xb2) : juce::uint8 (0xff)),
                                          slider.findColour (juce::Slider::textBoxHighlightColourId));

    if (fontSize != -1)
        label->setFont (juce::Font (static_cast<float> (fontSize)));

    return label;
}

VorristNumberSlider::VorristNumberSlider (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor),
      slider (W::getStringProp (widgetTree, ids::name)),
      captionText (W::getStringProp (widgetTree, ids::text)),
      alignment (W::getStringProp (widgetTree, ids::align))
{
    setName (W::getStringProp (widgetData, ids::name));
    writeNumbersWithoutNegativeZero (slider);
    initialiseCommonAttributes (this, widgetData);
    slider.toFront (true);

    lookAndFeel.fontSize = readFontSize();
    slider.setLookAndFeel (&lookAndFeel);
    caption.setText (captionText, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setColour (juce::Label::textColourId, colourOf (widgetData, ids::textcolour));
    addAndMakeVisible (caption);
    addAndMakeVisible (slider);

    // The style comes before the rebuild below, as createSliderTextBox asks for it to choose the
    // background.
    slider.setSliderStyle (juce::Slider::LinearBarVertical);
    applyColours();
    slider.sendLookAndFeelChange();

    slider.getProperties().set ("corners", W::getNumProp (widgetData, ids::corners));
    slider.setSkewFactor (W::getNumProp (widgetData, ids::sliderskew), false);
    // The range precedes the value, since setValue clamps to the range in force: with the slider's
    // initial 0 to 10, a value of 50 would be kept as 10.
    slider.setRange (W::getNumProp (widgetData, ids::min), W::getNumProp (widgetData, ids::max),
                     W::getNumProp (widgetData, ids::increment));
    // Silently: the tree can lag the host parameter (polling), and the
    // editor would hand that stale value to the host at every opening.
    slider.setValue (W::getNumProp (widgetData, ids::value), juce::dontSendNotification);
    slider.setTooltip (W::getStringProp (widgetData, ids::popuptext));

    const auto velocity = W::getNumProp (widgetData, ids::velocity);
    // Only a velocity of exactly 1 starts in velocity mode. Another value is still passed on as
    // the sensitivity, which counts when the user holds ctrl, alt or command to swap modes.
    slider.setVelocityBasedMode (velocity == 1.0f);
    slider.setVelocityModeParameters (velocity, 1, 0.0, true, juce::ModifierKeys::ctrlAltCommandModifiers);
    slider.setSliderSnapsToMousePosition (false);

    valuePostfix = W::getStringProp (widgetData, ids::valuepostfix);
    slider.setTextValueSuffix (valuePostfix);
}

VorristNumberSlider::~VorristNumberSlider()
{
    slider.setLookAndFeel (nullptr);
}

int VorristNumberSlider::readFontSize() const
{
    // The text box is the whole bar, inside a border of one pixel.
    const auto bar = static_cast<float> (slider.getHeight());
    // A bar 30 high fits 28 and defaults to 20; one 18 high fits 16 and defaults to 12, as 18 - 10
    // is less; one 10 high gets 8, all that fits. The floor of 1 covers a slider without height.
    const auto fitting = juce::jmax (1.0f, bar - 2.0f);
    const auto size = W::getNumProp (widgetData, ids::fontsize);
    // By default 10 less than the bar, but not below 12 where the bar has
    // room for that.
    const auto wanted = size != -1.0f ? size : juce::jmax (bar - 10.0f, juce::jmin (12.0f, fitting));

    // A NaN would pass through the limits below, and converting it to int is undefined.
    if (! std::isfinite (wanted))
        return static_cast<int> (fitting);

    return static_cast<int> (juce::jlimit (1.0f, fitting, wanted));
}

void VorristNumberSlider::applyFontSize()
{
    // The size is stored before the rebuild, which reads it. An unchanged size rebuilds nothing,
    // so a resize of the width alone keeps the existing text box.
    if (const auto size = readFontSize(); size != lookAndFeel.fontSize)
    {
        lookAndFeel.fontSize = size;
        slider.sendLookAndFeelChange();
    }
}

// The highlight takes the background the previous colours left.
void VorristNumberSlider::applyColours()
{
    const auto colour = colourOf (widgetData, ids::colour);
    slider.setColour (juce::Slider::trackColourId, colour);
    slider.setColour (juce::Slider::thumbColourId, colour);
    // Read before the background is overwritten below; afterwards findColour would return the new
    // bar colour.
    slider.setColour (juce::Slider::textBoxHighlightColourId,
                      slider.findColour (juce::Slider::textBoxBackgroundColourId));
    slider.setColour (juce::Slider::textBoxTextColourId, LookAndFeelShared::readableOn (colourOf (widgetData, ids::fontcolour), colour));
    slider.setColour (juce::Slider::textBoxBackgroundColourId, colour);
    slider.setColour (juce::Slider::textBoxOutlineColourId, colourOf (widgetData, ids::outlinecolour));
}

void VorristNumberSlider::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (captionText.isEmpty())
    {
        slider.setBounds (0, 0, w, h);
        applyFontSize();
        return;
    }

    // Stacked, caption and bar share the height: a box too short to give
    // each 12 pixels (caption and number 10 pixels high or more) puts the
    // caption beside the bar instead, before it for "above", after it for
    // "below".
    auto placement = alignment;

    // Only the local copy changes, so a box that grows back to 28 pixels is stacked again.
    if ((placement == "above" || placement == "below") && h < minimumStackedHeight)
        placement = placement == "above" ? "left" : "right";

    if (placement == "above")
    {
        // The bar takes the odd pixel and a gap of 2 stays between: at a height of 41 the caption
        // has 0 to 18 and the bar 20 to 41.
        caption.setBounds (0, 0, w, h / 2 - 2);
        slider.setBounds (0, h / 2, w, h - h / 2);
    }
    else if (placement == "below")
    {
        caption.setBounds (0, h / 2, w, h - h / 2);
        slider.setBounds (0, 0, w, h / 2 - 2);
    }
    else if (placement == "left")
    {
        caption.setBounds (0, 0, w / 2, h);
        slider.setBounds (w / 2, 0, w / 2, h);
    }
    else if (placement == "right")
    {
        caption.setBounds (w / 2, 0, w / 2, h);
        slider.setBounds (0, 0, w / 2, h);
    }

    applyFontSize();
}

void VorristNumberSlider::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    // A new value touches the number alone and skips the rebuild below. It is set silently, so
    // listeners do not take it for a move by the user.
    if (identifier == ids::value)
    {
        slider.setValue (W::getNumProp (widgetData, ids::value), juce::dontSendNotification);
        return;
    }

    slider.setTooltip (W::getStringProp (widgetData, ids::popuptext));
    caption.setColour (juce::Label::textColourId, colourOf (widgetData, ids::textcolour));
    applyColours();
    handleCommonUpdates (this, widgetData, false, identifier);
    alignment = W::getStringProp (widgetData, ids::align);
    caption.setText (getCurrentText (widgetData).replace ("\\n", "\n"), juce::dontSendNotification);
    // Rebuilt even at the same size, because new colours have to reach the text box. resized()
    // then lays out by the new alignment and corrects the font if that changed the bar's height.
    lookAndFeel.fontSize = readFontSize();
    slider.sendLookAndFeelChange();
    resized();
}
