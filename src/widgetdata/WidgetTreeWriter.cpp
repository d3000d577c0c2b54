#include "WidgetTreeWriter.h"

#include "WidgetData.h"

#include <algorithm>

WidgetTreeWriter::WidgetTreeWriter (LockTurns& treeLock) : lock (treeLock) {}

void WidgetTreeWriter::set (juce::ValueTree tree, const juce::Identifier& name, const juce::var& value)
{
    if (! tree.isValid())
        return;

    // Listeners see every value a property takes: a second write of one
    // waits until they have heard of the first.
    if (isPending (tree, name))
        flush();

    // The array is copied, so later changes to the caller's array stay out of the tree.
    if (const auto* source = value.getArray())
        pending.push_back ({ std::move (tree), name, juce::var (*source) });
    else
        pending.push_back ({ std::move (tree), name, value });
}

void WidgetTreeWriter::edit (juce::ValueTree tree, const std::function<void (juce::ValueTree& copy)>& editCopy)
{
    if (! tree.isValid())
        return;

    // The copy starts from what the earlier writes leave.
    flush();

    juce::ValueTree copy (tree.getType());
    copy.copyPropertiesFrom (tree, nullptr);
    editCopy (copy);

    for (int i = 0; i < copy.getNumProperties(); ++i)
    {
        const auto name = copy.getPropertyName (i);
        const auto* present = tree.getPropertyPointer (name);
        const auto& edited = copy.getProperty (name);

        if (present == nullptr || ! present->equalsWithSameType (edited))
            pending.push_back ({ tree, name, edited });
    }
}

namespace
{
std::size_t keyOf (const juce::ValueTree& tree, const juce::Identifier& name) noexcept
{
    const auto type = reinterpret_cast<std::uintptr_t> (tree.getType().getCharPointer().getAddress());
    const auto property = reinterpret_cast<std::uintptr_t> (name.getCharPointer().getAddress());
    return std::hash<std::uintptr_t>() (type * 31 + property);
}
} // namespace

bool WidgetTreeWriter::isPending (const juce::ValueTree& tree, const juce::Identifier& name)
{
    for (; indexed < pending.size(); ++indexed)
        pendingIndex.emplace (keyOf (pending[indexed].tree, pending[indexed].name), indexed);

    const auto [first, last] = pendingIndex.equal_range (keyOf (tree, name));

    return std::any_of (first, last, [&] (const auto& entry)
                        { return pending[entry.second].name == name && pending[entry.second].tree == tree; });
}

void WidgetTreeWriter::forgetPendingIndex() noexcept
{
    pendingIndex.clear();
    indexed = 0;
}

bool WidgetTreeWriter::writeWithoutTelling (Write& write)
{
    WidgetData::noteWrite (write.tree, write.name, write.value);

    // The framework lets a present value be replaced in place; its listeners
    // are told afterwards.
    if (auto* present = const_cast<juce::var*> (write.tree.getPropertyPointer (write.name)))
    {
        if (present->equalsWithSameType (write.value))
            return false;

        *present = std::move (write.value);
        return true;
    }

    write.tree.setProperty (write.name, write.value, nullptr);
    return false;
}

void WidgetTreeWriter::queueFirst (std::vector<Write>&& writes)
{
    if (writes.empty())
        return;

    writes.insert (writes.end(), std::make_move_iterator (pending.begin()), std::make_move_iterator (pending.end()));
    pending = std::move (writes);
    writes.clear();
    forgetPendingIndex();
}

std::vector<WidgetTreeWriter::Write> WidgetTreeWriter::takeUnwritten()
{
    auto writes = std::move (pending);
    pending.clear();
    forgetPendingIndex();
    return writes;
}

bool WidgetTreeWriter::flush()
{
    // Listeners told below may queue writes of their own on another writer,
    // never on this one while it flushes.
    auto writes = std::move (pending);
    pending.clear();
    forgetPendingIndex();

    // A write of the value a tree holds changes nothing and needs no lock:
    // only this thread writes the trees' properties.
    writes.erase (std::remove_if (writes.begin(), writes.end(),
                                  [] (const Write& write)
                                  {
                                      const auto* present = write.tree.getPropertyPointer (write.name);
                                      return present != nullptr && present->equalsWithSameType (write.value);
                                  }),
                  writes.end());

    for (size_t first = 0; first < writes.size();)
    {
        auto end = std::min (first + writesPerLock, writes.size());
        changed.clear();

        {
            const LockTurns::Hold held (lock);

            // Busy: this write and those after it wait, in order, before
            // any queued meanwhile.
            if (! held)
            {
                std::vector<Write> rest (std::make_move_iterator (writes.begin() + static_cast<std::ptrdiff_t> (first)),
                                         std::make_move_iterator (writes.end()));
                queueFirst (std::move (rest));
                return false;
            }

            // A few writes, and never longer than a slice.
            for (auto i = first; i < end; ++i)
            {
                if (i > first && held.sliceUsed())
                {
                    end = i;
                    break;
                }

                if (writeWithoutTelling (writes[i]))
                    changed.push_back (i);
            }
        }

        for (const auto i : changed)
            writes[i].tree.sendPropertyChangeMessage (writes[i].name);

        first = end;
    }

    return true;
}
