#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

class PluginParameter;
class VorristPluginProcessor;

// Moves an XY pad's pair of values on its own after a throw: every tick it
// advances the position by the velocity and bounces it off the ends of the
// pad's ranges. While the processor's editor is open it reports to its pad
// (the one change listener, which reads the reported pair) synchronously; while the editor is closed it
// sets the pad's two host parameters itself, without telling the host.
// Positions are x and the pad's internal y, which grows downwards.
//
// Created, attached, started and stopped by the processor, which owns it.
// Message thread only.
class XYPadAutomator : public juce::ChangeBroadcaster,
                       public juce::Timer
{
public:
    XYPadAutomator (const juce::String& padName, PluginParameter* xParameter, PluginParameter* yParameter,
                    VorristPluginProcessor* owner);
    ~XYPadAutomator() override;

    // The period of the ticks, in milliseconds.
    static constexpr int tickPeriod = 20;

    // One step: move, bounce, then report to the pad or set the host
    // parameters. With the editor open and no pad left to report to (the
    // editor no longer builds it) the automator stops.
    void timerCallback() override;

    // Makes the pad the only change listener. A pad detaches itself before
    // it goes.
    void attachPad (juce::ChangeListener& pad);

    // Forgets the pad when it is the attached one.
    void detachPad (juce::ChangeListener& pad);

    // Starts from the line's start at a twentieth of the line per tick.
    void start (juce::Line<float> line);

    const juce::String name;

    juce::Point<float> position;
    juce::Point<float> velocity { 1.0f, 1.0f };

    // Set when automation starts; the pad repaints once and clears it.
    bool repaintPending = false;

    // The pair last reported.
    double reportedX = 0.0;
    double reportedY = 0.0;

    float xMinimum = 0.0f;
    float xMaximum = 0.0f;
    float yMinimum = 0.0f;
    float yMaximum = 0.0f;

private:
    void step();

    PluginParameter* const xParameter;
    PluginParameter* const yParameter;
    VorristPluginProcessor* const processor;
    juce::ChangeListener* pad = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XYPadAutomator)
};
