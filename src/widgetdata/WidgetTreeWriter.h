#pragma once

#include "LockTurns.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <unordered_map>
#include <vector>

// Changes to widget trees that another thread reads under a lock (the
// processor's callback lock, which the audio thread holds for a block).
// Writes are queued; flush makes them under the lock, at most writesPerLock
// in one turn of the job's LockTurns and without telling the trees'
// listeners, and tells each listener of every property that changed once
// the lock is released, in the order of the writes. So widget work (repaints, table copies, rebuilds)
// never runs while the lock is held. With turns that only try the lock (the
// message thread's), a busy lock leaves the writes not made pending. A property a tree does not have yet is
// added under the lock with its listeners told at once: a framework tree
// adds nothing without telling them. Message thread only.
class WidgetTreeWriter
{
public:
    static constexpr size_t writesPerLock = 64;

    struct Write
    {
        juce::ValueTree tree;
        juce::Identifier name;
        juce::var value;
    };

    explicit WidgetTreeWriter (LockTurns& treeLock);

    WidgetTreeWriter (const WidgetTreeWriter&) = delete;
    WidgetTreeWriter& operator= (const WidgetTreeWriter&) = delete;

    // Queues one write with the rules of WidgetData::setProperty: an
    // invalid tree ignores it, an array is stored as a fresh copy, an equal
    // value of the same kind changes nothing (and tells nobody).
    void set (juce::ValueTree tree, const juce::Identifier& name, const juce::var& value);

    // Makes what is queued, then hands edit a detached copy of the tree's
    // properties and queues every property the edit changed or added.
    void edit (juce::ValueTree tree, const std::function<void (juce::ValueTree& copy)>& editCopy);

    // Writes not flushed are dropped with the writer. False when a busy
    // lock kept some from being made: they stay pending.
    bool flush();

    // Writes an earlier writer could not make, queued before any other.
    void queueFirst (std::vector<Write>&& writes);

    // The writes still pending, taken from the writer.
    std::vector<Write> takeUnwritten();

private:

    // Under the lock: true when the tree now holds another value that its
    // listeners have not heard of yet.
    static bool writeWithoutTelling (Write& write);

    // Whether a write of that property of that tree is pending, found
    // through an index of the pending writes by their tree's type and
    // their property: a restore queues one write per widget.
    bool isPending (const juce::ValueTree& tree, const juce::Identifier& name);
    void forgetPendingIndex() noexcept;

    LockTurns& lock;
    std::vector<Write> pending;
    std::vector<size_t> changed;
    std::unordered_multimap<std::size_t, size_t> pendingIndex;
    size_t indexed = 0;
};
