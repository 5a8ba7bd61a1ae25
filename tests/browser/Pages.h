#pragma once

// What the page's tests share: headless Chromium run on a page from disk, and the DOM that
// its script leaves, read back as the rectangles of the map and the cells of the totals.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zemlo::browser {

// The browser to run: ZEMLO_CHROMIUM from the environment, else the one the build found;
// empty when there is none.
std::string chromiumProgram();

struct LoadedPage {
    std::string dom;         // the document after its script ran
    std::string consoleText; // every console message the page wrote, one a line
    int status = 0;
};

// Opens file://path?query#fragment in a fresh profile under profileFolder, with the network
// off, and returns the DOM once the page has loaded.
LoadedPage loadPage(const std::string& program, const std::string& profileFolder,
                    const std::string& path, const std::string& queryAndFragment);

// Saves a picture of the page as shown in a window of width x height pixels.
bool screenshot(const std::string& program, const std::string& profileFolder,
                const std::string& path, const std::string& png, int width, int height);

// An element's attributes, as the DOM serialises them (values still escaped).
using Attributes = std::map<std::string, std::string>;

// The start tags of every element of that name, in document order.
std::vector<Attributes> elementsNamed(const std::string& dom, const std::string& name);

// The text between the first start tag that holds opening and the next closing tag.
std::optional<std::string> textAfter(const std::string& dom, const std::string& opening,
                                     const std::string& closing);

double number(const Attributes& element, const std::string& name);

} // namespace zemlo::browser
