#include "XYPadAutomator.h"

#include "VorristPluginProcessor.h"

namespace
{
// Keeps a value within minimum..maximum and turns its velocity back at
// either end; meeting an end exactly counts.
void bounce (float& value, float& velocity, float minimum, float maximum)
{
    if (value <= minimum)
    {
        value = minimum;
        velocity = -velocity;
    }
    else if (value >= maximum)
    {
        value = maximum;
        velocity = -velocity;
    }
}
} // namespace

XYPadAutomator::XYPadAutomator (const juce::String& padName, PluginParameter* x, PluginParameter* y,
                                VorristPluginProcessor* owner)
    : name (padName),
      xParameter (x),
      yParameter (y),
      processor (owner)
{
}

XYPadAutomator::~XYPadAutomator()
{
    stopTimer();
    removeAllChangeListeners();
}

void XYPadAutomator::attachPad (juce::ChangeListener& newPad)
{
    removeAllChangeListeners();
    addChangeListener (&newPad);
    pad = &newPad;
}

void XYPadAutomator::detachPad (juce::ChangeListener& oldPad)
{
    removeChangeListener (&oldPad);

    if (pad == &oldPad)
        pad = nullptr;
}

void XYPadAutomator::start (juce::Line<float> line)
{
    position = line.getStart();
    velocity = { static_cast<float> ((static_cast<double> (line.getEndX()) - line.getStartX()) * 0.05),
                 static_cast<float> ((static_cast<double> (line.getEndY()) - line.getStartY()) * 0.05) };
    repaintPending = true;
    startTimer (tickPeriod);
}

void XYPadAutomator::timerCallback()
{
    // No tick runs once the processor has begun to go.
    processor->runMessageThreadWork ([this] { step(); });
}

void XYPadAutomator::step()
{
    position += velocity;
    bounce (position.x, velocity.x, xMinimum, xMaximum);
    bounce (position.y, velocity.y, yMinimum, yMaximum);
    reportedX = position.x;
    reportedY = position.y;

    if (processor->isEditorOpen())
    {
        // The editor built no pad of this name (a reload removed it): there
        // is nobody to move.
        if (pad == nullptr)
        {
            stopTimer();
            return;
        }

        sendSynchronousChangeMessage();
        return;
    }

    // An empty range has no normalised value: its channel keeps what it has.
    if (xMaximum != xMinimum && xParameter != nullptr)
        xParameter->hostParameter->setProportion ((position.x - xMinimum) / (xMaximum - xMinimum));

    if (yMaximum != yMinimum && yParameter != nullptr)
        yParameter->hostParameter->setProportion ((yMaximum - position.y) / (yMaximum - yMinimum));
}
