// Widget tree writes made under the callback lock a slice at a time, their
// listeners told after it.

#include <gtest/gtest.h>

#include "WidgetTreeWriter.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
struct Heard : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& name) override { names.add (name.toString()); }
    juce::StringArray names;
};
} // namespace

// Writes of the values the trees hold (as every widget of a new editor
// makes) need no lock at all: they are made while another thread keeps it.
// A write that changes a value waits for the busy lock, and is made later.
TEST (WidgetTreeWriter, WritesThatChangeNothingTakeNoLockAndOthersWaitForIt)
{
    juce::CriticalSection lock;
    std::vector<juce::ValueTree> trees;
    trees.reserve (200);
    Heard heard;

    for (int i = 0; i < 200; ++i)
    {
        trees.emplace_back ("widget");
        trees.back().setProperty ("toFront", 0, nullptr);
        trees.back().addListener (&heard);
    }

    std::atomic<bool> held { false }, release { false };
    std::thread holder ([&]
                        {
                            const juce::ScopedLock hold (lock);
                            held = true;

                            while (! release)
                                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                        });

    while (! held)
        std::this_thread::yield();

    std::vector<WidgetTreeWriter::Write> unwritten;

    {
        auto turns = LockTurns::tryOnly (lock);
        WidgetTreeWriter writer (turns);

        for (const auto& tree : trees)
            writer.set (tree, "toFront", 0);

        EXPECT_TRUE (writer.flush());
        EXPECT_FALSE (turns.wasRefused()) << "a write that changes nothing tried the lock";

        writer.set (trees[7], "toFront", 5);
        EXPECT_FALSE (writer.flush());
        EXPECT_TRUE (turns.wasRefused());
        unwritten = writer.takeUnwritten();
    }

    release = true;
    holder.join();
    EXPECT_EQ (static_cast<int> (trees[7]["toFront"]), 0);
    EXPECT_TRUE (heard.names.isEmpty());

    auto turns = LockTurns::tryOnly (lock);
    WidgetTreeWriter writer (turns);
    writer.queueFirst (std::move (unwritten));
    EXPECT_TRUE (writer.flush());
    EXPECT_EQ (static_cast<int> (trees[7]["toFront"]), 5);
    EXPECT_EQ (heard.names, juce::StringArray { "toFront" });

    for (auto& tree : trees)
        tree.removeListener (&heard);
}
