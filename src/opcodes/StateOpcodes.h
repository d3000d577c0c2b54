#pragma once

#include "OpcodeSupport.h"
#include "OrchestraStateData.h"

// Opcodes that keep the orchestra's own JSON state: one text, held by the
// OrchestraStateData that the engine global `stateGlobalName` points at (the
// processor's, or one the first setter makes in an engine without a
// processor). Every call reads the whole text and every write replaces it
// whole, in compact form with object members sorted by key. Nothing they meet stops the
// performance: failures are reported and the opcodes return success.

namespace StateOpcodes
{
constexpr const char* stateGlobalName = "vorristData";
} // namespace StateOpcodes

// vorristWriteStateData (i-time): mode, JSON text. Mode 1 merges the text's
// top-level members into the state, replacing members of the same key
// whole; any other mode replaces the state with the text. Text that is not
// valid JSON leaves the state unchanged. A merge needs objects on both sides
// (an empty, invalid or null state counts as an empty object).
struct WriteStateData : OpcodeSupport::Record<0, 2>
{
    int init();
};

// vorristReadStateData (i-time; its control-rate entry does nothing): the
// whole state text as stored.
struct ReadStateData : OpcodeSupport::Record<1, 0>
{
    int init();
    int kperf() { return OK; }
};

// vorristSetStateValue: key, value. Stores the value under the key in the
// state object, replacing what the key held, as a floating-point number, an
// array of them, a string or an array of strings. A state that is valid
// JSON but no object, or not valid JSON at all, is left as it is and
// reported. Without a state object the setter makes one.
template <typename Value>
struct SetStateData : OpcodeSupport::Record<0, 2>
{
    int init() { return writeJsonDataToGlobalVar (true); }
    int kperf() { return writeJsonDataToGlobalVar (false); }
    int writeJsonDataToGlobalVar (bool atInit);
};

struct StateNumber;
struct StateNumberArray;
struct StateString;
struct StateStringArray;

using SetStateFloatData = SetStateData<StateNumber>;
using SetStateFloatArrayData = SetStateData<StateNumberArray>;
using SetStateStringData = SetStateData<StateString>;
using SetStateStringArrayData = SetStateData<StateStringArray>;

// vorristGetStateValue: key. Reads the member of that key into the output
// when it holds the output's kind of value:
// - a number: only a floating-point member; -1 when the state is not JSON;
// - a number array: an array; elements that are no numbers give 0; the
//   one-element array -1 when the state is not JSON;
// - a string: a string member as its JSON text (quoted, escaped); the empty
//   string when there is none;
// - a string array: an array, resized to the member's element count, its
//   string elements as JSON texts filling it from the start; the one-element
//   array of the empty string when the state is not JSON.
template <typename Value>
struct GetStateValue : OpcodeSupport::Record<1, 1>
{
    int init() { return readData (true); }
    int kperf() { return readData (false); }
    int readData (bool atInit);
};

using GetStateFloatValue = GetStateValue<StateNumber>;
using GetStateFloatValueArray = GetStateValue<StateNumberArray>;
using GetStateStringValue = GetStateValue<StateString>;
using GetStateStringValueArray = GetStateValue<StateStringArray>;
