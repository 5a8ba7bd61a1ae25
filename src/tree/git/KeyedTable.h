#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zemlo::git {

// Values keyed by an object id (and what else tells them apart), one after another in one
// array, in the order added, found through an index of their numbers: a cache holds
// thousands of them, and a table of nodes would make each on its own and free each again
// at the end of the run. The index is open addressing, the next slot after a taken one, at
// most half the slots taken; Hash takes the id's first bytes, as good a hash as any already.
template <class Key, class Value, class Hash> class KeyedTable {
public:
    using Entry = std::pair<Key, Value>;

    const Value* find(const Key& key) const {
        if (slots_.empty())
            return nullptr;
        for (std::size_t at = start(key);; at = (at + 1) & mask()) {
            const std::uint32_t number = slots_[at];
            if (number == NONE)
                return nullptr;
            if (entries_[number].first == key)
                return &entries_[number].second;
        }
    }

    // The value of the key, replaced when it had one.
    void set(const Key& key, const Value& value) {
        if ((entries_.size() + 1) * 2 > slots_.size())
            makeSlots(entries_.size() + 1);
        for (std::size_t at = start(key);; at = (at + 1) & mask()) {
            std::uint32_t& number = slots_[at];
            if (number == NONE) {
                number = static_cast<std::uint32_t>(entries_.size());
                entries_.emplace_back(key, value);
                return;
            }
            if (entries_[number].first == key) {
                entries_[number].second = value;
                return;
            }
        }
    }

    // Adds those of more whose keys this lacks.
    void addMissing(const KeyedTable& more) {
        for (const auto& [key, value] : more.entries_) {
            if (find(key) == nullptr)
                set(key, value);
        }
    }

    // Room for so many values, made at once.
    void reserve(std::size_t values) {
        entries_.reserve(values);
        if (values * 2 > slots_.size())
            makeSlots(values);
    }

    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void swap(KeyedTable& other) {
        entries_.swap(other.entries_);
        slots_.swap(other.slots_);
    }

private:
    static constexpr std::uint32_t NONE = UINT32_MAX;
    static constexpr std::size_t FIRST_SLOTS = 64;

    std::size_t mask() const { return slots_.size() - 1; }
    std::size_t start(const Key& key) const { return Hash{}(key)&mask(); }

    // Slots for at least twice so many values, every value put in again.
    void makeSlots(std::size_t values) {
        std::size_t size = slots_.empty() ? FIRST_SLOTS : slots_.size();
        while (size < values * 2)
            size *= 2;
        slots_.assign(size, NONE);
        for (std::size_t number = 0; number < entries_.size(); ++number) {
            std::size_t at = start(entries_[number].first);
            while (slots_[at] != NONE)
                at = (at + 1) & mask();
            slots_[at] = static_cast<std::uint32_t>(number);
        }
    }

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_; // numbers into entries_, NONE for a free slot
};

} // namespace zemlo::git
