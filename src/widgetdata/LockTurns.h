#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <thread>

// One job's holds of a lock that another thread takes often (the callback
// lock, which the audio thread takes for every block), a short slice of
// the job at a time. A mutex released and at once taken again is seldom
// granted to a thread woken to wait for it, so every hold after the job's
// first begins with a short sleep: a waiting thread gets the lock after one
// slice at most, not after the whole job.
class LockTurns
{
public:
    explicit LockTurns (const juce::CriticalSection& lockToShare) : lock (lockToShare) {}

    LockTurns (const LockTurns&) = delete;
    LockTurns& operator= (const LockTurns&) = delete;

    // Holds the lock while it lives.
    class Hold
    {
    public:
        explicit Hold (LockTurns& turns) : lock (turns.lock)
        {
            if (turns.heldBefore)
                std::this_thread::sleep_for (std::chrono::microseconds (1));

            turns.heldBefore = true;
            lock.enter();
        }

        ~Hold() { lock.exit(); }

        Hold (const Hold&) = delete;
        Hold& operator= (const Hold&) = delete;

    private:
        const juce::CriticalSection& lock;
    };

private:
    const juce::CriticalSection& lock;
    bool heldBefore = false;
};
