#pragma once

#include <csound.h>

#include <juce_core/juce_core.h>

#include <vector>

// The opcodes the plug-in adds to every engine instance, in registration
// order. Each entry becomes one csoundAppendOpcode call: several entries may
// share an opcode name with different type strings, and a name may carry a
// ".suffix" that selects an overload ("strToFile.SSO").
class OpcodeTable
{
public:
    OpcodeTable() = delete;

    struct Entry
    {
        const char* name;
        int dataSize;          // size of the opcode's data block
        int threads;           // 1 initialisation only, 2 control rate only, 3 both
        const char* outputTypes;
        const char* inputTypes;
        int (*init) (CSOUND*, void*);
        int (*perform) (CSOUND*, void*);
    };

    // The plug-in's own opcodes, 67 rows under 23 names.
    static const std::vector<Entry>& getEntries();

    // Appends every entry to the engine, in table order, with flags 0 and no
    // audio-rate entry. Returns the registration names that Csound refused.
    static juce::StringArray appendTo (CSOUND* csound, const std::vector<Entry>& entries);
};
