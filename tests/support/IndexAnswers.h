#pragma once

// Everything an index answers about a block, asked at every position, so that two indexes
// of one block, built by different kernels, can be compared whole.

#include "text/ByteIndex.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zemlo::testing_support {

inline std::vector<std::uint64_t> indexAnswers(const ByteIndex& index, std::size_t size,
                                               bool withPair) {
    std::vector<std::uint64_t> answers{index.holdsControlBytes(), index.holdsLongLine()};
    for (std::size_t word = 0; word < (size + 63) / 64; ++word) {
        const ByteIndex::LineBits bits = index.lineBitsAt(word);
        answers.insert(answers.end(), {bits.lineFeeds, bits.keyBytes, bits.firstEvents});
    }
    for (std::size_t from = 0; from <= size; ++from) {
        answers.insert(answers.end(),
                       {index.firstLineFeed(from, size), index.firstKeyByte(from, size),
                        index.firstNonBlank(from, size), index.lastLineFeed(0, from),
                        index.countLineFeeds(from, size)});
        if (withPair)
            answers.insert(answers.end(),
                           {index.firstSecondKeyByte(from, size), index.holdsPair(from, size)});
    }
    return answers;
}

// The kernels that this processor has, the scalar one first.
inline std::vector<ByteIndex::Kernel> availableKernels() {
    std::vector<ByteIndex::Kernel> kernels;
    for (const ByteIndex::Kernel kernel : {ByteIndex::Kernel::Scalar, ByteIndex::Kernel::Sse2,
                                           ByteIndex::Kernel::Avx2, ByteIndex::Kernel::Avx512})
        if (ByteIndex::kernelAvailable(kernel))
            kernels.push_back(kernel);
    return kernels;
}

// Builds the index of block with kernel, and puts back the kernel that was in use.
inline std::vector<std::uint64_t> answersOfKernel(ByteIndex::Kernel kernel, ByteIndex& index,
                                                  std::string_view block, bool withPair) {
    const ByteIndex::Kernel before = ByteIndex::kernelInUse();
    ByteIndex::useKernel(kernel);
    index.build(block);
    ByteIndex::useKernel(before);
    return indexAnswers(index, block.size(), withPair);
}

} // namespace zemlo::testing_support
