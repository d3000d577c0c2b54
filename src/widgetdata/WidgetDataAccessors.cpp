/*
 * Reads and writes widget properties held in a juce::ValueTree and counts changes to channel
 * names. Writes go through setProperty, which first lets noteWrite compare the stored value with
 * the new one and then stores it without an undo manager. The typed getters and setters build on
 * getProperty and setProperty. The counter is one process-wide atomic shared by all trees.
 */
#include "WidgetData.h"

#include "LineParsing.h"

#include <atomic>

namespace
{
std::atomic<std::uint64_t> channelWrites { 0 };
}

std::uint64_t WidgetData::getChannelWriteCount() noexcept
{
    return channelWrites.load (std::memory_order_acquire);
}

void WidgetData::noteWrite (const juce::ValueTree& tree, const juce::Identifier& name, const juce::var& value) noexcept
{
    if (name == VorristIdentifierIds::channel && tree.getParent().isValid() && ! tree.getProperty (name).equalsWithSameType (value))
        channelWrites.fetch_add (1, std::memory_order_acq_rel);
}

void WidgetData::setProperty (juce::ValueTree tree, const juce::Identifier& name, const juce::var& value)
{
    if (! tree.isValid())
        return;

    noteWrite (tree, name, value);

    // The array is copied, so later changes to the caller's array stay out of the tree.
    if (const auto* source = value.getArray())
        tree.setProperty (name, juce::var (*source), nullptr);
    else
        tree.setProperty (name, value, nullptr);
}

juce::var WidgetData::getProperty (juce::ValueTree tree, const juce::Identifier& name)
{
    return tree.getProperty (name);
}

juce::String WidgetData::getStringProp (juce::ValueTree tree, const juce::Identifier& name)
{
    const auto value = getProperty (tree, name);

    // A list is read by its first entry; an empty list falls through to the plain conversion
    // below.
    if (const auto* array = value.getArray(); array != nullptr && ! array->isEmpty())
        return array->getReference (0).toString();

    return value.toString();
}

float WidgetData::getNumProp (juce::ValueTree tree, const juce::Identifier& name)
{
    const auto value = getProperty (tree, name);

    if (const auto* array = value.getArray(); array != nullptr && ! array->isEmpty())
        return static_cast<float> (static_cast<double> (array->getReference (0)));

    return static_cast<float> (static_cast<double> (value));
}

void WidgetData::setNumProp (juce::ValueTree tree, const juce::Identifier& name, float value)
{
    setProperty (tree, name, static_cast<double> (value));
}

juce::Rectangle<int> WidgetData::getBounds (juce::ValueTree tree)
{
    return { LineParsing::toInt (getProperty (tree, VorristIdentifierIds::left)),
             LineParsing::toInt (getProperty (tree, VorristIdentifierIds::top)),
             LineParsing::toInt (getProperty (tree, VorristIdentifierIds::width)),
             LineParsing::toInt (getProperty (tree, VorristIdentifierIds::height)) };
}

void WidgetData::setBounds (juce::ValueTree tree, juce::Rectangle<int> bounds)
{
    setProperty (tree, VorristIdentifierIds::left, bounds.getX());
    setProperty (tree, VorristIdentifierIds::top, bounds.getY());
    setProperty (tree, VorristIdentifierIds::width, bounds.getWidth());
    setProperty (tree, VorristIdentifierIds::height, bounds.getHeight());
}

// Returns the first direct child that matches; deeper descendants are not searched. By name,
// "form" yields child 0 whatever that child is called.
juce::ValueTree WidgetData::getValueTreeForComponent (juce::ValueTree root, const juce::String& name, bool byChannel)
{
    if (! byChannel && name == "form" && root.getNumChildren() > 0)
        return root.getChild (0);

    for (auto child : root)
    {
        const auto candidate = byChannel ? getStringProp (child, VorristIdentifierIds::channel)
                                         : child.getProperty (VorristIdentifierIds::name).toString();

        if (candidate == name)
            return child;
    }

    // This placeholder is a valid tree, so a caller has to test its type, not isValid(), to see
    // that the search failed.
    return juce::ValueTree ("empty");
}
