// What an automatic reload leaves to mend: the host parameter wrappers and
// an open editor still hold the widget trees the reload removed.

#include "VorristPluginProcessor.h"

#include "VorristPluginEditor.h"
#include "VorristWidgetData.h"

#include <map>

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = VorristWidgetData;

// The tree of every parameterId the control widgets of root give, the first
// widget winning as findVorristParameter's first match does.
std::map<juce::String, juce::ValueTree> getTreesByParameterId (const juce::ValueTree& root)
{
    const VorristControlWidgetStrings controlTypes;
    std::map<juce::String, juce::ValueTree> trees;

    for (const auto& widget : root)
    {
        const auto type = W::getStringProp (widget, ids::type);

        if (! controlTypes.contains (type))
            continue;

        const auto name = widget.getProperty (ids::name).toString();

        if (type == types::xypad)
        {
            trees.emplace (name + "_x", widget);
            trees.emplace (name + "_y", widget);
        }
        else if (type.contains ("range"))
        {
            trees.emplace (name + "_min", widget);
            trees.emplace (name + "_max", widget);
        }
        else
        {
            trees.emplace (name, widget);
        }
    }

    return trees;
}
} // namespace

void VorristPluginProcessor::rebindAfterReload()
{
    juce::StringArray orphans;

    {
        const juce::ScopedLock lock (getCallbackLock());
        const auto trees = getTreesByParameterId (widgetTree);

        for (auto* wrapper : vorristParameters)
        {
            const auto found = trees.find (wrapper->parameterId);

            // Hosts keep their parameters: one whose widget is gone writes
            // its channel still, and no tree.
            wrapper->hostParameter->widgetTree = found != trees.end() ? found->second : juce::ValueTree();

            if (found == trees.end())
                orphans.add (wrapper->parameterId);
        }
    }

    for (const auto& parameterId : orphans)
        logMessage ("The reloaded document has no widget for the host parameter \"" + parameterId + "\"");

    if (openEditor != nullptr)
        openEditor->rebuild();
}
