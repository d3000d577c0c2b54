/*
 * One thread fills a presized request once; another polls isAnswered, then takes the parts.
 */
#include "ValueRequest.h"

ValueRequest::ValueRequest (size_t widgetRoom, juce::StringArray numberChannels, juce::StringArray textChannels)
    : widgets (widgetRoom),
      channels (std::move (numberChannels), textChannels, std::vector<bool> (static_cast<size_t> (textChannels.size()), false))
{
}

void ValueRequest::answer (const juce::ValueTree& widgetTree, CSOUND* engine, std::uint64_t engineSerial,
                          const OrchestraStateData* data) noexcept
{
    if (isAnswered())
        return;

    widgetCount = widgetTree.getNumChildren();

    // Each slot is empty: assigning one only counts a reference.
    for (int i = 0; i < widgetCount && static_cast<size_t> (i) < widgets.size(); ++i)
        widgets[static_cast<size_t> (i)] = widgetTree.getChild (i);

    channels.publish (engine, engineSerial, widgetCount);

    // A reference counted, the text is not copied.
    stateDataGiven = data != nullptr;

    if (stateDataGiven)
        stateData = data->share();

    // Stored last: the release pairs with the acquire in isAnswered, so a reader that sees true
    // also sees everything written above.
    answered.store (true, std::memory_order_release);
}

std::vector<juce::ValueTree> ValueRequest::takeWidgets()
{
    // Drops unused slots: 3 widgets in room for 8 leave 3. Ask widgetsFit first, as the move gives
    // the list away.
    widgets.resize (juce::jmin (widgets.size(), static_cast<size_t> (juce::jmax (0, widgetCount))));
    return std::move (widgets);
}
