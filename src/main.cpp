#include "driver/Run.h"
#include "platform/Files.h"
#include "platform/TextOutput.h"

#include <new>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view OUT_OF_MEMORY = "out of memory\n";
constexpr int EXIT_OUT_OF_MEMORY = 1;

} // namespace

int main(int argc, char** argv) {
    using namespace zemlo;
    ignoreBrokenPipes();
    TextOutput output(STDOUT_FILENO, TextOutput::policyFor(STDOUT_FILENO));
    TextOutput error(STDERR_FILENO, FlushPolicy::EveryLine, &output);
    Console console{output, error};
    try {
        const std::vector<std::string_view> arguments(argv, argv + argc);
        return runZemlo(arguments, console);
    } catch (const std::bad_alloc&) {
        error.write(OUT_OF_MEMORY);
        return EXIT_OUT_OF_MEMORY;
    }
}
