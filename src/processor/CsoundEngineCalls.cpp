#include "CsoundEngineCalls.h"

#include <csetjmp>
#include <cstdint>
#include <cstring>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// Where the exit path's state lies in the library's instance record.
struct Layout
{
    std::uint32_t exitJump; // the jmp_buf the exit path jumps to
    std::uint32_t jumpSet;  // non-zero once that buffer is armed
    std::uint32_t apiLock;  // the recursive mutex a control period holds
};

// Known library builds. A layout is only used when all three offsets appear
// in the machine code of csoundPerformKsmps, which reads and writes them.
constexpr Layout knownLayouts[] = {
    { 0x5050, 0x13e68, 0x96c8 }, // Csound 6.18, x86_64
};

constexpr std::size_t codeBytesToSearch = 256;

bool codeContains (const unsigned char* code, std::uint32_t value) noexcept
{
    for (std::size_t i = 0; i + sizeof (value) <= codeBytesToSearch; ++i)
    {
        std::uint32_t word = 0;
        std::memcpy (&word, code + i, sizeof (word));

        if (word == value)
            return true;
    }

    return false;
}

// The code of csoundPerformKsmps in the loaded library, found through the
// library's own symbol table (a host may load us, and Csound with us,
// without making its symbols global).
const unsigned char* findPerformKsmpsCode() noexcept
{
    Dl_info info {};

    if (dladdr (reinterpret_cast<void*> (&csoundGetVersion), &info) == 0 || info.dli_fname == nullptr)
        return nullptr;

    auto* library = dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD);

    if (library == nullptr)
        return nullptr;

    auto* code = static_cast<const unsigned char*> (dlsym (library, "csoundPerformKsmps"));
    dlclose (library);
    return code;
}

const Layout* findLayout() noexcept
{
   #if defined(__x86_64__) && defined(__GLIBC__)
    if (const auto* code = findPerformKsmpsCode())
        for (const auto& layout : knownLayouts)
            if (codeContains (code, layout.exitJump) && codeContains (code, layout.jumpSet)
                && codeContains (code, layout.apiLock))
                return &layout;
   #endif

    return nullptr;
}

const Layout* getLayout() noexcept
{
    static const Layout* const layout = findLayout();
    return layout;
}

using EngineCall = int (*) (CSOUND*, const char*);

// Arms the exit buffer in this frame, which outlives the call: the exit path
// comes back here, on this thread. Nothing in this frame has a destructor.
__attribute__ ((noinline)) int callArmed (CSOUND* csound, EngineCall call, const char* argument, const Layout& layout,
                                          bool* exited) noexcept
{
    auto* const record = reinterpret_cast<char*> (csound);
    auto* const exitBuffer = reinterpret_cast<std::jmp_buf*> (record + layout.exitJump);
    bool* volatile exitedFlag = exited;

    if (const int jump = setjmp (*exitBuffer); jump != 0)
    {
        *exitedFlag = true;
        return (jump - CSOUND_EXITJMP_SUCCESS) | CSOUND_EXITJMP_SUCCESS;
    }

    *reinterpret_cast<int*> (record + layout.jumpSet) = 1;
    return call (csound, argument);
}

// The abandoned call may still hold the instance's lock (recursively, on
// this thread); destroying the instance on another thread would then wait
// for ever.
void releaseEngineLock (CSOUND* csound, const Layout& layout) noexcept
{
   #if defined(__GLIBC__)
    auto* mutex = *reinterpret_cast<pthread_mutex_t**> (reinterpret_cast<char*> (csound) + layout.apiLock);

    if (mutex == nullptr)
        return;

    const auto self = static_cast<int> (syscall (SYS_gettid));

    for (int i = 0; i < 64 && mutex->__data.__owner == self; ++i)
        pthread_mutex_unlock (mutex);
   #else
    (void) csound;
    (void) layout;
   #endif
}

CsoundEngineCalls::Result run (CSOUND* csound, EngineCall call, const char* argument) noexcept
{
    CsoundEngineCalls::Result result;

    if (const auto* layout = getLayout())
    {
        result.value = callArmed (csound, call, argument, *layout, &result.exited);

        if (result.exited)
            releaseEngineLock (csound, *layout);
    }
    else
    {
        result.value = call (csound, argument);
    }

    return result;
}

int performOnce (CSOUND* csound, const char*) { return csoundPerformKsmps (csound); }
int compileOrchestra (CSOUND* csound, const char* text) { return csoundCompileOrc (csound, text); }
int readScoreText (CSOUND* csound, const char* text) { return csoundReadScore (csound, text); }
} // namespace

bool CsoundEngineCalls::canContainExits() noexcept
{
    return getLayout() != nullptr;
}

CsoundEngineCalls::Result CsoundEngineCalls::performKsmps (CSOUND* csound) noexcept
{
    return run (csound, performOnce, nullptr);
}

CsoundEngineCalls::Result CsoundEngineCalls::compileOrc (CSOUND* csound, const char* orchestra) noexcept
{
    return run (csound, compileOrchestra, orchestra);
}

CsoundEngineCalls::Result CsoundEngineCalls::readScore (CSOUND* csound, const char* score) noexcept
{
    return run (csound, readScoreText, score);
}
