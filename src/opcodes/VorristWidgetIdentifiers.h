#pragma once

#include <juce_core/juce_core.h>

// One queued change of a widget identifier: written by the script-side
// opcodes on the engine's thread, applied to the widget trees by the GUI sync.
struct IdentifierData
{
    juce::Identifier identifier;
    juce::String channel;
    bool isText = false;
    juce::var args;
    bool isValueUpdate = false;
};

// The identifier-update queue. The processor owns one for its whole life and
// publishes it to every engine as the Csound global "vorristWidgetData"; the
// opcodes that fill it and the sync that drains it take its lock.
class VorristWidgetIdentifiers
{
public:
    juce::CriticalSection lock;
    juce::Array<IdentifierData> data;
};
