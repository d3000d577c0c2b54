#pragma once

#include <chrono>
#include <functional>

// Document loads and the jobs that must never run beside one exclude each
// other across the whole process, every instance of the plug-in included.
// Such a job is the framework's desktop probe (display scale, dark mode): it
// starts a child process and closes the pipe it reads twice, and the second
// close can hit the descriptor a load has opened meanwhile.
namespace LoadFence
{
// Held by a load for its whole run. A fenced job that runs when the load
// starts is waited for (it is short), at most `longestJob`; past that the
// load goes on.
class Load
{
public:
    Load();
    ~Load();

    Load (const Load&) = delete;
    Load& operator= (const Load&) = delete;
};

inline constexpr std::chrono::milliseconds longestJob { 5000 };

// Runs the job at once when no load runs, and keeps loads from starting
// until it returns. False, without running it, while a load runs: the
// caller tries again later. Never waits for a load.
bool runUnlessLoading (const std::function<void()>& job);

// Loads running in the process now.
int runningLoads();
} // namespace LoadFence
