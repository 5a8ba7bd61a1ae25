// Classifying whole runs of lines from the block index, and measuring in chunks on several
// threads, in either syntax, give exactly what classifying the lines one by one gives, for
// any bytes read in blocks or chunks of any size.
#include "../support/Measuring.h"
#include "FuzzSinks.h"

#include <cstdint>

using namespace zemlo;
using namespace zemlo::testing_support;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t blockSize = 1 + data[0] * 4;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const Measured oneByOne = measureCFamily(bytes, blockSize, Classifying::LineByLine);
    const Measured inRuns = measureCFamily(bytes, blockSize, Classifying::InWholeRuns);
    fuzz::require(inRuns.counters == oneByOne.counters);
    fuzz::require(inRuns.state == oneByOne.state);
    fuzz::require(inRuns.output == oneByOne.output);
    const std::size_t chunkSize = 1 + data[0];
    const std::size_t workers = 1 + data[0] % 3;
    const Measured inChunks = measureCFamilyInChunks(bytes, chunkSize, workers);
    fuzz::require(inChunks.counters == oneByOne.counters);
    fuzz::require(inChunks.output == oneByOne.output);
    const MeasuredAssembler assembler = measureAssembler(bytes, blockSize);
    const MeasuredAssembler assemblerInRuns = measureAssemblerInWholeRuns(bytes, blockSize);
    fuzz::require(assemblerInRuns.counters == assembler.counters);
    fuzz::require(assemblerInRuns.state == assembler.state);
    fuzz::require(assemblerInRuns.transcript == assembler.transcript);
    const MeasuredAssembler assemblerInChunks = measureAssemblerInChunks(bytes, chunkSize, workers);
    fuzz::require(assemblerInChunks.counters == assembler.counters);
    fuzz::require(assemblerInChunks.transcript == assembler.transcript);
    return 0;
}
