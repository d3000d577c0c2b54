#pragma once

#include "OpcodeSupport.h"

#include <string_view>

// Channel snapshots: a JSON object of channel names to numbers (control
// channels) and strings (string channels), keys sorted, indented by four
// spaces and ending in a line break; "null" and a line break when no channel
// was stored. File names without a full path are taken in the document's
// folder. Channels the plug-in itself writes are never saved or recalled.

namespace ChannelStateOpcodes
{
// Whether a channel belongs to the plug-in (host, transport, mouse, screen,
// user folders, system and host flags): compared exactly.
bool isReserved (std::string_view channel);
} // namespace ChannelStateOpcodes

// vorristChannelStateSave, at i-time or in every control period: file name,
// in which each pair of backslashes stands for "/". Writes the snapshot
// whole or not at all and outputs 1 when it was written, 0 when not.
struct ChannelStateSave : OpcodeSupport::Record<1, 1>
{
    int init() { return writeDataToDisk (true); }
    int kperf() { return writeDataToDisk (false); }
    int writeDataToDisk (bool atInit);
};

// vorristChannelStateRecall, at i-time or in every control period: file name
// and, in the control-rate forms, a number that changes nothing. Sets every
// channel that a member names to the member's value when it is a
// floating-point number (control channels) or a string (string channels);
// other members, and channels of another kind, are skipped. Outputs 1 when
// the file was read and applied, 0 when it could not be read; a file that is
// not valid JSON changes nothing.
struct ChannelStateRecall : OpcodeSupport::Record<1, 2>
{
    int init() { return readDataFromDisk (true, false); }
    int kperf() { return readDataFromDisk (false, false); }
    int readDataFromDisk (bool atInit, bool secondInputNamesUntouched);
};

// The control-rate form whose second input is an array of channel names
// that the recall leaves untouched.
struct ChannelStateRecallExcept : ChannelStateRecall
{
    int init() { return readDataFromDisk (true, true); }
    int kperf() { return readDataFromDisk (false, true); }
};
