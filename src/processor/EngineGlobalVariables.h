#pragma once

// The names of the engine global variables that lead an engine's opcodes to
// the processor's shared objects, and its callbacks to its slot. For the
// processor's own source files.

constexpr const char* stateDataVariable = "vorristData";
constexpr const char* identifierQueueVariable = "vorristWidgetData";
constexpr const char* widgetTreeVariable = "vorristWidgetsValueTree";

// Leads an engine's callbacks to the slot that belongs to it.
constexpr const char* engineSlotVariable = "vorristEngineSlot";
