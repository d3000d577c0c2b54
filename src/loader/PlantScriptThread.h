#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Runs a plant script on a thread of its own and waits for it. The script
// engine has no bound on recursion or memory, so a script that calls itself
// without end would overflow the stack of whatever thread runs it and end the
// host, and one that doubles a string would take all memory. Here the script
// gets a large stack of its own, and the waiting thread watches a page some
// depth below the stack's start (guardDepth unless the caller gives another)
// and the process's heap: once the recursion reaches that page, or the heap
// in use has grown by more than memoryLimit, the engine is stopped and
// unwinds.
class PlantScriptThread : private juce::Thread
{
public:
    static constexpr size_t stackSize = 128u * 1024u * 1024u;
    static constexpr size_t guardDepth = 16u * 1024u * 1024u;
    static constexpr size_t memoryLimit = 32u * 1024u * 1024u;

    // Why the watch stopped a script.
    enum class Stop
    {
        none,
        tooDeep,
        tooMuchMemory
    };

    // The engine's result of executing code, and why the watch stopped it.
    // When no thread can be started the script runs unwatched on the calling
    // thread.
    static juce::Result execute (juce::JavascriptEngine& engine, const juce::String& code, Stop& stop,
                                 size_t stackGuardDepth = guardDepth);

private:
    PlantScriptThread (juce::JavascriptEngine& engine, const juce::String& code, size_t stackGuardDepth);

    void run() override;
    void armGuard();
    bool guardReached() const;

    juce::JavascriptEngine& engine;
    const juce::String code;
    const size_t stackGuardDepth;
    juce::Result result { juce::Result::ok() };
    std::atomic<void*> guardPage { nullptr };
    size_t pageSize = 4096;
};
