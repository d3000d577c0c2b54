#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small round zoom button of the sound-file view: a white disc with a
// plus when it is named "zoomIn" and a minus under any other name. A press
// sends a change message; the view tells its two buttons apart by name.
class ZoomButton : public juce::Component,
                   public juce::ChangeBroadcaster
{
public:
    explicit ZoomButton (const juce::String& name);
    ~ZoomButton() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomButton)
};
