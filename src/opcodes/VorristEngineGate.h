#pragma once

#include <csound.h>

#include <mutex>

// Stands between an engine that is being started on a thread of its own and
// the processor that starts it. While the start runs, whatever the engine
// calls back into (the plug-in's opcodes, message, graph and MIDI callbacks)
// passes the gate, found through the Csound global `globalName`. A start
// that does not end in time is abandoned: the gate is closed, and from then
// on nothing the engine calls reaches the processor. An engine without the
// global passes freely.
class VorristEngineGate
{
public:
    static constexpr const char* globalName = "vorristEngineGate";

    // Thrown on the starting thread when it comes back from orchestra code
    // to find the gate closed: nothing of the processor may be touched.
    struct Closed
    {
    };

    // Taken by every call that may reach the processor; recursive, so that
    // the thread that starts the engine may hold it already. Taken before
    // the processor's callback lock, never while holding it.
    std::recursive_mutex mutex;

    // Under `mutex`.
    bool closed = false;

    static VorristEngineGate* find (CSOUND* csound) noexcept
    {
        auto* const slot = static_cast<VorristEngineGate**> (csoundQueryGlobalVariable (csound, globalName));
        return slot != nullptr ? *slot : nullptr;
    }

    // Holds the engine's gate, if it has one, for one call into the processor.
    class Pass
    {
    public:
        explicit Pass (CSOUND* csound) : gate (csound != nullptr ? find (csound) : nullptr)
        {
            if (gate != nullptr)
                gate->mutex.lock();
        }

        ~Pass()
        {
            if (gate != nullptr)
                gate->mutex.unlock();
        }

        bool isOpen() const noexcept { return gate == nullptr || ! gate->closed; }

        Pass (const Pass&) = delete;
        Pass& operator= (const Pass&) = delete;

    private:
        VorristEngineGate* const gate;
    };

    // Runs orchestra code with the gate let go by the thread that holds it
    // once; throws Closed when the gate was closed meanwhile. Without a gate
    // the call runs as it is.
    template <typename Call>
    static auto runOutside (VorristEngineGate* gate, Call&& call)
    {
        if (gate == nullptr)
            return call();

        struct Relock
        {
            std::recursive_mutex& mutex;
            ~Relock() { mutex.lock(); }
        };

        auto result = [&]
        {
            gate->mutex.unlock();
            const Relock relock { gate->mutex };
            return call();
        }();

        if (gate->closed)
            throw Closed {};

        return result;
    }
};
