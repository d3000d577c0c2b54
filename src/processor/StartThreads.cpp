/*
 * One process-wide atomic tally of start threads that any thread may raise, lower or read.
 */
#include "StartThreads.h"

#include <atomic>

namespace
{
std::atomic<int> count { 0 };
} // namespace

namespace StartThreads
{
void begun() noexcept
{
    ++count;
}

void ended() noexcept
{
    --count;
}

int running() noexcept
{
    return count.load();
}
} // namespace StartThreads
