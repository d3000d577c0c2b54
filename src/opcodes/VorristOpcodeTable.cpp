#include "VorristOpcodeTable.h"

const std::vector<VorristOpcodeTable::Entry>& VorristOpcodeTable::getEntries()
{
    // One line per registration, in the order the engine receives them:
    // { "name.suffix", sizeof (OpcodeClass), threads, "outputs", "inputs",
    //   init, perform }, where init and perform are the class's csnd::init
    // and csnd::kperf instances cast to the entry's function type.
    static const std::vector<Entry> entries;
    return entries;
}

juce::StringArray VorristOpcodeTable::appendTo (CSOUND* csound, const std::vector<Entry>& entries)
{
    juce::StringArray refused;

    for (const auto& entry : entries)
    {
        const auto result = csoundAppendOpcode (csound, entry.name, entry.dataSize, 0, entry.threads,
                                                entry.outputTypes, entry.inputTypes,
                                                entry.init, entry.perform, nullptr);

        if (result != 0)
            refused.add (entry.name);
    }

    return refused;
}
