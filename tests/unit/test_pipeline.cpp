// The producer/consumer helper, with a helper thread and without one
// (DEDEVURU_THREADS=1 runs this whole program without).
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/io/pipeline.h"

namespace dedevuru {
namespace {

struct Item {
    int value = -1;
};

// Takes every item, releasing each before the next, as the readers do.
std::vector<int> Drain(Pipeline<Item>& pipe) {
    std::vector<int> seen;
    while (Item* item = pipe.Next()) {
        seen.push_back(item->value);
        pipe.Release();
    }
    return seen;
}

TEST(Pipeline, ItemsArriveInOrderWhateverTheSlots) {
    for (std::size_t slots : {1u, 2u, 3u, 8u}) {
        int made = 0;
        Pipeline<Item> pipe(slots, [&made](Item& item) {
            item.value = made * made;
            return ++made < 6;
        });
        EXPECT_EQ(Drain(pipe), (std::vector<int>{0, 1, 4, 9, 16, 25})) << slots;
        EXPECT_EQ(pipe.Next(), nullptr);
    }
}

TEST(Pipeline, AFailureComesAfterTheItemsMadeBeforeIt) {
    int made = 0;
    Pipeline<Item> pipe(3, [&made](Item& item) {
        if (made == 2) throw std::runtime_error("disk gone");
        item.value = 10 + made++;
        return true;
    });
    std::vector<int> seen;
    try {
        while (Item* item = pipe.Next()) {
            seen.push_back(item->value);
            pipe.Release();
        }
        ADD_FAILURE() << "no failure arrived";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "disk gone");
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 11}));
}

TEST(Pipeline, StoppingEarlyEndsTheProducer) {
    // An endless producer: destroying the pipeline after two items must
    // stop it, whether or not a thread runs it.
    int made = 0;
    {
        Pipeline<Item> pipe(2, [&made](Item& item) {
            item.value = made++;
            return true;
        });
        ASSERT_NE(pipe.Next(), nullptr);
        pipe.Release();
        Item* second = pipe.Next();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->value, 1);
    }
    EXPECT_LE(made, 4);  // at most the slots ahead of what was taken
}

TEST(Pipeline, TheSwitchDecidesOnAThread) {
    const char* v = std::getenv("DEDEVURU_THREADS");
    const bool single = v && std::string(v) == "1";
    Pipeline<Item> pipe(2, [](Item&) { return false; });
    EXPECT_EQ(pipe.Threaded(), !single);
}

TEST(Consumer, ItemsAreConsumedInOrderAndTheirStorageComesBack) {
    std::vector<int> used;
    {
        Consumer<std::vector<int>> helper([&used](std::vector<int>& item) {
            used.insert(used.end(), item.begin(), item.end());
            item.clear();
        });
        std::vector<int> item;
        for (int i = 0; i < 5; ++i) {
            item.assign({i, i * 10});
            helper.Hand(item);
            EXPECT_TRUE(item.empty()) << i;  // a consumed item, or the fresh one
        }
        helper.Finish();
        EXPECT_EQ(used, (std::vector<int>{0, 0, 1, 10, 2, 20, 3, 30, 4, 40}));
    }
}

TEST(Consumer, AFailureReachesTheCallerOnce) {
    int consumed = 0;
    Consumer<Item> helper([&consumed](Item& item) {
        if (item.value == 2) throw std::runtime_error("disk full");
        ++consumed;
    });
    Item item;
    std::string failure;
    int handed = 0;
    try {
        for (; handed < 6; ++handed) {
            item.value = handed;
            helper.Hand(item);
        }
        helper.Finish();
    } catch (const std::runtime_error& e) {
        failure = e.what();
    }
    EXPECT_EQ(failure, "disk full");
    EXPECT_EQ(consumed, 2);
    // With a helper the failure arrives at the next hand-over; without one at
    // its own.
    EXPECT_EQ(handed, helper.Threaded() ? 3 : 2);
    EXPECT_NO_THROW(helper.Finish());  // reported once
}

TEST(Consumer, StoppingConsumesWhatWasHandedOver) {
    int consumed = 0;
    {
        Consumer<Item> helper([&consumed](Item&) { ++consumed; });
        Item item;
        helper.Hand(item);
        helper.Hand(item);
    }
    EXPECT_EQ(consumed, 2);
}

// TryNext never waits: nothing while the producer is held at a gate, the
// item once it is made, then the rest in order through Next. Without a
// thread nothing is made ahead, so it has nothing to give.
TEST(Pipeline, TryNextWaitsForNothing) {
    std::mutex gate;
    std::unique_lock<std::mutex> closed(gate);
    int made = 0;
    Pipeline<Item> pipe(3, [&](Item& item) {
        std::lock_guard<std::mutex> pass(gate);
        item.value = 100 + made;
        return ++made < 3;
    });
    if (!pipe.Threaded()) {
        closed.unlock();
        EXPECT_EQ(pipe.TryNext(), nullptr);
        EXPECT_EQ(Drain(pipe), (std::vector<int>{100, 101, 102}));
        return;
    }
    EXPECT_EQ(pipe.TryNext(), nullptr);  // the producer waits at the gate
    closed.unlock();
    Item* first = nullptr;
    while (!(first = pipe.TryNext())) std::this_thread::yield();
    EXPECT_EQ(first->value, 100);
    pipe.Release();
    EXPECT_EQ(Drain(pipe), (std::vector<int>{101, 102}));
    EXPECT_EQ(pipe.TryNext(), nullptr);
}

// Offer never waits: while the helper is busy it refuses and leaves the item
// as it is; once the helper is free it hands over as Hand does.
TEST(Consumer, AnOfferWaitsForNothing) {
    std::mutex gate;
    std::vector<int> used;
    std::unique_lock<std::mutex> closed(gate);
    Consumer<Item> helper([&](Item& item) {
        std::lock_guard<std::mutex> pass(gate);
        used.push_back(item.value);
    });
    Item item;
    item.value = 1;
    if (!HelperThreadsAllowed()) {
        closed.unlock();
        EXPECT_TRUE(helper.Offer(item));  // consumed here, at once
        EXPECT_EQ(used, std::vector<int>{1});
        return;
    }
    EXPECT_TRUE(helper.Offer(item));  // the helper starts and waits at the gate
    item.value = 2;
    EXPECT_FALSE(helper.Offer(item));
    EXPECT_EQ(item.value, 2);
    closed.unlock();
    helper.Finish();
    EXPECT_TRUE(helper.Offer(item));
    helper.Finish();
    EXPECT_EQ(used, (std::vector<int>{1, 2}));
}

TEST(Consumer, TheSwitchDecidesOnAThread) {
    const char* v = std::getenv("DEDEVURU_THREADS");
    const bool single = v && std::string(v) == "1";
    Consumer<Item> helper([](Item&) {});
    Item item;
    helper.Hand(item);
    EXPECT_EQ(helper.Threaded(), !single);
}

}  // namespace
}  // namespace dedevuru
