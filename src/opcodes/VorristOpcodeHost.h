#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// What a processor hands the opcodes of its engine instance, through the
// Csound global named `globalName`: the folder that relative file names
// resolve in, and the instance's own log. The processor owns the object for
// its whole life and changes it only under its callback lock, the lock every
// opcode runs under.
struct VorristOpcodeHost
{
    static constexpr const char* globalName = "vorristOpcodeHost";

    // The loaded document's folder; a default File when there is none.
    juce::File documentFolder;

    // Writes one line to the instance's log, when it keeps one. Never the
    // process-wide logger: that one belongs to every instance in the host.
    std::function<void (const juce::String&)> log;
};
