#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

// A one-off request that one thread (the asker) hands to the thread that
// runs the blocks, which answers it once. A block takes the request out of
// the offer, so no other block ever sees it, and touches it no more once it
// has marked it answered (the Request's isAnswered(), read with acquire).
// The asker reads an answered request and frees it; one it gives up on is
// freed at once when no block took it, else kept until it is answered.
template <typename Request>
class RequestHandOver
{
public:
    //==========================================================================
    // The blocks' side: the request offered, now theirs to answer, or null.
    Request* take() noexcept { return offered.exchange (nullptr, std::memory_order_acq_rel); }

    //==========================================================================
    // The asker's side.
    void offer (Request* request) noexcept { offered.store (request, std::memory_order_release); }

    // Takes an unanswered request back from the offer: true when no block
    // took it, false when one did (it is answered soon, and must be kept).
    bool withdraw (Request* request) noexcept
    {
        return offered.compare_exchange_strong (request, nullptr, std::memory_order_acq_rel);
    }

    // Gives up on a request a block took: freed once it is answered.
    void retire (std::unique_ptr<Request> request)
    {
        if (request != nullptr)
            retired.push_back (std::move (request));

        freeAnswered();
    }

    // Frees the retired requests that are answered.
    void freeAnswered()
    {
        retired.erase (std::remove_if (retired.begin(), retired.end(),
                                       [] (const std::unique_ptr<Request>& request) { return request->isAnswered(); }),
                       retired.end());
    }

    size_t retiredCount() const noexcept { return retired.size(); }

private:
    std::atomic<Request*> offered { nullptr };
    std::vector<std::unique_ptr<Request>> retired; // the asker's
};
