/*
 * Builds a host parameter from a widget's values and passes later value changes to it. The
 * constructor makes the range usable before it creates the parameter. reportEngineValue and
 * setWidgetValue both run through change, which ends a gesture left open earlier, begins a new
 * one, applies the value and then notifies listeners. Gestures and notifications depend on
 * tellsHost: a wrapper whose parameter is not handed over still applies the value and sets
 * isChanging, but sends neither.
 */
#include "PluginParameter.h"

#include "VorristPluginProcessor.h"

#include <cmath>
#include <exception>

namespace
{
// A range the framework can map 0..1 onto without dividing by zero or taking
// the logarithm of a skew that is not positive.
juce::NormalisableRange<float> makeUsableRange (VorristPluginProcessor& processor, const juce::String& parameterId,
                                                float min, float max, float increment, float skew)
{
    const auto report = [&] (const juce::String& problem, const juce::String& replacement)
    {
        processor.logMessage ("Host parameter \"" + parameterId + "\": " + problem + "; using " + replacement);
    };

    // The minimum is settled first because the checks below compare against it: NaN to -5 becomes
    // 0 to -5 here, and then 0 to 1.
    if (! std::isfinite (min))
    {
        report ("the minimum " + juce::String (min) + " is not a number", "0");
        min = 0.0f;
    }

    // The comparison is negated so that a NaN maximum, which compares false with any number, lands
    // here too.
    if (! (max > min) || ! std::isfinite (max))
    {
        report ("the range " + juce::String (min) + " to " + juce::String (max) + " is empty",
                juce::String (min) + " to " + juce::String (min + 1.0f));
        max = min + 1.0f;
    }

    // Values are mapped through the width, which must be a finite float
    // too; a minimum too large to grow by 1 gives no range above it either.
    if (! std::isfinite (max - min) || ! (max > min))
    {
        // Near 1e9 neighbouring floats are 64 apart, so min + 1 rounds back to min and the range
        // is still empty.
        report ("the range " + juce::String (min) + " to " + juce::String (max)
                    + " is not a range a host parameter can hold",
                "0 to 1");
        min = 0.0f;
        max = 1.0f;
    }

    if (! (skew > 0.0f) || ! std::isfinite (skew))
    {
        report ("the skew " + juce::String (skew) + " is not above 0", "1");
        skew = 1.0f;
    }

    if (! (increment >= 0.0f) || ! std::isfinite (increment))
    {
        report ("the increment " + juce::String (increment) + " is negative", "0");
        increment = 0.0f;
    }

    return { min, max, increment, skew, false };
}
} // namespace

PluginParameter::PluginParameter (VorristPluginProcessor* processor,
                                                juce::ValueTree widgetTree,
                                                const juce::String& channel,
                                                const juce::String& identifier,
                                                float min,
                                                float max,
                                                float value,
                                                float increment,
                                                float skew,
                                                bool automatable,
                                                const juce::String& prefix,
                                                const juce::String& postfix,
                                                bool isCombo)
    : parameterId (identifier),
      isAutomatable (automatable)
{
    jassert (processor != nullptr);

    ownedHostParameter = std::make_unique<HostParameter> (
        *processor, std::move (widgetTree), channel, parameterId,
        makeUsableRange (*processor, parameterId, min, max, increment, skew), value, prefix, postfix, isCombo);
    // A plain pointer beside the owning one, so that change reaches the parameter whoever owns it.
    hostParameter = ownedHostParameter.get();
}

PluginParameter::~PluginParameter() = default;

void PluginParameter::reportEngineValue (float value, bool leaveGestureOpen)
{
    change (value, leaveGestureOpen, true);
}

void PluginParameter::setWidgetValue (float value)
{
    change (value, false, false);
}

void PluginParameter::change (float value, bool leaveGestureOpen, bool fromEngine)
{
    // Only a gesture this wrapper's own report opened is ended here: one the
    // editor opened is the editor's to end.
    if (gestureLeftOpen)
    {
        gestureLeftOpen = false;
        isChanging = false;

        if (tellsHost())
            hostParameter->endChangeGesture();
    }

    // Closes the gesture it opened whatever happens in between, unless it is
    // to stay open.
    struct Gesture
    {
        Gesture (PluginParameter& w, bool leaveOpen) : wrapper (w), leftOpen (leaveOpen)
        {
            if (wrapper.tellsHost())
                wrapper.hostParameter->beginChangeGesture();
        }

        ~Gesture()
        {
            // An exception on its way out ends the gesture even when it was to stay open, so a
            // failed change does not leave the host waiting for its end.
            if (leftOpen && std::uncaught_exceptions() == 0)
            {
                wrapper.gestureLeftOpen = true;
                return;
            }

            wrapper.isChanging = false;

            if (wrapper.tellsHost())
                wrapper.hostParameter->endChangeGesture();
        }

        PluginParameter& wrapper;
        const bool leftOpen;
    };

    // Set before the gesture begins, so that listeners called from beginChangeGesture already see
    // a change in progress. The guard's destructor clears it, or leaves it set for the next call
    // to clear.
    isChanging = true;
    const Gesture gesture (*this, leaveGestureOpen);

    if (fromEngine)
        hostParameter->holdEngineValue (value);
    else
        hostParameter->setWidgetValue (value);

    // Sent inside the gesture, since the guard is destroyed only when the function returns. The
    // value is read back from the parameter because setWidgetValue may have clamped it.
    if (tellsHost())
        hostParameter->sendValueChangedMessageToListeners (hostParameter->getValue());
}
