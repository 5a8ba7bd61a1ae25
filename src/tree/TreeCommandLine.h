#pragma once

#include "tree/ReportOptions.h"
#include "tree/git/GitSettings.h"
#include "tree/measure/TreeMeasure.h"
#include "tree/report/Reports.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace CLI {
class App;
}

namespace zemlo {

// The options as the command-line parser fills them in, before they are checked.
struct TreeArguments {
    std::vector<std::string> paths{};
    std::vector<std::string> extensions{};
    bool hidden = false;
    std::string filesFrom{};
    bool nullSeparated = false;
    std::size_t jobs = 0; // 0: the processors the run may use
    std::string format = "text";
    std::optional<std::string> output{}; // the FILE of --output
    bool byFile = false;
    std::optional<std::string> price{}; // the RATE text, empty for the default rate
    bool log = false;
    std::optional<std::string> revision{};
    std::vector<std::string> change{}; // OLD and NEW
    std::optional<std::string> history{};
    std::string cacheFile{};
    bool stats = false;
    bool findRenames = false;
    bool help = false;
    bool version = false;
    bool noIgnore = false;
    std::vector<std::string> excludes{};
    std::vector<std::string> excludeFiles{};
    ReportOptions report{};
};

// A run that the arguments ask for.
struct TreeCommand {
    TreeMeasureSettings measuring;
    ReportSettings report;
    GitSettings git;
    std::string outputPath{}; // the report goes here; empty: to standard output
};

// The parser, which fills in arguments as it parses. Its parse errors are exceptions, the
// parser's way: the caller turns them into a usage error.
std::unique_ptr<CLI::App> describeArguments(TreeArguments& arguments);

// GNU style for the rate of -p and --price, which only an attached value gives: "-p25" and
// "--price=25" set a rate, "-p" and "--price" alone the default one, and a word after them
// is a path. The parser cannot tell those apart, so they are rewritten for it, up to "--".
// "--history" alone, likewise, becomes the history of HEAD, and "--by-dir" alone every
// level of folders.
std::vector<std::string> withPriceRatesAttached(std::vector<std::string> words);

// "--output=" names an empty file, which is refused; the parser would take the next word
// for the name instead, and the report could overwrite a source. It is split in two for it.
std::vector<std::string> withEmptyOutputNameKept(std::vector<std::string> words);

// The checked settings, or the reason for a usage error.
std::variant<TreeCommand, std::string> checkArguments(const TreeArguments& arguments,
                                                      std::size_t processors);

extern const std::string_view TREE_HELP;
extern const std::string_view TREE_VERSION;

} // namespace zemlo
