#pragma once

#include "OpcodeSupport.h"

// Opcodes that work on the processor's widget tree as a whole, at i-time.

// vorristCreate first part, second part: appends the widget of the line
// "first part second part" to the widget tree, numbered as the line after
// the last widget, with its first channel name as its tree type
// ("TempWidget" when it has none). A control widget's value goes into its
// channel. A widget whose non-empty first channel name a widget of the tree
// already has is not added, nor one beyond the maxMadeWidgets the orchestra
// made. An empty part fails the call. An engine without a widget tree gets
// no widget, but a control widget's channel is still set.
struct CreateVorristWidget : OpcodeSupport::Record<0, 2>
{
    int init();
    int createWidget();

    // Set on every widget it adds: an orchestra started again makes its
    // widgets again.
    static inline const juce::Identifier madeByOrchestra { "madeByOrchestra" };

    // The most widgets an orchestra makes: the tree the editor, the sync
    // and the saves go through, and the memory, stop growing there. A call
    // beyond it adds nothing; the first one says so.
    static constexpr int maxMadeWidgets = 4096;
};

// vorristGetWidgetChannels [filter]: the channel names of every widget in
// tree order, or of the widgets whose identifiers equal those of the filter
// (identifier(arguments) items as in a widget line, compared as the text of
// a value or of an array's first element). Further arguments are ignored.
struct VorristGetWidgetChannels : OpcodeSupport::Record<1, OpcodeSupport::variadicInputSlots>
{
    int init();
    int getChannels();
};
