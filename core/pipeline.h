// One producer thread ahead of one consumer: items are made in order into a
// few slots and taken in the same order. A failure of the producer reaches
// the consumer after the items made before it. Without threads (none to be
// had, or DEDEVURU_THREADS=1) each item is made when it is asked for, so the
// consumer sees the same items either way.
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

template <class Item>
class Pipeline {
public:
    // Fills the item; returns false when it is the last one.
    using Produce = std::function<bool(Item&)>;

    // slots: how many items may be made ahead (at least 2 for a thread to
    // be used).
    Pipeline(std::size_t slots, Produce produce) : slots_(slots < 1 ? 1 : slots), produce_(std::move(produce)) {
        if (slots_.size() < 2 || !HelperThreadsAllowed()) return;
        try {
            worker_ = std::thread(&Pipeline::Run, this);
        } catch (const std::system_error&) {
            // No thread to be had: items are made on demand.
        }
    }
    ~Pipeline() { Stop(); }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    bool Threaded() const { return worker_.joinable(); }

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
    void Stop() {
        if (!worker_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mu_);
            stop_ = true;
        }
        cv_.notify_all();
        worker_.join();
    }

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
    std::thread worker_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::size_t made_ = 0;      // items made
    std::size_t taken_ = 0;     // items handed to the consumer
    std::size_t released_ = 0;  // items the consumer is done with
    bool done_ = false;         // the last item is made, or the producer failed
    bool stop_ = false;
    std::exception_ptr failure_;
};

}  // namespace dedevuru
