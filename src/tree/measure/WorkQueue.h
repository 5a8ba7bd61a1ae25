#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace zemlo {

// Hands items from one producer to several consumers. It holds at most `capacity` items,
// so that a producer faster than the consumers waits instead of filling memory. A run that
// cannot go on abandons the queue, so that nobody waits on it any more.
template <class Item> class WorkQueue {
public:
    explicit WorkQueue(std::size_t capacity) : capacity_(capacity) {}

    // False, with the item dropped, once the queue is abandoned.
    [[nodiscard]] bool push(Item item) {
        std::unique_lock lock(mutex_);
        roomFreed_.wait(lock, [&] { return abandoned_ || items_.size() < capacity_; });
        if (abandoned_)
            return false;
        items_.push_back(std::move(item));
        lock.unlock();
        itemAdded_.notify_one();
        return true;
    }

    // No more items will come; consumers get what is left, then nothing.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        itemAdded_.notify_all();
    }

    // Nothing more is handed over or taken: what is queued is dropped, and a producer or
    // consumer waiting is let go at once.
    void abandon() {
        {
            std::lock_guard lock(mutex_);
            abandoned_ = true;
            items_.clear();
        }
        itemAdded_.notify_all();
        roomFreed_.notify_all();
    }

    // The next item, waiting for one; empty once the queue is closed and drained, or
    // abandoned.
    std::optional<Item> pop() {
        std::unique_lock lock(mutex_);
        itemAdded_.wait(lock, [&] { return closed_ || abandoned_ || !items_.empty(); });
        if (abandoned_ || items_.empty())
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
    bool abandoned_ = false;
};

} // namespace zemlo
