// The processor's XY pad automators: one per pad name, made when an editor
// first builds the pad, kept while the processor lives.

#include "VorristPluginProcessor.h"

#include "WidgetData.h"

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;
} // namespace

// A pad rebuilt under a known name joins the automator already there, which keeps the limits read
// when it was made even if the new tree has others. A new automator needs both parameters: for a
// pad named "pad1" these are "pad1_x" and "pad1_y", and if either is missing nothing is added.
void VorristPluginProcessor::addXYAutomator (juce::ChangeListener* pad, const juce::ValueTree& tree)
{
    if (pad == nullptr)
        return;

    const auto name = W::getStringProp (tree, ids::name);

    for (auto i = xyAutomators.size(); --i >= 0;)
    {
        if (xyAutomators[i]->name == name)
        {
            xyAutomators[i]->attachPad (*pad);
            return;
        }
    }

    auto* xParameter = findVorristParameter (name + "_x");
    auto* yParameter = findVorristParameter (name + "_y");

    if (xParameter == nullptr || yParameter == nullptr)
        return;

    auto* automator = xyAutomators.add (std::make_unique<XYPadAutomator> (name, xParameter, yParameter, this));
    automator->xMinimum = W::getNumProp (tree, ids::minx);
    automator->yMinimum = W::getNumProp (tree, ids::miny);
    automator->xMaximum = W::getNumProp (tree, ids::maxx);
    automator->yMaximum = W::getNumProp (tree, ids::maxy);
    automator->attachPad (*pad);
}

// The line matters only when starting; stopping ignores it. A name without an automator changes
// nothing.
void VorristPluginProcessor::enableXYAutomator (const juce::String& name, bool enable, juce::Line<float> line)
{
    for (auto* automator : xyAutomators)
    {
        if (automator->name != name)
            continue;

        if (enable)
            automator->start (line);
        else
            automator->stopTimer();
    }
}

// The caller gives no name, so the pad is offered to each automator. The automators stay in the
// list, ready for the next pad.
void VorristPluginProcessor::detachXYPad (juce::ChangeListener& pad)
{
    for (auto* automator : xyAutomators)
        automator->detachPad (pad);
}
