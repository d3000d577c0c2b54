#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small circular push button of the table and signal displays. A name
// holding "zoom" makes a zoom button: a plus for "zoomIn", a minus for any
// other such name. Any other name is drawn as a labelled disc in `colour`,
// at full strength in the "foreground" mode, dimmed otherwise, crossed out
// in the "off" mode. A press tells the change listeners (asynchronously),
// then counts `clickState` on modulo two; its owner reads and resets both
// fields directly.
class RoundButton : public juce::Component, public juce::ChangeBroadcaster
{
public:
    RoundButton (const juce::String& name, juce::Colour colour);
    ~RoundButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

    // Black on a light colour, white on a dark one, by perceived brightness.
    static juce::Colour textColourFor (juce::Colour colour);

    juce::String text;
    juce::String mode { "background" };
    juce::Colour colour;
    int clickState = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundButton)
};
