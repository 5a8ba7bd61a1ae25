#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <git2.h>
#include <optional>
#include <vector>

namespace zemlo::git {

// A number for each of a set of object ids, in one array: a history meets thousands of
// trees, and a table of nodes would make and free one for each. An id's first bytes are as
// good a hash as any already. Open addressing, the next slot after a taken one, at most
// half the slots taken.
class ObjectIdTable {
public:
    static constexpr std::uint32_t NONE = UINT32_MAX;

    // The number of the id, NONE when it has none.
    std::uint32_t find(const git_oid& id) const {
        if (slots_.empty())
            return NONE;
        for (std::size_t at = start(id);; at = (at + 1) & mask()) {
            const Slot& slot = slots_[at];
            if (slot.number == NONE)
                return NONE;
            if (same(slot.id, id))
                return slot.number;
        }
    }
    bool contains(const git_oid& id) const { return find(id) != NONE; }

    // Gives the id that number unless it has one; true when it had none. Number is not NONE.
    bool insert(const git_oid& id, std::uint32_t number = 0) {
        if ((size_ + 1) * 2 > slots_.size())
            grow();
        for (std::size_t at = start(id);; at = (at + 1) & mask()) {
            Slot& slot = slots_[at];
            if (slot.number == NONE) {
                slot = {id, number};
                ++size_;
                return true;
            }
            if (same(slot.id, id))
                return false;
        }
    }

    std::size_t size() const { return size_; }

private:
    struct Slot {
        git_oid id{};
        std::uint32_t number = NONE;
    };

    static bool same(const git_oid& one, const git_oid& other) {
        return std::memcmp(one.id, other.id, GIT_OID_RAWSZ) == 0;
    }
    std::size_t mask() const { return slots_.size() - 1; }
    std::size_t start(const git_oid& id) const {
        std::size_t hash = 0;
        std::memcpy(&hash, id.id, sizeof hash);
        return hash & mask();
    }
    void grow() {
        std::vector<Slot> old(slots_.empty() ? FIRST_SLOTS : slots_.size() * 2);
        old.swap(slots_);
        size_ = 0;
        for (const Slot& slot : old) {
            if (slot.number != NONE)
                insert(slot.id, slot.number);
        }
    }

    static constexpr std::size_t FIRST_SLOTS = 64;
    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

} // namespace zemlo::git
