// Every index kernel that this processor has builds the same index of any bytes as the
// scalar one, with and without a pair; the first two bytes choose the key and the extra
// byte, and the input ends the fuzzer's own allocation, so that reading past it shows.
#include "../support/IndexAnswers.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace zemlo;
using namespace zemlo::testing_support;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size - 2 > ByteIndex::MAX_BLOCK_SIZE)
        return 0;
    const auto key = static_cast<char>(data[0]);
    const auto secondKey = static_cast<char>(data[1]);
    const std::string_view block(reinterpret_cast<const char*>(data) + 2, size - 2);
    for (const bool withPair : {false, true}) {
        ByteIndex index = withPair ? ByteIndex(key, {'c', 'o'}) : ByteIndex(key);
        index.setSecondKeyByte(secondKey);
        const auto scalar = answersOfKernel(ByteIndex::Kernel::Scalar, index, block, withPair);
        for (const ByteIndex::Kernel kernel : availableKernels())
            if (answersOfKernel(kernel, index, block, withPair) != scalar)
                std::abort();
    }
    return 0;
}
