#pragma once

#include <csound.h>

#include <atomic>
#include <chrono>
#include <thread>

// Stands between an engine that is being started on a thread of its own and
// the processor that starts it. While the start runs, whatever the engine
// calls back into (the plug-in's opcodes, message, graph and MIDI callbacks)
// passes the gate, found through the Csound global `globalName`. A start
// that does not end in time is abandoned: the gate is closed, and from then
// on nothing the engine calls reaches the processor. An engine without the
// global passes freely.
class EngineGate
{
public:
    static constexpr const char* globalName = "vorristEngineGate";

    // Thrown on the starting thread when it comes back from orchestra code
    // to find the gate closed: nothing of the processor may be touched.
    struct Closed
    {
    };

    // Counts a call in; false, counting nothing, once the gate is closed.
    // No lock: the calls in flight take the processor's callback lock, and
    // the engine's own lock is held around them.
    bool enter() noexcept
    {
        inFlight.fetch_add (1);

        if (! closed.load())
            return true;

        inFlight.fetch_sub (1);
        return false;
    }

    void leave() noexcept { inFlight.fetch_sub (1); }

    // From now on no call passes; returns once none is in flight.
    void close() noexcept
    {
        closed.store (true);

        while (inFlight.load() != 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    static EngineGate* find (CSOUND* csound) noexcept
    {
        auto* const slot = static_cast<EngineGate**> (csoundQueryGlobalVariable (csound, globalName));
        return slot != nullptr ? *slot : nullptr;
    }

    // One call into the processor through the engine's gate, if it has one.
    class Pass
    {
    public:
        explicit Pass (CSOUND* csound) noexcept
            : gate (csound != nullptr ? find (csound) : nullptr), open (gate == nullptr || gate->enter())
        {
        }

        ~Pass()
        {
            if (gate != nullptr && open)
                gate->leave();
        }

        bool isOpen() const noexcept { return open; }

        Pass (const Pass&) = delete;
        Pass& operator= (const Pass&) = delete;

    private:
        EngineGate* const gate;
        const bool open;
    };

    // Runs orchestra code, which never throws, outside the starting
    // thread's own call; throws Closed when the gate was closed meanwhile.
    // Without a gate the call runs as it is.
    template <typename Call>
    static auto runOutside (EngineGate* gate, Call&& call)
    {
        if (gate == nullptr)
            return call();

        gate->leave();
        auto result = call();

        if (! gate->enter())
            throw Closed {};

        return result;
    }

private:
    std::atomic<int> inFlight { 0 };
    std::atomic<bool> closed { false };
};
