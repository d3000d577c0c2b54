#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <pthread.h>
#include <time.h>

// One job's holds of a lock that another thread takes often (the callback
// lock, which the audio thread takes for every block), a short slice of
// the job at a time. A mutex released and at once taken again is seldom
// granted to a thread woken to wait for it, so every hold after the job's
// first begins with a short sleep: a waiting thread gets the lock after one
// slice at most, not after the whole job.
//
// A job of the message thread never waits for the lock (tryOnly): a hold
// tries it for a moment, and when it is still busy (a long block, or an
// orchestra stuck in a control period, which keeps it for good) the hold is
// not had, nor is any later hold of the same job. The job then stops or
// leaves its work for later.
class LockTurns
{
public:
    using Clock = std::chrono::steady_clock;

    // How long a message-thread hold tries a busy lock.
    static constexpr std::chrono::microseconds patience { 2000 };

    // How long one hold may keep the lock before a job that slices by time
    // lets it go (Hold::sliceUsed).
    static constexpr std::chrono::microseconds sliceLength { 200 };

    // Once the message thread has found the lock busy for this long without
    // a break, its tries no longer wait at all: an orchestra stuck in a
    // control period keeps the lock for good, and the thread's timers must
    // not spend their time waiting on it.
    static constexpr std::chrono::milliseconds stuckAfter { 250 };

    // What the tries of one lock found: since when it has been refused
    // without a break. Shared by every job that tries that lock.
    class Refusals
    {
    public:
        std::chrono::microseconds nextWait() const noexcept
        {
            const auto since = refusedSince.load();
            return since != 0 && Clock::now().time_since_epoch().count() - since >= ticks (stuckAfter)
                       ? std::chrono::microseconds (0)
                       : patience;
        }

        void note (bool held) noexcept
        {
            if (held)
                refusedSince.store (0);
            else if (refusedSince.load() == 0)
                refusedSince.store (juce::jmax (Clock::rep (1), Clock::now().time_since_epoch().count()));
        }

    private:
        template <typename Duration>
        static Clock::rep ticks (Duration duration) noexcept
        {
            return std::chrono::duration_cast<Clock::duration> (duration).count();
        }

        std::atomic<Clock::rep> refusedSince { 0 };
    };

    // Every hold waits for the lock: for threads that may wait.
    explicit LockTurns (const juce::CriticalSection& lockToShare) : lock (lockToShare) {}

    // Holds only try the lock, for at most `patience` each (none once the
    // refusals say it is stuck).
    static LockTurns tryOnly (const juce::CriticalSection& lockToShare, Refusals* refusals = nullptr)
    {
        return LockTurns (lockToShare, true, refusals);
    }

    // One try of the lock by that rule; true when held (the caller exits it).
    static bool tryOnce (const juce::CriticalSection& lockToShare, Refusals* refusals)
    {
        const auto held = tryFor (lockToShare, refusals != nullptr ? refusals->nextWait() : patience);

        if (refusals != nullptr)
            refusals->note (held);

        return held;
    }

    LockTurns (const LockTurns&) = delete;
    LockTurns& operator= (const LockTurns&) = delete;

    // Whether a hold of this job found the lock busy.
    bool wasRefused() const noexcept { return refused; }

    // Holds the lock while it lives, when it got it.
    class Hold
    {
    public:
        explicit Hold (LockTurns& turns) : lock (turns.lock)
        {
            if (turns.heldBefore)
                std::this_thread::sleep_for (std::chrono::microseconds (1));

            turns.heldBefore = true;

            if (! turns.trying)
                lock.enter();
            else if (turns.refused || ! tryOnce (lock, turns.refusals))
            {
                turns.refused = true;
                held = false;
            }

            since = Clock::now();
        }

        ~Hold()
        {
            if (held)
                lock.exit();
        }

        bool isHeld() const noexcept { return held; }
        explicit operator bool() const noexcept { return held; }

        // Whether the lock has been held for a slice: a job that reads item
        // by item lets it go then, however few items it read.
        bool sliceUsed() const noexcept { return Clock::now() - since >= sliceLength; }

        Hold (const Hold&) = delete;
        Hold& operator= (const Hold&) = delete;

    private:
        const juce::CriticalSection& lock;
        bool held = true;
        Clock::time_point since;
    };

    // Waits for the lock until it is had or `wait` has passed; true when
    // held (the caller exits it). A timed wait, not a polling one: like any
    // waiter it is handed the lock when the holder lets it go, even by a
    // thread that takes it again at once.
    static bool tryFor (const juce::CriticalSection& lock, std::chrono::microseconds wait)
    {
        if (lock.tryEnter())
            return true;

        if (wait.count() <= 0)
            return false;

        // The framework's lock on this system is a recursive POSIX mutex
        // and nothing else.
        static_assert (sizeof (juce::CriticalSection) == sizeof (pthread_mutex_t));
        auto* const mutex = reinterpret_cast<pthread_mutex_t*> (const_cast<juce::CriticalSection*> (&lock));

        // The timed lock takes a wall-clock deadline (the one sanitizers
        // know of); a wait cut short or stretched by a clock change is
        // still a short one.
        timespec deadline {};
        clock_gettime (CLOCK_REALTIME, &deadline);
        const auto nanoseconds = deadline.tv_nsec + std::chrono::duration_cast<std::chrono::nanoseconds> (wait).count();
        deadline.tv_sec += static_cast<time_t> (nanoseconds / 1000000000);
        deadline.tv_nsec = static_cast<long> (nanoseconds % 1000000000);
        return pthread_mutex_timedlock (mutex, &deadline) == 0;
    }

private:
    LockTurns (const juce::CriticalSection& lockToShare, bool tryOnlyMode, Refusals* shared)
        : lock (lockToShare), trying (tryOnlyMode), refusals (shared)
    {
    }

    const juce::CriticalSection& lock;
    const bool trying = false;
    Refusals* const refusals = nullptr;
    bool heldBefore = false;
    bool refused = false;
};
