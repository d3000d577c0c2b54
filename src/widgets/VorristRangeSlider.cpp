/*
 * Turns mouse and key changes of a two-thumb slider into host parameter gestures, and shows values
 * from the tree without reporting them back. In a drag the inner slider calls beginUserChange,
 * then userChangedValues for the changes, then endUserChange. The owner compares the slider with
 * `knownValues` to find the thumb that moved, while `gestureOpen` pairs each begin with one end
 * and keeps a held thumb in place when the tree changes. readRange is the way back from tree to
 * slider and refreshes `knownValues`, so its own moves are not mistaken for the user's.
 */
#include "VorristRangeSlider.h"


#include <cmath>
#include <utility>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

// The text is read as hexadecimal with alpha first: "ffff0000" is opaque red, while "ff0000" has
// alpha 0 and is invisible.
juce::Colour colourOf (const juce::ValueTree& tree, const juce::Identifier& identifier)
{
    return juce::Colour::fromString (W::getStringProp (tree, identifier));
}
} // namespace

//==============================================================================
bool RangeSlider::isVertical() const
{
    return getSliderStyle() == juce::Slider::TwoValueVertical;
}

void RangeSlider::mouseEnter (const juce::MouseEvent&)
{
    owner.showPopup (5000);
}

void RangeSlider::mouseExit (const juce::MouseEvent&)
{
    // Showing the bubble again with a very short time replaces the longer time still running, so
    // it goes away soon after the mouse leaves.
    owner.showPopup (10);
}

void RangeSlider::mouseDown (const juce::MouseEvent& e)
{
    const auto radius = static_cast<float> (getLookAndFeel().getSliderThumbRadius (*this));
    const auto length = static_cast<float> (isVertical() ? getHeight() : getWidth());
    // Screen y grows downwards but values grow upwards, so a vertical press is measured from the
    // bottom: y = 50 in a height of 200 gives p = 150.
    const auto p = isVertical() ? static_cast<float> (getHeight()) - e.position.y : e.position.x;
    lowerAtPress = length * static_cast<float> (valueToProportionOfLength (getMinValue()));
    upperAtPress = length * static_cast<float> (valueToProportionOfLength (getMaxValue()));

    // With thumbs at 50 and 150 and a radius of 8, a press strictly between 58 and 142 holds both.
    // Thumbs closer than two radii leave no such zone, and a disabled slider never starts this
    // drag.
    dragBoth = lowerAtPress + radius < p && p < upperAtPress - radius && isEnabled();

    // The framework's press starts the drag of the thumb it picks
    // (startedDragging); a press between the thumbs holds both.
    if (dragBoth)
        owner.beginUserChange (0);
    else
        juce::Slider::mouseDown (e);

    owner.showPopup (1000);
}

void RangeSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragBoth)
    {
        juce::Slider::mouseDrag (e);
    }
    else
    {
        // The distance is taken from the press and not from the previous event, so rounding and
        // clamping do not add up during a long drag.
        const auto offset = e.position - e.mouseDownPosition;
        const auto vertical = isVertical();
        const auto d = static_cast<float> (std::round (vertical ? offset.y : offset.x));
        const auto length = static_cast<float> (vertical ? getHeight() : getWidth());

        const auto valueAt = [this, length] (float position)
        { return proportionOfLengthToValue (juce::jlimit (0.0, 1.0, static_cast<double> (position / length))); };

        // Upward movement has a negative y offset, hence the subtraction: d = -20 moves a vertical
        // thumb from 50 to 70. A position off the track is clamped by valueAt: with length 200, a
        // lower thumb at 50 dragged by -60 lands at -10 and yields the minimum, so the test below
        // leaves it alone.
        const auto lower = valueAt (vertical ? lowerAtPress - d : lowerAtPress + d);
        const auto upper = valueAt (vertical ? upperAtPress - d : upperAtPress + d);

        // Against an end the thumb there stays and the gap shrinks.
        if (lower > getMinimum())
            setMinValue (lower, juce::sendNotificationAsync, false);

        if (upper < getMaximum())
            setMaxValue (upper, juce::sendNotificationAsync, false);
    }

    // Each drag event starts the time afresh, so the bubble stays up while the thumb is moving.
    owner.showPopup (1000);
}

void RangeSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);

    // The framework ends the drags it started itself (stoppedDragging).
    if (std::exchange (dragBoth, false))
        owner.endUserChange();
}

void RangeSlider::startedDragging()
{
    // A two-value slider reports 1 for the lower thumb and 2 for the upper, which leaves 0 free to
    // mean both.
    owner.beginUserChange (getThumbBeingDragged());
}

void RangeSlider::stoppedDragging()
{
    owner.endUserChange();
}

// A drag of both thumbs can arrive here twice for one mouse event, once after each setter. The
// owner's comparison then sends just the value that setter changed.
void RangeSlider::valueChanged()
{
    // Called at once for every change made with a notification: the
    // user's, never the tree's (which the owner makes silently).
    owner.userChangedValues();
}

//==============================================================================
VorristRangeSlider::VorristRangeSlider (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    setName (W::getStringProp (widgetData, ids::name));
    initialiseCommonAttributes (this, widgetData);

    // Any kind other than exactly "horizontal" makes the slider vertical.
    vertical = W::getStringProp (widgetData, ids::kind) != "horizontal";
    // Must come before readRange, because JUCE accepts a minimum and maximum value only in a style
    // that has those thumbs.
    slider.setSliderStyle (vertical ? juce::Slider::TwoValueVertical : juce::Slider::TwoValueHorizontal);
    slider.setName (getName());
    addAndMakeVisible (slider);

    // Silently: the tree can lag the host parameters, which must not hear
    // of those stale values at every opening.
    readRange();

    // Added hidden; resized makes it visible once there is text to show.
    addChildComponent (caption);
    setLookAndFeelColours (widgetData);

    // A legacy form draws its range sliders plainly, without a bubble.
    if (owner != nullptr && owner->getFormStyle() == "legacy")
        return;

    if (W::getStringProp (widgetData, ids::style) == "flat")
        slider.setLookAndFeel (&flatLook);

    popupPrefix = W::getStringProp (widgetData, ids::popupprefix);
    popupPostfix = W::getStringProp (widgetData, ids::popuppostfix);
    const auto popup = getCurrentPopupText (widgetData);
    // "0" switches the bubble off even when a prefix is set. Empty text leaves it on only if there
    // is a prefix or postfix to put around the values; any other text switches it on.
    popupEnabled = ! (popup == "0" || (popup.isEmpty() && popupPrefix.isEmpty() && popupPostfix.isEmpty()));

    if (popupEnabled)
    {
        bubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::white);
        bubble.setBounds (0, 0, 50, 20);

        if (owner != nullptr)
            owner->addOverlay (bubble);

        bubble.setAlwaysOnTop (true);
    }

    resized();
}

VorristRangeSlider::~VorristRangeSlider()
{
    // `flatLook` is declared after `slider` and so is destroyed before it; the slider must let go
    // of it first.
    slider.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void VorristRangeSlider::readRange()
{
    lowerValue = W::getNumProp (widgetData, ids::minvalue);
    upperValue = W::getNumProp (widgetData, ids::maxvalue);
    minimum = W::getNumProp (widgetData, ids::min);
    maximum = W::getNumProp (widgetData, ids::max);
    increment = W::getNumProp (widgetData, ids::increment);
    skew = W::getNumProp (widgetData, ids::sliderskew);

    // The range comes before the values, since the slider fits values to the range and increment
    // it has at that moment.
    slider.setRange (minimum, maximum, increment);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setSkewFactor (skew, false);

    // A thumb the user holds stays under the mouse: the tree may still hold
    // what the orchestra read before the user's change.
    const auto lower = gestureOpen[0] ? slider.getMinValue() : static_cast<double> (lowerValue);
    const auto upper = gestureOpen[1] ? slider.getMaxValue() : static_cast<double> (upperValue);
    slider.setMinAndMaxValues (lower, upper, juce::dontSendNotification);
    // Read back from the slider and not from the tree, because the slider may have adjusted them:
    // with a range from 0 to 1 in steps of 0.1, a tree value of 0.33 becomes 0.3. Remembering 0.33
    // would make the thumb look moved by the user.
    knownValues[0] = slider.getMinValue();
    knownValues[1] = slider.getMaxValue();
}

void VorristRangeSlider::openGesture (int part)
{
    // The flag is set and tested in one step, so repeated calls during a drag send a single
    // beginChange. Without an owner the flag stays false.
    if (owner == nullptr || std::exchange (gestureOpen[part], true))
        return;

    owner->bindControl (getName() + (part == 0 ? "_min" : "_max")).beginChange();
}

void VorristRangeSlider::beginUserChange (int thumb)
{
    // Set before any value arrives, so that userChangedValues does not close the gesture after the
    // first step of the drag.
    changing = true;

    // Thumb numbers are one higher than part numbers: thumb 1 opens part 0, thumb 2 opens part 1,
    // and thumb 0 opens both.
    if (thumb == 0 || thumb == 1)
        openGesture (0);

    if (thumb == 0 || thumb == 2)
        openGesture (1);
}

void VorristRangeSlider::userChangedValues()
{
    const double values[2] { slider.getMinValue(), slider.getMaxValue() };

    for (int part = 0; part < 2; ++part)
    {
        // With known values 0.2 and 0.8 and the slider now at 0.3 and 0.8, only the lower
        // parameter is written. Exact comparison works because both sides come from the slider's
        // own getters.
        if (values[part] == knownValues[part])
            continue;

        // A thumb the drag of the other pushes gets a gesture of its own.
        knownValues[part] = values[part];
        // Comes before setValue so that the host receives the value inside the gesture; it does
        // nothing if the press has opened one.
        openGesture (part);

        if (owner != nullptr)
            owner->bindControl (getName() + (part == 0 ? "_min" : "_max")).setValue (static_cast<float> (values[part]));
    }

    // A change without a press (a key) is a gesture of its own.
    if (! changing)
        endUserChange();
}

void VorristRangeSlider::endUserChange()
{
    changing = false;

    // Closes only what was opened. The exchange stands before the owner test, so the flags are
    // cleared in every case.
    for (int part = 0; part < 2; ++part)
        if (std::exchange (gestureOpen[part], false) && owner != nullptr)
            owner->bindControl (getName() + (part == 0 ? "_min" : "_max")).endChange();
}

juce::StringArray VorristRangeSlider::channelNames() const
{
    juce::StringArray names;
    const auto property = W::getProperty (widgetData, ids::channel);

    if (const auto* elements = property.getArray())
        for (const auto& element : *elements)
            names.add (element.toString());
    else
        names.add (property.toString());

    return names;
}

void VorristRangeSlider::setLookAndFeelColours (juce::ValueTree tree)
{
    caption.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    caption.setColour (juce::Label::textColourId, colourOf (tree, ids::textcolour));

    const auto fontColour = colourOf (tree, ids::fontcolour);
    slider.setColour (juce::Slider::thumbColourId, colourOf (tree, ids::colour));
    slider.setColour (juce::Slider::backgroundColourId, colourOf (tree, ids::trackerbgcolour));
    slider.setColour (juce::Slider::trackColourId, colourOf (tree, ids::trackercolour));
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, colourOf (tree, ids::outlinecolour));
    slider.setColour (juce::TextEditor::textColourId, fontColour);
    slider.setColour (juce::Slider::textBoxTextColourId, fontColour);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::black);
    slider.setColour (juce::Slider::textBoxHighlightColourId, juce::Colours::white);
    slider.setColour (juce::Label::textColourId, fontColour);
    slider.setColour (juce::Label::backgroundColourId, juce::Colour (0xff050f14));
    slider.setColour (juce::Label::outlineColourId, juce::Colour (0xff050f14));
    slider.lookAndFeelChanged();
}

void VorristRangeSlider::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The text holds a backslash followed by an n, which becomes a real line break here.
    const auto text = getCurrentText (widgetData).replace ("\\n", "\n");

    if (text.isEmpty())
    {
        slider.setBounds (0, 0, w, h);
        return;
    }

    caption.setText (text, juce::dontSendNotification);
    caption.setVisible (true);

    if (vertical)
    {
        caption.setBounds (0, h - 20, w, 20);
        caption.setJustificationType (juce::Justification::centred);
        slider.setBounds (0, 4, w, h - 20);
        return;
    }

    const auto textWidth = static_cast<double> (caption.getFont().getStringWidthFloat (text)) + 10.0;
    caption.setBounds (0, 0, static_cast<int> (textWidth), h);
    // The caption's width plus a tenth of it is taken off: with w = 300 and textWidth = 60 the
    // slider starts at 60 and is 234 wide, leaving 6 pixels free on the right.
    slider.setBounds (static_cast<int> (textWidth), 0, static_cast<int> (w - 1.1 * textWidth), h);
}

void VorristRangeSlider::showPopup (int milliseconds)
{
    // A disabled slider (`active(0)`) shows none.
    if (! popupEnabled || ! isEnabled())
        return;

    const auto popup = getCurrentPopupText (widgetData).replace ("\\n", "\n");

    if (popup.isNotEmpty())
    {
        bubbleText = popup;
    }
    else
    {
        // A single channel yields one name; StringArray then returns an empty string for index 1,
        // so the second line simply has no name.
        const auto names = channelNames();
        bubbleText = names[0] + ": " + createValueText (slider.getMinValue(), 2, popupPrefix, popupPostfix) + "\n"
                     + names[1] + ": " + createValueText (slider.getMaxValue(), 2, popupPrefix, popupPostfix);
    }

    // The bubble has a parent only if an owner took it as an overlay. The test follows the
    // assignment of `bubbleText`, so getBubbleText gives the current text even when nothing can be
    // shown.
    if (bubble.getParentComponent() == nullptr)
        return;

    juce::AttributedString text;
    text.append (bubbleText);
    bubble.showAt (&slider, text, milliseconds);
}

void VorristRangeSlider::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    if (identifier == ids::minvalue || identifier == ids::maxvalue)
    {
        // A value the host, the orchestra or a restore gave: shown, never
        // written back (the channel has it, or the host's newer one).
        readRange();
        return;
    }

    const auto text = getCurrentText (widgetData);
    caption.setText (text, juce::dontSendNotification);
    caption.setVisible (text.isNotEmpty());
    slider.setTooltip (getCurrentPopupText (widgetData));
    handleCommonUpdates (this, widgetData, false, identifier);
    // The colours are read again whichever property changed, so no list of colour properties has
    // to be kept here.
    setLookAndFeelColours (widgetData);
}
