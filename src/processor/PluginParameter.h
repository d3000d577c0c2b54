#pragma once

#include "HostParameter.h"

#include <atomic>
#include <memory>

class VorristPluginProcessor;

// The host parameter wrapper of one control widget value, owned by the
// processor's `vorristParameters`. It holds one host parameter, which it owns
// until addVorristParameter hands it to the processor (`ownedByProcessor`):
// only the host parameters of automatable widgets are handed over and seen by
// the host; the others exist so that the editor and the GUI sync can write
// their channels through them.
class PluginParameter
{
public:
    // A range that is empty or reversed (max not above min) becomes min to
    // min + 1, a skew not above 0 becomes 1 and a negative increment 0; each
    // such change is logged once, here.
    PluginParameter (VorristPluginProcessor* processor,
                            juce::ValueTree widgetTree,
                            const juce::String& channel,
                            const juce::String& parameterId,
                            float min,
                            float max,
                            float value,
                            float increment,
                            float skew,
                            bool automatable,
                            const juce::String& prefix,
                            const juce::String& postfix,
                            bool isCombo);

    ~PluginParameter();

    // Tells the host of a value the orchestra gave the widget's channel: sets
    // isChanging, and for an automatable widget brackets the change with a
    // gesture and notifies the host's listeners. The channel keeps what the
    // orchestra wrote (no clamping, no write back). Call it without holding
    // the processor's callback lock.
    //
    // With leaveGestureOpen (the identifier drain under Ableton Live) the
    // gesture and isChanging stay open after the change; the next change
    // through this wrapper closes them before it begins its own.
    void reportEngineValue (float value, bool leaveGestureOpen = false);

    // Sets a value in the widget's own units that a restore or a preset
    // gives the widget: its host parameter takes it (clamped to the range)
    // and writes the channel; the host is told, inside a gesture, when the
    // widget tells the host. Call it without holding the callback lock.
    void setWidgetValue (float value);

    // Set while a change through this wrapper is in progress (by the editor
    // and the GUI sync, on the message thread).
    std::atomic<bool> isChanging { false };

    // Whether the user is changing the value right now: a change is in
    // progress that is not a gesture this wrapper's own report left open.
    // Message thread.
    bool isChangedByUser() const noexcept { return isChanging.load() && ! gestureLeftOpen; }

    HostParameter* hostParameter = nullptr;
    bool ownedByProcessor = false;

    // The widget `name`, with "_x"/"_y" or "_min"/"_max" for two-value widgets.
    const juce::String parameterId;

    const bool isAutomatable;

    // Whether changes go to the host: the widget is automatable and its host
    // parameter is registered with the processor.
    bool tellsHost() const noexcept { return isAutomatable && ownedByProcessor; }

    // The host parameter while this wrapper owns it.
    std::unique_ptr<HostParameter> ownedHostParameter;

private:
    // Reports an engine value or sets a widget value, inside a gesture.
    void change (float value, bool leaveGestureOpen, bool fromEngine);

    // Message thread only.
    bool gestureLeftOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginParameter)
};
