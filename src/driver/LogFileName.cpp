#include "driver/LogFileName.h"

#include "platform/System.h"

#include <cstddef>

namespace zemlo {
namespace {

constexpr std::string_view LOG_EXTENSION = "log";
constexpr std::size_t REPLACED_EXTENSION_LENGTH = 3;

// The dot that starts the extension: the first one of the last path component, not
// counting a dot that begins the component (".profile", "./prog.c").
std::size_t extensionDot(std::string_view inputFileName) {
    const std::size_t lastSlash = inputFileName.find_last_of(system::PATH_SEPARATORS);
    const std::size_t component = lastSlash == std::string_view::npos ? 0 : lastSlash + 1;
    return inputFileName.find('.', component + 1);
}

} // namespace

std::string logFileNameFor(std::string_view inputFileName) {
    std::string logName(inputFileName);
    const std::size_t dot = extensionDot(inputFileName);
    if (dot == std::string_view::npos) {
        logName += '.';
        logName += LOG_EXTENSION;
        return logName;
    }
    // The first three characters after the dot give way to "log"; a longer extension keeps
    // the rest in front of it (prog.html logs to prog.llog).
    const std::size_t kept = dot + 1 + REPLACED_EXTENSION_LENGTH;
    logName.resize(dot + 1);
    if (kept < inputFileName.size())
        logName += inputFileName.substr(kept);
    logName += LOG_EXTENSION;
    if (system::sameFileName(logName, inputFileName)) {
        // The input is a log itself (notes.log): never append to the file being measured.
        logName = inputFileName;
        logName += '.';
        logName += LOG_EXTENSION;
    }
    return logName;
}

std::optional<SourceMode> modeFromExtension(std::string_view inputFileName) {
    const std::size_t dot = extensionDot(inputFileName);
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string_view extension = inputFileName.substr(dot + 1);
    if (extension == "asm" || extension == "inc")
        return SourceMode::Assembler;
    if (extension == "c" || extension == "h" || extension == "cpp")
        return SourceMode::CFamily;
    return std::nullopt;
}

} // namespace zemlo
