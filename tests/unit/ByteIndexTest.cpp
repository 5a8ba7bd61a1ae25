// Every kernel that builds an index gives the same index as the scalar one, byte by byte.

#include "../support/IndexAnswers.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>

namespace zemlo {
namespace {

using testing_support::answersOfKernel;
using testing_support::availableKernels;

TEST(ByteIndexKernel, TheFastestThatTheProcessorHasIsInUse) {
    const std::vector<ByteIndex::Kernel> kernels = availableKernels();
    ASSERT_FALSE(kernels.empty());
    EXPECT_EQ(ByteIndex::kernelInUse(), kernels.back());
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    EXPECT_EQ(ByteIndex::kernelAvailable(ByteIndex::Kernel::Avx2),
              __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(ByteIndex::kernelAvailable(ByteIndex::Kernel::Avx512),
              __builtin_cpu_supports("avx512bw") != 0);
#endif
}

TEST(ByteIndexKernel, OneThatTheProcessorLacksIsNotUsed) {
    const ByteIndex::Kernel before = ByteIndex::kernelInUse();
    for (const ByteIndex::Kernel kernel : {ByteIndex::Kernel::Scalar, ByteIndex::Kernel::Sse2,
                                           ByteIndex::Kernel::Avx2, ByteIndex::Kernel::Avx512}) {
        EXPECT_EQ(ByteIndex::useKernel(kernel), ByteIndex::kernelAvailable(kernel));
        EXPECT_EQ(ByteIndex::kernelInUse(), ByteIndex::kernelAvailable(kernel) ? kernel : before);
        ByteIndex::useKernel(before);
    }
}

// Blocks of the bytes an index tells apart, of every length around a word's and a vector's,
// each at the very end of an allocation of its own, so that a kernel reading past its block
// shows under the address sanitizer.
TEST(ByteIndexKernel, AgreesWithTheScalarKernelOnGeneratedBlocks) {
    constexpr std::string_view ALPHABET = "\n\n\n    \t\r;;;co#x\0\x1a";
    std::mt19937 random(20261224);
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size <= 200; ++size)
        sizes.push_back(size);
    sizes.insert(sizes.end(), {255, 256, 257, 1023, 1024, 1025, 4097});
    for (const std::size_t size : sizes) {
        std::string bytes(size, ' ');
        for (char& c : bytes)
            c = ALPHABET[random() % ALPHABET.size()];
        const auto block = std::make_unique<char[]>(size);
        std::copy(bytes.begin(), bytes.end(), block.get());
        const std::string_view view(block.get(), size);
        for (const bool withPair : {false, true}) {
            SCOPED_TRACE("size " + std::to_string(size) + (withPair ? ", with a pair" : ""));
            ByteIndex index = withPair ? ByteIndex(';', {'c', 'o'}) : ByteIndex(';');
            index.setSecondKeyByte('#');
            const std::vector<std::uint64_t> scalar =
                answersOfKernel(ByteIndex::Kernel::Scalar, index, view, withPair);
            for (const ByteIndex::Kernel kernel : availableKernels()) {
                SCOPED_TRACE("kernel " + std::to_string(static_cast<int>(kernel)));
                EXPECT_EQ(answersOfKernel(kernel, index, view, withPair), scalar);
            }
        }
    }
}

// Of all the bytes, only a NUL and a 0x1A make a block hold control bytes, for every
// kernel, wherever the byte stands among the words and beside a line feed: a kernel that
// tells them by a looser test must not let the bytes that pass it too count.
TEST(ByteIndexKernel, OnlyANulOrA0x1AAreControlBytes) {
    for (int value = 0; value < 256; ++value) {
        const char c = static_cast<char>(value);
        for (const std::size_t at : {std::size_t{0}, std::size_t{62}, std::size_t{63},
                                     std::size_t{64}, std::size_t{130}}) {
            std::string block = std::string(140, 'x') + "\n";
            block[20] = '\n';
            block[at] = c;
            block[at == 0 ? 1 : at - 1] = '\n';
            for (const ByteIndex::Kernel kernel : availableKernels()) {
                SCOPED_TRACE("byte " + std::to_string(value) + " at " + std::to_string(at) +
                             ", kernel " + std::to_string(static_cast<int>(kernel)));
                ByteIndex index(';');
                const ByteIndex::Kernel before = ByteIndex::kernelInUse();
                ByteIndex::useKernel(kernel);
                index.build(block);
                ByteIndex::useKernel(before);
                EXPECT_EQ(index.holdsControlBytes(), c == '\0' || c == '\x1a');
            }
        }
    }
}

// A line is long from MAX_PIECE_LENGTH bytes on, wherever it stands among the words, and
// only a line that ends in a line feed counts: the block's first one from the block's start.
TEST(ByteIndexLongLine, IsFoundFromItsLengthAlone) {
    for (const std::size_t before : {std::size_t{0}, std::size_t{1}, std::size_t{63},
                                     std::size_t{64}, std::size_t{65}, std::size_t{500}})
        for (std::size_t length = MAX_PIECE_LENGTH - 2; length <= MAX_PIECE_LENGTH + 1; ++length)
            for (const bool ended : {true, false}) {
                const std::string block = std::string(before, 'x') + "\n" +
                                          std::string(length, 'y') + (ended ? "\n" : "");
                SCOPED_TRACE(std::to_string(before) + " bytes, then " + std::to_string(length) +
                             (ended ? " and a line feed" : " without one"));
                for (const ByteIndex::Kernel kernel : availableKernels()) {
                    ByteIndex index(';');
                    ByteIndex::useKernel(kernel);
                    index.build(block);
                    EXPECT_EQ(index.holdsLongLine(),
                              ended && length >= static_cast<std::size_t>(MAX_PIECE_LENGTH));
                    index.build(std::string(length, 'y') + "\n" + std::string(before, 'x'));
                    EXPECT_EQ(index.holdsLongLine(),
                              length >= static_cast<std::size_t>(MAX_PIECE_LENGTH));
                }
                ByteIndex::useKernel(availableKernels().back());
            }
}

} // namespace
} // namespace zemlo
