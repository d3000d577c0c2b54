#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <unordered_set>

// The first channel names of the widgets of a tree, and how many of them an
// orchestra made, so that vorristCreate finds whether a channel is taken
// without going through every widget: a widget made in every control
// period costs the same at 10,000 widgets as at 10. Widgets appended since
// the last look are added to it; it is made again when the tree may have
// changed otherwise (another tree, widgets taken out, a widget's channel
// written). One per engine, used under the tree's lock.
class WidgetChannelIndex
{
public:
    static constexpr const char* globalName = "vorristWidgetChannels";

    // Brings the index up to the tree. treeVersion is
    // OpcodeHost::widgetTreeVersion; a widget with the property `made`
    // counts as one an orchestra made.
    void follow (const juce::ValueTree& tree, std::uint64_t treeVersion, const juce::Identifier& made);

    // Whether a widget has that non-empty first channel.
    bool isTaken (const juce::String& channel) const { return channel.isNotEmpty() && channels.count (channel) != 0; }

    int getMadeCount() const noexcept { return madeCount; }

    // Whether the bound on widgets made was reported to the orchestra.
    bool boundReported = false;

private:
    std::unordered_set<juce::String> channels;
    int indexed = 0;
    int madeCount = 0;
    std::uint64_t indexedVersion = 0;
    std::uint64_t indexedWrites = 0;
};
