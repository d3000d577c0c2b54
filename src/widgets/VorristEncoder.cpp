/*
 * Turns drags, wheel steps, double clicks and typed text into one float, currentValue, and shows
 * it as a dial, an editable label and a bubble. These inputs change the value and then go through
 * valueChangedByUser, which refreshes the display and writes to the host. A value from the tree
 * takes the shorter path in valueTreePropertyChanged and writes nothing back. A press opens a
 * change on the host binding and the release closes it, with changeOpen tracking the pair.
 * rotation serves the drawing and plays no part in the value. resized picks the layout from the
 * caption and valueBoxMode.
 */
#include "VorristEncoder.h"

#include "LookAndFeelShared.h"

#include <cmath>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

constexpr float stepRotation = 50.0f;
constexpr int valueBoxHeight = 15;
constexpr int showValueCommand = 1;

juce::Colour colourOf (const juce::String& text, juce::uint8 alpha)
{
    // The given alpha replaces the one in the text, which lets paint tell hovered from idle by
    // alpha alone.
    return juce::Colour::fromString (text).withAlpha (alpha);
}

// To 5 decimals, halves away from zero: drags then land on exact steps
// however much float noise the additions gather.
float roundToFiveDecimals (float value)
{
    // Widened to double so that the scaling adds no float error of its own. A sum of 0.30000001
    // becomes 30000.001, then 30000 after the half is added and floored, and returns as 0.3.
    const auto v = static_cast<double> (value);

    if (v > 0.0)
        return static_cast<float> (std::floor (v * 100000.0 + 0.5) / 100000.0);

    if (v < 0.0)
        return static_cast<float> (std::ceil (v * 100000.0 - 0.5) / 100000.0);

    // Reached by zero and also by NaN, which fails both comparisons above.
    return 0.0f;
}
} // namespace

VorristEncoder::VorristEncoder (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    valueBoxMode = getIntProp (widgetData, ids::valuetextbox);
    bubblePlaces = getIntProp (widgetData, ids::decimalplaces);
    bodyColour = W::getStringProp (widgetData, ids::colour);
    trackerColour = W::getStringProp (widgetData, ids::trackercolour);
    captionText = W::getStringProp (widgetData, ids::text);

    setName (W::getStringProp (widgetData, ids::name));
    initialiseCommonAttributes (this, widgetData);

    captionLabel.setColour (juce::Label::textColourId,
                            juce::Colour::fromString (W::getStringProp (widgetData, ids::textcolour)));
    minimum = W::getNumProp (widgetData, ids::min);
    maximum = W::getNumProp (widgetData, ids::max);
    increment = W::getNumProp (widgetData, ids::increment);
    currentValue = W::getNumProp (widgetData, ids::value);
    // A double click comes back to the value the encoder started with.
    resetValue = currentValue < minimum ? minimum : juce::jmin (currentValue, maximum);
    valuePostfix = W::getStringProp (widgetData, ids::valuepostfix);
    popupPrefix = W::getStringProp (widgetData, ids::popupprefix);
    popupPostfix = W::getStringProp (widgetData, ids::popuppostfix);
    const auto popup = getCurrentPopupText (widgetData);

    // A popup text of "0" turns the bubble off. So does having no popup text, prefix or postfix
    // while valueBoxMode is 1, because the value box then already shows the number.
    bubbleEnabled = ! (popup == "0"
                       || (popup.isEmpty() && popupPrefix.isEmpty() && popupPostfix.isEmpty() && valueBoxMode == 1));

    addAndMakeVisible (captionLabel);
    addAndMakeVisible (valueLabel);
    valueLabel.setText (valueText(), juce::dontSendNotification);

    bubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::white);
    bubble.setBounds (0, 0, 50, 20);

    if (owner != nullptr)
        owner->addOverlay (bubble);

    bubble.setAlwaysOnTop (true);

    // A single click opens the label for typing. The listener added next brings the result to
    // labelTextChanged and the closing of the editor to editorHidden.
    valueLabel.setEditable (true, false, false);
    valueLabel.addListener (this);
    valueLabel.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    valueLabel.setColour (juce::Label::outlineColourId, juce::Colours::whitesmoke);
    applyValueColours();

    flatStyle = W::getStringProp (widgetData, ids::style) == "flat";
    // The common set-up laid the encoder out before the labels were added.
    resized();
}

VorristEncoder::~VorristEncoder()
{
    // The label is a member and outlives this body, so the listener is taken off while the encoder
    // is still whole.
    valueLabel.removeListener (this);
    setLookAndFeel (nullptr);
}

bool VorristEncoder::isActive() const
{
    // Read from the tree at each call, so a change of the property takes effect on the next mouse
    // event without being copied into a field.
    return W::getNumProp (widgetData, ids::active) == 1.0f;
}

juce::String VorristEncoder::valueText()
{
    // Three decimals (more for a finer increment) where the encoder is wide
    // enough for them; else fewer, down to those of the increment, so that
    // an encoder of whole steps shows its largest numbers whole.
    const auto fewest = decimalsForStep (increment);
    const auto textWith = [this] (int decimals) { return formatNumber (currentValue, decimals) + valuePostfix; };

    for (auto decimals = juce::jmax (3, fewest); decimals > fewest; --decimals)
        if (const auto text = textWith (decimals); showsWhole (valueLabel, text, getWidth(), valueBoxHeight))
            return text;

    return textWith (fewest);
}

void VorristEncoder::writeChannel()
{
    // Nothing is written while the orchestra does not compile.
    if (owner == nullptr || ! owner->compilesDocument())
        return;

    // The value goes where the host's own changes go (its drags may pass
    // the range); an encoder without a parameter writes its channel.
    if (auto& binding = owner->bindControl (getName()); binding.isBound())
        binding.change (currentValue, false);
    else
        owner->writeChannel (channel, static_cast<double> (currentValue));
}

void VorristEncoder::applyValueColours()
{
    const auto fontColour = juce::Colour::fromString (W::getStringProp (widgetData, ids::fontcolour));
    valueLabel.setColour (juce::Label::textColourId, fontColour);
    // Typed digits as readable as the value, on the box's own black.
    LookAndFeelShared::setEditingColours (valueLabel, fontColour, juce::Colours::black,
                                          LookAndFeelShared::readableOn (fontColour, juce::Colours::black).withAlpha (0.4f));
}

void VorristEncoder::showValue()
{
    // A new text would close the box the user is typing in (a value the
    // host sends back after a drag arrives at any time): it is shown when
    // the box closes.
    if (! valueLabel.isBeingEdited())
        valueLabel.setText (valueText(), juce::dontSendNotification);

    // A third of the width, centred, or as wide as the text needs within
    // the encoder.
    const auto w = getWidth();
    // The height is set before measuring, so that widthToShow gets the label at its final height.
    // In an encoder 90 wide the box is then 30 to 90 wide; a text needing 60 puts it at x 15.
    valueLabel.setSize (valueLabel.getWidth(), valueBoxHeight);
    const auto width = juce::jlimit (w / 3, w, widthToShow (valueLabel, { valueLabel.getText() }));
    valueLabel.setBounds ((w - width) / 2, getHeight() - valueBoxHeight, width, valueBoxHeight);
}

// The common end of the user's changes; currentValue must be final before the call, since the
// label, the host and the bubble all read it from here. The label is set without a notification,
// so a typed value does not come back through labelTextChanged.
void VorristEncoder::valueChangedByUser()
{
    repaint();
    showValue();
    writeChannel();
    showPopup (250);
}

void VorristEncoder::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    showPopup (5000);
    repaint();
}

void VorristEncoder::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    showPopup (10);
    repaint();
}

void VorristEncoder::mouseDown (const juce::MouseEvent& e)
{
    // Drag offsets are measured from the press, so the comparison in mouseDrag has to start again
    // from 0.
    lastDragOffset = 0;

    // One gesture from the press to the release.
    if (owner != nullptr && isActive() && ! changeOpen)
    {
        // The flag keeps a second button press from opening another change before the first is
        // closed. mouseUp tests the flag and not isActive, so a change still ends when the encoder
        // is made inactive in mid-drag.
        changeOpen = true;
        owner->bindControl (getName()).beginChange();
    }

    if (e.getNumberOfClicks() >= 2 && isActive())
    {
        // The dial returns to its upright position together with the value. This runs inside the
        // change opened above, so the reset belongs to the same gesture.
        rotation = 0.0f;
        currentValue = resetValue;
        valueChangedByUser();
    }
}

void VorristEncoder::mouseUp (const juce::MouseEvent&)
{
    if (owner != nullptr && changeOpen)
        owner->bindControl (getName()).endChange();

    changeOpen = false;
}

void VorristEncoder::mouseDrag (const juce::MouseEvent& e)
{
    if (! isActive())
        return;

    // Halves to even, the default rounding mode.
    const auto offset = static_cast<int> (std::nearbyint (e.position.y - e.mouseDownPosition.y));

    // Sideways movement or less than a pixel of vertical movement leaves the rounded offset as it
    // was and must not count as a step.
    if (offset == lastDragOffset)
        return;

    // Direction is judged against the previous event, not the press, and distance does not matter.
    // Offsets 0, -1, -7 raise the value by two increments, and going on to -6 lowers it by one.
    if (offset < lastDragOffset)
    {
        rotation -= stepRotation;
        currentValue += increment;
    }
    else
    {
        rotation += stepRotation;
        currentValue -= increment;
    }

    // Rounded before the limits are applied, so that a value held at minimum or maximum is exactly
    // that number.
    currentValue = roundToFiveDecimals (currentValue);

    if (W::getNumProp (widgetData, ids::minenabled) == 1.0f)
        currentValue = juce::jmax (currentValue, minimum);

    if (W::getNumProp (widgetData, ids::maxenabled) == 1.0f)
        currentValue = juce::jmin (currentValue, maximum);

    lastDragOffset = offset;
    valueChangedByUser();
}

void VorristEncoder::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! isActive())
        return;

    if (wheel.deltaY >= 0.0f)
    {
        // A step that would pass the limit stops on it: 9.5 with increment 1 and maximum 10
        // becomes 10.
        currentValue = juce::jmin (currentValue + increment, maximum);
        rotation -= stepRotation;
    }
    else
    {
        currentValue = juce::jmax (currentValue - increment, minimum);
        rotation += stepRotation;
    }

    valueChangedByUser();
}

void VorristEncoder::editorHidden (juce::Label*, juce::TextEditor&)
{
    // The label takes the typed text after this call: the present value is
    // shown afterwards (a typed one has been shown by then already).
    postCommandMessage (showValueCommand);
}

void VorristEncoder::handleCommandMessage (int commandId)
{
    // The message arrives later, and by then a property change may have hidden the value box.
    if (commandId == showValueCommand && valueLabel.isVisible())
        showValue();
}

void VorristEncoder::labelTextChanged (juce::Label* label)
{
    // Parsing stops at the first character that is not part of the number, so a postfix left in
    // the text does no harm. Text without a leading number reads as 0, which is then limited to
    // the range like any other value.
    const auto typed = static_cast<float> (label->getText().getDoubleValue());
    rotation = 0.0f;
    currentValue = typed < minimum ? minimum : juce::jmin (typed, maximum);
    valueChangedByUser();
}

void VorristEncoder::showPopup (int milliseconds)
{
    // A disabled encoder (`active(0)`) shows none.
    if (! bubbleEnabled || ! isEnabled())
        return;

    // The text is stored even when the bubble has no parent to be shown in, so getBubbleText stays
    // current without an owner.
    bubbleText = createPopupBubbleText (currentValue, bubblePlaces, channel, popupPrefix, popupPostfix);

    if (bubble.getParentComponent() == nullptr)
        return;

    juce::AttributedString text;
    text.append (bubbleText);
    bubble.showAt (this, text, milliseconds);
}

void VorristEncoder::paint (juce::Graphics& g)
{
    const auto cx = static_cast<float> (getWidth()) * 0.5f;
    const auto cy = dialArea.getY() + dialArea.getHeight() * 0.5f;
    const auto r = juce::jmin (dialArea.getWidth() * 0.5f, dialArea.getHeight() * 0.5f) - 2.0f;
    const auto d = 2.0f * r;
    // One step changes rotation by 50, hence theta by 314 radians. That is 0.159 short of 50 full
    // turns, so the eye sees a turn of about 9 degrees, clockwise when the value rises.
    const auto theta = rotation * 6.28f;

    if (r > 12.0f)
    {
        juce::Path body;

        for (int k = 0; k < 24; ++k)
        {
            // 0.2617994 is a 24th of a full turn, 15 degrees. Starting from sine for x and minus
            // cosine for y puts vertex 0 at the top.
            const auto angle = static_cast<float> (k) * 0.2617994f;
            const juce::Point<float> vertex (cx + r * std::sin (angle), cy - r * std::cos (angle));

            if (k == 0)
                body.startNewSubPath (vertex);
            else
                body.lineTo (vertex);
        }

        body.closeSubPath();
        body.applyTransform (juce::AffineTransform::rotation (theta, cx, cy));

        const auto fill = colourOf (bodyColour, hovered ? 0xff : 0xe6);

        if (flatStyle)
            g.setColour (fill);
        else
            g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, 0.0f, fill, 0.6f * d, 0.4f * d, false));

        g.fillPath (body);

        juce::Path indicator;
        // The segment is half a radian wide and centred on theta. Its inner 70 percent is left
        // open, so the indicator is a short arc at the edge of the body.
        indicator.addPieSegment (cx - r, cy - r, d, d, theta - 0.25f, theta + 0.25f, 0.7f);
        g.setColour (colourOf (trackerColour, hovered ? 0xff : 0xe6));
        g.fillPath (indicator);
        return;
    }

    // A small dial is built around the origin and rotated there before it is moved into place; in
    // the other order it would swing around the component's corner.
    const auto transform = juce::AffineTransform::rotation (theta).translated (cx, cy);
    juce::Path disc;
    disc.addEllipse (-0.4f * d, -0.4f * d, 0.8f * d, 0.8f * d);
    g.setColour (colourOf (bodyColour, hovered ? 0xff : 0xb2));
    g.fillPath (disc, transform);

    juce::Path rim;
    // The stroke is centred on the disc's edge at 0.8 r and is 0.2 r wide, so the rim reaches from
    // 0.7 r to 0.9 r. The pointer runs on to r and stands out beyond it.
    juce::PathStrokeType (0.1f * d, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (rim, disc);
    juce::Path pointer;
    pointer.addLineSegment ({ 0.0f, 0.0f, 0.0f, -r }, 0.1f * d);
    rim.addPath (pointer);
    g.setColour (colourOf (trackerColour, hovered ? 0xb2 : 0x80));
    g.fillPath (rim, transform);
}

void VorristEncoder::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto fw = static_cast<float> (w);
    const auto fh = static_cast<float> (h);

    const auto placeCaption = [this] (juce::Rectangle<int> bounds)
    {
        captionLabel.setVisible (true);
        captionLabel.setBounds (bounds);
        captionLabel.setJustificationType (juce::Justification::centred);
        captionLabel.setText (captionText, juce::dontSendNotification);
    };

    const auto placeValue = [this]
    {
        valueLabel.setVisible (true);
        valueLabel.setJustificationType (juce::Justification::centred);
        showValue();
    };

    // Both labels start hidden and the branches below bring back what the layout uses, so a change
    // of mode leaves none behind. With a caption, a negative mode shows the dial alone, 0 puts the
    // caption underneath, and 1 or more puts it on top with the value box at the bottom. At 100 by
    // 100 the last case leaves a 60 by 60 dial at (20, 20).
    captionLabel.setVisible (false);
    valueLabel.setVisible (false);

    if (captionText.isEmpty())
    {
        if (valueBoxMode < 1)
        {
            dialArea = { 0.0f, 0.0f, fw, fh };
        }
        else
        {
            placeValue();
            dialArea = { 0.0f, 0.0f, fw - 20.0f, fh - 20.0f };
        }
    }
    else if (valueBoxMode < 0)
    {
        dialArea = { 0.0f, 0.0f, fw, fh };
    }
    else if (valueBoxMode == 0)
    {
        placeCaption ({ 0, h - 20, w, 20 });
        dialArea = { 10.0f, 0.0f, fw - 20.0f, fh - 20.0f };
    }
    else
    {
        placeCaption ({ 0, 0, w, 20 });
        placeValue();
        dialArea = { 20.0f, 20.0f, fw - 40.0f, fh - 40.0f };
    }

    repaint();
}

void VorristEncoder::parentHierarchyChanged()
{
    if (valueLabel.isVisible())
        showValue();
}

void VorristEncoder::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    if (identifier == ids::value)
    {
        // Neither limited nor written to the host: the value came from outside, and sending it on
        // would echo it back.
        currentValue = W::getNumProp (widgetData, ids::value);
        showValue();
        repaint();
        return;
    }

    bodyColour = W::getStringProp (widgetData, ids::colour);
    trackerColour = W::getStringProp (widgetData, ids::trackercolour);
    valueBoxMode = getIntProp (widgetData, ids::valuetextbox);
    captionText = W::getStringProp (widgetData, ids::text);
    captionLabel.setColour (juce::Label::textColourId,
                            juce::Colour::fromString (W::getStringProp (widgetData, ids::textcolour)));
    applyValueColours();
    handleCommonUpdates (this, widgetData, false, identifier);
    // The mode or the caption may have changed, so the layout is chosen again after the common
    // update has run.
    resized();
}
