/*
 * Gives an opcode locked access to the engine's shared widget tree. The constructor takes the
 * host's lock, if there is one, before it copies the tree handle; the destructor undoes both in
 * reverse. The lookups scan in order and answer a miss with an invalid tree or a void value.
 */
#include "WidgetTreeAccess.h"

#include <cstring>

namespace
{
// The lookups return references, so their void value must outlive the call.
const juce::var none;

bool hasName (const juce::Identifier& identifier, const char* name)
{
    return std::strcmp (identifier.getCharPointer().getAddress(), name) == 0;
}
} // namespace

WidgetTreeAccess::WidgetTreeAccess (csnd::Csound* csound)
{
    if (const auto* const host = OpcodeSupport::findHost (csound))
        lock = host->widgetTreeLock;

    if (lock != nullptr)
        lock->enter();

    // The handle is read under the lock too: the processor may point it at
    // another tree while the lock is free.
    if (const auto* const shared = OpcodeSupport::findGlobal<juce::ValueTree> (csound, globalName))
        tree = *shared;
}

WidgetTreeAccess::~WidgetTreeAccess()
{
    // Members are destroyed after this body, so without this line the handle would be released
    // with the lock already free.
    tree = juce::ValueTree();

    if (lock != nullptr)
        lock->exit();
}

juce::ValueTree WidgetTreeAccess::findWidget (const char* type) const
{
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        auto child = tree.getChild (i);

        if (hasName (child.getType(), type))
            return child;
    }

    return {};
}

const juce::var& WidgetTreeAccess::findProperty (const juce::ValueTree& widget, const char* name)
{
    for (int i = 0; i < widget.getNumProperties(); ++i)
    {
        const auto identifier = widget.getPropertyName (i);

        if (hasName (identifier, name))
            return widget.getProperty (identifier);
    }

    return none;
}

const juce::var& WidgetTreeAccess::firstElement (const juce::var& value)
{
    // Unwraps one level; the reference points into the array and lasts no longer than it does.
    if (const auto* const array = value.getArray())
        return array->isEmpty() ? none : array->getReference (0);

    return value;
}
