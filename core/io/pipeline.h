// Handing work between the caller and one helper thread, both ways round.
// Pipeline: one producer thread ahead of the caller: items are made in order
// into a few slots and taken in the same order. A failure of the producer
// reaches the caller after the items made before it. Consumer: one consumer
// thread behind the caller: the caller hands items over in order and goes on
// making the next while the helper uses the last. Without threads (none to
// be had, or DEDEVURU_THREADS=1) the work is done on the caller's thread when
// it is asked for, so the results are the same either way.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>
#include <thread>
#include <vector>

namespace dedevuru {

// False when the environment variable DEDEVURU_THREADS is "1": everything
// then runs on the calling thread (tests use it to reach those paths).
inline bool HelperThreadsAllowed() {
    const char* v = std::getenv("DEDEVURU_THREADS");
    return !(v && std::string_view(v) == "1");
}

// The thread, lock and stop flag both kinds share.
class HelperThread {
public:
    bool Threaded() const { return worker_.joinable(); }

protected:
    HelperThread() = default;
    ~HelperThread() = default;
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Starts run on the helper thread; false when no thread is to be had.
    template <class Run>
    bool Start(Run run) {
        try {
            worker_ = std::thread(std::move(run));
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }
    // Tells the helper to stop and waits for it.
    void StopAndJoin() {
        if (!worker_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mu_);
            stop_ = true;
        }
        cv_.notify_all();
        worker_.join();
    }

    std::thread worker_;
    std::mutex mu_;
    std::condition_variable cv_;
    bool stop_ = false;
};

template <class Item>
class Pipeline : public HelperThread {
public:
    // Fills the item; returns false when it is the last one.
    using Produce = std::function<bool(Item&)>;

    // slots: how many items may be made ahead (at least 2 for a thread to
    // be used).
    // Without a thread, items are made on demand, one at a time, in the one
    // slot made then (items can be large).
    Pipeline(std::size_t slots, Produce produce)
        : slots_(slots >= 2 && HelperThreadsAllowed() ? slots : 1), produce_(std::move(produce)) {
        if (slots_.size() >= 2 && !Start([this] { Run(); })) slots_.resize(1);
    }
    ~Pipeline() { Stop(); }

    // The next item, or nullptr after the last. Rethrows what the producer
    // threw, once, in its place among the items. The item stays valid until
    // Release.
    Item* Next() {
        if (!Threaded()) {
            if (done_) return nullptr;
            Item& item = slots_[0];
            if (!produce_(item)) done_ = true;
            return &item;
        }
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [this] { return made_ > taken_ || done_; });
        if (made_ > taken_) return &slots_[taken_++ % slots_.size()];
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
        return nullptr;
    }

    // The next item if it is made already, else nullptr at once (then Next
    // tells whether one is still to come). Only with a thread: without one,
    // always nullptr, as items are made when Next asks for them.
    Item* TryNext() {
        if (!Threaded()) return nullptr;
        std::lock_guard<std::mutex> lock(mu_);
        return made_ > taken_ ? &slots_[taken_++ % slots_.size()] : nullptr;
    }

    // The item Next returned last is no longer used: its slot may be made
    // again.
    void Release() {
        if (!Threaded()) return;
        {
            std::lock_guard<std::mutex> lock(mu_);
            ++released_;
        }
        cv_.notify_all();
    }

    // Stops the producer (after the item it is making) and waits for it.
    void Stop() { StopAndJoin(); }

private:
    void Run() {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock<std::mutex> lock(mu_);
                cv_.wait(lock, [this] { return stop_ || made_ - released_ < slots_.size(); });
                if (stop_) return;
                index = made_;
            }
            bool more = false;
            std::exception_ptr failure;
            try {
                more = produce_(slots_[index % slots_.size()]);
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(mu_);
                if (failure) {
                    failure_ = failure;
                } else {
                    ++made_;
                }
                if (failure || !more) done_ = true;
            }
            cv_.notify_all();
            if (failure || !more) return;
        }
    }

    std::vector<Item> slots_;
    Produce produce_;
    std::size_t made_ = 0;      // items made
    std::size_t taken_ = 0;     // items handed to the consumer
    std::size_t released_ = 0;  // items the consumer is done with
    bool done_ = false;         // the last item is made, or the producer failed
    std::exception_ptr failure_;
};

template <class Item>
class Consumer : public HelperThread {
public:
    // Uses one item (on the helper thread, or on the caller's without one).
    using Consume = std::function<void(Item&)>;

    // The helper thread starts with the first hand-over, so work that never
    // fills an item costs no thread.
    explicit Consumer(Consume consume) : consume_(std::move(consume)) {}
    ~Consumer() { Stop(); }

    // Hands item over, swapping it with the previous item the helper has
    // finished with (so its storage is used again); without a helper, item
    // is consumed here. Rethrows, once, what consuming an earlier item threw.
    void Hand(Item& item) {
        if (!worker_.joinable() && !HelperThreadsAllowed()) {
            consume_(item);
            return;
        }
        Finish();
        {
            std::lock_guard<std::mutex> lock(mu_);
            std::swap(job_, item);
            busy_ = true;
        }
        if (worker_.joinable()) {
            cv_.notify_all();
            return;
        }
        if (!Start([this] { Run(); })) {
            // No thread to be had: consumed here.
            busy_ = false;
            std::swap(job_, item);
            consume_(item);
        }
    }

    // Hands item over as Hand does, but only when that needs no wait: false,
    // item untouched, while the helper is still busy with the last one.
    // Without a helper, item is consumed here.
    bool Offer(Item& item) {
        if (worker_.joinable()) {
            std::lock_guard<std::mutex> lock(mu_);
            if (busy_) return false;
        }
        Hand(item);  // the helper only ever goes from busy to idle: no wait
        return true;
    }

    // Waits until every item handed over is consumed; rethrows, once, what
    // consuming one threw. Afterwards the caller may touch what the helper
    // used.
    void Finish() {
        if (!worker_.joinable()) return;
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [this] { return !busy_; });
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }

    // Consumes what was handed over, then stops the helper and waits for it.
    void Stop() { StopAndJoin(); }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mu_);
        for (;;) {
            cv_.wait(lock, [this] { return busy_ || stop_; });
            if (!busy_) return;  // stopped with nothing left
            lock.unlock();
            std::exception_ptr failure;
            try {
                consume_(job_);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            if (failure) failure_ = failure;
            busy_ = false;
            cv_.notify_all();
        }
    }

    Consume consume_;
    Item job_;  // the item the helper uses
    bool busy_ = false;  // job_ is handed over and not yet consumed
    std::exception_ptr failure_;
};

}  // namespace dedevuru
