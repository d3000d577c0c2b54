#include "VorristXYPad.h"

#include "FileUtilities.h"
#include "XYPadAutomator.h"

#include <tuple>
#include <utility>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

constexpr float ballWidth = static_cast<float> (VorristXYPad::ballSize);
constexpr float halfBall = ballWidth * 0.5f;

// The lower limit below it, else the upper above it; a travel that is empty
// or reversed keeps the lower limit.
float limitTo (float value, float lower, float upper)
{
    if (upper < lower || value < lower)
        return lower;

    return value > upper ? upper : value;
}

// A value limited to its range: below the minimum gives the minimum,
// otherwise above the maximum the maximum.
float limitToRange (float value, float minimum, float maximum)
{
    if (value < minimum)
        return minimum;

    return value > maximum ? maximum : value;
}

// The position-to-value rule on one axis: the area's size serves as its far
// edge, so the maximum comes `start` pixels before the area's end.
float valueAt (float corner, float start, float size, float minimum, float maximum)
{
    const auto travel = size - ballWidth - start;

    if (! (travel > 0.0f))
        return minimum;

    return limitToRange (minimum + (corner - start) * (maximum - minimum) / travel, minimum, maximum);
}

// Its inverse, not limited; an empty range or travel gives the start.
float cornerAt (float value, float start, float size, float minimum, float maximum)
{
    const auto travel = size - ballWidth - start;

    if (! (travel > 0.0f) || maximum == minimum)
        return start;

    return start + (value - minimum) / (maximum - minimum) * travel;
}

juce::Colour readColour (const juce::ValueTree& tree, const juce::Identifier& name)
{
    return juce::Colour::fromString (W::getStringProp (tree, name));
}

// Elements 0 and 1 of a list property; a single value gives neither.
std::pair<juce::String, juce::String> readPair (const juce::ValueTree& tree, const juce::Identifier& name)
{
    const auto value = W::getProperty (tree, name);
    std::pair<juce::String, juce::String> pair;

    if (const auto* elements = value.getArray())
    {
        if (elements->size() > 0)
            pair.first = elements->getReference (0).toString();

        if (elements->size() > 1)
            pair.second = elements->getReference (1).toString();
    }

    return pair;
}

// A hidden slider's range: one that is empty or reversed becomes minimum to
// minimum + 1, as the host parameter's does.
void setSliderRange (juce::Slider& slider, float minimum, float maximum)
{
    slider.setRange (minimum, maximum > minimum ? maximum : minimum + 1.0f, 0.0);
}
} // namespace

void VorristXYPad::XYBall::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::transparentBlack);
    g.setColour (colour);
    g.fillEllipse (0.0f, 0.0f, ballWidth, ballWidth);
}

//==============================================================================
VorristXYPad::VorristXYPad (juce::ValueTree widgetTree, WidgetHost* editor)
    : WidgetBase (widgetTree, editor)
{
    readColours();

    xMinimum = W::getNumProp (widgetData, ids::minx);
    xMaximum = W::getNumProp (widgetData, ids::maxx);
    yMinimum = W::getNumProp (widgetData, ids::miny);
    yMaximum = W::getNumProp (widgetData, ids::maxy);
    startX = W::getNumProp (widgetData, ids::valuex);
    startY = W::getNumProp (widgetData, ids::valuey);

    setName (W::getStringProp (widgetData, ids::name));
    initialiseCommonAttributes (this, widgetData);

    setBallCorner (getLimitedCornerForReported (startX, startY));
    ball.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (ball);

    // The sliders start at the values the channels hold, silently: from
    // the framework's default, a first press that gave that value (as any
    // press below or left of the area gives a minimum) would never reach
    // the host.
    setSliderRange (xSlider, xMinimum, xMaximum);
    xSlider.setName (getName() + "_x");
    xSlider.setValue (startX, juce::dontSendNotification);
    setSliderRange (ySlider, yMinimum, yMaximum);
    ySlider.setName (getName() + "_y");
    ySlider.setValue (startY, juce::dontSendNotification);

    ball.colour = ballColour;
    ball.repaint();

    std::tie (xPrefix, yPrefix) = readPair (widgetData, ids::valueprefix);
    std::tie (xPostfix, yPostfix) = readPair (widgetData, ids::valuepostfix);

    for (auto* label : { &xLabel, &yLabel })
    {
        label->setColour (juce::Label::textColourId, fontColour);
        label->setJustificationType (juce::Justification::centred);
        label->setFont (juce::Font (12.0f, juce::Font::bold));
        // A press on the value strip moves the ball like one on the pad.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }

    showValueTexts (startX, startY);
    placeCaptionAndLabels();
}

VorristXYPad::~VorristXYPad()
{

    // The automator outlives every editor: it must not report to a pad
    // that is gone.
    if (owner != nullptr)
        owner->detachXYPad (*this);
}

void VorristXYPad::readColours()
{
    fontColour = readColour (widgetData, ids::fontcolour);
    textColour = readColour (widgetData, ids::textcolour);
    bodyColour = readColour (widgetData, ids::colour);
    backgroundColour = readColour (widgetData, ids::backgroundcolour);
    ballColour = readColour (widgetData, ids::ballcolour);
}

//==============================================================================
juce::Point<float> VorristXYPad::getValuesForCorner (juce::Point<float> corner) const
{
    return { valueAt (corner.x, padArea.getX(), padArea.getWidth(), xMinimum, xMaximum),
             valueAt (corner.y, padArea.getY(), padArea.getHeight(), yMinimum, yMaximum) };
}

juce::Point<float> VorristXYPad::getCornerForValues (float x, float internalY) const
{
    return { cornerAt (x, padArea.getX(), padArea.getWidth(), xMinimum, xMaximum),
             cornerAt (internalY, padArea.getY(), padArea.getHeight(), yMinimum, yMaximum) };
}

juce::Point<float> VorristXYPad::getLimitedCornerForReported (float x, float reportedY) const
{
    const auto corner = getCornerForValues (x, yMaximum + yMinimum - reportedY);
    return { limitTo (corner.x, padArea.getX(), padArea.getRight() - ballWidth),
             limitTo (corner.y, padArea.getY(), padArea.getBottom() - ballWidth) };
}

void VorristXYPad::setBallCorner (juce::Point<float> corner)
{
    ball.setBounds (FileUtilities::truncateToInt (corner.x), FileUtilities::truncateToInt (corner.y),
                    ballSize, ballSize);
}

void VorristXYPad::setValues (float x, float internalY)
{
    const auto reportedY = toReported (internalY);
    xSlider.setValue (x, juce::sendNotification);
    ySlider.setValue (reportedY, juce::sendNotification);
    showValueTexts (x, reportedY);
}

void VorristXYPad::showValueTexts (float x, float reportedY)
{
    xLabel.setText (createValueText (x, 3, xPrefix, xPostfix), juce::dontSendNotification);
    yLabel.setText (createValueText (reportedY, 3, yPrefix, yPostfix), juce::dontSendNotification);
}

void VorristXYPad::stopAutomation()
{
    // The line plays no part in a stop.
    if (owner != nullptr)
        owner->enableXYAutomator (getName(), false, { 0.0f, 0.0f, 1.0f, 1.0f });
}

//==============================================================================
void VorristXYPad::mouseDown (const juce::MouseEvent& e)
{
    stopAutomation();

    // The ball goes under the mouse, inside the area or not.
    setBallCorner (e.position - juce::Point<float> (halfBall, halfBall));
    mouseDownCentre = ball.getPosition().toFloat() + juce::Point<float> (halfBall, halfBall);

    const auto values = getValuesForCorner (ball.getPosition().toFloat());
    setValues (values.x, values.y);
    automating = false;
    repaint();
}

void VorristXYPad::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown())
        return;

    const auto centre = mouseDownCentre + juce::Point<float> (static_cast<float> (e.getDistanceFromDragStartX()),
                                                              static_cast<float> (e.getDistanceFromDragStartY()));
    setBallCorner ({ limitTo (centre.x - halfBall, padArea.getX(), padArea.getRight() - ballWidth),
                     limitTo (centre.y - halfBall, padArea.getY(), padArea.getBottom() - ballWidth) });

    const auto values = getValuesForCorner (ball.getPosition().toFloat());
    setValues (values.x, values.y);
    repaint();

    draggedBallPosition = ball.getPosition().toFloat();

    if (e.mods.isRightButtonDown())
        throwing = true;
}

void VorristXYPad::mouseUp (const juce::MouseEvent& e)
{
    // The framework's release event still holds the button released.
    if (! e.mods.isRightButtonDown())
        return;

    throwing = false;

    // Both ends are taken as ball corners, so the line keeps the throw's direction.
    const auto start = getValuesForCorner (mouseDownCentre);
    setValues (start.x, start.y);
    const auto end = getValuesForCorner ({ static_cast<float> (e.x), static_cast<float> (e.y) });
    setValues (end.x, end.y);

    automationLine = { start, end };

    if (owner != nullptr)
        owner->enableXYAutomator (getName(), true, automationLine);

    // The automator's first report repaints the pad.
    automating = true;
}

void VorristXYPad::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* automator = dynamic_cast<XYPadAutomator*> (source);

    if (automator == nullptr)
        return;

    const auto x = static_cast<float> (automator->reportedX);
    const auto internalY = static_cast<float> (automator->reportedY);
    setBallCorner (getCornerForValues (x, internalY));
    setValues (x, internalY);

    if (automator->repaintPending)
    {
        repaint();
        automator->repaintPending = false;
    }
}

void VorristXYPad::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier)
{
    if (identifier == ids::valuex || identifier == ids::valuey)
    {
        // A move of the host or the orchestra: the ball and the labels. The
        // sliders keep what the pad set, so that a report of the pad still
        // waiting to be delivered carries the pad's values.
        const auto x = W::getNumProp (widgetData, ids::valuex);
        const auto y = W::getNumProp (widgetData, ids::valuey);
        setBallCorner (getLimitedCornerForReported (x, y));
        showValueTexts (x, y);
        repaint();
        return;
    }

    handleCommonUpdates (this, widgetData, false, identifier);
    placeCaptionAndLabels();
    readColours();
    xLabel.setColour (juce::Label::textColourId, fontColour);
    yLabel.setColour (juce::Label::textColourId, fontColour);
    ball.colour = ballColour;
    ball.repaint();
    repaint();
}

//==============================================================================
void VorristXYPad::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    // The area keeps what earlier layouts left: each step moves one edge.
    padArea.setWidth (static_cast<float> (width * 0.98));
    padArea.setHeight (static_cast<float> (height * 0.85));
    padArea.setLeft (static_cast<float> (width * 0.02));
    padArea.setTop (static_cast<float> (height * 0.02));

    placeCaptionAndLabels();
}

void VorristXYPad::parentHierarchyChanged()
{
    placeCaptionAndLabels();
}

void VorristXYPad::placeCaptionAndLabels()
{
    const auto width = getWidth();
    const auto labelTop = FileUtilities::truncateToInt (padArea.getHeight() + 10.0f);
    xLabel.setBounds (0, labelTop, width / 2, 20);
    yLabel.setBounds (FileUtilities::truncateToInt (width * 0.5), labelTop, width / 2, 20);

    const auto text = currentText.replace ("\\n", "\n");
    const auto font = captionFont();
    const auto textWidth = font.getStringWidthFloat (text);
    const auto textHeight = font.getHeight();
    const auto height = static_cast<float> (getHeight());
    captionArea = text.isEmpty() ? juce::Rectangle<int>()
                                 : juce::Rectangle<int> (FileUtilities::truncateToInt (static_cast<float> (width) - textWidth - 10.0f),
                                                         FileUtilities::truncateToInt (height - (textHeight + 3.0f)),
                                                         FileUtilities::truncateToInt (textWidth),
                                                         FileUtilities::truncateToInt (textHeight));

    if (captionArea.isEmpty() || ! captionArea.getVerticalRange().intersects (yLabel.getBounds().getVerticalRange()))
        return;

    // On a narrow pad the y value, centred, would run under the caption:
    // the two values then share the width left of it.
    const auto needed = widthToShow (yLabel, { createValueText (yMinimum, 3, yPrefix, yPostfix),
                                               createValueText (yMaximum, 3, yPrefix, yPostfix), yLabel.getText() });

    if (yLabel.getBounds().getCentreX() + needed / 2 <= captionArea.getX())
        return;

    const auto strip = juce::jmax (0, captionArea.getX() - 4);
    xLabel.setBounds (0, labelTop, strip / 2, 20);
    yLabel.setBounds (strip / 2, labelTop, strip - strip / 2, 20);
}

juce::Font VorristXYPad::captionFont() const
{
    const auto noCustomFont = owner == nullptr || owner->getCustomFont().getHeight() > 900.0f;
    return noCustomFont ? juce::Font (11.5f, juce::Font::bold) : owner->getCustomFont();
}

void VorristXYPad::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const auto area = padArea;

    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (bodyColour);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 5.0f);
    g.setColour (juce::Colour (0x33a0a0a0));
    g.drawRoundedRectangle (0.5f, 0.5f, width - 1.0f, height - 1.0f, 5.0f, 1.0f);

    // The caption in the bottom right corner.
    g.setFont (captionFont());
    g.setColour (textColour);
    g.drawText (currentText.replace ("\\n", "\n"), captionArea, juce::Justification::left, false);

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (area, 5.0f);

    // Faint centre lines.
    const juce::Colour centreColour (0x644b555a);
    juce::ColourGradient vertical (juce::Colours::transparentBlack, 0.0f, 0.0f, juce::Colours::transparentBlack, 0.0f,
                                   height, false);
    vertical.addColour (0.5, centreColour);
    g.setGradientFill (vertical);
    g.drawLine (area.getWidth() * 0.5f, 0.0f, area.getWidth() * 0.5f, area.getHeight(), 1.0f);

    juce::ColourGradient horizontal (juce::Colours::transparentBlack, 0.0f, 0.0f, juce::Colours::transparentBlack,
                                     area.getWidth(), 0.0f, false);
    horizontal.addColour (0.5, centreColour);
    g.setGradientFill (horizontal);
    g.drawLine (0.0f, area.getHeight() * 0.5f, area.getWidth(), area.getHeight() * 0.5f, 1.0f);

    if (throwing)
    {
        g.setColour (fontColour);
        g.drawLine ({ mouseDownCentre, draggedBallPosition + juce::Point<float> (halfBall, halfBall) });
    }

    if (automating)
        return;

    // Guide lines through the ball, brightest at the ball.
    const auto ballX = static_cast<float> (ball.getX());
    const auto ballY = static_cast<float> (ball.getY());
    const auto share = [] (float along, float size) { return size > 0.0f ? juce::jlimit (0.0f, 1.0f, along / size) : 0.0f; };

    juce::ColourGradient down (juce::Colours::transparentBlack, 0.0f, 0.0f, juce::Colours::transparentBlack, 0.0f, height,
                               false);
    down.addColour (share (ballY + halfBall, area.getHeight()), ballColour);
    g.setGradientFill (down);
    g.setOpacity (1.0f);
    g.drawLine (ballX + halfBall, 0.0f, ballX + halfBall, area.getHeight());

    juce::ColourGradient across (juce::Colours::transparentBlack, 0.0f, 0.0f, juce::Colours::transparentBlack, width, 0.0f,
                                 false);
    across.addColour (share (ballX + halfBall, area.getWidth()), ballColour);
    g.setGradientFill (across);
    g.setOpacity (1.0f);
    g.drawLine (0.0f, ballY + halfBall, area.getWidth(), ballY + halfBall);
}
