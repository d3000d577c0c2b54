/*
 * Routes a log message to the innermost ScopedLogSink on the calling thread, or to JUCE's logger
 * when no sink can receive it.
 */
#include "WidgetData.h"

#include "LineParsing.h"

namespace
{
thread_local WidgetData::ScopedLogSink* latestSink = nullptr;
thread_local int quietLogDepth = 0;
} // namespace

WidgetData::ScopedLogSink::ScopedLogSink (Receiver r)
    : receiver (std::move (r)),
      previous (latestSink)
{
    latestSink = this;
}

WidgetData::ScopedLogSink::~ScopedLogSink()
{
    // Sinks live in scopes, so they end in the reverse order of their start.
    jassert (latestSink == this);
    latestSink = previous;
}

void WidgetData::ScopedLogSink::deliver (const juce::String& message)
{
    if (latestSink != nullptr && latestSink->receiver)
        latestSink->receiver (message);
    else
        juce::Logger::writeToLog (message);
}

namespace LineParsing
{
void logMessage (const juce::String& message)
{
    // Silence applies only to messages sent through here; a direct call to deliver still gets out
    // while a QuietLog is alive. Counting depth lets these objects nest.
    if (quietLogDepth == 0)
        WidgetData::ScopedLogSink::deliver (message);
}

QuietLog::QuietLog()
{
    ++quietLogDepth;
}

QuietLog::~QuietLog()
{
    --quietLogDepth;
}
} // namespace LineParsing
