#include "PlantScriptThread.h"

#include <cstdint>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's count of the bytes its allocator has handed out.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

PlantScriptThread::PlantScriptThread (juce::JavascriptEngine& scriptEngine, const juce::String& scriptCode, size_t guard)
    : juce::Thread ("Vorrist plant script", stackSize),
      engine (scriptEngine),
      code (scriptCode),
      stackGuardDepth (guard)
{
    if (const auto size = ::sysconf (_SC_PAGESIZE); size > 0)
        pageSize = static_cast<size_t> (size);
}

namespace
{
// The bytes the process's heap has handed out and not taken back. Memory a
// script takes from free space the heap already holds counts too, which the
// process's resident size would not show.
size_t heapBytesInUse()
{
   #if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's allocator stands in for the heap, which then reports
    // nothing.
    return __sanitizer_get_current_allocated_bytes();
   #else
    const auto info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
   #endif
}
} // namespace

juce::Result PlantScriptThread::execute (juce::JavascriptEngine& engine, const juce::String& code, Stop& stop,
                                        size_t stackGuardDepth)
{
    stop = Stop::none;
    PlantScriptThread thread (engine, code, stackGuardDepth);
    const auto memoryAtStart = heapBytesInUse();

    if (! thread.startThread())
        return engine.execute (code);

    // Asking the heap walks its free lists under its locks: it is asked at
    // most a tenth of the time, however large the host's heap is.
    auto nextMemoryCheck = 0.0;

    while (! thread.waitForThreadToExit (1))
    {
        if (stop != Stop::none)
            continue;

        if (thread.guardReached())
            stop = Stop::tooDeep;

        if (const auto now = juce::Time::getMillisecondCounterHiRes(); stop == Stop::none && now >= nextMemoryCheck)
        {
            if (heapBytesInUse() > memoryAtStart + memoryLimit)
                stop = Stop::tooMuchMemory;

            nextMemoryCheck = now + juce::jmax (1.0, 10.0 * (juce::Time::getMillisecondCounterHiRes() - now));
        }

        if (stop != Stop::none)
            engine.stop();
    }

    return thread.result;
}

void PlantScriptThread::run()
{
    armGuard();
    result = engine.execute (code);
}

// The guard page lies in the unused part of this thread's stack. It is
// handed back to the system, so it is not resident until the stack grows
// into it.
void PlantScriptThread::armGuard()
{
    pthread_attr_t attributes;

    if (::pthread_getattr_np (::pthread_self(), &attributes) != 0)
        return;

    void* lowest = nullptr;
    size_t size = 0;
    const auto found = ::pthread_attr_getstack (&attributes, &lowest, &size) == 0;
    ::pthread_attr_destroy (&attributes);

    if (! found)
        return;

    const char here = 0;
    const auto current = reinterpret_cast<std::uintptr_t> (&here);
    const auto low = reinterpret_cast<std::uintptr_t> (lowest);

    if (current < low + stackGuardDepth + pageSize)
        return;

    const auto page = (current - stackGuardDepth) & ~(static_cast<std::uintptr_t> (pageSize) - 1);

    if (::madvise (reinterpret_cast<void*> (page), pageSize, MADV_DONTNEED) == 0)
        guardPage = reinterpret_cast<void*> (page);
}

bool PlantScriptThread::guardReached() const
{
    auto* page = guardPage.load();

    if (page == nullptr)
        return false;

    unsigned char resident = 0;
    return ::mincore (page, pageSize, &resident) == 0 && (resident & 1) != 0;
}
