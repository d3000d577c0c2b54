#pragma once

// What the host hears of one host parameter of a processor.

#include "ProcessorInspection.h"
#include "VorristPluginProcessor.h"

#include <thread>

namespace HostTest
{
// What the host hears of one parameter. An event that comes while the
// processor's callback lock is held (another thread cannot take it) is
// marked, since hosts may wait on their audio thread meanwhile.
struct HostRecorder : juce::AudioProcessorParameter::Listener
{
    HostRecorder (VorristPluginProcessor& processor, const juce::String& parameterId)
        : parameter (*processor.findVorristParameter (parameterId)->hostParameter),
          callbackLock (processor.getCallbackLock())
    {
        parameter.addListener (this);
    }

    ~HostRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float value) override { add ("value " + juce::String (value, 3)); }
    void parameterGestureChanged (int, bool starting) override { add (starting ? "begin" : "end"); }

    void add (const juce::String& event)
    {
        auto free = false;
        std::thread ([this, &free]
                     {
                         free = callbackLock.tryEnter();

                         if (free)
                             callbackLock.exit();
                     })
            .join();

        events.add (free ? event : event + " under the lock");
    }

    juce::AudioProcessorParameter& parameter;
    const juce::CriticalSection& callbackLock;
    juce::StringArray events;
};
} // namespace HostTest
