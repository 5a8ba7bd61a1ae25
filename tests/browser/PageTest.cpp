// The page of --format=html, opened in headless Chromium from disk: its script runs without
// an error, draws a rectangle per file or group of small files with its area in proportion to
// the lines, each folder the sum of its parts, shows the totals of the JSON report, and shows
// every name as text.

#include "Pages.h"
#include "TreeTesting.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zemlo::e2e {
namespace {

using browser::Attributes;

// Sides are written in full precision; an area may still be a pixel off by rounding.
constexpr double AREA_TOLERANCE = 1.0;

// The name mixes markup, an entity spelt out in the name itself, both quotes and a byte that is
// never valid in UTF-8. The hex escape ends at the dot; a hex digit placed right after it would be
// read as part of the escape.
const std::string HOSTILE_NAME = "src/<b>&amp;\"q'\xff.c";
// How the DOM shows that name as text: markup escaped, the byte that is not UTF-8 (U+FFFD in
// the JSON report) as the replacement character.
const std::string HOSTILE_TEXT = "&lt;b&gt;&amp;amp;\"q'\xEF\xBF\xBD.c";
// The info line and the tip show the whole path, while a rectangle's label shows the name alone.
// It must stay below HOSTILE_TEXT, since constants of one source file are initialised in the order
// they stand.
const std::string HOSTILE_TEXT_PATH = "src/" + HOSTILE_TEXT;

std::string lines(std::string_view line, int count) {
    return repeat(line, count);
}

// A tree with one large file, so that the sixty one-line files of src/tiny are too small to
// see beside it and are drawn as one group, and folders a few levels deep.
std::vector<File> sampleTree() {
    // The first file has 14000 + 6000 = 20000 lines and must stay the largest: the script of the
    // click test takes the first file rectangle and expects it to be this one. empty.c has no
    // lines and so may not appear as a rectangle, and deep/ is a chain of folders that each hold
    // one part.
    std::vector<File> files = {
        {HOSTILE_NAME, lines("int x;\n", 14000) + lines("// c\n", 6000)},
        {"lib/boot.asm", lines("; start\n", 100) + lines("mov ax,1\n", 400)},
        {"empty.c", ""},
        {"deep/a/b/c/d.c", lines("int d;\n", 700)},
    };
    // Part i has 150 * i lines of code, 40 * i of comment and one empty line, so sizes run from
    // 191 lines to 1901 and no two are alike.
    for (int i = 1; i <= 10; ++i)
        files.push_back({"src/core/part" + std::to_string(i) + ".c",
                         lines("int y;\n", 150 * i) + lines("/* c */\n", 40 * i) + "\n"});
    for (int i = 1; i <= 60; ++i)
        files.push_back({"src/tiny/t" + std::to_string(i) + ".h", "int t;\n"});
    return files;
}

// The tree, the page and the JSON report are made once and shared by the tests, which read them; a
// test that needs another page writes its own copy. Each load starts its own browser run.
class PageInBrowser : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<CaseFolder>();
        for (const File& file : sampleTree())
            folder->write(file.path, file.bytes);
        // Both runs get the same -p25, because the page's totals are compared with the report's
        // field by field, the price included.
        const RunResult page =
            runProgram(TREE_BINARY, {"--format=html", "-p25", "-o", "page.html"}, folder->path());
        ASSERT_EQ(page.status, 0) << page.err;
        const RunResult json = runProgram(TREE_BINARY, {"--format=json", "-p25"}, folder->path());
        ASSERT_EQ(json.status, 0) << json.err;
        report = nlohmann::json::parse(json.out);
    }
    static void TearDownTestSuite() { folder.reset(); }

    // The suite's set-up has already run by now, so a failing html or json run is reported even
    // where no Chromium is found. A skip in SetUp also keeps the test's body from running.
    void SetUp() override {
        chromium = browser::chromiumProgram();
        if (chromium.empty())
            GTEST_SKIP() << "no Chromium here (set ZEMLO_CHROMIUM): the page is not opened";
    }

    // The checks are expectations, not assertions, so the page is returned even after a failure
    // and the caller's own checks still add to the report.
    browser::LoadedPage load(const std::string& queryAndFragment) {
        const std::string profile = folder->pathOf("profile" + std::to_string(++profiles));
        browser::LoadedPage page =
            browser::loadPage(chromium, profile, folder->pathOf("page.html"), queryAndFragment);
        EXPECT_EQ(page.status, 0);
        EXPECT_EQ(page.consoleText, "") << "the page wrote to the console";
        // The list must be there, empty and hidden, to the byte. One entry in it breaks the match,
        // and its text then goes into the failure message.
        EXPECT_NE(page.dom.find("<ul id=\"page-errors\" hidden=\"\"></ul>"), std::string::npos)
            << "script errors: "
            << browser::textAfter(page.dom, "id=\"page-errors\"", "</ul>").value_or("(no list)");
        EXPECT_NE(page.dom.find(" data-drawn=\""), std::string::npos) << "never drawn";
        return page;
    }

    // Static, since gtest makes a new fixture object for each test while these two must outlive
    // them all.
    static inline std::unique_ptr<CaseFolder> folder;
    static inline nlohmann::json report;
    std::string chromium;
    int profiles = 0;
};

// The class must be exactly one of the two words. A rectangle with another class, or with none, is
// taken for a folder.
bool isLeaf(const Attributes& rect) {
    const auto kind = rect.find("class");
    return kind != rect.end() && (kind->second == "file" || kind->second == "group");
}

// A missing attribute reads as -1, so a rectangle that lacks one side gets a negative area and
// fails the comparison of areas.
double areaOf(const Attributes& rect) {
    return browser::number(rect, "width") * browser::number(rect, "height");
}

// Only the centre of inner is tested, so shared edges and rounding don't matter. With x = 10 and
// width = 20 the centre is at 20: an outer from 0 to 30 holds it, while one from 0 to 20 doesn't,
// because the comparison is strict.
bool holds(const Attributes& outer, const Attributes& inner) {
    const double x = browser::number(inner, "x") + browser::number(inner, "width") / 2;
    const double y = browser::number(inner, "y") + browser::number(inner, "height") / 2;
    return x > browser::number(outer, "x") &&
           x < browser::number(outer, "x") + browser::number(outer, "width") &&
           y > browser::number(outer, "y") &&
           y < browser::number(outer, "y") + browser::number(outer, "height");
}

// One way to open the page, and what the map must then show.
struct View {
    std::string name;
    // Appended to the page's address as it stands, so it brings its own ? or # and its own
    // escapes.
    std::string queryAndFragment;
    std::string measure;   // "checked" or "program"
    std::string folder;    // the files under this path are drawn; empty: all
    bool hasGroup = false; // whether small files are drawn together
};

TEST_F(PageInBrowser, EachRectangleIsInProportionToItsLinesAndEachFolderToItsParts) {
    // The last view's fragment names the folder without a closing slash, with %2F for the inner
    // one. The folder field ends in a slash, so that it matches only paths inside that folder.
    // Zoomed in, the sixty small files have room for a rectangle each, hence no group.
    const std::vector<View> views = {
        {"the whole tree", "", "checked", "", true},
        {"program lines", "?measure=program", "program", "", true},
        {"zoomed into the small files", "#src%2Ftiny", "checked", "src/tiny/", false},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        const browser::LoadedPage page = load(view.queryAndFragment);
        const std::vector<Attributes> svgs = browser::elementsNamed(page.dom, "svg");
        // An assertion, because svgs[0] is read right after it.
        ASSERT_EQ(svgs.size(), 1u);
        EXPECT_EQ(svgs[0].at("data-measure"), view.measure);
        const double mapArea =
            browser::number(svgs[0], "width") * browser::number(svgs[0], "height");

        double expectedLines = 0;
        double expectedFiles = 0;
        // What should be drawn is worked out from the JSON report, not from the page. A file with
        // no lines of the chosen measure gets no rectangle: empty.c in each view, and a file of
        // comments alone would drop out under "program".
        for (const auto& file : report["files"]) {
            const double value = file[view.measure].get<double>();
            if (file["path"].get<std::string>().starts_with(view.folder) && value > 0) {
                expectedLines += value;
                ++expectedFiles;
            }
        }
        std::vector<Attributes> leaves;
        std::vector<Attributes> folders;
        // Every rect element in the document is taken as part of the map, so a rect used elsewhere
        // in the page would upset the sums.
        for (const Attributes& rect : browser::elementsNamed(page.dom, "rect"))
            (isLeaf(rect) ? leaves : folders).push_back(rect);
        double drawnLines = 0;
        double drawnFiles = 0;
        bool grouped = false;
        for (const Attributes& leaf : leaves) {
            // A group is one rectangle for many files, so data-files is added up instead of
            // counting rectangles.
            drawnLines += browser::number(leaf, "data-value");
            drawnFiles += browser::number(leaf, "data-files");
            grouped = grouped || leaf.at("class") == "group";
        }
        // Exact comparison of doubles is sound here: the sums are of whole numbers far below the
        // size at which a double loses units.
        EXPECT_EQ(drawnLines, expectedLines);
        EXPECT_EQ(drawnFiles, expectedFiles) << "each file with lines in one rectangle";
        EXPECT_EQ(grouped, view.hasGroup);
        // The leaves must fill the map with no room lost to borders or gaps. For example, a map of
        // 1000 x 600 with 30000 lines gives 20 square pixels a line, so a file of 700 lines must
        // cover 14000.
        const double pixelsPerLine = mapArea / expectedLines;
        for (const Attributes& leaf : leaves) {
            SCOPED_TRACE(leaf.at("data-path"));
            EXPECT_NEAR(areaOf(leaf), browser::number(leaf, "data-value") * pixelsPerLine,
                        AREA_TOLERANCE);
        }
        for (const Attributes& outer : folders) {
            SCOPED_TRACE(outer.at("data-path"));
            double partsArea = 0;
            double partsLines = 0;
            for (const Attributes& leaf : leaves) {
                // Parts are found by position, not by path, so this also checks that files are
                // laid inside their folders. Leaves at any depth count, and the outermost folder
                // is compared with everything below it.
                if (holds(outer, leaf)) {
                    partsArea += areaOf(leaf);
                    partsLines += browser::number(leaf, "data-value");
                }
            }
            EXPECT_NEAR(areaOf(outer), partsArea, AREA_TOLERANCE);
            EXPECT_EQ(browser::number(outer, "data-value"), partsLines);
        }
    }
}

TEST_F(PageInBrowser, TheTotalsAreTheJsonReportsAndNamesAreText) {
    const browser::LoadedPage page = load("");
    const std::vector<std::pair<std::string, nlohmann::json>> rows = {
        {"c", report["totals"]["c"]}, {"asm", report["totals"]["asm"]}, {"total", report["total"]}};
    for (const auto& [rowClass, totals] : rows) {
        SCOPED_TRACE(rowClass);
        std::string expected;
        // The order of the fields is the order of the columns. The cells are searched for as one
        // unbroken string, so a space or an attribute between them would fail the test.
        for (const char* field :
             {"files", "checked", "commented", "empty", "program", "none", "messages"})
            expected += "<td>" + totals[field].dump() + "</td>";
        expected += "<td>$" + totals["price"].dump() + "</td>";
        // The opening stops before the end of the tag, so that the row may carry more attributes
        // after its class.
        const std::optional<std::string> row =
            browser::textAfter(page.dom, "<tr class=\"" + rowClass + "\"", "</tr>");
        ASSERT_TRUE(row.has_value());
        EXPECT_NE(row->find(expected), std::string::npos) << *row;
    }
    // The > before the name and the closing tag after it pin the label to the whole name, without
    // its folder.
    EXPECT_NE(page.dom.find(">" + HOSTILE_TEXT + "</text>"), std::string::npos)
        << "the name is no label of its rectangle";
    EXPECT_EQ(page.dom.find("<b>"), std::string::npos) << "a name became markup";
}

// What the page does when it is used, told by a script that the test adds to its copy of
// the page: it clicks, points, presses Escape and switches the measure as a user would, and
// writes down what the page shows after each step.
const std::string USE_THE_PAGE = R"(<script>
(function () {
  var steps = [];
  var trail = function () { return document.getElementById('trail').textContent; };
  var click = function (element) {
    element.dispatchEvent(new MouseEvent('click', { bubbles: true }));
  };
  var biggest = function () { return document.querySelector('#map rect.file'); };
  steps.push('trail ' + trail());
  click(biggest());
  steps.push('clicked: trail ' + trail() + ', address ' + location.hash);
  click(biggest());
  steps.push('clicked a file in the view: trail ' + trail() + ', shown ' +
             document.querySelector('#info .path').textContent);
  biggest().dispatchEvent(new PointerEvent('pointermove', { bubbles: true, clientX: 5,
                                                            clientY: 5 }));
  steps.push('pointed: tip ' + (document.getElementById('tip').hidden ? 'hidden' : 'shown') +
             ', ' + document.querySelector('#tip .path').textContent);
  document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
  steps.push('escape: trail ' + trail() + ', up ' +
             (document.getElementById('up').disabled ? 'disabled' : 'enabled'));
  click(biggest());
  document.getElementById('up').click();
  steps.push('in and up: trail ' + trail());
  var program = document.querySelector('input[name=measure][value=program]');
  program.checked = true;
  program.dispatchEvent(new Event('change'));
  steps.push('switched: ' + document.querySelector('#map svg').getAttribute('data-measure'));
  var list = document.createElement('pre');
  list.id = 'steps';
  list.textContent = steps.join('\n');
  document.body.appendChild(list);
})();
</script>
)";

// The script goes in before the last closing body tag, so the elements above it are already parsed
// when it runs. The copy has its own name, which leaves page.html as the other tests expect it.
TEST_F(PageInBrowser, AClickZoomsIntoAFolderAndTheWayBackLeadsOut) {
    const std::optional<std::string> page = folder->read("page.html");
    ASSERT_TRUE(page.has_value());
    const std::size_t end = page->rfind("</body>");
    ASSERT_NE(end, std::string::npos);
    folder->write("used.html", page->substr(0, end) + USE_THE_PAGE + page->substr(end));
    const browser::LoadedPage used = browser::loadPage(chromium, folder->pathOf("profile-used"),
                                                       folder->pathOf("used.html"), "");
    EXPECT_EQ(used.consoleText, "");
    // The list is added to the page as the script's last act, so an exception in any step leaves
    // "(no steps)". The first click zooms into src; the second meets a file directly in that
    // folder, so the trail stays and the file's path is shown. Names appear escaped because this
    // is the serialised DOM.
    EXPECT_EQ(browser::textAfter(used.dom, "<pre id=\"steps\"", "</pre>").value_or("(no steps)"),
              "trail .\n"
              "clicked: trail . / src, address #src\n"
              "clicked a file in the view: trail . / src, shown " +
                  HOSTILE_TEXT_PATH +
                  "\n"
                  "pointed: tip shown, " +
                  HOSTILE_TEXT_PATH +
                  "\n"
                  "escape: trail ., up disabled\n"
                  "in and up: trail .\n"
                  "switched: program");
}

} // namespace
} // namespace zemlo::e2e
