/*
 * Draws a button scaled to its current size and reports a press on mouse-down, without waiting for
 * the release.
 */
#include "ZoomButton.h"

ZoomButton::ZoomButton (const juce::String& name)
{
    setName (name);
}

void ZoomButton::mouseDown (const juce::MouseEvent&)
{
    // Delivery is asynchronous: several presses before the message loop runs reach listeners as
    // one call.
    sendChangeMessage();
}

void ZoomButton::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());

    g.fillAll (juce::Colours::transparentBlack);
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xCC)));
    g.fillEllipse (getLocalBounds().toFloat());

    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (width * 0.18f, height * 0.4f, width * 0.65f, height * 0.25f, 2.0f);

    // At 20 by 20 pixels this upright bar spans x 7.6 to 12.6.
    if (getName() == "zoomIn")
        g.fillRoundedRectangle (width * 0.38f, height * 0.2f, width * 0.25f, height * 0.65f, 2.0f);
}
