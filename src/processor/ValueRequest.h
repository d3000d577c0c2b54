#pragma once

#include "ChannelPublication.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <string>
#include <vector>

// A one-off copy of what a state save or a preset store reads of the
// running engine, made by the thread that runs the blocks, at the end of its
// next block: the asker takes no lock while blocks run. It holds the widget
// list, the listed channels' values and texts (a text longer than the room
// kept for it is marked too long, for the asker to read another way) and,
// when asked for, the orchestra's state data.
//
// The asker sizes everything beforehand, so that the answer allocates
// nothing; what does not fit is counted, and the asker asks again with
// more room. The answer fills empty widget slots only: no widget tree is
// released on the answering thread.
class ValueRequest
{
public:
    ValueRequest (size_t widgetRoom, size_t stateDataRoom, juce::StringArray numberChannels,
                  juce::StringArray textChannels);

    ValueRequest (const ValueRequest&) = delete;
    ValueRequest& operator= (const ValueRequest&) = delete;

    //==========================================================================
    // The answering side, under the callback lock. `engine` is null when no
    // orchestra runs, and `stateData` when the orchestra has none to give.
    // `engineSerial` tells that engine from any other (ChannelPublication).
    void answer (const juce::ValueTree& widgetTree, CSOUND* engine, std::uint64_t engineSerial,
                 const std::string* stateData) noexcept;

    //==========================================================================
    // The asker's side: what follows is read once the request is answered.
    bool isAnswered() const noexcept { return answered.load (std::memory_order_acquire); }

    // The widgets there were; the list holds the first of them only when
    // there were more than its room.
    int getWidgetCount() const noexcept { return widgetCount; }
    bool widgetsFit() const noexcept { return static_cast<size_t> (widgetCount) <= widgets.size(); }
    std::vector<juce::ValueTree> takeWidgets();

    // The channels read, or null when no orchestra ran. Taken once.
    const ChannelPublication::Snapshot* takeChannels() noexcept { return channels.take(); }

    // The orchestra's state data, when it gave some: whether it did, and
    // whether it fit.
    bool hasStateData() const noexcept { return stateDataGiven; }
    size_t getStateDataSize() const noexcept { return stateDataSize; }
    bool stateDataFits() const noexcept { return stateDataSize <= stateData.capacity(); }
    std::string takeStateData() { return std::move (stateData); }

private:
    std::vector<juce::ValueTree> widgets;
    int widgetCount = 0;
    ChannelPublication channels;
    std::string stateData;
    size_t stateDataSize = 0;
    bool stateDataGiven = false;
    std::atomic<bool> answered { false };
};
