// The hand-over of a one-off request to the thread that runs the blocks: a
// block takes it out of the offer, and the asker frees it only once no block
// can touch it any more.

#include <gtest/gtest.h>

#include "RequestHandOver.h"

#include <atomic>
#include <memory>

namespace
{
struct Request
{
    explicit Request (int& freedCount) : freed (freedCount) {}
    ~Request() { ++freed; }

    bool isAnswered() const noexcept { return answered.load(); }

    int& freed;
    std::atomic<bool> answered { false };
};
} // namespace

TEST (RequestHandOver, ABlockTakesARequestOnceAndTheAskerFreesItOnlyOnceItIsAnswered)
{
    int freed = 0;
    RequestHandOver<Request> handOver;

    // Taken by a block: no later block sees it, and the asker cannot take it
    // back; given up, it is kept until the block has answered it.
    auto taken = std::make_unique<Request> (freed);
    handOver.offer (taken.get());
    auto* const inBlock = handOver.take();
    EXPECT_EQ (inBlock, taken.get());
    EXPECT_EQ (handOver.take(), nullptr) << "a second block sees no request";
    EXPECT_FALSE (handOver.withdraw (taken.get()));
    handOver.retire (std::move (taken));
    handOver.freeAnswered();
    EXPECT_EQ (freed, 0) << "freed while a block holds it";
    EXPECT_EQ (handOver.retiredCount(), 1u);

    inBlock->answered = true;
    handOver.freeAnswered();
    EXPECT_EQ (freed, 1);
    EXPECT_EQ (handOver.retiredCount(), 0u);

    // Never taken: the asker takes it back and frees it itself; no block
    // gets it afterwards.
    auto untaken = std::make_unique<Request> (freed);
    handOver.offer (untaken.get());
    EXPECT_TRUE (handOver.withdraw (untaken.get()));
    EXPECT_EQ (handOver.take(), nullptr);
    untaken.reset();
    EXPECT_EQ (freed, 2);
}
