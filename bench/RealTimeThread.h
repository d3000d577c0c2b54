#pragma once

#include <pthread.h>
#include <sched.h>

// Gives the calling thread the real-time scheduling a host gives its audio
// thread. Without it a busy machine can leave the thread unscheduled for
// milliseconds after the lock it waited for was released, and a measured
// wait is the scheduler's, not the lock holder's. Returns false where the
// system refuses (no privilege to raise a thread's priority).
inline bool makeThisThreadRealTime()
{
    sched_param param {};
    param.sched_priority = sched_get_priority_min (SCHED_FIFO) + 10;
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
}

inline const char* realTimeNote (bool granted)
{
    return granted ? "audio thread at real-time priority"
                   : "real-time priority refused: the audio thread's waits include the scheduler's delays";
}
