/*
 * Keeps a count of running loads and a flag for one running job behind a mutex shared by the
 * process. A load waits for the flag before it counts itself; a job is refused while the count is
 * above zero or another job runs. The job runs with the mutex released.
 */
#include "LoadFence.h"

#include <condition_variable>
#include <mutex>

namespace
{
struct FenceState
{
    std::mutex mutex;
    std::condition_variable jobEnded;
    int loads = 0;
    bool jobRunning = false;
};

FenceState& state()
{
    // Made on first use: a load may start while static objects are made.
    static FenceState fence;
    return fence;
}
} // namespace

namespace LoadFence
{
Load::Load()
{
    auto& fence = state();
    std::unique_lock lock (fence.mutex);
    fence.jobEnded.wait_for (lock, longestJob, [&] { return ! fence.jobRunning; });
    ++fence.loads;
}

Load::~Load()
{
    auto& fence = state();
    const std::lock_guard lock (fence.mutex);
    --fence.loads;
}

bool runUnlessLoading (const std::function<void()>& job)
{
    auto& fence = state();

    {
        const std::lock_guard lock (fence.mutex);

        if (fence.loads > 0 || fence.jobRunning)
            return false;

        fence.jobRunning = true;
    }

    const auto end = [&fence]
    {
        {
            const std::lock_guard lock (fence.mutex);
            fence.jobRunning = false;
        }

        fence.jobEnded.notify_all();
    };

    try
    {
        job();
    }
    catch (...)
    {
        // Left set, the flag would refuse every later job and make each load wait its full time.
        end();
        throw;
    }

    end();
    return true;
}

int runningLoads()
{
    auto& fence = state();
    const std::lock_guard lock (fence.mutex);
    return fence.loads;
}
} // namespace LoadFence
