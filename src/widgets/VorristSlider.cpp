/*
 * Presents a value as a rotary, vertical or horizontal slider, drawn by the look and feel, with a
 * picture as its thumb, or as frames of a film strip. The constructor reads the property tree;
 * resized collects measurements, has computeLayout turn them into rectangles and applies those. A
 * drag of the picture thumb is snapped, sets the slider's value and comes back through
 * valueChanged, which places the thumb from that value. A value from the tree is set without
 * notification, so its handler moves the thumb itself. The text box depends on width, font and
 * range and is measured again on resizing.
 */
#include "VorristSlider.h"

#include "WidgetFiles.h"

#include <cmath>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

juce::Colour colourOf (const juce::ValueTree& tree, const juce::Identifier& identifier)
{
    return juce::Colour::fromString (W::getStringProp (tree, identifier));
}

bool isVertical (const juce::Slider& slider)
{
    return slider.getSliderStyle() == juce::Slider::LinearVertical;
}

bool isHorizontal (const juce::Slider& slider)
{
    return slider.getSliderStyle() == juce::Slider::LinearHorizontal;
}

// Each of the four numbers is truncated on its own, so edges can fall short by a pixel: a label at
// 26.4 with a height of 6.6 becomes 26 and 6 and ends at 32 instead of 33.
juce::Rectangle<int> intBounds (float x, float y, float width, float height)
{
    return { static_cast<int> (x), static_cast<int> (y), static_cast<int> (width), static_cast<int> (height) };
}
} // namespace

//==============================================================================
SliderThumb::Drag SliderThumb::snapDrag (float target, float travel, double interval, double minimum, double maximum)
{
    Drag drag;
    const auto limited = juce::jlimit (0.0f, juce::jmax (0.0f, travel), target);
    drag.position = static_cast<int> (limited);

    const auto span = juce::jmax (0.0, maximum - minimum);
    // The length of one increment in pixels. With a range of 0 to 10, an increment of 1 and a
    // travel of 200 it is 20: a target of 57.8 becomes 57, loses the remainder 17 and lands on 40,
    // a proportion of 0.2. Steps shorter than a pixel leave a remainder below 1, which the cast
    // drops, so the position then stays as it is.
    const auto step = static_cast<float> (interval / span * static_cast<double> (travel));

    // Only a positive finite step snaps: an increment of 0, an empty range
    // or no travel leave the position where the mouse put it.
    if (std::isfinite (step) && step > 0.0f)
        drag.position -= static_cast<int> (std::fmod (static_cast<float> (drag.position), step));

    // Without travel the proportion stays unset, and mouseDrag then leaves the slider's value
    // alone instead of dividing by zero here.
    if (travel > 0.0f)
        drag.proportion = juce::jlimit (0.0f, travel, static_cast<float> (drag.position)) / travel;

    return drag;
}

void SliderThumb::move (double value)
{
    if (! isEnabled() || owner == nullptr)
        return;

    auto& slider = owner->slider;
    // The proportion takes the skew into account. A vertical track counts pixels from the top, so
    // it is turned round below: with 200 pixels of travel and a proportion of 0.25 the thumb sits
    // at y = 150.
    const auto p = slider.valueToProportionOfLength (value);

    // Rounded, not truncated: a value set by a snapped drag comes back a
    // hair short of its step (0.7 as 0.69999...), which would leave the
    // thumb a pixel off where the drag put it.
    if (isVertical (slider))
        setTopLeftPosition (getX(), juce::roundToInt ((1.0 - p) * (owner->getHeight() - getHeight())));
    else if (isHorizontal (slider))
        setTopLeftPosition (juce::roundToInt (p * (owner->getWidth() - getWidth())), getY());
}

void SliderThumb::showBubble (const juce::MouseEvent& e)
{
    if (isEnabled() && owner->shouldDisplayPopup)
        owner->showPopupBubbleForMove (e, 500);
}

void SliderThumb::mouseMove (const juce::MouseEvent& e) { showBubble (e); }

void SliderThumb::mouseEnter (const juce::MouseEvent& e) { showBubble (e); }

void SliderThumb::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    // Measured in the owner's coordinates, because the thumb itself moves during the drag. The
    // offset keeps the grabbed spot under the pointer: a thumb at y = 100 grabbed at 108 stores
    // -8, and a pointer at 150 later asks for 142.
    const auto position = e.getEventRelativeTo (owner).getPosition();

    if (isVertical (owner->slider))
        dragOffsetY = getY() - position.y;
    else if (isHorizontal (owner->slider))
        dragOffsetX = getX() - position.x;

    // The mouse is on the thumb and not on the slider, so the slider starts no drag of its own;
    // the host is told here, and of the end in mouseUp.
    if (owner->owner != nullptr)
        owner->owner->sliderDragStarted (&owner->slider);
}

void SliderThumb::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    auto& slider = owner->slider;
    const auto position = e.getEventRelativeTo (owner).getPosition();
    const auto vertical = isVertical (slider);

    if (vertical || isHorizontal (slider))
    {
        const auto travel = vertical ? static_cast<float> (owner->getHeight() - getHeight())
                                     : static_cast<float> (owner->getWidth() - getWidth());
        const auto target = vertical ? static_cast<float> (dragOffsetY + position.y)
                                     : static_cast<float> (dragOffsetX + position.x);
        const auto drag = snapDrag (target, travel, slider.getInterval(), slider.getMinimum(), slider.getMaximum());

        if (vertical)
            setTopLeftPosition (getX(), drag.position);
        else
            setTopLeftPosition (drag.position, getY());

        if (drag.proportion)
        {
            // Position 0 is the top of a vertical track, where the largest value is. The
            // synchronous notification runs valueChanged inside the call below, and that places
            // the thumb again from the value the slider settled on, so the thumb ends where the
            // value says and not where the pointer is.
            const auto proportion = vertical ? 1.0 - *drag.proportion : *drag.proportion;
            slider.setValue (slider.proportionOfLengthToValue (proportion), juce::sendNotificationSync);
        }
    }

    if (owner->shouldDisplayPopup)
        owner->showPopupBubble (500);
}

void SliderThumb::mouseUp (const juce::MouseEvent&)
{
    if (owner->owner != nullptr)
        owner->owner->sliderDragEnded (&owner->slider);
}

void SliderThumb::paint (juce::Graphics& g)
{
    if (image.isValid())
        g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, 0, image.getWidth(), image.getHeight());
}

//==============================================================================
VorristSlider::VorristSlider (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    kind = W::getStringProp (widgetData, ids::kind);
    channel = W::getStringProp (widgetData, ids::channel);

    const auto name = W::getStringProp (widgetData, ids::name);
    setName (name);

    addAndMakeVisible (textLabel);
    addAndMakeVisible (slider);
    addAndMakeVisible (thumb);
    slider.setName (name);
    writeNumbersWithoutNegativeZero (slider);

    auto& sliderProperties = slider.getProperties();
    sliderProperties.set ("trackerthickness", W::getNumProp (widgetData, ids::trackerthickness));
    sliderProperties.set ("trackerbgcolour", W::getStringProp (widgetData, ids::trackerbgcolour));
    sliderProperties.set ("markercolour", W::getStringProp (widgetData, ids::markercolour));
    sliderProperties.set ("markerthickness", W::getNumProp (widgetData, ids::markerthickness));
    sliderProperties.set ("markerstart", W::getNumProp (widgetData, ids::markerstart));
    sliderProperties.set ("markerend", W::getNumProp (widgetData, ids::markerend));
    sliderProperties.set ("gapmarkers", W::getNumProp (widgetData, ids::gapmarkers));

    setImgProperties (slider, widgetData, "slider");
    setImgProperties (slider, widgetData, "sliderbg");
    sliderProperties.set ("trackerCentre", W::getNumProp (widgetData, ids::trackercentre));

    valueLabel.setEditable (true, false, false);
    valueLabel.setJustificationType (juce::Justification::centred);

    valuePostfix = W::getStringProp (widgetData, ids::valuepostfix);
    popupPrefix = W::getStringProp (widgetData, ids::popupprefix);
    popupPostfix = W::getStringProp (widgetData, ids::popuppostfix);
    filmStripRemoveFrom1 = W::getNumProp (widgetData, ids::filmStripRemoveFrom1);
    filmStripRemoveFrom2 = W::getNumProp (widgetData, ids::filmStripRemoveFrom2);
    decimalPlaces = getIntProp (widgetData, ids::decimalplaces);
    increment = W::getNumProp (widgetData, ids::increment);
    sliderSkew = W::getNumProp (widgetData, ids::sliderskew);
    min = W::getNumProp (widgetData, ids::min);
    max = W::getNumProp (widgetData, ids::max);
    initialValue = W::getNumProp (widgetData, ids::value);
    valueTextBox = W::getNumProp (widgetData, ids::valuetextbox);
    trackerThickness = W::getNumProp (widgetData, ids::trackerthickness);
    trackerInsideRadius = W::getNumProp (widgetData, ids::trackerinsideradius);
    trackerOutsideRadius = W::getNumProp (widgetData, ids::trackeroutsideradius);

    sliderProperties.set ("trackerthickness", trackerThickness);
    sliderProperties.set ("trackerinnerradius", trackerInsideRadius);
    sliderProperties.set ("trackerouterradius", trackerOutsideRadius);
    sliderProperties.set ("trackerCentre", W::getNumProp (widgetData, ids::trackercentre));

    // Skew and range come before the value, since the slider limits a value to the range it has at
    // that moment. A skew of 0.5 on a range of 0 to 100 puts 25 in the middle of the track; 1 is
    // linear.
    slider.setSkewFactor (sliderSkew, false);
    // The framework asserts on an empty range; such a slider keeps its
    // default range and moves nowhere useful, as the document asked. So
    // does one whose width is beyond the float range.
    if (max > min && std::isfinite (max - min))
        slider.setRange (min, max, juce::jmax (0.0f, increment));
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The knob starts where the document puts it, telling no one.
    slider.setValue (initialValue, juce::dontSendNotification);

    popupText = W::getStringProp (widgetData, ids::popuptext);
    updatePopupRule();

    textLabel.setVisible (getCurrentText (widgetData).isNotEmpty());

    slider.setDoubleClickReturnValue (true, W::getNumProp (widgetData, ids::defaultValue));

    if (velocity = W::getNumProp (widgetData, ids::velocity); velocity > 0.0f)
    {
        slider.setVelocityModeParameters (velocity, 1, 0.0, true,
                                          static_cast<juce::ModifierKeys::Flags> (juce::ModifierKeys::ctrlModifier
                                                                                     | juce::ModifierKeys::altModifier
                                                                                     | juce::ModifierKeys::commandModifier));
    }
    slider.setVelocityBasedMode (velocity > 0.0f);

    // Events over the slider also reach this component's mouse methods, which show and hide the
    // bubble; false leaves out the slider's own children, such as its text box.
    slider.addMouseListener (this, false);

    constexpr float pi = 3.1415927f;
    // Angles run clockwise from the top in radians, and the tree gives fractions of a turn counted
    // from the bottom: 0.1 and 0.9 become 1.2 pi and 2.8 pi, an arc of 288 degrees that is open at
    // the bottom.
    const auto start = (2.0f * W::getNumProp (widgetData, ids::trackerstart) + 1.0f) * pi;
    const auto end = (2.0f * W::getNumProp (widgetData, ids::trackerend) + 1.0f) * pi;
    slider.setRotaryParameters (start, end, false);

    if (kind.contains ("rotary"))
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setRotaryParameters (start, end, true);
    }
    else if (kind.contains ("vertical"))
        slider.setSliderStyle (juce::Slider::LinearVertical);
    else if (kind.contains ("horizontal"))
        slider.setSliderStyle (juce::Slider::LinearHorizontal);

    valueLabel.setText (slider.getTextFromValue (initialValue), juce::dontSendNotification);

    // A count of 0 or less would divide by zero below and in paint().
    filmStrip.frames = juce::jmax (1, getIntProp (widgetData, ids::filmstripframes));

    if (owner != nullptr)
    {
        const auto filmStripName = W::getStringProp (widgetData, ids::filmstripimage);

        if (filmStripName.isNotEmpty()
            && owner->resolveFile (filmStripName, widgetData).existsAsFile())
        {
            useFilmStrip = true;
            filmStrip.image = loadPicture (filmStripName);

            if (filmStrip.image.isValid())
            {
                sliderProperties.set ("filmstrip", 1);
                // Frames are stacked from top to bottom: a picture 3100 high with 31 frames gives
                // 100 each, and rows left over by the division are not drawn.
                filmStrip.frameHeight = filmStrip.image.getHeight() / filmStrip.frames;
                filmStrip.frameWidth = filmStrip.image.getWidth();
            }
        }
    }

    sliderBounds = W::getProperty (widgetData, ids::sliderbounds);

    // With a strip in use thumbImage stays invalid, which is how the other methods tell that there
    // is no picture thumb to place.
    if (! useFilmStrip)
    {
        thumbImage = loadPicture (W::getStringProp (widgetData, ids::imgslider));
        thumb.setImage (thumbImage);
        backgroundImage = loadPicture (W::getStringProp (widgetData, ids::imgsliderbg));
    }

    setLookAndFeelColours (widgetData);

    if (static_cast<int> (valueTextBox) == 1)
        setTextBoxWidth();
    else
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    if (W::getStringProp (widgetData, ids::style) == "flat" && W::getStringProp (widgetData, ids::imgslider).isEmpty()
        && W::getStringProp (widgetData, ids::imgsliderbg).isEmpty())
    {
        if (owner != nullptr)
            flatLookAndFeel.customFont = owner->getCustomFont();

        slider.setLookAndFeel (&flatLookAndFeel);
        textLabel.setLookAndFeel (&flatLookAndFeel);
        usesFlatLookAndFeel = true;
    }

    if (slider.getTextValueSuffix() != valuePostfix)
        slider.setTextValueSuffix (valuePostfix);

    // Hooked up after the initial value and text are in place. Text typed into the label is read
    // as a number, 0 where it holds none, and the slider limits it to its range. valueChanged
    // writes the result back without a notification, so the two do not call each other in a loop.
    slider.onValueChange = [this] { valueChanged(); };
    valueLabel.onTextChange = [this]
    {
        slider.setValue (static_cast<float> (valueLabel.getText().getDoubleValue()), juce::sendNotificationAsync);
    };

    textLabel.setVisible (false);
    initialiseCommonAttributes (this, widgetData);

    popupBubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::white);
    popupBubble.setBounds (0, 0, 50, 20);

    // The bubble goes to the host, because as a child of this widget it would be cut off at the
    // widget's edges.
    if (owner != nullptr)
        owner->addOverlay (popupBubble);

    popupBubble.setAlwaysOnTop (true);
}

VorristSlider::~VorristSlider()
{
    // flatLookAndFeel belongs to this object, so the components must let go of it before the
    // members are destroyed.
    slider.setLookAndFeel (nullptr);
    textLabel.setLookAndFeel (nullptr);
}

juce::Image VorristSlider::loadPicture (const juce::String& name)
{
    if (owner == nullptr || name.isEmpty())
        return {};

    if (! owner->resolveFile (name, widgetData).existsAsFile())
        return {};

    return owner->readImage (name, widgetData);
}

void VorristSlider::updatePopupRule()
{
    // A popup text of "0" turns the bubble off. Without any popup text, prefix or postfix it is
    // off just when the text box already shows the value; a prefix alone brings it back even
    // beside the box.
    shouldDisplayPopup = ! (popupText == "0"
                            || (popupText.isEmpty() && popupPrefix.isEmpty() && popupPostfix.isEmpty()
                                && valueTextBox == 1.0f));
}

void VorristSlider::setLookAndFeelColours (juce::ValueTree tree)
{
    const auto fontColour = colourOf (tree, ids::fontcolour);
    const auto textBoxColour = colourOf (tree, ids::textboxcolour);
    const auto darkOutline = juce::Colour (0xff050f14);

    slider.setColour (juce::Slider::thumbColourId, colourOf (tree, ids::colour));
    slider.setColour (juce::Slider::backgroundColourId, colourOf (tree, ids::backgroundcolour));
    slider.setColour (juce::Slider::trackColourId, colourOf (tree, ids::trackercolour));
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, colourOf (tree, ids::outlinecolour));
    textLabel.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::TextEditor::textColourId, fontColour);
    textLabel.setColour (juce::Label::textColourId, colourOf (tree, ids::textcolour));
    slider.setColour (juce::Slider::textBoxTextColourId, fontColour);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, textBoxColour);

    const auto r = textBoxColour.getFloatRed(), g = textBoxColour.getFloatGreen(), b = textBoxColour.getFloatBlue();
    // A weighted brightness, with green counting most and blue least, picks the contrasting
    // highlight: a white box gives 1 and so black, a grey of 0.4 gives 0.4 and so white.
    const auto brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    slider.setColour (juce::Slider::textBoxHighlightColourId, brightness >= 0.5f ? juce::Colours::black
                                                                                  : juce::Colours::white);
    slider.setColour (juce::Slider::textBoxOutlineColourId, colourOf (tree, ids::textboxoutlinecolour));
    slider.setColour (juce::Label::textColourId, fontColour);
    slider.setColour (juce::Label::backgroundColourId, darkOutline);
    valueLabel.setColour (juce::Label::textColourId, fontColour);
    valueLabel.setColour (juce::Label::backgroundColourId, textBoxColour);
    slider.getProperties().set ("markercolour", W::getStringProp (tree, ids::markercolour));
    slider.setColour (juce::Label::outlineColourId, darkOutline);

    slider.lookAndFeelChanged();
}

void VorristSlider::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    if (identifier == ids::value)
    {
        // A value from the orchestra, the host or a preset: shown, never
        // passed back to the editor's listener or the channel.
        slider.setValue (W::getNumProp (widgetData, ids::value), juce::dontSendNotification);

        // Without a notification valueChanged does not run, so a picture thumb has to be moved
        // here, and the repaint below brings the film strip to its new frame. The early return
        // spares frequent value updates the rereading of text, colours and box.
        if (thumbImage.isValid())
            thumb.move (slider.getValue());

        repaint();
        return;
    }

    if (identifier == ids::defaultValue)
    {
        slider.setDoubleClickReturnValue (true, W::getNumProp (widgetData, ids::defaultValue));
        return;
    }

    if (identifier == ids::imgslider)
    {
        setImgProperties (slider, widgetData, "slider");
        setImgProperties (slider, widgetData, "sliderbg");
        repaint();
        return;
    }

    const auto text = getCurrentText (widgetData).replace ("\\n", "\n");
    textLabel.setText (text, juce::dontSendNotification);
    textLabel.setVisible (text.isNotEmpty());

    valueTextBox = W::getNumProp (widgetData, ids::valuetextbox);

    if (static_cast<int> (valueTextBox) == 1)
        setTextBoxWidth();
    else
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    auto& sliderProperties = slider.getProperties();
    sliderProperties.set ("trackerthickness", W::getNumProp (widgetData, ids::trackerthickness));
    sliderProperties.set ("trackerinnerradius", W::getNumProp (widgetData, ids::trackerinsideradius));
    sliderProperties.set ("trackerouterradius", W::getNumProp (widgetData, ids::trackeroutsideradius));

    handleCommonUpdates (this, widgetData, false, identifier);
    setLookAndFeelColours (widgetData);

    popupText = W::getStringProp (widgetData, ids::popuptext);
    updatePopupRule();
    slider.setTooltip (shouldDisplayPopup ? getCurrentPopupText (widgetData) : juce::String());
}

//==============================================================================
int VorristSlider::frameFor (int frameCount, double proportion)
{
    // Truncated, so the last frame appears only at the very end: of 31 frames, 0.5 gives 15, 0.99
    // gives 29 and 1 gives 30. A count of 0 or less is taken as 1 and gives frame 0.
    return static_cast<int> (static_cast<float> (juce::jmax (1, frameCount) - 1) * static_cast<float> (proportion));
}

int VorristSlider::textBoxWidthFor (int width, int needed, bool horizontal)
{
    // A widget 200 wide has a base of 55. Beside a horizontal track its box may grow to 100, so a
    // need of 80 is met and one of 130 is cut to 100. At a width of 100, half would be 50 and
    // below the base; taking the larger of the two keeps the limits in order.
    const auto base = static_cast<int> (juce::jmin (0.65f * static_cast<float> (width), 55.0f));
    // A box beside a horizontal track leaves the track half the widget.
    const auto widest = juce::jmax (base, horizontal ? width / 2 : width);
    return juce::jlimit (base, widest, needed);
}

// Works from its input alone and touches no component, so it can be tried with plain numbers.
// Optional parts of the result that are left unset tell resized to leave that component where it
// is. The kind is tested for rotary, then for vertical, and anything else is laid out as
// horizontal.
VorristSlider::Layout VorristSlider::computeLayout (const LayoutInput& in)
{
    Layout out;
    const auto w = in.width, h = in.height;
    // resized passes 1 for a text box that is on, 2 for another value that is not 0, and 0 for
    // none. With a text just the first counts as a box; without one, both do.
    const auto boxOn = in.valueTextBox == 1;
    const auto boxSet = in.valueTextBox != 0;
    const auto r1 = in.removeFrom1, r2 = in.removeFrom2;
    const auto filmStrip = in.mode == Mode::filmStrip;
    const auto image = in.mode == Mode::image;

    if (in.kind.contains ("rotary"))
    {
        out.labelCentred = true;

        if (in.hasText && ! boxOn)
        {
            // The text goes to the bottom fifth when there is no box, and to the top fifth when
            // there is one, since the box sits below the knob. At a height of 100 without a box
            // the label starts at 80 and the slider is 85 high, overlapping it by 5.
            out.label = intBounds (0, h - 0.2f * h, w, 0.2f * h);
            out.filmStrip = juce::Rectangle<float> (0.09f * w, 0, w - 0.175f * w, h - 0.175f * h);
            out.slider = intBounds (0, 0, w, h - 0.15f * h);
        }
        else if (in.hasText)
        {
            out.label = intBounds (0, 0, w, 0.2f * h);
            out.filmStrip = juce::Rectangle<float> (0.2f * w, 0.2f * h, 0.6f * w, 0.6f * h);
            out.slider = intBounds (0, 0.2f * h, w, h - 0.2f * h);
        }
        else
        {
            out.filmStrip = boxSet ? juce::Rectangle<float> (0.1f * w, 0, w - 0.195f * w, h - 0.195f * h)
                                   : juce::Rectangle<float> (0.09f * w, 0.05f * h, w - 0.15f * w, h - 0.15f * h);
            out.slider = intBounds (0, 0, w, h);
        }

        if (! filmStrip)
            out.filmStrip.reset();

        return out;
    }

    // Start and length of the slider along a film strip: r1 = 0.1 and r2 = 0.2 on a length of 200
    // give a start of 20 and a length of 160. r2 is the whole amount taken off, so it must be at
    // least r1 for the end to stay inside.
    const auto trimmed = [&] (float length) { return std::pair (r1 * length, length - r2 * length); };

    if (in.kind.contains ("vertical"))
    {
        out.labelCentred = true;
        const auto [top, height] = trimmed (h);

        if (in.hasText)
        {
            out.label = boxOn ? intBounds (0, 1, w, 0.1f * h) : intBounds (0, h - 0.1f * h, w, 0.1f * h);

            if (filmStrip)
            {
                // A linear film strip has no text box inside the slider, as setTextBoxWidth leaves
                // it out, so the separate value label takes its place.
                if (boxOn)
                    out.valueBox = intBounds (0, h - 20, w, 20);
                out.filmStrip = boxOn ? juce::Rectangle<float> (0, 0.1f * h, w, h - 0.15f * h)
                                      : juce::Rectangle<float> (0, 0, w, 0.9f * h);
                out.slider = intBounds (0, top, w, height);
            }
            else
                out.slider = boxOn ? intBounds (0, 0.1f * h, w, h - 0.1f * h) : intBounds (0, 0, w, h - 0.1f * h);
        }
        else if (filmStrip)
        {
            if (boxSet)
                out.valueBox = intBounds (0, h - 20, w, 20);
            out.filmStrip = boxSet ? juce::Rectangle<float> (0, 0, w, 0.9f * h) : juce::Rectangle<float> (0, 0, w, h);
            out.slider = intBounds (0, top, w, height);
        }
        else if (image)
        {
            // The track is shortened by about a third of the thumb at both ends, while the thumb
            // travels the height less its own. With a height of 200 and a thumb of 30 the track
            // starts at 10 and is 180 long, and a proportion of 0.5 puts the thumb at 85. move and
            // mouseDrag reckon with the same travel, so a change has to be made in all three
            // places.
            out.slider = juce::Rectangle<int> (0, in.thumbHeight / 3, static_cast<int> (w),
                                               static_cast<int> (h - 0.66f * static_cast<float> (in.thumbHeight)));
            out.thumb = juce::Rectangle<int> (static_cast<int> (w) / 2 - in.thumbWidth / 2,
                                              static_cast<int> ((1.0 - in.proportion) * (h - in.thumbHeight)),
                                              in.thumbWidth, in.thumbHeight);
        }
        else
            out.slider = intBounds (0, 0, w, h);

        return out;
    }

    const auto [left, width] = trimmed (w);

    if (in.hasText)
    {
        const auto l = in.textWidth + 10.0f;
        out.label = intBounds (0, 0, l, h);

        if (filmStrip)
        {
            if (boxOn)
                out.valueBox = intBounds (w - 50, 0.5f * h - 12.5f, 50, 25);
            out.filmStrip = boxOn ? juce::Rectangle<float> (l - 3, 0, w - 90, h)
                                  : juce::Rectangle<float> (l - 3, 0, w - (l - 4), h);
            out.slider = intBounds (r1 * w + l - 3, 0, (w - (l - 4)) - r2 * w, h);
        }
        else
            out.slider = intBounds (l - 3, 0, w - (l - 4), h);
    }
    else if (filmStrip)
    {
        if (boxSet)
            out.valueBox = intBounds (w - 50, 0.5f * h - 12.5f, 50, 25);
        out.filmStrip = boxSet ? juce::Rectangle<float> (0, 0, w - 50, h) : juce::Rectangle<float> (0, 0, w, h);
        out.slider = intBounds (left, 0, width, h);
    }
    else if (image)
    {
        out.slider = juce::Rectangle<int> (static_cast<int> (0.33 * in.thumbWidth), 0,
                                           static_cast<int> (w - 0.66 * in.thumbWidth), static_cast<int> (h));
        out.thumb = juce::Rectangle<int> (static_cast<int> (in.proportion * (w - in.thumbWidth)),
                                          static_cast<int> (h) / 2 - in.thumbHeight / 2, in.thumbWidth,
                                          in.thumbHeight);
    }
    else
        out.slider = intBounds (0, 0, w, h);

    return out;
}

void VorristSlider::resized()
{
    LayoutInput in;
    in.width = static_cast<float> (getWidth());
    in.height = static_cast<float> (getHeight());
    in.kind = kind;
    const auto text = currentText.replace ("\\n", "\n");
    in.hasText = text.isNotEmpty();
    in.textWidth = textLabel.getFont().getStringWidthFloat (text);
    // Truncation alone would blur the cases: 0.5 becomes 0 and 1.5 becomes 1. Both are turned into
    // 2 below, set but not on.
    in.valueTextBox = static_cast<int> (valueTextBox);

    // "set" counts any value other than 0, "on" exactly 1.
    if (valueTextBox != 0.0f && in.valueTextBox == 0)
        in.valueTextBox = 2;
    else if (in.valueTextBox == 1 && valueTextBox != 1.0f)
        in.valueTextBox = 2;

    in.mode = useFilmStrip ? Mode::filmStrip : (thumbImage.isValid() ? Mode::image : Mode::other);
    in.removeFrom1 = filmStripRemoveFrom1;
    in.removeFrom2 = filmStripRemoveFrom2;
    in.thumbWidth = thumbImage.getWidth();
    in.thumbHeight = thumbImage.getHeight();
    in.proportion = slider.valueToProportionOfLength (slider.getValue());

    const auto layout = computeLayout (in);

    if (in.hasText)
    {
        textLabel.setText (text, juce::dontSendNotification);
        textLabel.setVisible (true);

        if (layout.labelCentred)
            textLabel.setJustificationType (juce::Justification::centred);
    }

    if (layout.label)
        textLabel.setBounds (*layout.label);

    if (layout.valueBox)
    {
        if (valueLabel.getParentComponent() != this)
            addChildComponent (valueLabel);

        valueLabel.setVisible (true);
        valueLabel.setBounds (*layout.valueBox);
    }

    if (layout.filmStrip)
        filmStrip.bounds = *layout.filmStrip;

    slider.setBounds (layout.slider);

    if (layout.thumb)
        thumb.setBounds (*layout.thumb);

    // The box is fitted to the new width once the slider has its bounds. A picture thumb is then
    // placed by move, whose rounding replaces the truncated position of the layout.
    if (static_cast<int> (valueTextBox) == 1)
        setTextBoxWidth();

    if (thumbImage.isValid())
        thumb.move (slider.getValue());

    // Comes last, because move does nothing for a disabled thumb.
    if (active == 0)
        thumb.setEnabled (false);
}

void VorristSlider::parentHierarchyChanged()
{
    // A component without a look and feel of its own inherits its parent's, so a new parent can
    // mean another font and another width for the box.
    if (static_cast<int> (valueTextBox) == 1)
        setTextBoxWidth();
}

void VorristSlider::setTextBoxWidth()
{
    if (const auto bounds = W::getProperty (widgetData, ids::valuetextboxbounds); bounds.isArray())
        slider.getProperties().set ("valueTextBoxBounds", bounds);

    // Wide enough for the texts of both ends of the range where the widget
    // allows, in the font the box gets at its height.
    juce::Label probe;
    probe.setLookAndFeel (&slider.getLookAndFeel());
    probe.setSize (0, 15);
    // The smaller number can have the longer text, as in a range of -100 to 5, and a current value
    // with decimals can be longer than both ends, so all three are measured.
    const auto needed = widthToShow (probe, { slider.getTextFromValue (slider.getMinimum()),
                                              slider.getTextFromValue (slider.getMaximum()),
                                              slider.getTextFromValue (slider.getValue()) });
    probe.setLookAndFeel (nullptr);
    const auto boxWidth = textBoxWidthFor (getWidth(), needed, kind.contains ("horizontal"));

    if (! useFilmStrip)
        slider.setTextBoxStyle (kind.contains ("horizontal") ? juce::Slider::TextBoxRight : juce::Slider::TextBoxBelow,
                                false, boxWidth, 15);
    else if (kind.contains ("rotary"))
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, boxWidth, 15);

    slider.setTextBoxIsEditable (true);
    slider.lookAndFeelChanged();
}

void VorristSlider::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::transparentWhite);

    if (useFilmStrip)
    {
        if (! filmStrip.image.isValid())
            return;

        const auto frame = frameFor (filmStrip.frames, slider.valueToProportionOfLength (slider.getValue()));
        juce::Rectangle<int> destination { static_cast<int> (filmStrip.bounds.getX()), static_cast<int> (filmStrip.bounds.getY()),
                        static_cast<int> (filmStrip.bounds.getWidth()), static_cast<int> (filmStrip.bounds.getHeight()) };

        // An array of four numbers or more replaces the computed rectangle, but for the picture
        // alone; the slider that takes the mouse keeps the bounds from resized.
        if (sliderBounds.isArray() && sliderBounds.size() >= 4)
            destination = { static_cast<int> (sliderBounds[0]), static_cast<int> (sliderBounds[1]),
                            static_cast<int> (sliderBounds[2]), static_cast<int> (sliderBounds[3]) };

        g.drawImage (filmStrip.image, destination.getX(), destination.getY(), destination.getWidth(),
                     destination.getHeight(), 0, frame * filmStrip.frameHeight, filmStrip.frameWidth,
                     filmStrip.frameHeight);
        return;
    }

    if (! backgroundImage.isValid())
        return;

    const auto bw = backgroundImage.getWidth(), bh = backgroundImage.getHeight();
    const auto sw = slider.getWidth(), sh = slider.getHeight();

    // Along a vertical track the picture keeps its own width and is stretched to the slider's
    // height. Along a horizontal one it keeps its height, is stretched to 95 percent of the
    // slider's width and starts half a thumb in, where the thumb's centre lies at the lowest
    // value. A rotary slider gets no background picture.
    if (kind.contains ("vertical"))
        g.drawImage (backgroundImage, sw / 2 - static_cast<int> (0.5f * bw), slider.getY(), bw, sh, 0, 0, bw, bh);
    else if (kind.contains ("horizontal"))
        g.drawImage (backgroundImage, thumbImage.isValid() ? thumbImage.getWidth() / 2 : 0,
                     static_cast<int> (0.5f * sh - 0.5f * bh), static_cast<int> (0.95f * sw), bh, 0, 0, bw, bh);
}

//==============================================================================
void VorristSlider::valueChanged()
{
    if (useFilmStrip || thumbImage.isValid())
        repaint();

    thumb.move (slider.getValue());
    valueLabel.setFont (juce::Font (25.0f, juce::Font::plain));
    valueLabel.setText (slider.getTextFromValue (slider.getValue()), juce::dontSendNotification);
}

void VorristSlider::showPopupBubble (int milliseconds)
{
    if (owner == nullptr || ! isEnabled())
        return;

    bubbleText = createPopupBubbleText (slider.getValue(), decimalPlaces, channel, popupPrefix, popupPostfix);
    juce::AttributedString attributed;
    attributed.append (bubbleText, juce::Font (14.0f), juce::Colours::black);
    // The last two arguments let a click remove the bubble but keep it from deleting itself, since
    // the widget shows the same one again each time.
    popupBubble.showAt (&slider, attributed, milliseconds, true, false);
}

void VorristSlider::showPopupBubbleForMove (const juce::MouseEvent& e, int milliseconds)
{
    // Screen positions compare equal for a still pointer whichever component reports it. A
    // component moving under the pointer can bring an event too, and answering that would keep the
    // bubble up.
    const auto at = e.getScreenPosition().toFloat();

    if (lastPointerPosition == at)
        return;

    lastPointerPosition = at;
    showPopupBubble (milliseconds);
}

void VorristSlider::mouseEnter (const juce::MouseEvent& e)
{
    if (shouldDisplayPopup)
        showPopupBubbleForMove (e, 100);
}

void VorristSlider::mouseMove (const juce::MouseEvent& e)
{
    if (shouldDisplayPopup)
        showPopupBubbleForMove (e, 100);
}

void VorristSlider::mouseDown (const juce::MouseEvent&)
{
    if (shouldDisplayPopup)
        showPopupBubble (1000);
}

void VorristSlider::mouseDrag (const juce::MouseEvent&)
{
    // Each drag event shows the bubble afresh, so a short time is enough here, and mouseUp takes
    // it away.
    if (shouldDisplayPopup)
        showPopupBubble (10);
}

void VorristSlider::mouseExit (const juce::MouseEvent&)
{
    if (shouldDisplayPopup)
        popupBubble.setVisible (false);
}

void VorristSlider::mouseUp (const juce::MouseEvent&)
{
    if (shouldDisplayPopup)
        popupBubble.setVisible (false);
}
