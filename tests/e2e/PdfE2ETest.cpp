// q318con --export-pdf and --print run as real processes, without a window.
#include <gtest/gtest.h>

#ifdef Q318_CON_PATH

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "document/ConfigFile.h"
#include "link/ConfigRecord.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "view/Report.h"
#include "view/ViewTexts.h"

using namespace q318;

namespace {

namespace fs = std::filesystem;

using ConRun = testsupport::RunResult;

// Reads the whole file as bytes through TempDir::Read and copies them into a string, so a PDF
// header or a file's exact content can be compared as text.
std::string Slurp(const std::string& file)
{
    const auto bytes = testsupport::TempDir::Read(file);
    return std::string(bytes.begin(), bytes.end());
}

// Runs q318con in a bare environment: no display, a private home, no printer server unless
// the environment given names one.
ConRun RunCon(const std::vector<std::string>& args, const testsupport::TempDir& home,
           const std::map<std::string, std::string>& env = {{"QT_QPA_PLATFORM", "offscreen"}})
{
    // The cleared environment keeps the caller's display, locale and printer settings out of the
    // run. HOME and XDG_RUNTIME_DIR both point into the test's temporary folder.
    testsupport::RunOptions o;
    o.clearEnv = true;
    o.home = home.Path().string();
    o.setEnv = {{"PATH", "/usr/bin:/bin"},
                {"XDG_RUNTIME_DIR", home.Path().string()},
                {"CUPS_SERVER", (home.Path() / "no-cups.sock").string()}};
    // Entries in env override the fixed ones with the same key. Passing {} also drops the default
    // QT_QPA_PLATFORM=offscreen, which leaves the program to pick a Qt platform itself.
    for (const auto& [k, v] : env)
        o.setEnv[k] = v;
    o.timeoutMs = 30000;
    // The program path is fixed at build time and becomes argv[0]; the test's arguments follow in
    // their given order.
    std::vector<std::string> argv{Q318_CON_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::Run(argv, o);
}

bool HavePdfToText()
{
    // Goes through the shell's command -v, whose status is 0 only when pdftotext is found on the
    // PATH.
    return std::system("command -v pdftotext >/dev/null 2>&1") == 0;
}

std::string PdfText(const std::string& pdf)
{
    std::string text;
    // The path is wrapped in single quotes for the shell. -layout keeps the texts of one height on
    // one output line, "-" sends the text to stdout, and stderr is discarded. If popen fails, the
    // result is empty, so every row search fails instead of the test crashing.
    if (FILE* p = ::popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        // Reads in 4 KiB chunks until fread returns 0, at end of output or on an error.
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            text.append(buf, n);
        ::pclose(p);
    }
    return text;
}

// Turns a literal text into a regex fragment. For example, "20.00 mA" becomes 20\.00\s*mA: regex
// metacharacters are escaped, and each blank may match nothing.
std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == ' ') {
            out += "\\s*";  // pdftotext may drop a narrow blank
            continue;
        }
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// The report's rows: every text of one height, left to right, as pdftotext lays out a line.
std::vector<std::string> ExpectedRows(const view::DisplayTexts& texts)
{
    // Groups the report's non-empty text operations by their y. Because std::map iterates keys in
    // ascending order, the patterns come out top to bottom.
    std::map<int, std::vector<std::pair<int, std::string>>> rows;
    for (const view::DrawOp& op : view::BuildReport(texts))
        if (const auto* t = std::get_if<view::TextOp>(&op); t && !t->text.empty())
            rows[t->y].emplace_back(t->x, t->text);
    std::vector<std::string> patterns;
    for (auto& [y, items] : rows) {
        // Sorting the (x, text) pairs puts each row's texts left to right.
        std::sort(items.begin(), items.end());
        // The pattern is anchored at both ends, so a row must fill a whole pdftotext line apart
        // from blanks. Neighbouring texts need at least one blank between them; for example,
        // "Trip" at x 10 and "75.0" at x 200 give ^\s*Trip\s+75\.0\s*$.
        std::string pattern = "^\\s*";
        for (std::size_t i = 0; i < items.size(); ++i)
            pattern += (i ? "\\s+" : "") + Escape(items[i].second);
        patterns.push_back(pattern + "\\s*$");
    }
    return patterns;
}

// A record whose input, sensor, output, trip and alarm settings differ from the document defaults,
// so that the report's texts are not just the default ones.
link::ConfigRecord Sample()
{
    link::ConfigRecord r;
    link::ApplyDocumentDefaults(r);
    r.InputConfig = 0x02 | 0x80;        // temperature, 60 Hz
    r.SensorConfig = 4 | (7 << 5);      // type K, internal compensation
    r.InputLow = -20.0f;
    r.InputHigh = 600.0f;
    r.Out2Min = 4.0f;
    r.Out2Max = 20.0f;
    r.TripPointType = 10;               // high alarm, energized
    r.TripPoint = 75.0f;
    r.Hysteresis = 1.5f;
    r.EnergizingDelay = 2.0f;
    r.AlarmConfig = 1;                  // relay energized on open circuit
    return r;
}

class PdfE2E : public testing::Test {
protected:
    // Writes the encoded record into the test's folder and returns its full path for the command
    // line.
    std::string Store(const std::string& name, const link::ConfigRecord& r) const
    {
        const std::string file = dir.File(name);
        testsupport::TempDir::Write(file, document::StoreConfiguration(r));
        return file;
    }
    // Files in the folder apart from the configuration files.
    std::vector<std::string> Outputs() const
    {
        std::vector<std::string> names;
        // Lists every entry in the folder without the .velt extension, folders included, sorted by
        // name. A test can then require exactly the expected outputs and no stray or half-written
        // files.
        for (const auto& e : fs::directory_iterator(dir.Path()))
            if (e.path().extension() != ".velt")
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Each test gets its own folder, which serves both as the working area and as the child's
    // home.
    testsupport::TempDir dir;
};

TEST_F(PdfE2E, ExportedReportHoldsEveryCaptionAndValueInItsRow)
{
    const std::string file = Store("plant.velt", Sample());
    const std::string pdf = dir.File("plant.pdf");
    const ConRun r = RunCon({"--export-pdf", pdf, file}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Outputs(), std::vector<std::string>{"plant.pdf"});
    // A PDF starts with the five bytes %PDF-, so this check passes without pdftotext, before the
    // skip below.
    EXPECT_EQ(Slurp(pdf).substr(0, 5), "%PDF-");
    if (!HavePdfToText())
        GTEST_SKIP() << "pdftotext is not installed";

    // The texts of the file as a fresh document shows them.
    link::ConfigRecord record = Sample();
    // Builds the texts from the same record the file holds. The two asserts confirm the builder
    // rendered the sample's sensor and trip settings before any rows are derived from it.
    view::TextBuilder texts;
    texts.Rebuild(record);
    ASSERT_EQ(texts.Text(1204), " Type K-Internal Comp");
    ASSERT_EQ(texts.Text(1208), "High Alarm.");

    const std::string text = PdfText(pdf);
    // pdftotext ends each page with a form feed, so exactly one '\f' means one page.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << "one page";
    const std::vector<std::string> rows = ExpectedRows(texts.Texts());
    // A floor on the row count, so the loop below cannot pass just because the builder produced
    // almost nothing.
    ASSERT_GE(rows.size(), 24u);
    for (const std::string& row : rows) {
        // multiline lets ^ and $ match at each line break inside the whole extracted text.
        const std::regex line(row, std::regex::multiline);
        EXPECT_TRUE(std::regex_search(text, line)) << row << "\n--- in ---\n" << text;
    }
}

// Qt adopts the desktop's locale; a comma-decimal one must not reach the numbers the report
// (and the form) writes. The locale is built for the test when its source is installed.
TEST_F(PdfE2E, NumbersKeepTheirPointOnACommaDecimalDesktop)
{
    // The locale is compiled into the test folder and found through LOCPATH, so nothing is
    // installed system-wide.
    const std::string locales = dir.File("locales");
    fs::create_directories(locales);
    const std::string build = "localedef -i de_DE -f UTF-8 '" + locales + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0 || !HavePdfToText())
        GTEST_SKIP() << "no de_DE locale source or no pdftotext";

    const std::string file = Store("plant.velt", Sample());
    const std::string plain = dir.File("plain.pdf");
    const std::string german = dir.File("german.pdf");
    ASSERT_EQ(RunCon({"--export-pdf", plain, file}, dir).status, 0);
    const ConRun r = RunCon({"--export-pdf", german, file}, dir,
                            {{"QT_QPA_PLATFORM", "offscreen"}, {"LOCPATH", locales}, {"LC_ALL", "de_DE.UTF-8"}});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = PdfText(german);
    // The German run must extract to exactly the plain run's text; the two searches below then
    // spot-check one value.
    EXPECT_EQ(text, PdfText(plain));
    EXPECT_NE(text.find("20.00 mA"), std::string::npos) << text;
    EXPECT_EQ(text.find("20,00"), std::string::npos) << text;
}

// Sets every code byte to a value no table lists and pushes the floats near the float range. Only
// a clean exit and a PDF header are required.
TEST_F(PdfE2E, CodesNobodyKnowsStillRender)
{
    link::ConfigRecord r = Sample();
    r.InputConfig = 0xFF;
    r.SensorConfig = 0xFF;
    r.AlarmConfig = 0xFF;
    r.TripPointType = 0xEE;
    r.Out2Flags = 0xFF;
    r.MaxTap = 0xFF;
    r.InputLow = -3.0e38f;
    r.InputHigh = 3.0e38f;
    r.Out2StartupValue = 2.0e9f;
    const std::string file = Store("odd.velt", r);
    // Also checks the --export-pdf=PATH spelling.
    const ConRun run = RunCon({"--export-pdf=" + dir.File("odd.pdf"), file}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Slurp(dir.File("odd.pdf")).substr(0, 5), "%PDF-");
}

TEST_F(PdfE2E, RefusedFilesAndUnwritableTargetsLeaveNoPdf)
{
    const std::string good = Store("good.velt", Sample());
    // The file has the right size but is all zeros. taken.pdf is a folder, so writing a PDF there
    // fails.
    testsupport::TempDir::Write(dir.File("zeros.velt"), std::vector<unsigned char>(document::kFileSize, 0));
    fs::create_directory(dir.File("taken.pdf"));
    const struct {
        const char* name;
        std::string out, file, message;
    } cases[] = {
        {"not a velt file", dir.File("a.pdf"), dir.File("zeros.velt"), "q318con: Not a Valid *.velt format"},
        {"missing file", dir.File("b.pdf"), dir.File("missing.velt"), "q318con: Cannot open the configuration file "},
        {"folder missing", dir.File("no/such/c.pdf"), good, "q318con: cannot write " + dir.File("no/such/c.pdf")},
        {"target is a folder", dir.File("taken.pdf"), good, "q318con: cannot write " + dir.File("taken.pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConRun r = RunCon({"--export-pdf", c.out, c.file}, dir);
        EXPECT_NE(r.status, 0);
        // The check treats a status of 128 or more as a process killed by a signal.
        EXPECT_LT(r.status, 128) << "killed, not ended";
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // After each case, only the pre-made folder may exist. Any PDF, or the no/ folder, would
        // appear in the listing.
        EXPECT_EQ(Outputs(), std::vector<std::string>{"taken.pdf"});
    }
    EXPECT_TRUE(fs::is_directory(dir.File("taken.pdf")));
}

TEST_F(PdfE2E, FailedExportKeepsTheOldPdf)
{
    const std::string pdf = dir.File("keep.pdf");
    testsupport::TempDir::Write(pdf, {'o', 'l', 'd'});
    // A ten-byte input that the run must refuse. The three-byte "old" PDF must come out unchanged.
    testsupport::TempDir::Write(dir.File("short.velt"), std::vector<unsigned char>(10, 55));
    const ConRun r = RunCon({"--export-pdf", pdf, dir.File("short.velt")}, dir);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(Slurp(pdf), "old");
}

TEST_F(PdfE2E, PicksAPlatformByItselfWithoutADisplay)
{
    const std::string file = Store("plant.velt", Sample());
    // With env {} and a cleared environment, there is neither a platform setting nor a display.
    const ConRun r = RunCon({"--export-pdf", dir.File("plant.pdf"), file}, dir, {});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Slurp(dir.File("plant.pdf")).substr(0, 5), "%PDF-");
}

TEST_F(PdfE2E, PrintWithoutAPrinterSaysSo)
{
    const std::string file = Store("plant.velt", Sample());
    const ConRun r = RunCon({"--print", file}, dir, {});
    // A missing printer ends with status 1, distinct from the status 2 that command-line mistakes
    // get below.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("q318con: cannot print: there is no default printer to print on"), std::string::npos)
        << r.err;
}

TEST_F(PdfE2E, CommandLineMistakesAreRefused)
{
    const std::string file = Store("plant.velt", Sample());
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--export-pdf"}, "--export-pdf needs the PDF file to write"},
        {{"--export-pdf", dir.File("x.pdf")}, "--export-pdf needs the configuration file to render"},
        {{"--print"}, "--print needs the configuration file to render"},
        {{"--print", "--export-pdf", dir.File("x.pdf"), file}, "--print and --export-pdf cannot be used together"},
        {{"--export-pdf", dir.File("x.pdf"), file, "--simulate"}, "--export-pdf runs without a window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ConRun r = RunCon(c.args, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // None of the refused command lines may have created the PDF named in them.
    EXPECT_FALSE(fs::exists(dir.File("x.pdf")));
}

}  // namespace

#endif  // Q318_CON_PATH
