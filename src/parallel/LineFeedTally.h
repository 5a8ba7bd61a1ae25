#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace zemlo {

// The line feeds of a file's chunks, counted by the threads that read them, in any order,
// and summed in file order as soon as every chunk before a point has been counted. So a
// thread can tell how many line feeds come before its chunk without waiting for the chunks
// ahead of it to be classified. The tally keeps the last `chunksHeld` chunks counted; each
// chunk is counted before any chunk that many places after it.
class LineFeedTally {
public:
    explicit LineFeedTally(std::size_t chunksHeld) : entries_(chunksHeld) {}

    void count(std::uint64_t chunk, std::uint64_t lineFeeds) {
        std::lock_guard lock(mutex_);
        entries_[indexOf(chunk)] = {chunk, lineFeeds, 0};
        // Every chunk before summedUpTo_ has been counted and knows its sum.
        while (entries_[indexOf(summedUpTo_)].chunk == summedUpTo_) {
            Entry& next = entries_[indexOf(summedUpTo_)];
            next.lineFeedsBefore = lineFeedsBefore_;
            lineFeedsBefore_ += next.lineFeeds;
            ++summedUpTo_;
        }
    }

    // The line feeds in all chunks before this one, once they have all been counted.
    std::optional<std::uint64_t> lineFeedsBefore(std::uint64_t chunk) const {
        std::lock_guard lock(mutex_);
        const Entry& entry = entries_[indexOf(chunk)];
        if (entry.chunk != chunk || chunk >= summedUpTo_)
            return std::nullopt;
        return entry.lineFeedsBefore;
    }

private:
    struct Entry {
        std::uint64_t chunk = ~std::uint64_t{0}; // none yet: no chunk has this number
        std::uint64_t lineFeeds = 0;
        std::uint64_t lineFeedsBefore = 0;
    };

    std::size_t indexOf(std::uint64_t chunk) const {
        return static_cast<std::size_t>(chunk % entries_.size());
    }

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::uint64_t summedUpTo_ = 0;
    std::uint64_t lineFeedsBefore_ = 0;
};

} // namespace zemlo
