#pragma once

// What the benchmarks that run an editor need of the message thread: the
// framework's Linux message loop stepped by hand, and X errors ignored.

#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace juce
{
// The framework's own step of its Linux message loop: dispatches one pending
// message, or returns false when there is none.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace bench
{
using Clock = std::chrono::steady_clock;

inline double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

// Without a window manager some window properties name atoms that do not
// exist, and Xlib's own handler ends the process; a host ignores such errors.
inline void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto* setHandler = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}

// Runs what the message thread has pending for that long.
inline void runMessages (double milliseconds)
{
    const auto start = Clock::now();

    while (millisecondsSince (start) < milliseconds)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

// Runs what the message thread has pending until nothing is.
inline void runPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace bench
