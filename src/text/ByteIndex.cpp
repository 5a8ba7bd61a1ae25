#include "text/ByteIndex.h"

#include "text/IndexKernels.h"

#include <algorithm>
#include <atomic>

namespace zemlo {
namespace {

using index_kernels::Keys;
using index_kernels::Words;

// Indexes a block word by word, whole words with indexWhole and the tail byte by byte,
// and hands each word's bits to store, in order; returns the store. Inlined into each
// kernel's own function, so that the compiler may use that kernel's instructions in the
// loop. The store is taken and given back by value: a local of the loop, it keeps what it
// carries from word to word in registers, where the words it writes cannot alias it.
template <class Store, class IndexWhole>
[[gnu::always_inline]] inline Store indexWords(std::string_view block, const Keys& keys,
                                               Store store, IndexWhole indexWhole) {
    // A whole word is read one byte past its end, for a CR's line feed and a pair's end.
    const std::size_t size = block.size();
    const std::size_t wholeWords = size < 1 ? 0 : (size - 1) / 64;
    std::size_t w = 0;
    for (; w < wholeWords; ++w)
        store(w, indexWhole(block.data() + 64 * w, keys));
    for (; 64 * w < size; ++w) {
        const std::size_t available = size - 64 * w;
        store(w, index_kernels::indexBytes<Store::WITH_EXTRAS>(
                     block.data() + 64 * w, std::min<std::size_t>(available, 64), available, keys));
    }
    return store;
}

#if defined(ZEMLO_WIDE_KERNELS)
template <class Store>
[[gnu::target("avx2")]] Store indexWordsAvx2(std::string_view block, const Keys& keys,
                                             Store store) {
    return indexWords(block, keys, store,
                      index_kernels::IndexSixtyFour<index_kernels::Avx2, Store::WITH_EXTRAS>{});
}

template <class Store>
[[gnu::target("avx512f,avx512bw")]] Store indexWordsAvx512(std::string_view block, const Keys& keys,
                                                           Store store) {
    return indexWords(block, keys, store,
                      index_kernels::IndexSixtyFour<index_kernels::Avx512, Store::WITH_EXTRAS>{});
}
#endif

ByteIndex::Kernel fastestKernel() {
#if defined(ZEMLO_WIDE_KERNELS)
    if (__builtin_cpu_supports("avx512bw"))
        return ByteIndex::Kernel::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return ByteIndex::Kernel::Avx2;
#endif
#if defined(__SSE2__)
    return ByteIndex::Kernel::Sse2;
#else
    return ByteIndex::Kernel::Scalar;
#endif
}

std::unique_ptr<std::uint64_t[]> wordsFor(std::size_t capacity) {
    return std::make_unique_for_overwrite<std::uint64_t[]>((capacity + 63) / 64);
}

std::atomic<ByteIndex::Kernel>& chosenKernel() {
    static std::atomic<ByteIndex::Kernel> kernel{fastestKernel()};
    return kernel;
}

// Each line's first event, found word by word as the words are indexed, in order: its
// first byte that is not a blank, or its line feed when it holds blanks only. It is where
// a carry started at the line's first byte stops: adding the line starts to the blanks
// runs each carry through the blanks up to the first position that is not one, and keeping
// the events of the sum drops the blanks that no carry reached. An example, bits lowest
// position first, so that carries run to the right; "." is a blank, "|" a line feed:
//
//     bytes           . . x y | . z | . . |
//     blanks          1 1 0 0 0 1 0 0 1 1 0
//     starts          1 0 0 0 0 1 0 0 1 0 0   the block's start, and after each "|"
//     blanks + starts 0 0 1 0 0 0 1 0 0 0 1   each carry stops at its line's first event
//     events & sum    0 0 1 0 0 0 1 0 0 0 1   "x", "z", and the line feed of a blank line
//
// A line that begins with its event takes the start bit itself, with no carry. A carry
// out of bit 63 goes on into the next word, as does a start after a line feed in bit 63;
// a CR before a line feed counts as a blank, as reading drops it. Along the way it sees
// whether a line that ends in the block is long.
class FirstEvents {
public:
    // The first events of word w, whose blanks include its dropped CRs.
    std::uint64_t next(std::size_t w, std::uint64_t lineFeeds, std::uint64_t blanks) {
        const std::uint64_t starts = (lineFeeds << 1) | startAtNextWord_;
        startAtNextWord_ = lineFeeds >> 63;
        std::uint64_t sum = 0;
        std::uint64_t withCarry = 0;
        const bool carried = __builtin_add_overflow(blanks, starts, &sum);
        const bool carriedOn = __builtin_add_overflow(sum, carry_, &withCarry);
        carry_ = carried || carriedOn ? 1 : 0;
        // Only the first line that ends in a word can be long; the others began in it.
        if (lineFeeds != 0) {
            const std::size_t firstEnd =
                64 * w + static_cast<std::size_t>(std::countr_zero(lineFeeds));
            holdsLongLine_ = holdsLongLine_ ||
                             firstEnd - lineStart_ >= static_cast<std::size_t>(MAX_PIECE_LENGTH);
            lineStart_ = 64 * w + 64 - static_cast<std::size_t>(std::countl_zero(lineFeeds));
        }
        return ~blanks & withCarry;
    }
    bool holdsLongLine() const { return holdsLongLine_; }

private:
    std::uint64_t startAtNextWord_ = 1; // the block begins a line
    std::uint64_t carry_ = 0;
    std::size_t lineStart_ = 0;
    bool holdsLongLine_ = false;
};

// Where the words of an index go, with what they carry from one to the next.
template <bool EXTRAS> struct WordStore {
    static constexpr bool WITH_EXTRAS = EXTRAS;

    std::uint64_t* lineFeeds;
    std::uint64_t* keyBytes;
    std::uint64_t* blanks;
    std::uint64_t* firstEvents;
    std::uint64_t* secondKeyBytes; // with extras only
    std::uint64_t* pairs;          // with extras only
    FirstEvents events{};
    // Found in a local and stored once: several threads each build an index of their own,
    // and their members may share a cache line with another thread's.
    bool holdsControlBytes = false;

    void operator()(std::size_t w, const Words& found) {
        const std::uint64_t blanksOfWord = found.blanks | found.droppedReturns;
        lineFeeds[w] = found.lineFeeds;
        keyBytes[w] = found.keyBytes;
        blanks[w] = blanksOfWord;
        firstEvents[w] = events.next(w, found.lineFeeds, blanksOfWord);
        if constexpr (WITH_EXTRAS) {
            secondKeyBytes[w] = found.secondKeyBytes;
            pairs[w] = found.pairs;
        }
        holdsControlBytes = holdsControlBytes || found.controlBytes;
    }
};

} // namespace

// Each kernel's instructions are a part of those of every kernel after it.
bool ByteIndex::kernelAvailable(Kernel kernel) {
    return kernel <= fastestKernel();
}

bool ByteIndex::useKernel(Kernel kernel) {
    if (!kernelAvailable(kernel))
        return false;
    chosenKernel().store(kernel, std::memory_order_relaxed);
    return true;
}

ByteIndex::Kernel ByteIndex::kernelInUse() {
    return chosenKernel().load(std::memory_order_relaxed);
}

ByteIndex::ByteIndex(char keyByte, std::size_t capacity)
    : keyByte_(keyByte), capacity_(std::min(capacity, MAX_BLOCK_SIZE)),
      lineFeeds_(wordsFor(capacity_)), keyBytes_(wordsFor(capacity_)), blanks_(wordsFor(capacity_)),
      firstEvents_(wordsFor(capacity_)) {}

ByteIndex::ByteIndex(char keyByte, Pair pair, std::size_t capacity) : ByteIndex(keyByte, capacity) {
    pair_ = pair;
    secondKeyBytes_ = wordsFor(capacity_);
    pairs_ = wordsFor(capacity_);
}

void ByteIndex::build(std::string_view block) {
    const Kernel kernel = kernelInUse();
    if (hasExtras())
        buildWords<true>(block, kernel);
    else
        buildWords<false>(block, kernel);
}

template <bool WITH_EXTRAS> void ByteIndex::buildWords(std::string_view block, Kernel kernel) {
    const Keys keys{keyByte_, secondKeyByte_, pair_};
    using Store = WordStore<WITH_EXTRAS>;
    Store store{lineFeeds_.get(),   keyBytes_.get(),       blanks_.get(),
                firstEvents_.get(), secondKeyBytes_.get(), pairs_.get()};
    switch (kernel) {
#if defined(ZEMLO_WIDE_KERNELS)
    case Kernel::Avx512:
        store = indexWordsAvx512(block, keys, store);
        break;
    case Kernel::Avx2:
        store = indexWordsAvx2(block, keys, store);
        break;
#endif
#if defined(__SSE2__)
    case Kernel::Sse2:
        store = indexWords(block, keys, store,
                           index_kernels::IndexSixtyFour<index_kernels::Sse2, WITH_EXTRAS>{});
        break;
#endif
    default:
        store = indexWords(block, keys, store, [](const char* bytes, const Keys& k) {
            return index_kernels::indexBytes<WITH_EXTRAS>(bytes, 64, 65, k);
        });
        break;
    }
    holdsControlBytes_ = store.holdsControlBytes;
    holdsLongLine_ = store.events.holdsLongLine();
}

std::size_t ByteIndex::lastLineFeed(std::size_t from, std::size_t to) const {
    if (from >= to)
        return NPOS;
    const std::size_t firstWord = from / 64;
    std::size_t w = (to - 1) / 64;
    std::uint64_t set = lineFeeds_[w] & belowBit(to);
    for (;;) {
        if (w == firstWord)
            set &= fromBit(from);
        if (set != 0)
            return w * 64 + 63 - static_cast<std::size_t>(std::countl_zero(set));
        if (w == firstWord)
            return NPOS;
        --w;
        set = lineFeeds_[w];
    }
}

} // namespace zemlo
