#pragma once

#include "OpcodeSupport.h"

// Opcodes that read widget channels, the reserved channels the processor and
// the editor write, and identifiers of the processor's widget tree. None of
// them reports an error. A channel is looked up on every call (a missing one
// is created, as a control channel for the number readers and as a string
// channel for the text readers); when the name belongs to a channel of the
// other kind, the outputs that belong to that name keep what they held.
//
// Remembered texts are engine memory, released when the note ends; numbers
// are remembered in the record itself, which the engine zero-fills for a new
// instance and keeps as it is for a later note on the same instance.

namespace WidgetReadOpcodes
{
// Names a watching opcode keeps numbers for. Names past it are not watched,
// which the opcode reports once.
constexpr int maxWatchedNames = 1024;
} // namespace WidgetReadOpcodes

// Texts remembered per position of a name array: `count` entries in engine
// memory, each a text or, with size 0, none yet. Zero-filled means empty.
struct RememberedTexts
{
    STRINGDAT* entries;
    int count;

    // At least `wanted` entries, new ones holding none.
    void reserve (csnd::Csound* csound, int wanted);
    void release (csnd::Csound* csound);
};

// The record of a reader whose i-time and control-rate routines both run its
// `read (atInit)` under the exception guard. A row that runs only at control
// rate never calls the i-time routine.
template <typename Reader, std::size_t Outputs, std::size_t Inputs>
struct Reading : OpcodeSupport::Record<Outputs, Inputs>
{
    int init() { return run (true); }
    int kperf() { return run (false); }

private:
    int run (bool atInit)
    {
        return OpcodeSupport::guarded (this->csound, this, atInit,
                                              [this, atInit] { return static_cast<Reader*> (this)->read (atInit); });
    }
};

//==============================================================================
// vorristGetValue / vorristGet channel: its number (rows 36, 38 and 58).
struct GetVorristValue : Reading<GetVorristValue, 1, 1>
{
    int read (bool atInit);
};

using GetVorristReservedChannelData = GetVorristValue;

// vorristGetValue channel array: a number per name (control rate only).
struct GetVorristValueArray : Reading<GetVorristValueArray, 1, 1>
{
    int read (bool atInit);
};

// vorristGetValue / vorristGet channel: the number and a trigger that is 1
// when it differs from the one remembered (a NaN always differs). Row 39
// runs only at control rate and so starts from 0; row 57 also reads at
// i-time, so its first period reports only a change since the note began.
struct GetVorristValueWithTrigger : Reading<GetVorristValueWithTrigger, 2, 1>
{
    int read (bool atInit);

    MYFLT remembered;
};

using GetVorristReservedChannelDataWithTrigger = GetVorristValueWithTrigger;

// vorristGetValue channel array: numbers and triggers per name, compared as
// the single form does (control rate only, starting from 0); names past
// maxWatchedNames get their number and a trigger of 0.
struct GetVorristValueArrayWithTrigger : Reading<GetVorristValueArrayWithTrigger, 2, 1>
{
    int read (bool atInit);

    MYFLT remembered[WidgetReadOpcodes::maxWatchedNames];
    bool overflowReported;
};

// vorristGetValue / vorristGet channel: its text (rows 41 and 56).
struct GetVorristStringValue : Reading<GetVorristStringValue, 1, 1>
{
    int read (bool atInit);
};

using GetVorristReservedChannelString = GetVorristStringValue;

// vorristGetValue channel array: a text per name.
struct GetVorristStringValueArray : Reading<GetVorristStringValueArray, 1, 1>
{
    int read (bool atInit);
};

// vorristGetValue / vorristGet channel: the text and a trigger that is 1 when
// it differs byte for byte from the one remembered. The first reading
// remembers the text and so reports nothing.
struct GetVorristStringValueWithTrigger : Reading<GetVorristStringValueWithTrigger, 2, 1>
{
    int read (bool atInit);
    int deinit();

    STRINGDAT remembered;
};

using GetVorristReservedChannelStringWithTrigger = GetVorristStringValueWithTrigger;

// vorristGetValue channel array: texts and triggers per name, compared as the
// single form does. Its i-time pass only makes room for the remembered texts.
struct GetVorristStringValueArrayWithTrigger : Reading<GetVorristStringValueArrayWithTrigger, 2, 1>
{
    int read (bool atInit);
    int deinit();

    RememberedTexts remembered;
};

// vorristChanged names [, threshold [, mode]]: in each control period, the
// name (or with ReportsIndex its position) of the last channel that changed,
// and a trigger of 1 when one did; the name output keeps its text otherwise.
// A control channel changes when its number differs from the one remembered
// or, with a threshold, when it crosses it: mode 0 upwards (from at most the
// threshold to above it), 1 downwards, 2 (the default) either way, others
// never. A string channel changes when its text differs byte for byte; its
// first reading only remembers it. Only the first maxWatchedNames names are
// watched; further mode arguments are ignored.
template <bool ReportsIndex>
struct WatchChannels : Reading<WatchChannels<ReportsIndex>, 2, OpcodeSupport::variadicInputSlots>
{
    int read (bool atInit);
    int deinit();

    MYFLT rememberedNumbers[WidgetReadOpcodes::maxWatchedNames];
    RememberedTexts rememberedTexts;
    bool overflowReported;
};

using VorristValueChanged = WatchChannels<false>;
using VorristValueChangedIndex = WatchChannels<true>;

//==============================================================================
// vorristGet channel, identifier: identifiers of the first widget of the
// widget tree whose type is the channel (the widget's first channel name).
// A missing widget or identifier reads as a void value: 0 or the empty text.

// As a number: an array's first element, or the value itself (a text gives
// its numeric reading). Nothing happens when either text is empty.
struct GetVorristIdentifierSingle : Reading<GetVorristIdentifierSingle, 1, 2>
{
    int read (bool atInit);
};

using GetVorristIdentifierSingleITime = GetVorristIdentifierSingle;

// As a text, the same way.
struct GetVorristStringIdentifierSingle : Reading<GetVorristStringIdentifierSingle, 1, 2>
{
    int read (bool atInit);
};

// As numbers: `bounds` gives left, top, width and height; `range` min, max,
// value, sliderSkew and increment; an identifier holding "colour" in any
// case gives the stored colour's red, green, blue and alpha (0 to 255).
// Other identifiers, and empty texts, leave the output as it is.
struct GetVorristIdentifierArray : Reading<GetVorristIdentifierArray, 1, 2>
{
    int read (bool atInit);
};

// As texts: only `text` and `items`, one element per element of the stored
// array (none when the value is no array); other identifiers leave the
// output as it is.
struct GetVorristStringIdentifierArray : Reading<GetVorristStringIdentifierArray, 1, 2>
{
    int read (bool atInit);
};
