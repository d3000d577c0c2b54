/*
 * Draws a round button in one of two styles, zoom symbol or labelled disc, and reports presses to
 * its change listeners. Painting reads the public text, mode and colour afresh each time, and a
 * press changes only the click count.
 */
#include "RoundButton.h"

#include <cmath>

RoundButton::RoundButton (const juce::String& name, juce::Colour buttonColour)
    : juce::Component (name), text (name), colour (buttonColour)
{
}

RoundButton::~RoundButton() = default;

void RoundButton::mouseDown (const juce::MouseEvent&)
{
    // Delivery waits for the message loop, so listeners already see the clickState updated below.
    sendChangeMessage();
    clickState = clickState == 1 ? 0 : clickState + 1;
}

juce::Colour RoundButton::textColourFor (juce::Colour colour)
{
    const auto r = colour.getFloatRed();
    const auto g = colour.getFloatGreen();
    const auto b = colour.getFloatBlue();
    // The weights add up to 1, so the result runs from 0 for black to 1 for white. Pure green
    // gives about 0.83 and black text, pure red about 0.49 and white text.
    const auto brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    return brightness >= 0.5f ? juce::Colours::black : juce::Colours::white;
}

void RoundButton::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const juce::Rectangle<float> inner (1.0f, 1.0f, w - 2.0f, h - 2.0f);

    g.fillAll (juce::Colours::transparentBlack);
    g.setColour (juce::Colour (0xff050f14));
    g.fillEllipse (0.0f, 0.0f, w, h);

    // The symbol style depends on `text`, but the plus depends on the component name; both start
    // out equal.
    if (text.contains ("zoom"))
    {
        g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xcc)));
        g.fillEllipse (inner);
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (0.18f * w, 0.4f * h, 0.65f * w, 0.25f * h, 2.0f);

        if (getName() == "zoomIn")
            g.fillRoundedRectangle (0.38f * w, 0.2f * h, 0.25f * w, 0.65f * h, 2.0f);

        return;
    }

    // 0x4c is about 30% opacity, letting the dark disc beneath show through.
    g.setColour (mode == "foreground" ? colour : colour.withAlpha (static_cast<juce::uint8> (0x4c)));
    g.fillEllipse (inner);

    const auto textColour = textColourFor (colour);
    g.setColour (textColour);
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);

    if (mode == "off")
    {
        g.drawLine (0.0f, 0.0f, w, h, 2.0f);
        g.drawLine (0.0f, h, w, 0.0f, 2.0f);
    }
}
