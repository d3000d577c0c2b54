#pragma once

#include "ChannelPublication.h"
#include "OrchestraStateData.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <string>
#include <vector>

// A one-off copy of what a state save or a preset store reads of the
// running engine, made by the thread that runs the blocks, at the end of its
// next block: the asker takes no lock while blocks run. It holds the widget
// list, the listed channels' values and texts (a text longer than the room
// kept for it is marked too long, for the asker to read another way) and
// the orchestra's state data, by pointer to its text (OrchestraStateData):
// an answer costs the same at any size of the data.
//
// The asker sizes everything beforehand, so that the answer allocates
// nothing; widgets that do not fit are counted, and the asker asks again
// with more room. The answer fills empty widget slots only and takes a
// reference to the state data's text: no widget tree and no text is
// released on the answering thread (the asker lets go of them).
class ValueRequest
{
public:
    ValueRequest (size_t widgetRoom, juce::StringArray numberChannels, juce::StringArray textChannels);

    ValueRequest (const ValueRequest&) = delete;
    ValueRequest& operator= (const ValueRequest&) = delete;

    //==========================================================================
    // The answering side, under the callback lock, once: the answer is the
    // last the answering thread does with the request. `engine` is null when
    // no orchestra runs, and `stateData` when the orchestra has none to
    // give. `engineSerial` tells that engine from any other
    // (ChannelPublication).
    void answer (const juce::ValueTree& widgetTree, CSOUND* engine, std::uint64_t engineSerial,
                 const OrchestraStateData* stateData) noexcept;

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

    // The orchestra's state data: whether the orchestra had any to give
    // (some may be empty), and its text then (null for none).
    bool hasStateData() const noexcept { return stateDataGiven; }
    OrchestraStateData::Text takeStateData() noexcept { return std::move (stateData); }

private:
    std::vector<juce::ValueTree> widgets;
    int widgetCount = 0;
    ChannelPublication channels;
    OrchestraStateData::Text stateData;
    bool stateDataGiven = false;
    std::atomic<bool> answered { false };
};
