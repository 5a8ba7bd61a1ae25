#include "tree/measure/FileMeasure.h"

#include "driver/Measure.h"
#include "platform/AddressSpace.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "tree/measure/Sinks.h"

namespace zemlo {
namespace {

// Where measure starts reading on several threads; smaller files never take them.
constexpr std::uint64_t LEAST_LARGE_FILE_SIZE = 4 * 1024 * 1024;

} // namespace

std::size_t LargeFileThreads::take(std::uint64_t size) {
    if (threads_ < 2 || size < LEAST_LARGE_FILE_SIZE || taken_.exchange(true))
        return 1;
    return threads_;
}

// The summaries of a large file's chunks come to some MiB, in blocks of many sizes, in the
// arena of the thread that measured it: once they are freed, their pages go back at once,
// so that each thread that once measured a large file does not keep them to the end of the
// run.
void LargeFileThreads::giveBack(std::size_t threads) {
    if (threads < 2)
        return;
    system::releaseFreedMemory();
    taken_.store(false);
}

std::variant<FileCounts, std::error_code> measureFile(const std::string& path, SourceMode mode,
                                                      LargeFileThreads& largeFileThreads) {
    std::variant<InputFile, std::error_code> opened = InputFile::openRegular(path);
    if (const auto* error = std::get_if<std::error_code>(&opened))
        return *error;
    InputFile& input = std::get<InputFile>(opened);

    FileCounts counts;
    counts.bytes = input.regularFileSize().value_or(0);
    DiscardingSink traces;
    LineCountingSink messages;
    Console console{traces, messages};
    const std::size_t threads = largeFileThreads.take(counts.bytes);
    measure(input, mode, counts.lines, console, threads);
    largeFileThreads.giveBack(threads);
    counts.messages = messages.lines();
    return counts;
}

} // namespace zemlo
