#pragma once

#include "OpcodeSupport.h"

#include <juce_data_structures/juce_data_structures.h>

// The processor's widget tree as the opcodes reach it. The engine global
// `globalName` holds a pointer to a handle that shares the tree; the
// processor publishes it before the orchestra compiles, so header code sees
// the real tree. The opcodes never create or replace the global: an engine
// without one simply has no widgets.
//
// An access object holds the tree's lock (OpcodeHost::widgetTreeLock,
// the processor's callback lock) for as long as it lives. Every path that
// runs the engine under that lock (block processing, the compile, the
// channel initialisation) takes it again at no cost, since it is recursive;
// a thread that runs the engine without it (a new engine compiled beside the
// playing one) waits at most for the block in progress. Keep an access
// short: read what is needed into locals and write the opcode's outputs
// after it ends.
class WidgetTreeAccess
{
public:
    static constexpr const char* globalName = "vorristWidgetsValueTree";

    explicit WidgetTreeAccess (csnd::Csound* csound);
    ~WidgetTreeAccess();

    WidgetTreeAccess (const WidgetTreeAccess&) = delete;
    WidgetTreeAccess& operator= (const WidgetTreeAccess&) = delete;

    // The tree; invalid when the engine has none.
    juce::ValueTree& getTree() noexcept { return tree; }

    // The first child whose type is exactly the bytes of `type`; invalid
    // when there is none. Neither lookup makes an identifier, so neither
    // allocates: both may run in every control period.
    juce::ValueTree findWidget (const char* type) const;

    // The widget's property of exactly that name, or a void value. The
    // reference stays valid while the access lives and the widget is kept.
    static const juce::var& findProperty (const juce::ValueTree& widget, const char* name);

    // What a value stands for where one is wanted: an array's first element
    // (a void value for an empty array), or the value itself.
    static const juce::var& firstElement (const juce::var& value);

private:
    const juce::CriticalSection* lock = nullptr;
    juce::ValueTree tree;
};
