#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Vorrist
{
// The layer of editing handles that lies over a table view. The view sizes
// and places it and hands it the table's properties; it holds no handles
// yet, so it lets every click through to the view beneath.
class HandleViewer : public juce::Component
{
public:
    HandleViewer() { setInterceptsMouseClicks (false, false); }

    bool onOffMode = false;
    double tableSize = 0.0;
    juce::Range<float> amplitudeRange;
    juce::Colour colour;
    int genNumber = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HandleViewer)
};
} // namespace Vorrist
