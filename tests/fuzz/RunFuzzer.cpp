// A whole run in-process, on a file holding the input, with options picked by its first
// bytes: the run completes, and appends exactly one entry to its log.
#include "FuzzSinks.h"
#include "driver/Run.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zemlo;

namespace {

std::string readFile(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The run names its files by relative paths, since an argument that begins with "/" is an
// option; so it works in a folder of its own.
void enterWorkFolder() {
    static const bool entered = [] {
        char name[] = "/tmp/zemlo-run-fuzzer-XXXXXX";
        return mkdtemp(name) != nullptr && chdir(name) == 0;
    }();
    fuzz::require(entered);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5)
        return 0;
    const std::uint8_t choice = data[0];
    const std::string rate(reinterpret_cast<const char*>(data + 1), 4);
    enterWorkFolder();
    const std::string inputName = (choice & 1) != 0 ? "input.asm" : "input.c";
    const std::string logName = "input.log";
    {
        std::ofstream input(inputName, std::ios::binary | std::ios::trunc);
        input.write(reinterpret_cast<const char*>(data + 5),
                    static_cast<std::streamsize>(size - 5));
    }
    std::remove(logName.c_str());

    std::vector<std::string> arguments = {"zemlo", inputName};
    if ((choice & 2) != 0)
        arguments.push_back(std::string("-p") + rate.c_str());
    if ((choice & 4) != 0)
        arguments.emplace_back("-c");
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());

    fuzz::StringSink output, error;
    Console console{output, error};
    fuzz::require(runZemlo(views, console) == 0);

    const std::string log = readFile(logName);
    fuzz::require(log.rfind("-------------------------", 0) == 0);
    fuzz::require(log.find("-------------------------", 1) == std::string::npos);
    fuzz::require(log.size() >= 2 && log.substr(log.size() - 2) == "\r\n");
    std::remove(inputName.c_str());
    return 0;
}
