#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

// What a processor hands the opcodes of its engine instance, through the
// Csound global named `globalName`: the folder that relative file names
// resolve in, the instance's own log and the lock that guards its widget
// tree. The processor owns the object for its whole life and changes it only
// under its callback lock.
struct OpcodeHost
{
    static constexpr const char* globalName = "vorristOpcodeHost";

    // The loaded document's folder; a default File when there is none.
    juce::File documentFolder;

    // Writes one line to the instance's log, when it keeps one. Never the
    // process-wide logger: that one belongs to every instance in the host.
    std::function<void (const juce::String&)> log;

    // The processor's callback lock, which guards the widget tree that the
    // global "vorristWidgetsValueTree" shares: every read or change of that
    // tree holds it. It is recursive, so an opcode takes it again even where
    // the thread that runs the engine holds it already.
    const juce::CriticalSection* widgetTreeLock = nullptr;

    // Counts the times the tree that the global shares was replaced, or
    // widgets were taken out of it (appending is not counted): what an
    // index of its widgets compares to tell that it is out of date.
    std::uint64_t widgetTreeVersion = 0;
};
