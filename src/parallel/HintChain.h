#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace zemlo {

// What the chunks just looked over say of the state that the chunks after them begin in,
// told by the threads that classified them, in any order. The hint that the run publishes
// is as old as the chunks it holds ahead, and where the state changes in nearly every
// chunk, as the delimiter of assembler does, a worker guesses better from the chunks right
// before its own: the nearest of them that named a hint of its own names it for the chunks
// after it, and one that named none passes on what it began with. Each chunk is told once
// it is classified; the chain keeps the last `chunksHeld` of them.
template <class Hint> class HintChain {
public:
    // first: what the first chunk begins with.
    HintChain(std::size_t chunksHeld, Hint first) : entries_(chunksHeld), first_(first) {}

    // What the chunk's lines name for those after it, or nullopt for nothing: they pass on
    // what they began with. A chunk that was not classified is told as unknown.
    void tell(std::uint64_t chunk, bool known, std::optional<Hint> named) {
        std::lock_guard lock(mutex_);
        entries_[indexOf(chunk)] = {chunk, known, named};
    }

    // The hint that the chunks before this one name for it, when every one of them back to
    // the nearest that named one, or back to the start of the file, has been told and is
    // still held.
    std::optional<Hint> hintFor(std::uint64_t chunk) const {
        std::lock_guard lock(mutex_);
        for (std::uint64_t back = 1; back < entries_.size(); ++back) {
            if (back > chunk)
                return first_;
            const Entry& entry = entries_[indexOf(chunk - back)];
            if (entry.chunk != chunk - back || !entry.known)
                return std::nullopt;
            if (entry.named)
                return entry.named;
        }
        return std::nullopt;
    }

private:
    struct Entry {
        std::uint64_t chunk = ~std::uint64_t{0}; // none yet: no chunk has this number
        bool known = false;
        std::optional<Hint> named;
    };

    std::size_t indexOf(std::uint64_t chunk) const {
        return static_cast<std::size_t>(chunk % entries_.size());
    }

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    Hint first_;
};

} // namespace zemlo
