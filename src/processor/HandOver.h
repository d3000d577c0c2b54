#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

// An object one thread owns and offers to another (the thread that runs the
// blocks), which uses it without a lock and without waiting. The user marks
// the object it uses; the owner frees no object while it is marked, keeping
// one it no longer offers until the user has let it go.
template <typename Object>
class HandOver
{
public:
    //==========================================================================
    // The user's side: the object offered, or null, marked in use until leave.
    Object* enter() noexcept
    {
        Object* object = nullptr;

        do
        {
            object = offered.load();
            inUse.store (object);
        } while (object != offered.load());

        return object;
    }

    void leave() noexcept { inUse.store (nullptr); }

    //==========================================================================
    // The owner's side.
    void offer (Object* object) noexcept { offered.store (object); }

    // Whether the user has the object now. Once an object is no longer
    // offered and this is false, the user never has it again.
    bool isInUse (const Object* object) const noexcept { return object != nullptr && inUse.load() == object; }

    // Takes an object no longer offered: freed now, or once the user has let
    // it go (freeRetired).
    void retire (std::unique_ptr<Object> object)
    {
        if (object != nullptr)
            retired.push_back (std::move (object));

        freeRetired();
    }

    // Frees the retired objects the user no longer has.
    void freeRetired()
    {
        const auto* const used = inUse.load();
        retired.erase (std::remove_if (retired.begin(), retired.end(),
                                       [used] (const std::unique_ptr<Object>& object) { return object.get() != used; }),
                       retired.end());
    }

private:
    std::atomic<Object*> offered { nullptr };
    std::atomic<Object*> inUse { nullptr };
    std::vector<std::unique_ptr<Object>> retired; // the owner's
};
