#include "tree/git/LineDiff.h"

#include "tree/git/LineSearch.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace zemlo::git {
namespace {

// A line matched this often in the other version (or the square root of its version's
// lines, if fewer) is matched many times.
constexpr LineIndex MANY_MATCHES_MOST = 1024;
// How far around a line matched many times a run of matchless lines is looked for.
constexpr LineIndex MATCHLESS_RUN_WINDOW = 100;
// A line matched many times is set aside where it stands among matchless lines, more than
// one in this many of the run around it.
constexpr LineIndex MATCHLESS_RUN_SHARE = 4;
// A guess at the lines of some bytes, for the room of their kinds.
constexpr std::size_t TYPICAL_LINE_BYTES = 16;
// The slots that the kinds of lines are first looked up in, a power of two.
constexpr std::size_t FIRST_SLOTS = 256;

LineIndex roughSquareRoot(LineIndex n) {
    LineIndex root = 1;
    for (; n > 0; n >>= 2)
        root <<= 1;
    return root;
}

template <class Word> Word loadWord(const char* bytes) {
    Word word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// A hash of a line's bytes, eight at a time. The last word is read whole, overlapping the
// one before, and a short line in two overlapping halves, so that no word is put together
// byte by byte on the stack and read back at once, which stalls the processor.
std::uint64_t lineHash(std::string_view line) {
    constexpr std::uint64_t MULTIPLIER = 0x9e3779b97f4a7c15;
    const auto mix = [](std::uint64_t hash, std::uint64_t word) {
        return std::rotl((hash ^ word) * MULTIPLIER, 29);
    };
    const char* bytes = line.data();
    const std::size_t size = line.size();
    std::uint64_t hash = size * MULTIPLIER;
    if (size >= sizeof(std::uint64_t)) {
        for (std::size_t at = 0; at + sizeof(std::uint64_t) < size; at += sizeof(std::uint64_t))
            hash = mix(hash, loadWord<std::uint64_t>(bytes + at));
        hash = mix(hash, loadWord<std::uint64_t>(bytes + size - sizeof(std::uint64_t)));
    } else if (size >= sizeof(std::uint32_t)) {
        hash = mix(hash,
                   loadWord<std::uint32_t>(bytes) |
                       std::uint64_t{loadWord<std::uint32_t>(bytes + size - sizeof(std::uint32_t))}
                           << 32);
    } else if (size > 0) {
        const auto byte = [&](std::size_t at) {
            return std::uint64_t{static_cast<unsigned char>(bytes[at])};
        };
        hash = mix(hash, byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16);
    }
    return hash ^ (hash >> 32);
}

// Gives each distinct line a kind, the same in both versions, and counts how often each
// kind stands in each version.
class LineKinds {
public:
    void read(std::string_view bytes, DiffSide& side, bool isOld) {
        side.kinds.reserve(bytes.size() / TYPICAL_LINE_BYTES);
        while (!bytes.empty()) {
            const std::size_t end = std::min(bytes.find('\n'), bytes.size() - 1) + 1;
            side.kinds.push_back(kindOf(bytes.substr(0, end), isOld));
            bytes.remove_prefix(end);
        }
        side.marks.assign(side.kinds.size() + 2, 0);
    }
    // How often each kind stands in the old version, and in the new one.
    const std::vector<LineIndex>& inOld() const { return inOld_; }
    const std::vector<LineIndex>& inNew() const { return inNew_; }

private:
    std::uint32_t kindOf(std::string_view line, bool isOld) {
        const std::uint64_t hash = lineHash(line);
        std::size_t slot = hash & (slots_.size() - 1);
        for (; slots_[slot] != 0; slot = (slot + 1) & (slots_.size() - 1)) {
            const std::uint32_t kind = slots_[slot] - 1;
            if (hashes_[kind] == hash && texts_[kind] == line)
                return count(kind, isOld);
        }
        const auto kind = static_cast<std::uint32_t>(texts_.size());
        slots_[slot] = kind + 1;
        texts_.push_back(line);
        hashes_.push_back(hash);
        inOld_.push_back(0);
        inNew_.push_back(0);
        if (2 * texts_.size() > slots_.size())
            grow();
        return count(kind, isOld);
    }
    std::uint32_t count(std::uint32_t kind, bool isOld) {
        ++(isOld ? inOld_ : inNew_)[kind];
        return kind;
    }
    // Twice the slots, so that at most half are taken.
    void grow() {
        slots_.assign(2 * slots_.size(), 0);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t kind = 0; kind < hashes_.size(); ++kind) {
            std::size_t slot = hashes_[kind] & mask;
            while (slots_[slot] != 0)
                slot = (slot + 1) & mask;
            slots_[slot] = static_cast<std::uint32_t>(kind + 1);
        }
    }

    std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(FIRST_SLOTS); // kind + 1, or 0
    std::vector<std::string_view> texts_;
    std::vector<std::uint64_t> hashes_;
    std::vector<LineIndex> inOld_;
    std::vector<LineIndex> inNew_;
};

// What a line's matches in the other version make of it.
enum class Matches : std::uint8_t { None, Some, Many };

// The lines from first to last by their matches, and the runs they stand in: a line
// matched many times that stands among enough matchless lines, in the runs of lines
// without a single match on each side of it, is set aside.
class MatchRuns {
public:
    MatchRuns(std::vector<Matches> matches, LineIndex first, LineIndex last)
        : matches_(std::move(matches)), first_(first), last_(last) {
        const auto count = static_cast<std::size_t>(last - first + 1);
        matchlessUpTo_.assign(count + 1, 0);
        someBefore_.assign(count, first - 1);
        someAfter_.assign(count, last + 1);
        for (LineIndex n = first, some = first - 1; n <= last; ++n) {
            someBefore_[at(n)] = some;
            matchlessUpTo_[at(n) + 1] = matchlessUpTo_[at(n)] + (of(n) == Matches::None ? 1 : 0);
            if (of(n) == Matches::Some)
                some = n;
        }
        for (LineIndex n = last, some = last + 1; n >= first; --n) {
            someAfter_[at(n)] = some;
            if (of(n) == Matches::Some)
                some = n;
        }
    }

    Matches of(LineIndex line) const { return matches_[static_cast<std::size_t>(line)]; }

    // Whether a line matched many times has matchless lines before it and after it, within
    // MATCHLESS_RUN_WINDOW lines, and more than one in MATCHLESS_RUN_SHARE of the runs.
    bool amongMatchless(LineIndex line) const {
        const LineIndex from =
            std::max({first_, line - MATCHLESS_RUN_WINDOW, someBefore_[at(line)] + 1});
        const LineIndex matchlessBefore = matchless(from, line);
        if (matchlessBefore == 0)
            return false;
        const LineIndex to =
            std::min({last_, line + MATCHLESS_RUN_WINDOW, someAfter_[at(line)] - 1});
        const LineIndex matchlessAfter = matchless(line + 1, to + 1);
        if (matchlessAfter == 0)
            return false;
        const LineIndex matchlessAll = matchlessBefore + matchlessAfter;
        // Each side's count of many-matched lines takes in this one.
        const LineIndex many = (to - from + 2) - matchlessAll;
        return many * MATCHLESS_RUN_SHARE < many + matchlessAll;
    }

private:
    std::size_t at(LineIndex line) const { return static_cast<std::size_t>(line - first_); }
    LineIndex matchless(LineIndex from, LineIndex to) const {
        return matchlessUpTo_[at(to)] - matchlessUpTo_[at(from)];
    }

    std::vector<Matches> matches_; // of every line of the version
    LineIndex first_;
    LineIndex last_;
    std::vector<LineIndex> matchlessUpTo_;
    std::vector<LineIndex> someBefore_; // the nearest line matched some times, or first - 1
    std::vector<LineIndex> someAfter_;  // likewise after, or last + 1
};

// Leaves to the search the lines from first to last that it needs; the others are changed.
void chooseSearched(DiffSide& side, LineIndex first, LineIndex last,
                    const std::vector<LineIndex>& inOther) {
    if (first > last)
        return;
    const LineIndex many = std::min(roughSquareRoot(side.lines()), MANY_MATCHES_MOST);
    std::vector<Matches> matches;
    matches.assign(side.kinds.size(), Matches::None);
    for (LineIndex n = first; n <= last; ++n) {
        const LineIndex found = inOther[side.kinds[static_cast<std::size_t>(n)]];
        matches[static_cast<std::size_t>(n)] =
            found == 0 ? Matches::None : (found >= many ? Matches::Many : Matches::Some);
    }
    const MatchRuns runs(std::move(matches), first, last);
    side.searched.reserve(static_cast<std::size_t>(last - first + 1));
    side.searchedKinds.reserve(static_cast<std::size_t>(last - first + 1));
    for (LineIndex n = first; n <= last; ++n) {
        const Matches match = runs.of(n);
        if (match == Matches::Some || (match == Matches::Many && !runs.amongMatchless(n))) {
            side.searched.push_back(n);
            side.searchedKinds.push_back(side.kinds[static_cast<std::size_t>(n)]);
        } else {
            side.setChanged(n, true);
        }
    }
}

// A group of changed lines from start up to end; an empty one stands before start.
struct Group {
    LineIndex start;
    LineIndex end;
};

class Groups {
public:
    explicit Groups(DiffSide& side) : side_(side) {
        while (side_.changed(group.end))
            ++group.end;
    }

    bool next() {
        if (group.end == side_.lines())
            return false;
        group.start = group.end + 1;
        for (group.end = group.start; side_.changed(group.end); ++group.end) {
        }
        return true;
    }
    bool previous() {
        if (group.start == 0)
            return false;
        group.end = group.start - 1;
        for (group.start = group.end; side_.changed(group.start - 1); --group.start) {
        }
        return true;
    }
    // Slides the group a line down, or up, where the line it leaves is the one it takes,
    // taking in a group that it meets.
    bool slideDown() {
        if (group.end >= side_.lines() || kind(group.start) != kind(group.end))
            return false;
        side_.setChanged(group.start++, false);
        side_.setChanged(group.end++, true);
        while (side_.changed(group.end))
            ++group.end;
        return true;
    }
    bool slideUp() {
        if (group.start <= 0 || kind(group.start - 1) != kind(group.end - 1))
            return false;
        side_.setChanged(--group.start, true);
        side_.setChanged(--group.end, false);
        while (side_.changed(group.start - 1))
            --group.start;
        return true;
    }
    bool empty() const { return group.start == group.end; }

    Group group{0, 0};

private:
    std::uint32_t kind(LineIndex line) const { return side_.kinds[static_cast<std::size_t>(line)]; }
    DiffSide& side_;
};

// Slides each group of side's changed lines as far down as it goes, merging those it
// meets, unless it can line up with a group of the other's, the lowest such place.
void slideGroups(DiffSide& side, DiffSide& other) {
    Groups mine(side);
    Groups theirs(other);
    do {
        if (mine.empty())
            continue;
        LineIndex size = 0;
        LineIndex earliestEnd = 0;
        LineIndex endLinedUp = -1;
        do {
            size = mine.group.end - mine.group.start;
            endLinedUp = -1;
            while (mine.slideUp())
                theirs.previous();
            earliestEnd = mine.group.end;
            if (!theirs.empty())
                endLinedUp = mine.group.end;
            while (mine.slideDown()) {
                theirs.next();
                if (!theirs.empty())
                    endLinedUp = mine.group.end;
            }
        } while (size != mine.group.end - mine.group.start);
        if (mine.group.end != earliestEnd && endLinedUp != -1) {
            while (theirs.empty()) {
                mine.slideUp();
                theirs.previous();
            }
        }
    } while (mine.next() && theirs.next());
}

} // namespace

std::vector<LineEdit> lineEdits(std::string_view before, std::string_view after) {
    DiffSide old;
    DiffSide now;
    {
        LineKinds kinds;
        kinds.read(before, old, true);
        kinds.read(after, now, false);
        // The lines that both versions start and end with are left out of the search.
        LineIndex head = 0;
        const LineIndex shorter = std::min(old.lines(), now.lines());
        while (head < shorter && old.kinds[static_cast<std::size_t>(head)] ==
                                     now.kinds[static_cast<std::size_t>(head)])
            ++head;
        LineIndex tail = 0;
        while (tail < shorter - head &&
               old.kinds[static_cast<std::size_t>(old.lines() - tail - 1)] ==
                   now.kinds[static_cast<std::size_t>(now.lines() - tail - 1)])
            ++tail;
        chooseSearched(old, head, old.lines() - tail - 1, kinds.inNew());
        chooseSearched(now, head, now.lines() - tail - 1, kinds.inOld());
    }
    searchChanges(old, now);
    slideGroups(old, now);
    slideGroups(now, old);
    std::vector<LineEdit> edits;
    for (LineIndex oldEnd = old.lines(), newEnd = now.lines(); oldEnd > 0 || newEnd > 0;
         --oldEnd, --newEnd) {
        if (!old.changed(oldEnd - 1) && !now.changed(newEnd - 1))
            continue;
        LineIndex oldStart = oldEnd;
        while (old.changed(oldStart - 1))
            --oldStart;
        LineIndex newStart = newEnd;
        while (now.changed(newStart - 1))
            --newStart;
        edits.push_back(
            {static_cast<std::size_t>(oldStart), static_cast<std::size_t>(oldEnd - oldStart),
             static_cast<std::size_t>(newStart), static_cast<std::size_t>(newEnd - newStart)});
        oldEnd = oldStart;
        newEnd = newStart;
    }
    std::reverse(edits.begin(), edits.end());
    return edits;
}

} // namespace zemlo::git
