#include "text/ByteIndex.h"

#include "text/IndexKernels.h"
#include "text/LineWords.h"

#include <algorithm>
#include <atomic>

namespace zemlo {
namespace {

using index_kernels::Keys;
using index_kernels::Marks;
using index_kernels::Words;

// Indexes a block word by word, whole words with indexWhole and the tail byte by byte,
// and hands each word's bits to store, in order; returns the store. Inlined into each
// kernel's own function, so that the compiler may use that kernel's instructions in the
// loop. The store is taken and given back by value: a local of the loop, it keeps what it
// carries from word to word in registers, where the words it writes cannot alias it.
template <class Store, class IndexWhole>
[[gnu::always_inline]] inline Store indexWords(std::string_view block, const Keys keys, Store store,
                                               IndexWhole indexWhole) {
    // A whole word is read one byte past its end, for a CR's line feed and a pair's end.
    const std::size_t size = block.size();
    const std::size_t wholeWords = size < 1 ? 0 : (size - 1) / 64;
    std::size_t w = 0;
    for (; w < wholeWords; ++w)
        store(w, indexWhole(block.data() + 64 * w, keys));
    for (; 64 * w < size; ++w) {
        const std::size_t available = size - 64 * w;
        store(w, index_kernels::indexBytes<Store::MARKS>(
                     block.data() + 64 * w, std::min<std::size_t>(available, 64), available, keys));
    }
    return store;
}

#if defined(ZEMLO_WIDE_KERNELS)
template <class Store>
[[gnu::target("avx2")]] Store indexWordsAvx2(std::string_view block, const Keys keys, Store store) {
    return indexWords(block, keys, store,
                      index_kernels::IndexSixtyFour<index_kernels::Avx2, Store::MARKS>{});
}

template <class Store>
[[gnu::target(ZEMLO_AVX512_TARGET)]] Store indexWordsAvx512(std::string_view block, const Keys keys,
                                                            Store store) {
    return indexWords(block, keys, store,
                      index_kernels::IndexSixtyFour<index_kernels::Avx512, Store::MARKS>{});
}
#endif

ByteIndex::Kernel fastestKernel() {
#if defined(ZEMLO_WIDE_KERNELS)
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi") &&
        __builtin_cpu_supports("bmi2"))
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

// Where the words of an index go, with what they carry from one to the next.
template <Marks M> struct WordStore {
    static constexpr Marks MARKS = M;

    ByteIndex::Word* words;
    std::uint64_t* secondKeyBytes; // with a pair only
    std::uint64_t* pairs;          // with a pair only
    index_kernels::LineStarts starts{};
    index_kernels::FirstEvents events{};
    // Found in a local and stored once: several threads each build an index of their own,
    // and their members may share a cache line with another thread's.
    std::uint64_t controlBytes = 0;

    void operator()(std::size_t w, const Words& found) {
        const std::uint64_t blanksOfWord = found.blanks | found.droppedReturns;
        const std::uint64_t startsOfWord = starts.next(found.lineFeeds);
        const std::uint64_t eventsOfWord = events.next(blanksOfWord, startsOfWord);
        words[w] = {found.lineFeeds, found.keyBytes, blanksOfWord, eventsOfWord};
        if constexpr (MARKS == Marks::Pair) {
            secondKeyBytes[w] = found.secondKeyBytes;
            pairs[w] = found.pairs;
        }
        controlBytes |= found.controlBytes;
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
      words_(std::make_unique_for_overwrite<Word[]>((capacity_ + 63) / 64)) {}

ByteIndex::ByteIndex(char keyByte, Pair pair, std::size_t capacity) : ByteIndex(keyByte, capacity) {
    pair_ = pair;
    secondKeyBytes_ = wordsFor(capacity_);
    pairs_ = wordsFor(capacity_);
}

void ByteIndex::build(std::string_view block) {
    const Kernel kernel = kernelInUse();
    if (hasExtras())
        buildWords<Marks::Pair>(block, kernel);
    else
        buildWords<Marks::Bytes>(block, kernel);
}

template <index_kernels::Marks MARKS>
void ByteIndex::buildWords(std::string_view block, Kernel kernel) {
    const Keys keys{keyByte_, secondKeyByte_, pair_};
    using Store = WordStore<MARKS>;
    Store store{words_.get(), secondKeyBytes_.get(), pairs_.get()};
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
                           index_kernels::IndexSixtyFour<index_kernels::Sse2, MARKS>{});
        break;
#endif
    default:
        store = indexWords(block, keys, store, [](const char* bytes, const Keys& k) {
            return index_kernels::indexBytes<MARKS>(bytes, 64, 65, k);
        });
        break;
    }
    // A kernel may mark a few bytes more, that may be control bytes and seldom are.
    holdsControlBytes_ = store.controlBytes != 0 && (block.find('\0') != std::string_view::npos ||
                                                     block.find('\x1a') != std::string_view::npos);
    holdsLongLine_ = findLongLine((block.size() + 63) / 64);
}

bool ByteIndex::findLongLine(std::size_t words) const {
    // A line of MAX_PIECE_LENGTH bytes or more spans 14 words or more without a line feed,
    // and so the 7 words from some multiple of 7 on: only where they stand need the lines
    // be measured.
    constexpr std::size_t GROUP = 7;
    static_assert(MAX_PIECE_LENGTH / 64 - 1 >= 2 * GROUP);
    bool emptyGroup = false;
    for (std::size_t group = 0; group + GROUP <= words && !emptyGroup; group += GROUP) {
        std::uint64_t lineFeeds = 0;
        for (std::size_t w = group; w < group + GROUP; ++w)
            lineFeeds |= words_[w].lineFeeds;
        emptyGroup = lineFeeds == 0;
    }
    if (!emptyGroup)
        return false;
    // Only the first line that ends in a word can be long; the others began in it.
    std::size_t lineStart = 0;
    for (std::size_t w = 0; w < words; ++w) {
        const std::uint64_t lineFeeds = words_[w].lineFeeds;
        if (lineFeeds == 0)
            continue;
        const std::size_t firstEnd = 64 * w + static_cast<std::size_t>(std::countr_zero(lineFeeds));
        if (firstEnd - lineStart >= static_cast<std::size_t>(MAX_PIECE_LENGTH))
            return true;
        lineStart = 64 * w + 64 - static_cast<std::size_t>(std::countl_zero(lineFeeds));
    }
    return false;
}

std::size_t ByteIndex::lastLineFeed(std::size_t from, std::size_t to) const {
    if (from >= to)
        return NPOS;
    const std::size_t firstWord = from / 64;
    std::size_t w = (to - 1) / 64;
    std::uint64_t set = words_[w].lineFeeds & belowBit(to);
    for (;;) {
        if (w == firstWord)
            set &= fromBit(from);
        if (set != 0)
            return w * 64 + 63 - static_cast<std::size_t>(std::countl_zero(set));
        if (w == firstWord)
            return NPOS;
        --w;
        set = words_[w].lineFeeds;
    }
}

} // namespace zemlo
