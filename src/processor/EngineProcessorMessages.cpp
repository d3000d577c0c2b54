// The engine's messages, for the console and the error log, and this
// instance's own log.

#include "CsoundEngineSlot.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

void EngineProcessor::messageCallback (CSOUND* engine, int attributes, const char* format, va_list args)
{
    try
    {
        const EngineGate::Pass pass (engine);

        if (! pass.isOpen())
            return;

        auto* processor = static_cast<EngineProcessor*> (csoundGetHostData (engine));

        if (processor == nullptr || format == nullptr)
            return;

        char text[2048];
        const auto length = std::vsnprintf (text, sizeof (text), format, args);

        if (length > 0)
            processor->storeEngineMessage (slotOf (engine), attributes, text,
                                           juce::jmin (length, static_cast<int> (sizeof (text)) - 1));
    }
    catch (...)
    {
    }
}

void EngineProcessor::storeEngineMessage (EngineSlot* slot, int attributes, const char* text, int length) noexcept
{
    const auto isError = (attributes & CSOUNDMSG_TYPE_MASK) == CSOUNDMSG_ERROR;

    if (slot != nullptr && slot->decipheredCodeCompiled)
    {
        // After an init or performance error the engine quotes the failing
        // statement in plain messages up to the end of a line.
        if (isError)
        {
            if (std::strncmp (text, "INIT ERROR", 10) == 0 || std::strncmp (text, "PERF ERROR", 10) == 0)
                slot->withholdingQuotedStatement = true;
        }
        else if (slot->withholdingQuotedStatement)
        {
            if (std::memchr (text, '\n', static_cast<size_t> (length)) != nullptr)
                slot->withholdingQuotedStatement = false;

            return;
        }
    }

    // Only while the document compiles, on the thread that builds the engine.
    if (slot != nullptr && slot->collectingErrors && isError)
    {
        try
        {
            slot->compileErrors += juce::String::fromUTF8 (text, length);
        }
        catch (...)
        {
        }
    }
    else if (isError)
    {
        csoundErrors.add (text, length);
    }

    if (! isConsoleNoise (text, length))
        csoundMessages.add (text, length);
}

bool EngineProcessor::isConsoleNoise (const char* text, int length) noexcept
{
    const std::string_view message (text, static_cast<size_t> (juce::jmax (0, length)));

    for (const std::string_view noise : { "midi channel", "is muted", "Score finished in csoundPerformKsmps()" })
        if (message.find (noise) != std::string_view::npos)
            return true;

    return false;
}

juce::String EngineProcessor::takeCsoundMessages()
{
    return csoundMessages.take();
}

void EngineProcessor::setFileLogger (std::unique_ptr<juce::FileLogger> logger)
{
    // The old writer is closed outside the lock.
    {
        const juce::ScopedLock lock (logLock);
        std::swap (fileLogger, logger);
    }
}

void EngineProcessor::logMessage (const juce::String& message)
{
    const juce::ScopedLock lock (logLock);

    if (fileLogger != nullptr)
        fileLogger->logMessage (message);
    else
        juce::Logger::writeToLog (message);
}
