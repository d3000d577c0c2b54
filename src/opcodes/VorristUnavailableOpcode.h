#pragma once

#include "VorristOpcodeSupport.h"

namespace VorristOpcodeSupport
{
// Reports "<name> is not available in this build (opcode table row N)" as
// an init error (atInit) or a performance error. Returns NOTOK.
int reportUnavailable (csnd::Csound* csound, OPDS* opcode, int row, bool atInit);
} // namespace VorristOpcodeSupport

// Stands in for a row of the opcode table whose opcode this build does not
// have yet. The call compiles like the real one, with the same slots, and
// stops its instrument instance when it first runs: at initialisation, or in
// its first control period on rows that run only at control rate.
template <int Row, std::size_t Outputs, std::size_t Inputs>
struct VorristUnavailableOpcode : VorristOpcodeSupport::Record<Outputs, Inputs>
{
    int init() { return VorristOpcodeSupport::reportUnavailable (this->csound, this, Row, true); }
    int kperf() { return VorristOpcodeSupport::reportUnavailable (this->csound, this, Row, false); }
};
