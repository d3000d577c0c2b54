#pragma once

#include "OpcodeSupport.h"

// The widget-setting opcodes. None of them touches a widget tree: each change
// becomes a record of the identifier-update queue (WidgetIdentifiers,
// the engine global "vorristWidgetData") that the processor applies on the
// message thread. While nothing applies the queue (the "polling" GUI mode)
// they queue nothing; their channel writes happen in every mode.
//
// vorristSet channel, identifier [, value ...]: with values, a record of the
// identifier and the array of the values; without, a text record that hands
// the identifier text (items in widget-line syntax) to the widget-line
// parser. The identifier `tableNumber` is bracketed by records setting
// `update` to 1 and back to 0. The number forms write the first value of the
// identifier `value` into the widget's control channel as well.
//
// The control-rate forms act when their trigger, truncated toward zero, is
// 1 (number and array forms) or any non-zero number (string forms).

// vorristSet channel, identifier [, string ...] (i-time).
struct SetVorristIdentifierITimeSArgs : OpcodeSupport::Record<0, OpcodeSupport::variadicInputSlots>
{
    int init() { return setAttribute(); }
    int setAttribute();
};

// vorristSet channel, identifier, value [, value ...] (i-time). A value may
// be a number or a string; each keeps its kind.
struct SetVorristIdentifierITime : OpcodeSupport::Record<0, OpcodeSupport::variadicInputSlots>
{
    int init() { return setAttribute(); }
    int setAttribute();
};

// vorristSet trigger, channel, identifier [, string ...] (k-rate). An empty
// identifier makes a text record too. A call with only a trigger and a
// channel is a performance error ("Not enough arguments").
struct SetVorristIdentifierSArgs : OpcodeSupport::Record<0, OpcodeSupport::variadicInputSlots>
{
    int kperf() { return setAttribute(); }
    int setAttribute();
};

// vorristSet trigger, channel, identifier [, number ...] (k-rate).
struct SetVorristIdentifier : OpcodeSupport::Record<0, OpcodeSupport::variadicInputSlots>
{
    int kperf() { return setAttribute(); }
    int setAttribute();
};

// vorristSet trigger, channel, identifier, number array (k-rate): the
// values are the array's elements along its first dimension; an empty array
// gives a record without a value.
struct SetVorristIdentifierArray : OpcodeSupport::Record<0, 4>
{
    int kperf() { return setAttribute(); }
    int setAttribute();
};

// vorristSetValue channel, value [, trigger]: writes the value into the
// widget's channel at once (a number into its control channel, a string into
// its string channel; a channel of the other kind is left alone) and queues
// a value record, which replaces the value of a value record of the same
// widget still waiting in the queue. Nothing happens for a channel argument
// that holds no string. The control-rate forms act when the trigger,
// truncated toward zero, is 1 (the number form's trigger defaults to 1).
struct SetVorristValueIdentifierITime : OpcodeSupport::Record<0, 2>
{
    int init() { return setAttribute(); }
    int setAttribute();
};

struct SetVorristValueIdentifier : OpcodeSupport::Record<0, 3>
{
    int kperf() { return setAttribute(); }
    int setAttribute();
};

struct SetVorristValueIdentifierSArgsITime : OpcodeSupport::Record<0, 2>
{
    int init() { return setAttribute(); }
    int setAttribute();
};

struct SetVorristValueIdentifierSArgs : OpcodeSupport::Record<0, 3>
{
    int kperf() { return setAttribute(); }
    int setAttribute();
};
