// A small blocking queue that hands chunks of audio from one stage of a run
// to the next (reading, processing, writing, each on its own thread). close()
// wakes every waiter: pop() then returns nothing once the queue is empty.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace gatecomp::cli {

template <class T>
class ChunkQueue {
public:
    void push(T value) {
        {
            const std::lock_guard<std::mutex> guard(mutex_);
            items_.push_back(std::move(value));
        }
        ready_.notify_one();
    }

    // The next item; nothing when the queue is closed and empty.
    std::optional<T> pop() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return closed_ || !items_.empty(); });
        if (items_.empty()) return std::nullopt;
        T value = std::move(items_.front());
        items_.pop_front();
        return value;
    }

    void close() {
        {
            const std::lock_guard<std::mutex> guard(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<T> items_;
    bool closed_ = false;
};

}  // namespace gatecomp::cli
