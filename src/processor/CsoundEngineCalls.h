#pragma once

#include <csound.h>

#include <cfenv>

// Engine calls that may run orchestra code, made so that Csound's exit path
// (exitnow, or a fatal error inside a control period) returns to the caller
// instead of jumping into a stack frame that no longer exists.
//
// Csound leaves such calls with a longjmp to a buffer it arms only in the
// first control period of an instance. Here every call arms that buffer in
// a frame of its own on the calling thread, and releases the engine lock
// the abandoned call still held, so that the instance can be destroyed on
// any thread afterwards. This needs the layout of the library's instance
// record; it is checked against the loaded library once, and where it does
// not match the calls go straight to Csound, as before.
namespace CsoundEngineCalls
{
// What a call returned, and whether it ended through the exit path. After
// an exit the instance must not perform again; it can still be destroyed.
struct Result
{
    int value = 0;
    bool exited = false;
};

// True when exits can be contained with the loaded library.
bool canContainExits() noexcept;

// One control period (csoundPerformKsmps).
Result performKsmps (CSOUND* csound) noexcept;

// Orchestra code and score text for a compiled, running instance.
Result compileOrc (CSOUND* csound, const char* orchestra) noexcept;
Result readScore (CSOUND* csound, const char* score) noexcept;

// Keeps the calling thread's floating-point environment (rounding,
// exception masks, denormal handling) across engine calls made off the
// audio thread: Csound switches the thread to "denormals are zero".
class ScopedFloatingPointMode
{
public:
    ScopedFloatingPointMode() noexcept { fegetenv (&saved); }
    ~ScopedFloatingPointMode() { fesetenv (&saved); }

    ScopedFloatingPointMode (const ScopedFloatingPointMode&) = delete;
    ScopedFloatingPointMode& operator= (const ScopedFloatingPointMode&) = delete;

private:
    fenv_t saved {};
};
} // namespace CsoundEngineCalls
