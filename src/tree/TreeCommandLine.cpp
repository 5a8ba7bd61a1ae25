#include "tree/TreeCommandLine.h"

#include "tree/report/PriceRate.h"

#include <CLI/CLI.hpp>
#include <algorithm>

namespace zemlo {

const std::string_view TREE_HELP =
    "Usage: zemlo-tree [OPTION]... [PATH]...\n"
    "Measure the C-family and assembler sources in each PATH (the current folder by\n"
    "default): commented, empty and program lines, as zemlo counts them, with totals.\n"
    "\n"
    "Files: a folder is walked; .c .h .cpp are C family, .asm .inc assembler, in any case.\n"
    "      --ext SUFFIX=SYNTAX  also measure files ending in .SUFFIX as SYNTAX (c or asm)\n"
    "      --hidden             walk into entries whose names begin with \".\" too\n"
    "      --files-from=FILE    measure the files named in FILE, one per line (\"-\": standard\n"
    "                           input), instead of walking\n"
    "  -0, --null               names in FILE end with a NUL byte instead of a line feed\n"
    "\n"
    "Measuring and reports:\n"
    "  -j, --jobs=N             measure on N threads (default: the processors at hand,\n"
    "                           16 at the most)\n"
    "      --format=FORMAT      text (default), csv or json\n"
    "      --by-file            list every file in the text table too\n"
    "  -p, --price[=RATE]       show the price at RATE cents per program line, 1 to 999\n"
    "                           (default 10; 101b binary, 17q octal, 3E7h hexadecimal)\n"
    "      --log                append each file's log entry beside it, as zemlo does\n"
    "  -h, --help               show this help and exit\n"
    "      --version            show the version and exit\n"
    "\n"
    "Exit status: 0 when every file was measured, 1 when a path could not be read,\n"
    "2 for a usage error.\n";

const std::string_view TREE_VERSION = "zemlo-tree 1.0\n";

namespace {

constexpr std::size_t MOST_JOBS = 1024;
// Each thread holds about half a MiB while it measures, and more threads than this only
// wait for the system's reading anyway: the default keeps a run within 16 MiB.
constexpr std::size_t MOST_DEFAULT_JOBS = 16;
constexpr std::string_view SHORT_PRICE = "-p";
constexpr std::string_view LONG_PRICE = "--price";
constexpr std::string_view END_OF_OPTIONS = "--";

std::optional<ReportFormat> formatNamed(std::string_view name) {
    if (name == "text")
        return ReportFormat::Text;
    if (name == "csv")
        return ReportFormat::Csv;
    if (name == "json")
        return ReportFormat::Json;
    return std::nullopt;
}

} // namespace

std::unique_ptr<CLI::App> describeArguments(TreeArguments& arguments) {
    auto app = std::make_unique<CLI::App>("zemlo-tree", "zemlo-tree");
    app->set_help_flag();                    // the help text is the tool's own
    app->allow_windows_style_options(false); // "/src" is a path, on Windows too
    app->add_flag("-h,--help", arguments.help);
    app->add_flag("--version", arguments.version);
    app->add_option("--ext", arguments.extensions)->allow_extra_args(false);
    app->add_flag("--hidden", arguments.hidden);
    app->add_option("--files-from", arguments.filesFrom);
    app->add_flag("-0,--null", arguments.nullSeparated);
    app->add_option("-j,--jobs", arguments.jobs)->check(CLI::Range(std::size_t{1}, MOST_JOBS));
    app->add_option("--format", arguments.format);
    app->add_flag("--by-file", arguments.byFile);
    app->add_option("--price", arguments.price);
    app->add_flag("--log", arguments.log);
    app->add_option("PATH", arguments.paths);
    return app;
}

std::vector<std::string> withPriceRatesAttached(std::vector<std::string> words) {
    for (std::string& word : words) {
        if (word == END_OF_OPTIONS)
            break;
        if (word == SHORT_PRICE || word == LONG_PRICE)
            word = std::string(LONG_PRICE) + "=" + std::to_string(DEFAULT_RATE_CENTS);
        else if (word.starts_with(SHORT_PRICE) && !word.starts_with(END_OF_OPTIONS))
            word = std::string(LONG_PRICE) + "=" + word.substr(SHORT_PRICE.size());
    }
    return words;
}

std::variant<TreeCommand, std::string> checkArguments(const TreeArguments& arguments,
                                                      std::size_t processors) {
    TreeCommand command;
    TreeMeasureSettings& measuring = command.measuring;
    for (const std::string& extension : arguments.extensions) {
        if (std::optional<std::string> refused = measuring.suffixes.map(extension))
            return "--ext " + extension + ": " + *refused;
    }
    const std::optional<ReportFormat> format = formatNamed(arguments.format);
    if (!format)
        return "--format " + arguments.format + ": the format must be text, csv or json";
    if (arguments.nullSeparated && arguments.filesFrom.empty())
        return std::string("--null: only with --files-from");
    if (!arguments.filesFrom.empty() && !arguments.paths.empty())
        return std::string("--files-from: no PATH can be named besides it");
    if (arguments.price) {
        const std::optional<std::int32_t> rate = readRate(*arguments.price);
        if (!rate)
            return "--price=" + *arguments.price + ": the rate must be 1 to 999 cents";
        command.report.rateCents = *rate;
    }
    command.report.format = *format;
    command.report.byFile = arguments.byFile;
    measuring.paths = arguments.paths;
    if (!arguments.filesFrom.empty())
        measuring.fileList = FileList{arguments.filesFrom, arguments.nullSeparated ? '\0' : '\n'};
    measuring.hidden = arguments.hidden ? HiddenEntries::Walked : HiddenEntries::Skipped;
    measuring.jobs = arguments.jobs > 0 ? arguments.jobs : std::min(processors, MOST_DEFAULT_JOBS);
    measuring.measuring = {arguments.log, command.report.rateCents.has_value(),
                           command.report.rateCents.value_or(DEFAULT_RATE_CENTS)};
    measuring.listFiles = reportListsFiles(command.report);
    return command;
}

} // namespace zemlo
