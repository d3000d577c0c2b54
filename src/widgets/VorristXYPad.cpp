#include "VorristXYPad.h"

#include "FileUtilities.h"
#include "XYPadAutomator.h"

#include <cmath>
#include <optional>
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

// The decimals that still tell a hundredth of a range apart: 2 for a range
// 1 wide, 0 from 100 on, at most 3 (also for an empty range, whose one value
// is shown as it is).
int decimalsForRange (float minimum, float maximum)
{
    const auto width = std::abs (static_cast<double> (maximum) - static_cast<double> (minimum));

    if (! std::isfinite (width) || width <= 0.0)
        return 3;

    return juce::jlimit (0, 3, 2 - static_cast<int> (std::floor (std::log10 (width))));
}

// The value labels' font heights, tried in this order.
constexpr float valueFontHeights[] { 12.0f, 11.0f, 10.0f, 9.0f };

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
        label->setBorderSize ({ 0, 2, 0, 2 });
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

void VorristXYPad::setValues (float x, float internalY, bool byUser)
{
    // The user's values reach the host inside the press's gesture, so they
    // are delivered at once.
    const auto reportedY = toReported (internalY);
    const auto notification = byUser ? juce::sendNotificationSync : juce::sendNotification;
    xSlider.setValue (x, notification);
    ySlider.setValue (reportedY, notification);
    showValueTexts (x, reportedY);
}

void VorristXYPad::beginGesture()
{
    if (owner == nullptr || gestureOpen)
        return;

    gestureOpen = true;
    owner->bindControl (xSlider.getName()).beginChange();
    owner->bindControl (ySlider.getName()).beginChange();
}

void VorristXYPad::endGesture()
{
    if (owner == nullptr || ! gestureOpen)
        return;

    gestureOpen = false;
    owner->bindControl (xSlider.getName()).endChange();
    owner->bindControl (ySlider.getName()).endChange();
}

juce::String VorristXYPad::xText (float shown, const ValueFormat& format) const
{
    return xPrefix + formatNumber (shown, format.xDecimals) + xPostfix;
}

juce::String VorristXYPad::yText (float shown, const ValueFormat& format) const
{
    return yPrefix + formatNumber (shown, format.yDecimals) + yPostfix;
}

void VorristXYPad::showValueTexts (float x, float reportedY)
{
    shownValues = { x, reportedY };
    xLabel.setText (xText (x, valueFormat), juce::dontSendNotification);
    yLabel.setText (yText (reportedY, valueFormat), juce::dontSendNotification);

    // A value wider than the ends of its range were (a value beyond the
    // range) lays the labels out again.
    for (auto* label : { &xLabel, &yLabel })
        if (label->getWidth() > 0 && widthToShow (*label, { label->getText() }) > label->getWidth())
            return placeCaptionAndLabels();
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

    // One gesture per value from the press to its release.
    beginGesture();

    // The ball goes under the mouse, inside the area or not.
    setBallCorner (e.position - juce::Point<float> (halfBall, halfBall));
    mouseDownCentre = ball.getPosition().toFloat() + juce::Point<float> (halfBall, halfBall);

    const auto values = getValuesForCorner (ball.getPosition().toFloat());
    setValues (values.x, values.y, true);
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
    setValues (values.x, values.y, true);
    repaint();

    draggedBallPosition = ball.getPosition().toFloat();

    if (e.mods.isRightButtonDown())
        throwing = true;
}

void VorristXYPad::mouseUp (const juce::MouseEvent& e)
{
    // The framework's release event still holds the button released.
    if (! e.mods.isRightButtonDown())
    {
        endGesture();
        return;
    }

    throwing = false;

    // Both ends are taken as ball corners, so the line keeps the throw's
    // direction; the automator moves the ball on from there.
    const auto start = getValuesForCorner (mouseDownCentre);
    setValues (start.x, start.y, true);
    const auto end = getValuesForCorner ({ static_cast<float> (e.x), static_cast<float> (e.y) });
    setValues (end.x, end.y, true);
    endGesture();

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
    setValues (x, internalY, false);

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
    const auto height = getHeight();

    // The labels' row under the area; where the pad is too short for it,
    // the strip the area leaves at the bottom.
    auto labelTop = FileUtilities::truncateToInt (padArea.getHeight() + 10.0f);
    auto labelHeight = 20;

    if (labelTop + labelHeight > height)
    {
        const auto stripTop = juce::jlimit (0, height, FileUtilities::truncateToInt (std::ceil (padArea.getBottom())));
        labelHeight = juce::jlimit (0, 20, height - stripTop);
        labelTop = stripTop + (height - stripTop - labelHeight) / 2;
    }

    const auto text = currentText.replace ("\\n", "\n");
    const auto font = captionFont();
    const auto textWidth = font.getStringWidthFloat (text);
    const auto textHeight = font.getHeight();
    captionArea = text.isEmpty() ? juce::Rectangle<int>()
                                 : juce::Rectangle<int> (FileUtilities::truncateToInt (static_cast<float> (width) - textWidth - 10.0f),
                                                         FileUtilities::truncateToInt (static_cast<float> (height) - (textHeight + 3.0f)),
                                                         FileUtilities::truncateToInt (textWidth),
                                                         FileUtilities::truncateToInt (textHeight));

    const auto captionInTheWay = ! captionArea.isEmpty()
                                 && captionArea.getVerticalRange().intersects ({ labelTop, labelTop + labelHeight });
    const auto border = xLabel.getBorderSize();
    const auto tallest = static_cast<float> (juce::jmax (1, labelHeight - border.getTopAndBottom()));

    const auto needed = [&border] (const juce::StringArray& texts, float fontHeight)
    {
        const juce::Font valueFont (fontHeight, juce::Font::bold);
        auto widest = 0.0f;

        for (const auto& valueText : texts)
            widest = juce::jmax (widest, valueFont.getStringWidthFloat (valueText));

        return static_cast<int> (std::ceil (widest)) + border.getLeftAndRight();
    };

    struct Placement
    {
        int xWidth = 0;
        int yLeft = 0;
        int yWidth = 0;
    };

    // The two values in halves of the width, the y value centred in its
    // half and clear of a caption kept beside it; or sharing the width left
    // of the caption.
    const auto half = width / 2;
    const auto place = [&] (const ValueFormat& format, bool keepCaption) -> std::optional<Placement>
    {
        const auto xNeeded = needed ({ xText (xMinimum, format), xText (xMaximum, format), xText (shownValues.x, format) },
                                     format.fontHeight);
        const auto yNeeded = needed ({ yText (yMinimum, format), yText (yMaximum, format), yText (shownValues.y, format) },
                                     format.fontHeight);
        const auto clearOfCaption = ! keepCaption || ! captionInTheWay
                                    || half + (width - half) / 2 + (yNeeded + 1) / 2 <= captionArea.getX();

        if (xNeeded <= half && yNeeded <= width - half && clearOfCaption)
            return Placement { half, half, width - half };

        const auto strip = keepCaption && captionInTheWay ? juce::jmax (0, captionArea.getX() - 4) : 0;

        if (strip > 0 && xNeeded <= strip / 2 && yNeeded <= strip - strip / 2)
            return Placement { strip / 2, strip / 2, strip - strip / 2 };

        return std::nullopt;
    };

    // Fewer decimals first, as few as each range needs; then a smaller
    // font; last the caption gives up its room.
    const auto fewestX = decimalsForRange (xMinimum, xMaximum);
    const auto fewestY = decimalsForRange (yMinimum, yMaximum);
    std::optional<Placement> placement;

    for (const auto keepCaption : { true, false })
    {
        for (const auto fontHeight : valueFontHeights)
        {
            for (int decimals = 3; decimals >= 0 && ! placement.has_value(); --decimals)
            {
                const ValueFormat format { juce::jmax (decimals, fewestX), juce::jmax (decimals, fewestY),
                                           juce::jmin (fontHeight, tallest) };

                if ((placement = place (format, keepCaption)))
                    valueFormat = format;
            }
        }

        if (placement.has_value())
        {
            if (! keepCaption)
                captionArea = {};

            break;
        }
    }

    // A pad too small for any of these: the smallest form, squeezed by the
    // labels as far as they go, and no caption.
    if (! placement.has_value())
    {
        valueFormat = { fewestX, fewestY, juce::jmin (valueFontHeights[std::size (valueFontHeights) - 1], tallest) };
        placement = Placement { half, half, width - half };
        captionArea = {};
    }

    for (auto* label : { &xLabel, &yLabel })
        label->setFont (juce::Font (valueFormat.fontHeight, juce::Font::bold));

    xLabel.setBounds (0, labelTop, placement->xWidth, labelHeight);
    yLabel.setBounds (placement->yLeft, labelTop, placement->yWidth, labelHeight);
    xLabel.setText (xText (shownValues.x, valueFormat), juce::dontSendNotification);
    yLabel.setText (yText (shownValues.y, valueFormat), juce::dontSendNotification);
    repaint();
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
