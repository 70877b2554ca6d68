// Converting many documents: outputs into a folder, a failing input among good
// ones, parallel runs, and the rules that keep outputs off existing files and
// off every input. The documents are read by a stand-in that makes one
// paragraph of a file's bytes, so each output shows which input it came from.
#include "host/program/batch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "decoded_script.h"
#include "temp_folder.h"

namespace convert_test {
namespace {

namespace fs = std::filesystem;
using convert::OutputFormat;
using program::ConvertOptions;

// A file is read as one paragraph holding its bytes; one that cannot be
// opened is the stand-in's failure.
bool ReadAsParagraph(const fs::path& input, convert::DocumentEvents& events,
                     convert::DocumentFacts& facts, std::string& error) {
    if (!fs::is_regular_file(input)) {
        error = "cannot open " + input.string();
        return false;
    }
    PlayDecoded(Script().Text(ReadFile(input)).ParagraphEnd().DocumentEnd(), {&events});
    facts.documentEnded = true;
    return true;
}

// What a run leaves for the tests to check: its exit status and all it wrote to the two streams
// passed in place of the standard ones.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome Convert(const ConvertOptions& options, bool progress = false) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = program::RunConversion(options, ReadAsParagraph, out, err, progress);
    return {status, out.str(), err.str()};
}

// Force and jobs keep their defaults, so a test that needs either sets it afterwards. The folder
// need not exist yet: the first test passes one that it never made.
ConvertOptions TextInto(const fs::path& folder, std::vector<fs::path> inputs) {
    ConvertOptions options;
    options.format = OutputFormat::kText;
    options.inputs = std::move(inputs);
    options.output = folder;
    return options;
}

size_t Lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Batch, AFailingInputAmongGoodOnesIsNamedWithItsReasonAndTheRestConverted) {
    TempFolder folder;
    const fs::path one = folder.Write("in/one.msc", "first");
    const fs::path missing = folder / "in/missing.msc";
    const fs::path two = folder.Write("in/two.msc", "second");
    const Outcome run = Convert(TextInto(folder / "out", {one, missing, two}));

    EXPECT_EQ(run.status, program::kExitFailed);
    EXPECT_EQ(ReadFile(folder / "out/one.txt"), "first\n");
    EXPECT_EQ(ReadFile(folder / "out/two.txt"), "second\n");
    EXPECT_FALSE(fs::exists(folder / "out/missing.txt"));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "manuscript-convert: " + missing.string() + ": cannot open " +
                           missing.string() +
                           "\nmanuscript-convert: 2 of 3 documents converted, 1 failed\n");
    // Nothing but the outputs is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "out"), fs::directory_iterator()), 2);
}

TEST(Batch, ParallelRunsGiveEachDocumentItsOwnOutput) {
    TempFolder folder;
    std::vector<fs::path> inputs;
    for (int i = 0; i < 24; ++i) {
        inputs.push_back(folder.Write("in/doc" + std::to_string(i) + ".msc",
                                      "document " + std::to_string(i) + std::string(2000, 'x')));
    }
    ConvertOptions options = TextInto(folder / "out", inputs);
    options.jobs = 6;
    options.format = OutputFormat::kOdt;
    const Outcome parallel = Convert(options);
    options.jobs = 1;
    options.output = folder / "serial";
    const Outcome serial = Convert(options);
    EXPECT_EQ(parallel.status, program::kExitDone) << parallel.err;
    EXPECT_EQ(parallel.err, "manuscript-convert: 24 of 24 documents converted\n");
    EXPECT_EQ(serial.err, parallel.err);
    for (int i = 0; i < 24; ++i) {
        const std::string name = "doc" + std::to_string(i) + ".odt";
        EXPECT_EQ(ReadFile(folder / "out" / name), ReadFile(folder / "serial" / name)) << name;
    }
}

// In a parallel run each document's report line is written as it finishes,
// and the messages still come in input order.
TEST(Batch, AParallelRunReportsEveryDocumentOnceAndPrintsInInputOrder) {
    TempFolder folder;
    std::vector<fs::path> inputs;
    for (int i = 0; i < 40; ++i) {
        inputs.push_back(i % 7 == 3 ? folder / ("in/missing" + std::to_string(i) + ".msc")
                                    : folder.Write("in/doc" + std::to_string(i) + ".msc",
                                                   std::string(size_t(i) * 500, 'x')));
    }
    ConvertOptions options = TextInto(folder / "out", inputs);
    options.jobs = 6;
    options.report = (folder / "report").string();
    const Outcome run = Convert(options);
    EXPECT_EQ(run.status, program::kExitFailed);
    const std::string report = ReadFile(folder / "report");
    EXPECT_EQ(Lines(report), inputs.size());
    size_t at = 0;
    for (const fs::path& input : inputs) {
        EXPECT_NE(report.find("{\"input\":\"" + input.string() + "\","), std::string::npos)
            << input;
        if (input.filename().string().starts_with("missing")) {
            const size_t line = run.err.find(input.string() + ": cannot open", at);
            ASSERT_NE(line, std::string::npos) << run.err;
            at = line + 1;
        }
    }
    EXPECT_NE(run.err.find("34 of 40 documents converted, 6 failed"), std::string::npos) << run.err;
}

TEST(Batch, ExistingOutputsAreKeptUnlessForced) {
    TempFolder folder;
    const fs::path input = folder.Write("doc.msc", "new text");
    const fs::path output = folder.Write("doc.txt", "precious");
    ConvertOptions options;
    options.inputs = {input};
    options.output = output;

    const Outcome kept = Convert(options);
    EXPECT_EQ(kept.status, program::kExitFailed);
    EXPECT_EQ(ReadFile(output), "precious");
    EXPECT_NE(kept.err.find(output.string() + " exists (--force replaces it)"), std::string::npos)
        << kept.err;
    EXPECT_EQ(Lines(kept.err), 1u);

    options.force = true;
    const Outcome forced = Convert(options);
    EXPECT_EQ(forced.status, program::kExitDone) << forced.err;
    EXPECT_EQ(ReadFile(output), "new text\n");
    EXPECT_EQ(forced.err, "");

    // In a folder too, and the other documents go on.
    const fs::path other = folder.Write("other.msc", "other");
    const Outcome batch =
        Convert(TextInto(folder.path(), {folder.Write("doc.msc", "newer"), other}));
    EXPECT_EQ(batch.status, program::kExitFailed);
    EXPECT_EQ(ReadFile(output), "new text\n");
    EXPECT_EQ(ReadFile(folder / "other.txt"), "other\n");
}

TEST(Batch, AnOutputIsNeverWrittenOverAnInput) {
    TempFolder folder;
    const fs::path input = folder.Write("notes.txt", "the original");
    ConvertOptions options;
    options.inputs = {input};
    options.output = input;
    options.force = true;
    const Outcome self = Convert(options);
    EXPECT_EQ(self.status, program::kExitFailed);
    EXPECT_EQ(ReadFile(input), "the original");
    EXPECT_NE(self.err.find("would replace the input"), std::string::npos) << self.err;

    // Through a link to the input.
    fs::create_symlink(input, folder / "link.txt");
    options.output = folder / "link.txt";
    EXPECT_EQ(Convert(options).status, program::kExitFailed);
    EXPECT_EQ(ReadFile(input), "the original");

    // Another input of the run: notes.msc's text output is notes.txt.
    const fs::path document = folder.Write("notes.msc", "a document");
    ConvertOptions batch = TextInto(folder.path(), {document, input});
    batch.force = true;
    const Outcome both = Convert(batch);
    EXPECT_EQ(both.status, program::kExitFailed);
    EXPECT_EQ(ReadFile(input), "the original");
    EXPECT_NE(both.err.find(document.string() + ": output"), std::string::npos) << both.err;
}

TEST(Batch, TwoInputsWithOneOutputNameConvertTheFirstOnly) {
    TempFolder folder;
    const fs::path first = folder.Write("a/report.msc", "from a");
    const fs::path second = folder.Write("b/report.msc", "from b");
    ConvertOptions options = TextInto(folder / "out", {first, second});
    options.force = true;
    const Outcome run = Convert(options);
    EXPECT_EQ(run.status, program::kExitFailed);
    EXPECT_EQ(ReadFile(folder / "out/report.txt"), "from a\n");
    EXPECT_NE(run.err.find(second.string() + ": output " + (folder / "out/report.txt").string() +
                           " is also that of " + first.string()),
              std::string::npos)
        << run.err;
}

TEST(Batch, OneInputGoesToStandardOutputOrItsFile) {
    TempFolder folder;
    const fs::path input = folder.Write("doc.msc", "to the terminal");
    ConvertOptions options;
    options.inputs = {input};
    const Outcome shown = Convert(options, true);
    EXPECT_EQ(shown.status, program::kExitDone);
    EXPECT_EQ(shown.out, "to the terminal\n");
    EXPECT_EQ(shown.err, "");  // no progress or summary for one document

    // -o naming a folder puts the output there under the input's name.
    options.output = folder / "out";
    fs::create_directory(folder / "out");
    options.format = OutputFormat::kHtml;
    EXPECT_EQ(Convert(options).status, program::kExitDone);
    EXPECT_NE(ReadFile(folder / "out/doc.html").find("to the terminal"), std::string::npos);
}

TEST(Batch, OptionsThatCannotBeCarriedOutAreRefused) {
    TempFolder folder;
    const fs::path a = folder.Write("a.msc", "a");
    const fs::path b = folder.Write("b.msc", "b");
    ConvertOptions noFolder;
    noFolder.inputs = {a, b};
    ConvertOptions fileAsFolder = TextInto(a, {a, b});
    ConvertOptions encoding;
    encoding.inputs = {a};
    encoding.encoding = "CP-NONESUCH";
    for (const ConvertOptions& options : {noFolder, fileAsFolder, encoding}) {
        const Outcome run = Convert(options);
        EXPECT_EQ(run.status, program::kExitRefused) << run.err;
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(ReadFile(a), "a");
}

TEST(Batch, ProgressShowsDoneOfTotalFailuresRateAndTimeLeftAtMostEveryQuarterSecond) {
    TempFolder folder;
    std::vector<fs::path> inputs;
    for (int i = 0; i < 6; ++i)
        inputs.push_back(i == 1 ? folder / "none.msc"
                                : folder.Write("d" + std::to_string(i) + ".msc", "text"));
    ConvertOptions options = TextInto(folder / "out", inputs);
    // Each look at the clock is 100 ms on.
    auto at = std::chrono::steady_clock::time_point();
    options.now = [&at] { return at += std::chrono::milliseconds(100); };
    const Outcome run = Convert(options, true);
    // Started at 100 ms; the first document at 200 ms, the next shown at 500 ms.
    EXPECT_NE(run.err.find("\r\033[K[1/6] done, 10.0 documents/s, 1 s left"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("[2/6]"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("[4/6] done, 1 failed, 10.0 documents/s, 0 s left"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("[5/6]"), std::string::npos) << run.err;
    // Cleared before each message and before the summary.
    EXPECT_NE(run.err.find("\r\033[Kmanuscript-convert: " + (folder / "none.msc").string()),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("\r\033[Kmanuscript-convert: 5 of 6"), std::string::npos) << run.err;
    options.output = folder / "again";
    EXPECT_EQ(Convert(options, false).err.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace convert_test
