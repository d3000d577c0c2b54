#include "EngineProcessor.h"

#include "EngineGate.h"
#include "FileUtilities.h"

#include <cwindow.h>

#include <cstring>

namespace
{
EngineProcessor* processorOf (CSOUND* csound)
{
    return csound != nullptr ? static_cast<EngineProcessor*> (csoundGetHostData (csound)) : nullptr;
}

// Runs a callback body so that no exception reaches the engine.
template <typename Body>
void runGuarded (CSOUND* csound, const char* callbackName, Body&& body) noexcept
{
    try
    {
        const EngineGate::Pass pass (csound);

        if (! pass.isOpen())
            return;

        try
        {
            body();
        }
        catch (...)
        {
            if (auto* processor = processorOf (csound))
                processor->logMessage (juce::String ("Csound graph callback failed: ") + callbackName);
        }
    }
    catch (...)
    {
    }
}

int captionLength (const WINDAT& graph)
{
    return static_cast<int> (strnlen (graph.caption, CAPSIZE));
}

bool isUtf8Caption (const WINDAT& graph)
{
    return juce::CharPointer_UTF8::isValidString (graph.caption, captionLength (graph));
}

// The caption as the engine wrote it, at most CAPSIZE bytes. It is UTF-8
// when the orchestra's names are; otherwise each byte is one character.
juce::String captionOf (const WINDAT& graph)
{
    const auto* bytes = graph.caption;
    const auto length = captionLength (graph);

    if (isUtf8Caption (graph))
        return juce::String::fromUTF8 (bytes, length);

    juce::String caption;
    caption.preallocateBytes (static_cast<size_t> (length) * 2);

    for (int i = 0; i < length; ++i)
        caption << juce::String::charToString (static_cast<juce::juce_wchar> (static_cast<unsigned char> (bytes[i])));

    return caption;
}

// The record whose caption has the graph's caption bytes, found without
// building a text: the draw callback runs on the audio thread.
EngineProcessor::SignalDisplay* findRecordOfGraph (const juce::OwnedArray<EngineProcessor::SignalDisplay, juce::CriticalSection>& records,
                                                         const WINDAT& graph)
{
    const auto length = static_cast<size_t> (captionLength (graph));

    for (auto* record : records)
    {
        const auto* caption = record->caption.toRawUTF8();

        if (std::strlen (caption) == length && std::memcmp (caption, graph.caption, length) == 0)
            return record;
    }

    return nullptr;
}

// The signal's name in captions like "instr 1, signal asig:",
// "instr 1, signal asig, fft (mag):" or "instr 2, pvs-signal fsig:".
juce::String variableNameOf (const juce::String& caption)
{
    const auto signal = caption.indexOf ("signal ");
    const auto text = caption.substring (signal + 7);

    if (text.containsChar (','))
        return text.upToFirstOccurrenceOf (",", false, false);

    if (text.containsChar (':'))
        return text.upToFirstOccurrenceOf (":", false, false);

    return {};
}

bool fitsDisplayType (const juce::String& caption, const juce::String& displayType)
{
    if (displayType.isEmpty())
        return true;

    if (displayType == "waveform" || displayType == "lissajous")
        return ! caption.contains ("fft");

    return caption.contains ("fft");
}
} // namespace

//==============================================================================
void EngineProcessor::makeGraphCallback (CSOUND* csound, WINDAT* graph, const char*)
{
    runGuarded (csound, "make", [&]
    {
        auto* processor = processorOf (csound);

        if (processor == nullptr || graph == nullptr)
            return;

        const auto caption = captionOf (*graph);

        // Function tables are not captured.
        if (caption.contains ("ftable"))
            return;

        const juce::ScopedLock lock (processor->signalArrays.getLock());

        // An instrument started again, or a recompile, reuses the record.
        if (processor->findSignalDisplayWithCaption (caption) != nullptr)
            return;

        auto record = std::make_unique<SignalDisplay>();
        record->yScale = static_cast<float> (graph->oabsmax);
        record->windowId = static_cast<int> (graph->windid);
        record->minimum = FileUtilities::truncateToInt (graph->min);
        record->maximum = FileUtilities::truncateToInt (graph->max);
        record->numPoints = static_cast<int> (graph->npts);
        record->caption = caption;
        record->variableName = variableNameOf (caption);

        const auto name = record->variableName;
        processor->signalArrays.add (record.release());
        processor->countSignalDisplayUpdate (name, false);
    });
}

void EngineProcessor::drawGraphCallback (CSOUND* csound, WINDAT* graph)
{
    runGuarded (csound, "draw", [&]
    {
        auto* processor = processorOf (csound);

        if (processor == nullptr || graph == nullptr)
            return;

        SignalDisplay* record = nullptr;

        {
            const juce::ScopedLock lock (processor->signalArrays.getLock());
            record = findRecordOfGraph (processor->signalArrays, *graph);

            // Captions that are not UTF-8 were stored byte by byte.
            if (record == nullptr && ! isUtf8Caption (*graph))
                record = processor->findSignalDisplayWithCaption (captionOf (*graph));
        }

        // Not captured (a function table, or a graph never set up): dropped.
        if (record == nullptr)
            return;

        // Records are never removed, so the pointer outlives the list's lock.
        // The samples are replaced in place: the array only allocates when
        // the graph's size grows.
        {
            const auto numPoints = graph->fdata != nullptr ? juce::jmax (0, static_cast<int> (graph->npts)) : 0;
            const juce::ScopedLock lock (record->points.getLock());
            record->points.resize (numPoints);
            auto* samples = record->points.getRawDataPointer();

            for (int i = 0; i < numPoints; ++i)
                samples[i] = static_cast<float> (graph->fdata[i]);
        }

        if (record->variableName.isNotEmpty())
        {
            const juce::ScopedLock lock (processor->signalArrays.getLock());
            processor->countSignalDisplayUpdate (record->variableName, true);
        }
    });
}

void EngineProcessor::killGraphCallback (CSOUND*, WINDAT*) {}

int EngineProcessor::exitGraphCallback (CSOUND*)
{
    return 0;
}

//==============================================================================
const EngineProcessor::SignalDisplay* EngineProcessor::getSignalArray (const juce::String& variableName,
                                                                                   const juce::String& displayType) const
{
    if (variableName.isEmpty())
        return &emptySignalDisplay;

    const juce::ScopedLock lock (signalArrays.getLock());

    for (const auto* record : signalArrays)
        if (record->caption.isNotEmpty() && record->variableName == variableName
            && fitsDisplayType (record->caption, displayType))
            return record;

    return &emptySignalDisplay;
}

juce::Array<float, juce::CriticalSection> EngineProcessor::copySignalArray (const juce::String& variableName,
                                                                                  const juce::String& displayType) const
{
    if (! compileSucceeded())
        return {};

    // The copy takes the samples' own lock.
    return getSignalArray (variableName, displayType)->points;
}

juce::uint64 EngineProcessor::getSignalDisplayUpdateCount (const juce::String& variableName) const
{
    if (variableName.isEmpty())
        return 0;

    const juce::ScopedLock lock (signalArrays.getLock());

    for (int i = 0; i < signalDisplayUpdates.size(); ++i)
        if (signalDisplayUpdates.getName (i).toString() == variableName)
            return static_cast<juce::uint64> (static_cast<juce::int64> (signalDisplayUpdates.getValueAt (i)));

    return 0;
}

EngineProcessor::SignalDisplay* EngineProcessor::findSignalDisplayWithCaption (const juce::String& caption) const
{
    for (auto* record : signalArrays)
        if (record->caption == caption)
            return record;

    return nullptr;
}

// Looks the count up by text, so that the engine's thread creates no
// identifier (and takes no lock of the global string pool) once the count
// exists. A count held in a var as a 64-bit integer is stored in place.
void EngineProcessor::countSignalDisplayUpdate (const juce::String& variableName, bool drawn)
{
    if (variableName.isEmpty())
        return;

    for (int i = 0; i < signalDisplayUpdates.size(); ++i)
    {
        if (signalDisplayUpdates.getName (i).toString() == variableName)
        {
            if (drawn)
            {
                auto* count = signalDisplayUpdates.getVarPointerAt (i);
                *count = static_cast<juce::int64> (*count) + 1;
            }

            return;
        }
    }

    signalDisplayUpdates.set (variableName, static_cast<juce::int64> (drawn ? 1 : 0));
}
