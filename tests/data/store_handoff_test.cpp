// The handoff of the current repository to the client that delivers into it.

#include <gtest/gtest.h>

#include "data/store/Handoff.h"
#include "support/AwaitTask.h"

using orvel::data::Handoff;

TEST(StoreHandoff, TakersGetTheCurrentReceiverAndWaitWhileThereIsNone) {
    auto handoff = std::make_shared<Handoff<int>>();
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);

    orvel::test::Watched<std::shared_ptr<int>> early(handoff->take());
    EXPECT_FALSE(early.done());
    handoff->offer(first);
    EXPECT_FALSE(early.done());  // resumed from the event loop, not inside the offering build
    ASSERT_TRUE(orvel::test::spinUntil([&] { return early.done(); }));
    EXPECT_EQ(early.get(), first);

    // A rebuild offers again: no failure, and later takers get the new one.
    handoff->offer(second);
    EXPECT_EQ(orvel::test::awaitTask(handoff->take()), second);
    handoff->withdraw(first);  // not current: nothing changes
    EXPECT_EQ(handoff->current(), second);

    handoff->withdraw(second);
    orvel::test::Watched<std::shared_ptr<int>> waiting(handoff->take());
    handoff->offer(first);
    handoff->withdraw(first);  // gone again before the event loop ran: keep waiting
    orvel::test::drainEvents();
    EXPECT_FALSE(waiting.done());
    handoff->offer(second);
    ASSERT_TRUE(orvel::test::spinUntil([&] { return waiting.done(); }));
    EXPECT_EQ(waiting.get(), second);
}
