/*
 * Turns the words of the command line into the settings of one run, or into the reason they are
 * refused. The two rewriting functions first reshape the words that the CLI11 parser would
 * misread, then the parser from describeArguments fills a TreeArguments, and checkArguments makes
 * a TreeCommand of that. The rewriting has to come before the parse, since some spellings, such as
 * -p, are unknown to the parser. Rules that involve several options are kept out of the parser and
 * checked afterwards, where the first one broken ends the check with a message that starts with
 * the option's name.
 */
#include "tree/TreeCommandLine.h"

#include "platform/System.h"
#include "tree/report/PriceRate.h"

#include <CLI/CLI.hpp>
#include <algorithm>

namespace zemlo {

// Written by hand beside the code it describes: a change to the formats in formatNamed, to
// MOST_DEFAULT_JOBS or to an exit status has to be made here too. The part on revisions has two
// forms, chosen by the same ZEMLO_WITH_GIT that checkGitArguments tests, so help and behaviour
// agree in either build.
const std::string_view TREE_HELP =
    "Usage: zemlo-tree [OPTION]... [PATH]...\n"
    "Measure the C-family and assembler sources in each PATH (the current folder by\n"
    "default): commented, empty and program lines, as zemlo counts them, with totals.\n"
    "\n"
    "Files: a folder is walked; .c .h .cpp are C family, .asm .inc assembler, in any case.\n"
    "In a git work tree, the files that git tracks or would not ignore; elsewhere, those\n"
    "that no .gitignore leaves out; in both, those that no .zemloignore leaves out.\n"
    "      --ext SUFFIX=SYNTAX  also measure files ending in .SUFFIX as SYNTAX (c or asm)\n"
    "      --hidden             walk into entries whose names begin with \".\" too\n"
    "      --no-ignore          measure what the ignore files and git leave out too\n"
    "      --exclude=PATTERN    leave out the files and folders that PATTERN matches, in\n"
    "                           .gitignore syntax, below each PATH\n"
    "      --exclude-from=FILE  the same for each pattern in FILE\n"
    "      --files-from=FILE    measure the files named in FILE, one per line (\"-\": standard\n"
    "                           input), instead of walking\n"
    "  -0, --null               names in FILE end with a NUL byte instead of a line feed\n"
    "\n"
    "Measuring and reports:\n"
    "  -j, --jobs=N             measure on N threads (default: the processors at hand,\n"
    "                           16 at the most)\n"
    "      --format=FORMAT      text (default), markdown (its tables for a README or a pull\n"
    "                           request), csv, json or html (a page with a map)\n"
    "  -o, --output=FILE        write the report to FILE instead of standard output\n"
    "      --by-file            list every file in the text table too\n"
    "      --by-dir[=DEPTH]     a row for each folder with the totals of all beneath it,\n"
    "                           down to DEPTH levels below each PATH (default: all)\n"
    "      --sort=KEY           order the file and folder rows by name (the default), or\n"
    "                           biggest first by files, checked, commented, empty,\n"
    "                           program, none, messages or price\n"
    "      --top=N              keep the first N rows of each list\n"
    "      --require=CONDITION  exit with status 3 unless CONDITION holds, such as\n"
    "                           commented>=15% (of the lines checked), program<=200000,\n"
    "                           messages==0 or c.commented>=20% (c. or asm.: one syntax)\n"
    "  -p, --price[=RATE]       show the price at RATE cents per program line, 1 to 999\n"
    "                           (default 10; 101b binary, 17q octal, 3E7h hexadecimal)\n"
    "      --log                append each file's log entry beside it, as zemlo does\n"
#if ZEMLO_WITH_GIT
    "\n"
    "Revisions, read from the git repository of the current folder, nothing checked out:\n"
    "      --rev=REV            measure the files of revision REV (a branch, a tag, HEAD~3,\n"
    "                           an id) under each PATH, as a checkout of it would be\n"
    "      --diff OLD NEW       what changed from OLD to NEW, each a revision or else a\n"
    "                           folder: files added, removed, modified, unchanged, and\n"
    "                           the lines of each class before, after, added, removed, kept\n"
    "      --history[=RANGE]    a row per commit of RANGE (as git log reads one; default:\n"
    "                           HEAD), first parents only, oldest first\n"
    "      --find-renames       with --diff of two revisions, a file git finds renamed is\n"
    "                           compared with its old self, not removed and added\n"
    "      --cache=FILE         keep the counts of blobs in FILE for the next --history\n"
    "                           or --rev\n"
    "      --stats              say on standard error how many blobs were measured\n"
#else
    "\n"
    "Revisions (--rev, --diff, --history): not available in this build, which has no\n"
    "libgit2.\n"
#endif
    "\n"
    "  -h, --help               show this help and exit\n"
    "      --version            show the version and exit\n"
    "\n"
    "Exit status: 0 when every file was measured, 1 when a path could not be read,\n"
    "2 for a usage error, 3 when a --require condition does not hold.\n";

const std::string_view TREE_VERSION = "zemlo-tree 1.0\n";

namespace {

// The bound on a number given with --jobs, which the parser enforces; the lower bound below
// applies only when none is given.
constexpr std::size_t MOST_JOBS = 1024;
// Each thread holds about half a MiB while it measures, and more threads than this only
// wait for the system's reading anyway: the default keeps a run within 16 MiB.
constexpr std::size_t MOST_DEFAULT_JOBS = 16;
constexpr std::string_view SHORT_PRICE = "-p";
constexpr std::string_view LONG_PRICE = "--price";
// Words after this one are paths even when they look like options, so both rewriting functions
// stop here.
constexpr std::string_view END_OF_OPTIONS = "--";
constexpr std::string_view HISTORY = "--history";
// The value is attached with "=", so that in "--history src" the word src remains a path and is
// not taken for the range.
constexpr std::string_view HISTORY_OF_HEAD = "--history=HEAD";
// Follows the name of an option, as in "--rev: not available in this build, ...".
constexpr std::string_view NO_GIT = ": not available in this build, which has no libgit2";
constexpr std::string_view LONG_OUTPUT = "--output";
constexpr std::string_view BY_DIR = "--by-dir";

// The match is exact, case included: "JSON" gives nullopt, which checkArguments turns into a usage
// error. A new format needs a line here, a name in that error and one in the help.
std::optional<ReportFormat> formatNamed(std::string_view name) {
    if (name == "text")
        return ReportFormat::Text;
    if (name == "csv")
        return ReportFormat::Csv;
    if (name == "json")
        return ReportFormat::Json;
    if (name == "html")
        return ReportFormat::Html;
    if (name == "markdown")
        return ReportFormat::Markdown;
    return std::nullopt;
}

// For display only: the words are set apart by single spaces and not quoted, so the result cannot
// be split back into paths. No words give an empty text.
std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// What the page calls what was measured: the paths as given, or the list they came from;
// for git's options the revision, the two sides or the range too.
std::string treeName(const TreeArguments& arguments) {
    // The name for --rev always has a path in it, "." when none was given, while the other git
    // modes add " in PATHS" only for paths that were named: ". at HEAD~3", but "v1 to v2" or "v1
    // to v2 in src include".
    const std::string paths = arguments.paths.empty() ? "." : joined(arguments.paths);
    const std::string within = arguments.paths.empty() ? "" : " in " + paths;
    if (arguments.revision)
        return paths + " at " + *arguments.revision;
    if (arguments.change.size() == 2)
        return arguments.change[0] + " to " + arguments.change[1] + within;
    if (arguments.history)
        return "history of " + *arguments.history + within;
    if (!arguments.filesFrom.empty())
        return arguments.filesFrom == "-" ? "files from standard input"
                                          : "files from " + arguments.filesFrom;
    return paths;
}

} // namespace

// The options are bound to the fields by reference, so arguments must stay alive and in place
// until the parser has run. Optional fields tell an option left out from one given with an empty
// value, which checkArguments relies on for --output.
std::unique_ptr<CLI::App> describeArguments(TreeArguments& arguments) {
    auto app = std::make_unique<CLI::App>("zemlo-tree", "zemlo-tree");
    app->set_help_flag();                    // the help text is the tool's own
    app->allow_windows_style_options(false); // "/src" is a path, on Windows too
    app->add_flag("-h,--help", arguments.help);
    app->add_flag("--version", arguments.version);
    // Without allow_extra_args(false), an option that fills a vector would go on taking the words
    // after its value, and the paths behind it would be lost to it.
    app->add_option("--ext", arguments.extensions)->allow_extra_args(false);
    app->add_flag("--hidden", arguments.hidden);
    app->add_flag("--no-ignore", arguments.noIgnore);
    app->add_option("--exclude", arguments.excludes)->allow_extra_args(false);
    app->add_option("--exclude-from", arguments.excludeFiles)->allow_extra_args(false);
    app->add_option("--files-from", arguments.filesFrom);
    app->add_flag("-0,--null", arguments.nullSeparated);
    // Zero is refused here, so that a jobs of 0 in TreeArguments can only mean that the option was
    // not given.
    app->add_option("-j,--jobs", arguments.jobs)->check(CLI::Range(std::size_t{1}, MOST_JOBS));
    app->add_option("--format", arguments.format);
    app->add_option("-o,--output", arguments.output)->allow_extra_args(false);
    app->add_flag("--by-file", arguments.byFile);
    app->add_option("--by-dir", arguments.report.byDir)->allow_extra_args(false);
    app->add_option("--sort", arguments.report.sort)->allow_extra_args(false);
    app->add_option("--top", arguments.report.top)->allow_extra_args(false);
    app->add_option("--require", arguments.report.requirements)->allow_extra_args(false);
    // There is no -p here: withPriceRatesAttached has already turned each form of it into
    // --price=RATE.
    app->add_option("--price", arguments.price);
    app->add_flag("--log", arguments.log);
    app->add_option("--rev", arguments.revision)->allow_extra_args(false);
    // Two values are taken, never one: checkGitArguments reads both sides by index without testing
    // the size.
    app->add_option("--diff", arguments.change)->expected(2)->allow_extra_args(false);
    app->add_option("--history", arguments.history)->allow_extra_args(false);
    app->add_option("--cache", arguments.cacheFile);
    app->add_flag("--stats", arguments.stats);
    app->add_flag("--find-renames", arguments.findRenames);
    // A name without dashes makes this the positional argument, which collects the words that no
    // option has taken.
    app->add_option("PATH", arguments.paths);
    return app;
}

// Only whole words are compared for the bare options, so "--history=A..B" and "--price=25" pass
// through unchanged. A word that begins with -p has the rest of it taken as the rate, whatever it
// is: "-p101b" becomes "--price=101b", and "-pfoo" becomes "--price=foo", left for readRate to
// judge in checkArguments.
std::vector<std::string> withPriceRatesAttached(std::vector<std::string> words) {
    for (std::string& word : words) {
        if (word == END_OF_OPTIONS)
            break;
        if (word == HISTORY)
            word = HISTORY_OF_HEAD;
        else if (word == BY_DIR)
            word = std::string(BY_DIR) + "=" + std::string(ALL_DEPTHS);
        else if (word == SHORT_PRICE || word == LONG_PRICE)
            word = std::string(LONG_PRICE) + "=" + std::to_string(DEFAULT_RATE_CENTS);
        else if (word.starts_with(SHORT_PRICE) && !word.starts_with(END_OF_OPTIONS))
            word = std::string(LONG_PRICE) + "=" + word.substr(SHORT_PRICE.size());
    }
    return words;
}

namespace {

// The first option of git's that the arguments name, for a message.
std::optional<std::string> gitOptionNamed(const TreeArguments& arguments) {
    // The three modes come before the options that only modify them, so when checkGitArguments
    // finds no mode at all, the name it puts in its message is that of the stray --cache, --stats
    // or --find-renames.
    if (arguments.revision)
        return "--rev";
    if (!arguments.change.empty())
        return "--diff";
    if (arguments.history)
        return "--history";
    if (!arguments.cacheFile.empty())
        return "--cache";
    if (arguments.stats)
        return "--stats";
    if (arguments.findRenames)
        return "--find-renames";
    return std::nullopt;
}

// What the options of git's ask for, or the reason for a usage error.
std::variant<GitSettings, std::string> checkGitArguments(const TreeArguments& arguments) {
    // Returned untouched when no git option is named, which leaves the mode at its default, and
    // the run measures files on disk.
    GitSettings git;
    const std::optional<std::string> named = gitOptionNamed(arguments);
    if (!named)
        return git;
    // An ordinary condition and not #if, so the macro must be defined as a value in both builds.
    // The parser knows the git options in either of them, which lets a build without libgit2 say
    // why --rev fails instead of calling it unknown.
    if (!ZEMLO_WITH_GIT)
        return *named + std::string(NO_GIT);
    // Counts the modes asked for: --rev with --history makes 2 and is refused, --stats alone makes
    // 0 and is refused as well. Past these two tests exactly one mode is set.
    const int modes = int{arguments.revision.has_value()} + int{!arguments.change.empty()} +
                      int{arguments.history.has_value()};
    if (modes > 1)
        return std::string("--rev, --diff and --history: one of them at a time");
    if (modes == 0)
        return *named + ": only with --rev, --diff or --history";
    if (!arguments.filesFrom.empty())
        return *named + ": the files come from the repository, not from --files-from";
    if (arguments.log)
        return *named + ": not with --log, which writes beside the files on disk";
    if (!arguments.cacheFile.empty() && !arguments.change.empty())
        return std::string("--cache: only with --rev or --history");
    if (arguments.findRenames && arguments.change.empty())
        return std::string("--find-renames: only with --diff");
    // Since one mode is certain here, the last branch can read history without testing it.
    if (arguments.revision) {
        git.mode = GitMode::Revision;
        git.revision = *arguments.revision;
    } else if (!arguments.change.empty()) {
        git.mode = GitMode::Change;
        git.sides = {arguments.change[0], arguments.change[1]};
    } else {
        git.mode = GitMode::History;
        git.range = *arguments.history;
    }
    git.cacheFile = arguments.cacheFile;
    git.stats = arguments.stats;
    git.findRenames = arguments.findRenames;
    return git;
}

} // namespace

// For example, "--output=" "src" becomes "--output" "" "src": the parser then takes the empty word
// as the name, src stays a path, and checkArguments refuses the empty name.
std::vector<std::string> withEmptyOutputNameKept(std::vector<std::string> words) {
    for (auto word = words.begin(); word != words.end() && *word != END_OF_OPTIONS; ++word) {
        if (*word == std::string(LONG_OUTPUT) + "=") {
            *word = LONG_OUTPUT;
            // Inserting may move the whole vector, so the iterator is taken anew from insert. It
            // then stands on the empty word, and the loop's step goes on to the word that followed
            // "--output=".
            word = words.insert(word + 1, "");
        }
    }
    return words;
}

// The checks run in a fixed order and the first failure is returned, so a command line with
// several mistakes reports one at a time. The settings are built up along the way, and the later
// steps read what earlier ones have stored in command.
std::variant<TreeCommand, std::string> checkArguments(const TreeArguments& arguments,
                                                      std::size_t processors) {
    TreeCommand command;
    auto git = checkGitArguments(arguments);
    if (const auto* reason = std::get_if<std::string>(&git))
        return *reason;
    command.git = std::get<GitSettings>(git);
    TreeMeasureSettings& measuring = command.measuring;
    // Each SUFFIX=SYNTAX is entered in the suffix table as it is checked; map hands back a reason
    // only for one it refuses.
    for (const std::string& extension : arguments.extensions) {
        if (std::optional<std::string> refused = measuring.suffixes.map(extension))
            return "--ext " + extension + ": " + *refused;
    }
    const std::optional<ReportFormat> format = formatNamed(arguments.format);
    if (!format)
        return "--format " + arguments.format +
               ": the format must be text, markdown, csv, json or html";
    if (*format == ReportFormat::Markdown && command.git.mode == GitMode::History)
        return std::string("--format markdown: the tables of a tree or a change, not of "
                           "--history");
    if (arguments.nullSeparated && arguments.filesFrom.empty())
        return std::string("--null: only with --files-from");
    if (!arguments.filesFrom.empty() && !arguments.paths.empty())
        return std::string("--files-from: no PATH can be named besides it");
    // Once an empty name is refused, an empty outputPath in the command can stand for standard
    // output without doubt.
    if (arguments.output && arguments.output->empty())
        return std::string("--output: the file needs a name");
    if (arguments.price) {
        const std::optional<std::int32_t> rate = readRate(*arguments.price);
        if (!rate)
            return "--price=" + *arguments.price + ": the rate must be 1 to 999 cents";
        command.report.rateCents = *rate;
    }
    SelectionRules& selection = measuring.selection;
    // Everything that chooses the files of a tree, so that a cache keeps the totals of
    // trees chosen one way apart from those chosen another way.
    std::string& selectionKey = command.git.selectionKey;
    // Each entry is its kind, the length of the value, a colon and the value: --exclude=build adds
    // "exclude5:build". The length keeps a value that itself looks like an entry from being read
    // as one, so different choices cannot run together into the same key. The order of the options
    // counts: the same ones given in another order make another key.
    const auto addToKey = [&](std::string_view kind, std::string_view value) {
        selectionKey.append(kind).append(std::to_string(value.size())).append(":").append(value);
    };
    for (const std::string& extension : arguments.extensions)
        addToKey("ext", extension);
    // These patterns go in ahead of those from --exclude-from, however the two were mixed on the
    // command line.
    for (const std::string& pattern : arguments.excludes) {
        selection.userPatterns.addLine(pattern);
        addToKey("exclude", pattern);
    }
    for (const std::string& name : arguments.excludeFiles) {
        const std::optional<std::string> text = readWholeFile(name);
        if (!text)
            return "--exclude-from=" + name + ": " + reasonFor(system::lastError());
        selection.userPatterns.addText(*text);
        // The key takes the text of the file and not its name, so an edited pattern file gives a
        // new key, and the same patterns under another name give the same one.
        addToKey("exclude-from", *text);
    }
    selection.ignoreFiles = arguments.noIgnore ? IgnoreFiles::Skipped : IgnoreFiles::Read;
    // Both switches are entered even when they are off, as "no-ignore1:0" and "hidden1:0".
    addToKey("no-ignore", arguments.noIgnore ? "1" : "0");
    addToKey("hidden", arguments.hidden ? "1" : "0");
    command.report.format = *format;
    command.report.byFile = arguments.byFile;
    command.report.paths = arguments.paths;
    // Runs once the format, the paths and the rate are in the report settings, and adds the rows
    // and the conditions to them.
    if (std::optional<std::string> refused = applyReportOptions(arguments.report, command.report))
        return *refused;
    command.report.treeName = treeName(arguments);
    command.outputPath = arguments.output.value_or("");
    measuring.paths = arguments.paths;
    // Left unset without --files-from, so that the paths are walked instead. The separator is a
    // NUL byte with --null and a line feed otherwise.
    if (!arguments.filesFrom.empty())
        measuring.fileList = FileList{arguments.filesFrom, arguments.nullSeparated ? '\0' : '\n'};
    measuring.hidden = arguments.hidden ? HiddenEntries::Walked : HiddenEntries::Skipped;
    // A number given by the user is taken as it is, even above 16; only the default is capped, so
    // 32 processors give 16 threads and 4 give 4.
    measuring.jobs = arguments.jobs > 0 ? arguments.jobs : std::min(processors, MOST_DEFAULT_JOBS);
    // The second value says whether a price was asked for; the rate after it falls back to the
    // default when none was.
    measuring.measuring = {arguments.log, command.report.rateCents.has_value(),
                           command.report.rateCents.value_or(DEFAULT_RATE_CENTS)};
    // These two ask the finished report settings what the measuring has to keep, so they must come
    // after applyReportOptions has set the rows.
    measuring.listFiles = reportListsFiles(command.report);
    measuring.sumsFolders = reportNeedsFolderSumsAlone(command.report);
    return command;
}

} // namespace zemlo
