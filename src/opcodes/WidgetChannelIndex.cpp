/*
 * Keeps the index in step with a tree by reading only children it has not read, and starts again
 * from the first child when a counter differs or children have gone.
 */
#include "WidgetChannelIndex.h"

#include "WidgetData.h"

void WidgetChannelIndex::follow (const juce::ValueTree& tree, std::uint64_t treeVersion, const juce::Identifier& made)
{
    const auto writes = WidgetData::getChannelWriteCount();
    const auto count = tree.getNumChildren();

    if (treeVersion != indexedVersion || writes != indexedWrites || count < indexed)
    {
        channels.clear();
        indexed = 0;
        madeCount = 0;
        indexedVersion = treeVersion;
        indexedWrites = writes;
    }

    // With 10 indexed of 12, only children 10 and 11 are read.
    for (; indexed < count; ++indexed)
    {
        const auto widget = tree.getChild (indexed);

        if (auto name = WidgetData::getStringProp (widget, VorristIdentifierIds::channel); name.isNotEmpty())
            channels.insert (std::move (name));

        if (widget.hasProperty (made))
            ++madeCount;
    }
}
