// The program's own malloc family, in front of the C library's: the dynamic
// linker binds every library of the process (libcsound64, libstdc++) to these.

#include "CountingAllocator.h"

#include <cerrno>

// Each allocating call adds one to a tally while its thread has counting on, then forwards to the
// glibc internals declared here. The flag and tally are thread-local, so a thread measures only
// itself: start, optional pause and resume, then stop for the total.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
// Constant initialisation lets malloc read these without running a constructor, even before main.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

inline void count() noexcept
{
    if (counting)
        ++allocations;
}
} // namespace

void CountingAllocator::start() noexcept
{
    allocations = 0;
    counting = true;
}

std::size_t CountingAllocator::stop() noexcept
{
    counting = false;
    return allocations;
}

void CountingAllocator::pause() noexcept
{
    counting = false;
}

void CountingAllocator::resume() noexcept
{
    counting = true;
}

extern "C"
{
void* malloc (std::size_t size)
{
    count();
    return __libc_malloc (size);
}

void* calloc (std::size_t count_, std::size_t size)
{
    count();
    return __libc_calloc (count_, size);
}

void* realloc (void* pointer, std::size_t size)
{
    // Counts one per call, even when the block is resized in place.
    count();
    return __libc_realloc (pointer, size);
}

void free (void* pointer)
{
    __libc_free (pointer);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    count();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    count();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    count();

    // A power of two shares no bit with its predecessor: 64 & 63 is 0, but 24 & 23 is 16, so 24 is
    // rejected, though already counted.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    auto* pointer = __libc_memalign (alignment, size);

    if (pointer == nullptr)
        return ENOMEM;

    *result = pointer;
    return 0;
}
}
