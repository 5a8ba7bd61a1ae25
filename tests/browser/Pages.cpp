/*
 * Runs headless Chromium as a child program and reads what it prints with plain string searches,
 * without an HTML parser. Loading a page and taking a picture start from the same arguments and
 * add their own. A load takes the DOM from standard output and the console messages from the log
 * on standard error; the search functions then work on that DOM string, giving attributes as text
 * that is turned into numbers on request. Nothing is kept between calls, so the caller passes the
 * program and the profile folder each time.
 */
#include "Pages.h"

#include "Harness.h"

#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace zemlo::browser {
namespace {

// Headless, and quiet: nothing fetched at start, no updates, no sync, nothing remembered
// between runs. The sandbox needs a user namespace that root is not given.
std::vector<std::string> commonArguments(const std::string& profileFolder) {
    // Logging to standard error is what makes the console messages readable by consoleLines, and
    // it keeps them out of the DOM on standard output.
    std::vector<std::string> arguments = {
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-extensions",
        "--disable-dev-shm-usage",    // a container's /dev/shm is often too small for it
        "--proxy-server=127.0.0.1:9", // a fetch that got past the page's policy goes nowhere
        "--user-data-dir=" + profileFolder,
        "--enable-logging=stderr",
        "--v=0",
    };
    if (geteuid() == 0)
        arguments.emplace_back("--no-sandbox");
    return arguments;
}

// The console's lines among Chromium's own log lines: "[...:INFO:CONSOLE:12] "text", ...".
std::string consoleLines(const std::string& log) {
    std::istringstream lines(log);
    std::string line;
    std::string console;
    while (std::getline(lines, line)) {
        if (line.find(":CONSOLE") != std::string::npos)
            console += line + "\n";
    }
    return console;
}

} // namespace

// The variable wins whenever it is set, even to an empty string, which then means that there is no
// browser.
std::string chromiumProgram() {
    if (const char* chosen = std::getenv("ZEMLO_CHROMIUM"))
        return chosen;
    return ZEMLO_CHROMIUM;
}

LoadedPage loadPage(const std::string& program, const std::string& profileFolder,
                    const std::string& path, const std::string& queryAndFragment) {
    std::vector<std::string> arguments = commonArguments(profileFolder);
    arguments.emplace_back("--window-size=1200,900");
    arguments.emplace_back("--dump-dom");
    arguments.push_back("file://" + path + queryAndFragment);
    const e2e::RunResult run = e2e::runProgram(program, arguments, ".");
    return {run.out, consoleLines(run.err), run.status};
}

bool screenshot(const std::string& program, const std::string& profileFolder,
                const std::string& path, const std::string& png, int width, int height) {
    std::vector<std::string> arguments = commonArguments(profileFolder);
    arguments.push_back("--window-size=" + std::to_string(width) + "," + std::to_string(height));
    arguments.emplace_back("--hide-scrollbars");
    arguments.push_back("--screenshot=" + png);
    arguments.push_back("file://" + path);
    return e2e::runProgram(program, arguments, ".").status == 0;
}

std::vector<Attributes> elementsNamed(const std::string& dom, const std::string& name) {
    // The serialiser quotes every value with '"', so a tag ends at the first '>' outside one.
    std::vector<Attributes> elements;
    // The space keeps "rect" from matching a longer element name; it also means that an element
    // without attributes is not returned.
    const std::string start = "<" + name + " ";
    for (std::size_t at = dom.find(start); at != std::string::npos; at = dom.find(start, at + 1)) {
        Attributes attributes;
        std::size_t cursor = at + start.size();
        // Each round reads one name="value" pair: <rect x="1" width="20"> gives x as 1, then width
        // as 20. An attribute without a value is serialised as name="", so it fits the same
        // pattern.
        while (cursor < dom.size() && dom[cursor] != '>') {
            if (dom[cursor] == ' ' || dom[cursor] == '/') {
                ++cursor;
                continue;
            }
            const std::size_t equals = dom.find("=\"", cursor);
            const std::size_t close = dom.find('"', equals + 2);
            // If no pair follows, equals + 2 has wrapped round to a small index, so the close
            // found from it means nothing and is dropped here. The attributes read so far are
            // kept.
            if (equals == std::string::npos || close == std::string::npos)
                break;
            attributes[dom.substr(cursor, equals - cursor)] =
                dom.substr(equals + 2, close - equals - 2);
            cursor = close + 1;
        }
        elements.push_back(std::move(attributes));
    }
    return elements;
}

std::optional<std::string> textAfter(const std::string& dom, const std::string& opening,
                                     const std::string& closing) {
    const std::size_t at = dom.find(opening);
    if (at == std::string::npos)
        return std::nullopt;
    // The rest of the start tag is skipped, so opening may be just its beginning. An element with
    // no content gives an empty string, not nullopt.
    const std::size_t from = dom.find('>', at) + 1;
    const std::size_t to = dom.find(closing, from);
    if (to == std::string::npos)
        return std::nullopt;
    return dom.substr(from, to - from);
}

double number(const Attributes& element, const std::string& name) {
    const auto found = element.find(name);
    // -1 marks a missing attribute, as no size or count is negative; text that is no number gives
    // 0.
    return found == element.end() ? -1 : std::strtod(found->second.c_str(), nullptr);
}

} // namespace zemlo::browser
