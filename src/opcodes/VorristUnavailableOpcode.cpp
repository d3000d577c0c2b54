#include "VorristUnavailableOpcode.h"

int VorristOpcodeSupport::reportUnavailable (csnd::Csound* csound, OPDS* opcode, int row, bool atInit)
{
    return guarded (csound, opcode, atInit, [&]
    {
        const auto text = getOpcodeName (opcode) + " is not available in this build (opcode table row "
                          + juce::String (row) + ")";
        return reportError (csound, opcode, atInit, text);
    });
}
