#pragma once

#include <juce_events/juce_events.h>

// Moves an XY pad's ball on its own and reports the pad's two values.
// Created, started and stopped by the processor, which owns it.
class XYPadAutomator : public juce::ChangeBroadcaster,
                       public juce::Timer
{
public:
    XYPadAutomator() = default;
    ~XYPadAutomator() override { stopTimer(); }

    void timerCallback() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XYPadAutomator)
};
