// Reloads: the check for a changed document, and a reload's new widget tree
// and the host parameter wrappers: each wrapper takes the tree of its widget
// in the new document.

#include "VorristPluginProcessor.h"

#include "LockTurns.h"
#include "WidgetData.h"
#include "WidgetValueSlots.h"

#include <map>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

// The tree of every parameterId the control widgets of root give, the first
// widget winning as findVorristParameter's first match does.
std::map<juce::String, juce::ValueTree> getTreesByParameterId (const juce::ValueTree& root)
{
    std::map<juce::String, juce::ValueTree> trees;

    for (const auto& widget : root)
    {
        const auto name = widget.getProperty (ids::name).toString();

        for (const auto& slot : WidgetValueSlots::describe (widget))
            if (slot.hasParameter)
                trees.emplace (name + slot.suffix, widget);
    }

    return trees;
}
} // namespace

VorristPluginProcessor::ParameterBinding VorristPluginProcessor::bindParameters (const juce::ValueTree& root) const
{
    ParameterBinding binding;

    if (vorristParameters.isEmpty())
        return binding;

    const auto trees = getTreesByParameterId (root);
    binding.trees.reserve (static_cast<size_t> (vorristParameters.size()));

    for (int index = 0; index < vorristParameters.size(); ++index)
    {
        const auto* wrapper = vorristParameters.getUnchecked (index);
        const auto found = trees.find (wrapper->parameterId);

        // Hosts keep their parameters: one whose widget is gone writes
        // its channel still, and no tree.
        binding.trees.push_back (found != trees.end() ? found->second : juce::ValueTree());

        if (found == trees.end())
        {
            binding.orphans.add (wrapper->parameterId);
            continue;
        }

        // The new orchestra starts from the new tree's value: the parameter
        // follows it.
        if (const auto value = wrapper->hostParameter->readValueFromTree (found->second);
            value.has_value() && *value != wrapper->hostParameter->getCurrentValue())
            binding.changedValues.emplace_back (index, *value);
    }

    return binding;
}

void VorristPluginProcessor::applyParameterBinding (ParameterBinding& binding)
{
    // The wrappers write their trees under the callback lock: a few at a
    // time, so that a large document never keeps the audio thread waiting.
    // The wrappers' previous trees stay alive in the binding.
    constexpr size_t wrappersPerHold = 64;
    const auto count = juce::jmin (binding.trees.size(), static_cast<size_t> (vorristParameters.size()));
    LockTurns turns (getCallbackLock());

    for (size_t first = 0; first < count; first += wrappersPerHold)
    {
        const LockTurns::Hold hold (turns);

        for (auto i = first; i < juce::jmin (count, first + wrappersPerHold); ++i)
            std::swap (vorristParameters.getUnchecked (static_cast<int> (i))->hostParameter->widgetTree, binding.trees[i]);
    }
}

void VorristPluginProcessor::reportBoundValues (const ParameterBinding& binding)
{
    for (const auto& [index, value] : binding.changedValues)
        if (auto* wrapper = vorristParameters[index])
            wrapper->reportEngineValue (value);
}

void VorristPluginProcessor::rebindAfterReload()
{
    reloadBroadcaster.sendSynchronousChangeMessage();
}

bool VorristPluginProcessor::reloadIfDocumentChanged()
{
    if (! autoUpdateEnabled || ! currentCsdFile.existsAsFile())
        return false;

    const auto modified = currentCsdFile.getLastModificationTime().toMilliseconds();

    if (modified == csdLastModified)
        return false;

    // An orchestra that keeps the audio thread's lock (stuck in a control
    // period) would keep this thread waiting at the swap: the reload waits
    // for the next check instead.
    if (! tryCallbackLock())
        return false;

    getCallbackLock().exit();

    csdLastModified = modified;
    createCsound (currentCsdFile, false);
    rebindAfterReload();
    return true;
}
