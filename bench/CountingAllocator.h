#pragma once

#include <cstddef>

// Counts the heap allocations made by the calling thread while counting is
// on: every malloc, calloc, realloc and aligned allocation, whether it comes
// from our code, JUCE, the C++ library or Csound.
namespace CountingAllocator
{
void start() noexcept;
std::size_t stop() noexcept;

// Counting stays off between these, and the count so far is kept.
void pause() noexcept;
void resume() noexcept;
} // namespace CountingAllocator
