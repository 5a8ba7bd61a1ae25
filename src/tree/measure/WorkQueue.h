#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace zemlo {

// Hands items from one producer to several consumers. It holds at most `capacity` items,
// so that a producer faster than the consumers waits instead of filling memory.
template <class Item> class WorkQueue {
public:
    explicit WorkQueue(std::size_t capacity) : capacity_(capacity) {}

    void push(Item item) {
        std::unique_lock lock(mutex_);
        roomFreed_.wait(lock, [&] { return items_.size() < capacity_; });
        items_.push_back(std::move(item));
        lock.unlock();
        itemAdded_.notify_one();
    }

    // No more items will come; consumers get what is left, then nothing.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        itemAdded_.notify_all();
    }

    // The next item, waiting for one; empty once the queue is closed and drained.
    std::optional<Item> pop() {
        std::unique_lock lock(mutex_);
        itemAdded_.wait(lock, [&] { return closed_ || !items_.empty(); });
        if (items_.empty())
            return std::nullopt;
        Item item = std::move(items_.front());
        items_.pop_front();
        lock.unlock();
        roomFreed_.notify_one();
        return item;
    }

private:
    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable itemAdded_;
    std::condition_variable roomFreed_;
    std::deque<Item> items_;
    bool closed_ = false;
};

} // namespace zemlo
