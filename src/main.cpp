#include "driver/Run.h"
#include "platform/StopSignals.h"
#include "platform/System.h"
#include "platform/TextOutput.h"

#include <new>
#include <vector>

#if defined(__MINGW32__)
// Arguments reach the tool as typed: "*" and "?" are not expanded into file names.
extern "C" {
int _dowildcard = 0;
}
#endif

namespace {

constexpr std::string_view OUT_OF_MEMORY = "out of memory\n";
constexpr int EXIT_OUT_OF_MEMORY = 1;

} // namespace

int main(int argc, char** argv) {
    using namespace zemlo;
    system::prepareStandardStreams();
    system::stopOnlyBetweenWrites();
    // In static storage: their buffers stay off the stack, which may be as small as 128 KiB,
    // and cost no allocation that could fail.
    static TextOutput output(system::STANDARD_OUTPUT,
                             TextOutput::policyFor(system::STANDARD_OUTPUT));
    static TextOutput error(system::STANDARD_ERROR, FlushPolicy::EveryLine, &output);
    Console console{output, error};
    try {
        const std::vector<std::string_view> arguments(argv, argv + argc);
        return runZemlo(arguments, console);
    } catch (const std::bad_alloc&) {
        error.write(OUT_OF_MEMORY);
        return EXIT_OUT_OF_MEMORY;
    }
}
