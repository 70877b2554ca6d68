// manuscript-convert on what is not a clean document: files of other
// formats, samples cut short, files of 2 GiB and more (sparse, so they cost
// no disk space), and the facts --info gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "program_run.h"
#include "temp_folder.h"

namespace convert_test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Runs the built converter as a separate process and judges it from outside, by exit status,
// standard output, standard error and the files it leaves. Each test owns a temporary folder that
// is also the program's working directory, so a relative output name such as "out.html" is found
// there afterwards. Inputs are the shared samples, altered copies of them, or sparse files with a
// few bytes at chosen offsets. The statuses checked are 0 for success, 1 for a document that could
// not be converted and 2 for an output name that gives no format.
const fs::path kProgram = MSF_CONVERT;
const fs::path kSamples = MSF_SAMPLES_DIR;
// Widened before the shift so that products such as 4 * kGiB, which need 33 bits, do not wrap to
// 0.
constexpr uint64_t kGiB = uint64_t(1) << 30;

// 4 GiB take half a minute under the sanitizers.
constexpr int kTimeLimitSeconds = 240;

// Takes the arguments by value: the program's path is put in front of this copy, and the caller's
// list stays as it was.
Outcome Program(const TempFolder& folder, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), kProgram.string());
    return RunIn(folder.path(), arguments, kTimeLimitSeconds);
}

std::vector<fs::path> Samples() {
    std::vector<fs::path> samples;
    for (const auto& entry : fs::directory_iterator(kSamples))
        if (entry.path().extension() == ".msc") samples.push_back(entry.path());
    // A directory is listed in no particular order; sorting makes every run go through the samples
    // alike.
    std::sort(samples.begin(), samples.end());
    return samples;
}

// Counts line ends, so a last line without one is not counted. A result of 1 for an error output
// therefore means one message, properly ended, if nothing follows it.
size_t Lines(const std::string& text) {
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

// A file of size bytes that holds only the given pieces at their offsets.
fs::path Sparse(const TempFolder& folder, const std::string& name, uint64_t size,
                const std::vector<std::pair<uint64_t, std::string>>& pieces) {
    const fs::path path = folder / name;
    // O_TRUNC matters where a test reuses a name with another size: nothing of the former file
    // remains.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    for (const auto& [offset, bytes] : pieces)
        EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), off_t(offset)), ssize_t(bytes.size()));
    // Stretches the file to its full size after the pieces are in. The gaps read as NUL bytes and
    // take no blocks; size must reach past the last piece, or this call would cut it off.
    EXPECT_EQ(ftruncate(fd, off_t(size)), 0);
    close(fd);
    return path;
}

TEST(ProgramChecks, OtherFormatsAreRefusedUnlessToldAndEverySampleConverts) {
    TempFolder folder;
    for (const fs::path& sample : Samples()) {
        const Outcome run = Program(folder, {"-t", "text", sample.string()});
        EXPECT_EQ(run.status, 0) << sample;
        EXPECT_EQ(run.err, "") << sample;
    }
    // Makes a real ZIP archive for the table below, since an .odt file is one.
    ASSERT_EQ(Program(folder, {"-o", "letter.odt", (kSamples / "letter.msc").string()}).status, 0);
    const std::string pdf =
        folder.Write("scan.msc", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\n").string();
    const std::string empty = folder.Write("empty.msc", "").string();
    // Each text is compared as the start of the message's ending, so the ZIP entry may stop before
    // its closing bracket and leave open what the program adds there.
    const struct {
        std::string file;
        const char* looksLike;
    } foreign[] = {
        {kProgram.string(), "(looks like an ELF program or library)"},
        {(folder / "letter.odt").string(), "(looks like a ZIP archive"},
        {pdf, "(looks like a PDF document)"},
        {empty, "(it is empty)"},
    };
    for (const auto& f : foreign) {
        const Outcome run = Program(folder, {"-t", "html", "-o", "out.html", f.file});
        EXPECT_EQ(run.status, 1) << f.file;
        // A result of 0 and not merely "found": the message has to open the error output.
        EXPECT_EQ(run.err.find("manuscript-convert: " + f.file +
                               ": not a Lotus Manuscript document " + f.looksLike),
                  0u)
            << run.err;
        EXPECT_EQ(Lines(run.err), 1u) << run.err;
        // A refused document must not leave an output file behind, not even an empty one.
        EXPECT_FALSE(fs::exists(folder / "out.html"));
    }
    // The same PDF that was refused above goes through once detection is switched off.
    const Outcome anyway = Program(folder, {"-t", "text", "--no-detect", pdf});
    EXPECT_EQ(anyway.status, 0) << anyway.err;
    // The trace accepts the empty file without --no-detect and still reports the end of the
    // document.
    const Outcome trace = Program(folder, {"--to", "trace", empty});
    EXPECT_EQ(trace.status, 0) << trace.err;
    EXPECT_NE(trace.out.find("\nReportBreak 2 0\n"), std::string::npos) << trace.out;

    // One good document and one bad: the batch counts the good one as converted, yet the exit
    // status is 1.
    const Outcome batch =
        Program(folder, {"-t", "text", "-o", "all", (kSamples / "tabs.msc").string(), pdf});
    EXPECT_EQ(batch.status, 1);
    EXPECT_NE(batch.err.find("1 of 2 documents converted, 1 failed"), std::string::npos)
        << batch.err;
}

// Each sample cut just before the byte that would end its last paragraph.
TEST(ProgramChecks, SamplesCutShortAreConvertedWithAWarningOrFailUnderStrict) {
    TempFolder folder;
    for (const fs::path& sample : Samples()) {
        SCOPED_TRACE(sample.string());
        const std::string bytes = ReadFile(sample);
        const size_t lastEnd = bytes.rfind('\0', bytes.size() - 2);
        ASSERT_NE(lastEnd, std::string::npos);
        const std::string cut = folder.Write("cut.msc", bytes.substr(0, lastEnd)).string();

        const Outcome run = Program(folder, {"-t", "text", cut});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out, "");
        EXPECT_EQ(run.err, "manuscript-convert: " + cut +
                               ": warning: the document ends inside a paragraph (cut short?)\n");

        // Text is written as it is read: what was written goes with the failure.
        for (const std::string output : {"cut.fodt", "cut.txt", "cut.html"}) {
            const Outcome strict = Program(folder, {"-o", output, "--strict", cut});
            EXPECT_EQ(strict.status, 1);
            EXPECT_EQ(Lines(strict.err), 1u) << strict.err;
            EXPECT_NE(strict.err.find("(--strict)"), std::string::npos) << strict.err;
            EXPECT_FALSE(fs::exists(folder / output));
            for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
                EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos);
        }

        const Outcome info = Program(folder, {"--info", cut});
        EXPECT_EQ(info.status, 0) << info.err;
        EXPECT_NE(info.out.find("\nended cleanly: no\n"), std::string::npos) << info.out;
    }
    // Cut inside the footnote's own paragraph.
    const std::string notes = ReadFile(kSamples / "footnotes.msc");
    const size_t inNote = notes.find("company archive");
    ASSERT_NE(inNote, std::string::npos);
    const std::string cut = folder.Write("note.msc", notes.substr(0, inNote)).string();
    const Outcome run = Program(folder, {"-t", "odt", "-o", "note.odt", cut});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(": warning: the document ends with a note still open\n"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::exists(folder / "note.odt"));

    // Cut right after the note's paragraph end: the filter closes the note at
    // the end of the data as a note closes itself, and the document-end break
    // follows at once.
    const size_t afterNote = notes.find('\0', inNote) + 1;
    const std::string closedByEnd = folder.Write("end.msc", notes.substr(0, afterNote)).string();
    const Outcome warned = Program(folder, {"-t", "text", closedByEnd});
    EXPECT_EQ(warned.status, 0) << warned.err;
    EXPECT_EQ(warned.err, "manuscript-convert: " + closedByEnd +
                              ": warning: the document ends with a note still open\n");
    const Outcome strict = Program(folder, {"-t", "text", "--strict", closedByEnd});
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.err.find("(--strict)"), std::string::npos) << strict.err;
    const Outcome info = Program(folder, {"--info", closedByEnd});
    EXPECT_NE(info.out.find("\nended cleanly: no\n"), std::string::npos) << info.out;
}

TEST(ProgramChecks, InfoGivesOneJsonObjectASample) {
    TempFolder folder;
    std::vector<std::string> arguments = {"--info", "--json"};
    for (const fs::path& sample : Samples()) arguments.push_back(sample.string());
    const Outcome run = Program(folder, arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // One line for each sample, so lineOf can treat a line as an object.
    EXPECT_EQ(Lines(run.out), Samples().size());
    // Finds the name and widens to the line around it. On the first line rfind gives npos, and
    // npos + 1 wraps to 0, the start of the output.
    const auto lineOf = [&](const char* name) {
        const size_t at = run.out.find(name);
        if (at == std::string::npos) return std::string();
        const size_t start = run.out.rfind('\n', at) + 1;
        return run.out.substr(start, run.out.find('\n', at) - start);
    };
    for (const fs::path& sample : Samples()) {
        const std::string line = lineOf(sample.filename().c_str());
        // Must match from the first character, which fixes the order of the keys as well as the
        // path and the size on disk.
        EXPECT_EQ(line.find("{\"file\":\"" + sample.string() + "\",\"size\":" +
                            std::to_string(fs::file_size(sample)) + ",\"version\":"),
                  0u)
            << line;
        EXPECT_NE(line.find(",\"ended_cleanly\":true}"), std::string::npos) << line;
    }
    EXPECT_NE(lineOf("version1.msc").find("\"version\":1,"), std::string::npos);
    EXPECT_NE(lineOf("footnotes.msc").find("\"notes\":4,"), std::string::npos);
    EXPECT_NE(lineOf("letter.msc").find("\"notes\":0,\"running_head\":true,\"running_foot\":true,"),
              std::string::npos);
    EXPECT_NE(lineOf("footnotes.msc").find("\"running_head\":false,\"running_foot\":false,"),
              std::string::npos);
}

// Names are bytes: a DOS name in CP437, terminal escapes and a newline reach
// --info and messages escaped, on their one line, as valid UTF-8.
TEST(ProgramChecks, NamesAreEscapedWhereverTheyArePrinted) {
    TempFolder folder;
    const std::string letter = ReadFile(kSamples / "letter.msc");
    const std::string forged = "x.msc\nnotes: 999";
    const std::string dos = "BRIEF\x84\x1B[31m.MSC";
    folder.Write(forged, letter);
    folder.Write(dos, letter);
    folder.Write("no\ndocument.msc", "plain text\r\n");

    const Outcome text = Program(folder, {"--info", forged, dos});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("file: x.msc\\x0Anotes: 999\n"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("\nnotes: 999"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("file: BRIEF\\x84\\x1B[31m.MSC\n"), std::string::npos) << text.out;

    const Outcome json = Program(folder, {"--info", "--json", dos});
    EXPECT_EQ(json.out.find("{\"file\":\"BRIEF\\\\x84\\\\x1B[31m.MSC\","), 0u) << json.out;

    const Outcome refused = Program(folder, {"-t", "text", "no\ndocument.msc"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(Lines(refused.err), 1u) << refused.err;
    EXPECT_NE(refused.err.find("no\\x0Adocument.msc: not a Lotus Manuscript document"),
              std::string::npos)
        << refused.err;
}

TEST(ProgramChecks, ListsTheSingleByteCodePagesThatEncodingTakes) {
    TempFolder folder;
    const Outcome run = Program(folder, {"--list-encodings"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> first;
    for (size_t at = 0; at < run.out.size();) {
        const size_t end = run.out.find('\n', at);
        const std::string line = run.out.substr(at, end - at);
        first.push_back(line.substr(0, line.find(' ')));
        if (line.starts_with("IBM437 ")) {
            EXPECT_NE(line.find(" CP437"), std::string::npos) << line;
        }
        at = end + 1;
    }
    for (const char* page : {"IBM437", "IBM850", "IBM852", "IBM865", "CP1252", "ISO-8859-1"})
        EXPECT_NE(std::find(first.begin(), first.end(), page), first.end()) << page;
    for (const char* page : {"SJIS", "UTF-8", "EUC-JP", "ISO-2022-JP", "UTF-16"})
        EXPECT_EQ(std::find(first.begin(), first.end(), page), first.end()) << page;
    const Outcome converted =
        Program(folder, {"-t", "text", "-e", first.back(), (kSamples / "letter.msc").string()});
    EXPECT_EQ(converted.status, 0) << converted.err;
}

// CP1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined: accepted, counted.
TEST(ProgramChecks, BytesWithoutACharacterInTheCodePageAreCountedInAWarning) {
    TempFolder folder;
    const fs::path document = folder.Write("undefined.msc",
                                           "*R2\r\n*B\r\nTA\x81"
                                           "B\x8D\x80.\0\r\n*E\r\n"s);
    const Outcome run = Program(folder, {"-t", "text", "-e", "CP1252", document.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("A\uFFFDB\uFFFD\u20AC."), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(": warning: 2 bytes have no character in code page CP1252 (written as "
                           "U+FFFD)"),
              std::string::npos)
        << run.err;
    const Outcome strict =
        Program(folder, {"-t", "text", "-e", "CP1252", "--strict", document.string()});
    EXPECT_EQ(strict.status, 1) << strict.err;
    const Outcome cp437 = Program(folder, {"-t", "text", document.string()});
    EXPECT_EQ(cp437.err, "");
}

// An output that cannot be written is a failure, not a success.
TEST(ProgramChecks, HelpInfoAndTraceFailWhenStandardOutputIsFull) {
    TempFolder folder;
    const std::string letter = (kSamples / "letter.msc").string();
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"},
                                                      {"--version"},
                                                      {"--info", letter},
                                                      {"--info", "--json", letter},
                                                      {"-t", "trace", letter}}) {
        SCOPED_TRACE(arguments.front());
        std::string command = Quoted(kProgram.string());
        for (const std::string& argument : arguments) command += " " + Quoted(argument);
        const Outcome run =
            RunIn(folder.path(), {"sh", "-c", command + " > /dev/full"}, kTimeLimitSeconds);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("cannot write to standard output"), std::string::npos) << run.err;
    }
}

TEST(ProgramChecks, TheFormatComesFromTOrFromTheOutputsExtension) {
    TempFolder folder;
    const std::string letter = (kSamples / "letter.msc").string();
    // A format named by option wins over the extension, as the last row shows with HTML in b.txt,
    // and the extension's case does not matter (A.HTM). An .odt file is a ZIP archive and so
    // begins with "PK".
    const struct {
        std::vector<std::string> arguments;
        const char* file;  // written, or null for standard output
        const char* starts;
    } cases[] = {
        {{"-t", "html", letter}, nullptr, "<!DOCTYPE"},
        {{"-o", "A.HTM", letter}, "A.HTM", "<!DOCTYPE"},
        {{"-o", "a.html", letter}, "a.html", "<!DOCTYPE"},
        {{"-o", "a.fodt", letter}, "a.fodt", "<?xml"},
        {{"-o", "a.odt", letter}, "a.odt", "PK"},
        {{"-o", "a.txt", letter}, "a.txt", "Acme"},
        {{"-o", "b.txt", "--to", "html", letter}, "b.txt", "<!DOCTYPE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        const Outcome run = Program(folder, c.arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string output = c.file ? ReadFile(folder / c.file) : run.out;
        EXPECT_EQ(output.find(c.starts), 0u) << output.substr(0, 40);
    }
    // An unknown extension, none at all, and a folder name: no format can be drawn from these, so
    // the run stops with status 2 and lists the extensions it knows.
    for (const char* output : {"a.doc", "a", "folder/"}) {
        const Outcome run = Program(folder, {"-o", output, letter});
        EXPECT_EQ(run.status, 2) << output;
        EXPECT_NE(run.err.find(".txt, .html, .htm, .odt or .fodt"), std::string::npos) << run.err;
        EXPECT_EQ(Lines(run.err), 1u);
    }
}

// The document's opening, then NUL bytes up to the end; the conversions
// refuse it before reading.
TEST(ProgramChecks, FilesOf2GiBAndMoreAreRefused) {
    TempFolder folder;
    // The smallest size refused, and one whose low 32 bits are only 1 << 20: a size held in 32
    // bits would pass for 1 MiB.
    for (const uint64_t size : {2 * kGiB, 4 * kGiB + (1 << 20)}) {
        // The s suffix keeps the NUL after "Tx" in the string; a plain literal turned into a
        // std::string would end before it.
        const std::string big =
            Sparse(folder, "big.msc", size, {{0, "*R2\r\n*B\r\nTx\0"s}}).string();
        for (const char* to : {"text", "odt"}) {
            const Outcome run = Program(folder, {"-t", to, "-o", "big.out", big});
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err.find("manuscript-convert: " + big + ": too large ("), 0u) << run.err;
            EXPECT_NE(run.err.find("the format's offsets cannot address 2 GiB or more\n"),
                      std::string::npos)
                << run.err;
            EXPECT_EQ(Lines(run.err), 1u);
        }
        EXPECT_EQ(Program(folder, {"--info", big}).status, 1);
    }
}

// On a terminal, a document that takes a while to read shows how much of it
// has been read, and the line is cleared; not with --quiet.
TEST(ProgramChecks, ALongConversionShowsItsProgressOnATerminal) {
    TempFolder folder;
    // 1.5 GiB stays below the 2 GiB limit yet takes long enough to read for progress to appear.
    const std::string slow =
        Sparse(folder, "slow.msc", 3 * kGiB / 2, {{0, "*R2\r\n*B\r\nTx\0"s}}).string();
    for (const bool quiet : {false, true}) {
        // The command is handed over as one string for a shell to split, so both paths are quoted.
        std::string command = Quoted(kProgram.string()) + " -o slow.txt --force " + Quoted(slow);
        if (quiet) command += " --quiet";
        // The script utility runs the command on a pseudo-terminal and records what it shows in
        // the file "terminal"; its -e option passes on the command's exit status, which is what
        // run.status holds.
        const Outcome run =
            RunIn(folder.path(), {"script", "-qec", command, "terminal"}, kTimeLimitSeconds);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string shown = ReadFile(folder / "terminal");
        // A carriage return and the sequence that erases to the end of the line come before each
        // report, so it replaces the one before it.
        const std::string line = "\r\033[K" + slow + ": ";
        if (quiet) {
            EXPECT_EQ(shown.find(line), std::string::npos) << shown;
            continue;
        }
        // Only the last report can prove the clearing: an earlier one is followed by the same
        // return and erase from its successor.
        const size_t last = shown.rfind(line);
        ASSERT_NE(last, std::string::npos) << shown;
        EXPECT_NE(shown.find("% read\r\033[K", last), std::string::npos) << shown;
        // The paragraph "x" is the whole text; the NUL bytes after it add nothing to the output.
        EXPECT_EQ(ReadFile(folder / "slow.txt"), "x\n");
    }
}

// A document that lies past 4 GiB: a paragraph at its start, NUL bytes
// among the control lines, and past 4 GiB a named lookup and a paragraph.
// Offsets there do not fit the host's 32-bit seek: over 32-bit I/O the data
// ends at 4 GiB; over 64-bit I/O the lookup goes back past 4 GiB, not to the
// wrapped offset, from which the document would be read again without end.
fs::path PastFourGiB(const TempFolder& folder) {
    // Cut to 32 bits this is 1 << 19 = 524288, a place among the NUL bytes after the first piece,
    // from which reading forward would meet the lookup again.
    const uint64_t far = 4 * kGiB + (1 << 19);
    return Sparse(
        folder, "far.msc", 4 * kGiB + (1 << 20),
        {{0, "*R2\r\nFNq\0BFL0150FN\0\r\n*B\r\nTfirst\0"s}, {far, "\r\nBGq\0\r\nTlast\0*E\r\n"s}});
}

// The character codes of "last", the paragraph past 4 GiB; the trace holds this run only if that
// paragraph was read.
const std::string kLast = "ReportChar 108\nReportChar 97\nReportChar 115\nReportChar 116\n";

TEST(ProgramChecks, Past4GiBThe32BitHostEndsTheData) {
    TempFolder folder;
    const std::string far = PastFourGiB(folder).string();
    const Outcome trace = Program(folder, {"--to", "trace", "--buffer-kb", "1024", far});
    ASSERT_EQ(trace.status, 0) << trace.err;
    // 102 is the "f" of "first": the paragraph at the file's start was read.
    EXPECT_NE(trace.out.find("ReportChar 102\n"), std::string::npos);
    EXPECT_EQ(trace.out.find(kLast), std::string::npos);
    EXPECT_NE(trace.out.find("\nReportBreak 2 0\nVwStreamRead => 0\n"), std::string::npos);
    // 4096 reads of the 1024 KB buffer make exactly 4 GiB, and without a seek the lookup beyond
    // that point was never followed.
    EXPECT_NE(trace.out.find("\nHostIo reads=4096 seeks=0 "), std::string::npos) << trace.out;
}

TEST(ProgramChecks, Past4GiBANamedLookupReturnsThere) {
    TempFolder folder;
    const std::string far = PastFourGiB(folder).string();
    // The same file and buffer as in the test before, with --io 64 as the one difference.
    const Outcome trace =
        Program(folder, {"--to", "trace", "--io", "64", "--buffer-kb", "1024", far});
    ASSERT_EQ(trace.status, 0) << trace.err;
    // The last paragraph, its group's spacing reset at its end, then the end.
    EXPECT_NE(trace.out.find(kLast + "ReportLineSpacing 3 240 0 0\nReportBreak 1 0 => 0\n"
                                     "ReportBreak 2 0\n"),
              std::string::npos)
        << trace.out;
    // One 32-bit seek to the named area, one 64-bit seek back past 4 GiB.
    EXPECT_NE(trace.out.find(" seeks=1 "), std::string::npos) << trace.out;
    // The blanks on both sides make the count exact: without the last one, 1 would also match 10
    // or 12.
    EXPECT_NE(trace.out.find(" seeks64=1 "), std::string::npos) << trace.out;
}

}  // namespace
}  // namespace convert_test
