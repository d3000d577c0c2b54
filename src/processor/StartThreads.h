#pragma once

// The threads that engines start on, counted across the whole process: a
// start that outlives its host's call, and its processor, ends once its
// orchestra's init does, and destroys its engine itself.
namespace StartThreads
{
// Called before such a thread is made, and as the last thing it runs.
void begun() noexcept;
void ended() noexcept;

// The start threads begun and not yet ended.
int running() noexcept;
} // namespace StartThreads
