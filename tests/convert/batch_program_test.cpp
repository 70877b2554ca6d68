// Whole archives through manuscript-convert: lists and NUL lists, walked
// folders, the paths kept under -o, the files skipped, runs resumed, dates
// kept, the report read back line by line; names that are no UTF-8; a
// closed pipe; outputs that are, or become, an input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <set>
#include <thread>

#include "program_run.h"
#include "temp_folder.h"

namespace convert_test {
namespace {

namespace fs = std::filesystem;

const fs::path kProgram = MSF_CONVERT;
const fs::path kSamples = MSF_SAMPLES_DIR;

Outcome Convert(const fs::path& folder, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), kProgram.string());
    return RunIn(folder, arguments, 120);
}

// Runs a shell line in folder (for pipes and redirections); its status as
// the shell gives it, and what it printed.
Outcome Shell(const fs::path& folder, const std::string& line) {
    return RunIn(folder, {"bash", "-c", line}, 120);
}

bool ValidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80         ? 1
                              : (c >> 5) == 6  ? 2
                              : (c >> 4) == 14 ? 3
                              : (c >> 3) == 30 ? 4
                                               : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// One report line read back: a flat JSON object of strings, numbers and
// nulls, as JSON reads it (escapes undone). Empty on any fault of form.
using JsonLine = std::map<std::string, std::optional<std::string>>;

bool ReadJsonString(const std::string& text, size_t& at, std::string& value) {
    if (at >= text.size() || text[at] != '"') return false;
    for (++at; at < text.size() && text[at] != '"'; ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x20) return false;
        if (c != '\\') {
            value += char(c);
            continue;
        }
        if (++at >= text.size()) return false;
        const char escape = text[at];
        if (escape == 'u') {
            if (at + 4 >= text.size()) return false;
            const unsigned code = unsigned(std::stoul(text.substr(at + 1, 4), nullptr, 16));
            if (code >= 0x80) return false;  // the report escapes only controls so
            value += char(code);
            at += 4;
        } else if (escape == '"' || escape == '\\' || escape == '/') {
            value += escape;
        } else {
            const std::string from = "bfnrt", to = "\b\f\n\r\t";
            if (from.find(escape) == std::string::npos) return false;
            value += to[from.find(escape)];
        }
    }
    return at++ < text.size();
}

JsonLine ParseJsonLine(const std::string& text) {
    JsonLine line;
    size_t at = 0;
    if (text.empty() || text[at++] != '{') return {};
    while (at < text.size()) {
        std::string key, value;
        if (!ReadJsonString(text, at, key) || at >= text.size() || text[at++] != ':') return {};
        if (text.compare(at, 4, "null") == 0) {
            line[key] = std::nullopt;
            at += 4;
        } else if (text[at] == '"') {
            if (!ReadJsonString(text, at, value)) return {};
            line[key] = value;
        } else {
            const size_t end = text.find_first_not_of("0123456789.-", at);
            if (end == at || end == std::string::npos) return {};
            line[key] = text.substr(at, end - at);
            at = end;
        }
        if (at < text.size() && text[at] == ',') {
            ++at;
            continue;
        }
        return at + 1 == text.size() && text[at] == '}' ? line : JsonLine{};
    }
    return {};
}

// The report's lines by input; each must be valid UTF-8 and parse.
std::map<std::string, JsonLine> ReadReport(const std::string& report) {
    std::map<std::string, JsonLine> lines;
    size_t at = 0;
    for (size_t end; (end = report.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string text = report.substr(at, end - at);
        EXPECT_TRUE(ValidUtf8(text)) << text;
        JsonLine line = ParseJsonLine(text);
        EXPECT_EQ(line.size(), 7u) << text;
        if (line.empty() || !line["input"]) continue;
        EXPECT_TRUE(lines.emplace(*line["input"], line).second) << "twice: " << text;
    }
    EXPECT_EQ(at, report.size()) << "a line without its end";
    return lines;
}

std::string StatusOf(std::map<std::string, JsonLine>& lines, const std::string& input) {
    const auto found = lines.find(input);
    if (found == lines.end()) return "(not reported)";
    return found->second["status"].value_or("null");
}

// Every file under folder, by its path under it.
std::set<std::string> FilesUnder(const fs::path& folder) {
    std::set<std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file()) files.insert(it->path().lexically_relative(folder).string());
    return files;
}

// The small tree of the cases:
//   tree/a/one.msc   tree/a/deep/two.msc   tree/b/one.msc (same name, another folder)
//   tree/b/notes.msc (plain DOS text, no document)   tree/link -> a (not followed)
class Tree {
  public:
    Tree() {
        letter_ = ReadFile(kSamples / "letter.msc");
        folder_.Write("tree/a/one.msc", letter_);
        folder_.Write("tree/a/deep/two.msc", ReadFile(kSamples / "tabs.msc"));
        folder_.Write("tree/b/one.msc", letter_);
        folder_.Write("tree/b/notes.msc", "Dear Sir,\r\nthe minutes follow.\r\n");
        fs::create_directory_symlink("a", folder_ / "tree/link");
    }
    const TempFolder& folder() const { return folder_; }
    const fs::path& path() const { return folder_.path(); }

  private:
    TempFolder folder_;
    std::string letter_;
};

struct Case {
    const char* what;
    std::string list;  // written to "list" when not empty
    std::vector<std::string> arguments;
    int status;
    std::set<std::string> outputs;                // under out/
    std::map<std::string, std::string> statuses;  // the report's, by input
};

TEST(BatchRuns, ListsFoldersAndTheirOutputsAsTheReportTellsThem) {
    const std::string here = "@";  // stands for the tree's absolute folder in a case
    const std::vector<Case> cases = {
        {"-r walks in name order, keeps the paths, skips a non-document and a link to a folder",
         "",
         {"-r", "tree"},
         0,
         {"a/deep/two.txt", "a/one.txt", "b/one.txt"},
         {{"tree/a/one.msc", "converted"},
          {"tree/a/deep/two.msc", "converted"},
          {"tree/b/one.msc", "converted"},
          {"tree/b/notes.msc", "skipped"},
          {"tree/link", "skipped"}}},
        {"a list keeps each relative path as listed, without its ./",
         "tree/a/one.msc\n./tree/b/one.msc\n\n",
         {"--files-from", "list"},
         0,
         {"tree/a/one.txt", "tree/b/one.txt"},
         {{"tree/a/one.msc", "converted"}, {"./tree/b/one.msc", "converted"}}},
        {"a NUL list, as find -print0 writes it",
         std::string("./tree/a/one.msc\0tree/a/deep/two.msc\0", 37),
         {"--files-from", "list", "-0"},
         0,
         {"tree/a/one.txt", "tree/a/deep/two.txt"},
         {{"./tree/a/one.msc", "converted"}, {"tree/a/deep/two.msc", "converted"}}},
        {"a listed path with .. is refused, the others go on",
         "tree/a/../b/one.msc\ntree/a/one.msc\n",
         {"--files-from", "list"},
         1,
         {"tree/a/one.txt"},
         {{"tree/a/../b/one.msc", "failed"}, {"tree/a/one.msc", "converted"}}},
        {"a listed non-document fails without -r, is skipped with it",
         "tree/b/notes.msc\n",
         {"--files-from", "list"},
         1,
         {},
         {{"tree/b/notes.msc", "failed"}}},
        {"",
         "tree/b/notes.msc\ntree/a\n",
         {"--files-from", "list", "-r"},
         0,
         {"one.txt", "deep/two.txt"},
         {{"tree/b/notes.msc", "skipped"},
          {"tree/a/one.msc", "converted"},
          {"tree/a/deep/two.msc", "converted"}}},
        {"absolute paths relative to a folder mirror the tree; one outside it is refused",
         "@/tree/a/one.msc\n@/tree/b/one.msc\n@/tree/../x.msc\n",
         {"--files-from", "list", "--relative-to", "tree"},
         1,
         {"a/one.txt", "b/one.txt"},
         {{"@/tree/a/one.msc", "converted"},
          {"@/tree/b/one.msc", "converted"},
          {"@/tree/../x.msc", "failed"}}},
        {"absolute paths from a list without it keep their names: the second one.txt collides",
         "@/tree/a/one.msc\n@/tree/b/one.msc\n",
         {"--files-from", "list"},
         1,
         {"one.txt"},
         {{"@/tree/a/one.msc", "converted"}, {"@/tree/b/one.msc", "failed"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what[0] != '\0' ? c.what : c.arguments.back());
        Tree tree;
        const std::string absolute = tree.path().string();
        auto placed = [&](std::string text) {
            for (size_t at; (at = text.find(here)) != std::string::npos;)
                text.replace(at, here.size(), absolute);
            return text;
        };
        if (!c.list.empty()) tree.folder().Write("list", placed(c.list));
        std::vector<std::string> arguments = c.arguments;
        for (const char* more : {"-t", "text", "-o", "out", "--report", "-"})
            arguments.emplace_back(more);
        const Outcome run = Convert(tree.path(), arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(FilesUnder(tree.path() / "out"), c.outputs);
        std::map<std::string, JsonLine> report = ReadReport(run.out);
        EXPECT_EQ(report.size(), c.statuses.size()) << run.out;
        for (const auto& [input, status] : c.statuses) {
            EXPECT_EQ(StatusOf(report, placed(input)), status) << input << "\n" << run.out;
            JsonLine& line = report[placed(input)];
            // An output is named exactly when one was made, and it is there.
            if (status == "converted") {
                ASSERT_TRUE(line["output"].has_value());
                EXPECT_TRUE(fs::is_regular_file(tree.path() / *line["output"])) << *line["output"];
                EXPECT_EQ(line["message"], std::nullopt);
                EXPECT_NE(line["bytes_out"], "0");
            } else {
                EXPECT_EQ(line["output"], std::nullopt);
                EXPECT_TRUE(line["message"].has_value());
            }
        }
    }
}

TEST(BatchRuns, AStoppedRunIsFinishedWithSkipExistingAndDatesAreKept) {
    Tree tree;
    const fs::path first = tree.path() / "tree/a/one.msc";
    // An old date on every input.
    for (const char* input : {"tree/a/one.msc", "tree/a/deep/two.msc", "tree/b/one.msc"})
        fs::last_write_time(tree.path() / input,
                            fs::last_write_time(first) - std::chrono::hours(24 * 400));
    // As if an earlier run stopped after its first output.
    fs::create_directories(tree.path() / "out/a");
    ASSERT_EQ(Convert(tree.path(), {"-t", "odt", "-o", "out/a/one.odt", first.string()}).status, 0);
    const std::string kept = ReadFile(tree.path() / "out/a/one.odt");
    const Outcome run =
        Convert(tree.path(), {"-r", "tree", "-t", "odt", "-o", "out", "--skip-existing",
                              "--preserve-times", "--report", "report.json"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FilesUnder(tree.path() / "out"),
              (std::set<std::string>{"a/deep/two.odt", "a/one.odt", "b/one.odt"}));
    EXPECT_EQ(ReadFile(tree.path() / "out/a/one.odt"), kept);
    std::map<std::string, JsonLine> report = ReadReport(ReadFile(tree.path() / "report.json"));
    EXPECT_EQ(StatusOf(report, "tree/a/one.msc"), "skipped");
    // The output that was kept is named, so that the document is found again.
    EXPECT_EQ(report["tree/a/one.msc"]["output"], "out/a/one.odt");
    EXPECT_EQ(StatusOf(report, "tree/b/one.msc"), "converted");
    EXPECT_EQ(fs::last_write_time(tree.path() / "out/b/one.odt"),
              fs::last_write_time(tree.path() / "tree/b/one.msc"));
    EXPECT_EQ(fs::last_write_time(tree.path() / "out/a/deep/two.odt"),
              fs::last_write_time(tree.path() / "tree/a/deep/two.msc"));
    EXPECT_NE(run.err.find("2 of 5 documents converted, 3 skipped"), std::string::npos) << run.err;

    // Once more: nothing left to do.
    const Outcome again =
        Convert(tree.path(), {"-r", "tree", "-t", "odt", "-o", "out", "--skip-existing"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("0 of 5 documents converted, 5 skipped"), std::string::npos)
        << again.err;

    // The outputs' folder and the report inside the folder walked: the walk
    // leaves the outputs out, and the earlier report is skipped, not written over
    // while it is read.
    const Outcome around = Convert(tree.path(), {"-r", ".", "-t", "odt", "-o", "out",
                                                 "--skip-existing", "--report", "report.json"});
    EXPECT_EQ(around.status, 0) << around.err;
    report = ReadReport(ReadFile(tree.path() / "report.json"));
    EXPECT_EQ(StatusOf(report, "./report.json"), "skipped");
    EXPECT_EQ(StatusOf(report, "./tree/a/one.msc"), "converted");
    EXPECT_TRUE(fs::is_regular_file(tree.path() / "out/tree/a/one.odt"));
    for (const auto& [input, line] : report) EXPECT_FALSE(input.starts_with("./out/")) << input;
}

// The command that the archive's tasks run: absolute paths on standard input.
TEST(BatchRuns, TheArchiveTasksCommandLine) {
    Tree tree;
    const std::string root = (tree.path() / "tree").string();
    const std::string list =
        root + "/a/one.msc\n" + root + "/b/notes.msc\n" + root + "/b/one.msc\n";
    tree.folder().Write("list", list);
    const Outcome run =
        Shell(tree.path(), "'" + kProgram.string() + "' --files-from - -r --relative-to '" + root +
                               "' --report - --skip-existing -t html -o '" +
                               (tree.path() / "out").string() + "' -e CP850 < list");
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<std::string, JsonLine> report = ReadReport(run.out);
    EXPECT_EQ(StatusOf(report, root + "/a/one.msc"), "converted");
    EXPECT_EQ(StatusOf(report, root + "/b/notes.msc"), "skipped");
    EXPECT_EQ(report[root + "/b/one.msc"]["output"], (tree.path() / "out/b/one.html").string());
    EXPECT_EQ(FilesUnder(tree.path() / "out"), (std::set<std::string>{"a/one.html", "b/one.html"}));
}

TEST(BatchRuns, NamesThatAreNoUtf8AreReportedEscapedAndFoundAgain) {
    TempFolder folder;
    const std::string letter = ReadFile(kSamples / "letter.msc");
    // A DOS name in CP437, a newline and a quote, a backslash, and a valid name.
    const std::vector<std::string> names = {"BRIEF\x84.MSC", "two\nlines\".msc", "back\\slash.msc",
                                            "Gr\xC3\xBC\xC3\x9F"
                                            "e.msc"};
    for (const std::string& name : names) folder.Write("tree/" + name, letter);
    const Outcome run =
        Convert(folder.path(), {"-r", "tree", "-t", "text", "-o", "out", "--report", "-"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::map<std::string, JsonLine> report = ReadReport(run.out);
    const std::set<std::string> expected = {"tree/BRIEF\\x84.MSC", "tree/two\\x0Alines\".msc",
                                            "tree/back\\\\slash.msc",
                                            "tree/Gr\xC3\xBC\xC3\x9F"
                                            "e.msc"};
    std::set<std::string> inputs;
    for (const auto& [input, line] : report) inputs.insert(input);
    EXPECT_EQ(inputs, expected) << run.out;
    // The outputs keep the names' bytes.
    EXPECT_TRUE(fs::is_regular_file(folder / "out/BRIEF\x84.txt"));
    EXPECT_TRUE(fs::is_regular_file(folder / "out/two\nlines\".txt"));
}

// A damaged document is converted with a warning, which the report carries;
// with --strict it fails.
TEST(BatchRuns, WarningsAreReportedWithTheirText) {
    TempFolder folder;
    folder.Write("tree/cut.msc", std::string("*B\r\nTa paragraph cut short"));
    folder.Write("tree/whole.msc", ReadFile(kSamples / "tabs.msc"));
    for (const bool strict : {false, true}) {
        std::vector<std::string> arguments = {"-r",  "tree",    "-t",       "text", "-o",
                                              "out", "--force", "--report", "-"};
        if (strict) arguments.emplace_back("--strict");
        const Outcome run = Convert(folder.path(), arguments);
        EXPECT_EQ(run.status, strict ? 1 : 0) << run.err;
        std::map<std::string, JsonLine> report = ReadReport(run.out);
        EXPECT_EQ(StatusOf(report, "tree/whole.msc"), "converted");
        EXPECT_EQ(StatusOf(report, "tree/cut.msc"), strict ? "failed" : "warning");
        const std::optional<std::string> message = report["tree/cut.msc"]["message"];
        ASSERT_TRUE(message.has_value());
        // The line printed on standard error, after the document's name.
        EXPECT_NE(
            run.err.find("tree/cut.msc: " + std::string(strict ? "" : "warning: ") + *message),
            std::string::npos)
            << run.err << *message;
    }
}

// A document large enough that its conversion is still going when the test acts.
std::string LargeDocument(size_t size) {
    const std::string paragraph = "T" + std::string(70, 'w') + " words of a long report" + '\0';
    std::string document = "*B\r\n";
    while (document.size() < size) document += paragraph;
    return document;
}

TEST(ClosedPipe, TheRunEndsAsSigpipeWouldAndPrintsNothing) {
    TempFolder folder;
    folder.Write("big.msc", LargeDocument(24 << 20));
    const std::string program = "'" + kProgram.string() + "'";
    const Outcome one = Shell(folder.path(), program +
                                                 " -t text big.msc 2>err | head -c 1 >/dev/null; "
                                                 "echo ${PIPESTATUS[0]}");
    EXPECT_EQ(one.out, "141\n");
    EXPECT_EQ(ReadFile(folder / "err"), "");
    // A reader that has gone before anything is written: noticed while the
    // document is read, not at the end.
    const Outcome gone = Shell(folder.path(), program +
                                                  " -t text big.msc 2>err | true; "
                                                  "echo ${PIPESTATUS[0]}");
    EXPECT_EQ(gone.out, "141\n");
    EXPECT_EQ(ReadFile(folder / "err"), "");

    // A batch whose report goes to the pipe: no temporary is left behind.
    for (int i = 0; i < 4; ++i)
        folder.Write("tree/d" + std::to_string(i) + ".msc", LargeDocument(1 << 20));
    const Outcome batch = Shell(folder.path(), program +
                                                   " -r tree -t odt -o out --report - 2>err | "
                                                   "head -c 1 >/dev/null; echo ${PIPESTATUS[0]}");
    EXPECT_EQ(batch.out, "141\n");
    EXPECT_EQ(ReadFile(folder / "err"), "");
    for (const std::string& name : FilesUnder(folder / "out"))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;

    // Any other output that cannot be written keeps its one line.
    const Outcome full = Convert(folder.path(), {"-t", "text", "-o", "/dev/full", "big.msc"});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("cannot write /dev/full"), std::string::npos) << full.err;
}

// Standard output that is a regular file holding an input: refused as cat
// refuses it, the document untouched.
TEST(InputIsOutput, StandardOutputIsComparedWithTheInputs) {
    TempFolder folder;
    const std::string letter = ReadFile(kSamples / "letter.msc");
    folder.Write("in.msc", letter);
    const std::string program = "'" + kProgram.string() + "'";
    for (const std::string& line :
         {program + " -t text - -o - < in.msc 1<>in.msc", program + " -t text in.msc >> in.msc",
          program + " -t text -r . -o out --report - >> in.msc"}) {
        SCOPED_TRACE(line);
        const Outcome run = Shell(folder.path(), line);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find("input file is output file"), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(folder / "in.msc"), letter);
    }
}

// With --force -o out.txt, a link out.txt -> in.msc made while the document
// converts is not followed over the input.
TEST(InputIsOutput, ALinkToTheInputPutInTheOutputsPlaceIsRefused) {
    TempFolder folder;
    const std::string document = LargeDocument(32 << 20);
    folder.Write("in.msc", document);
    folder.Write("out.txt", "an old output");
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.path().c_str()) != 0) _exit(126);
        execl(kProgram.c_str(), kProgram.c_str(), "-t", "text", "--force", "-o", "out.txt",
              "in.msc", "-q", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The link replaces the output at once, while the document is read.
    fs::create_symlink("in.msc", folder / "link");
    fs::rename(folder / "link", folder / "out.txt");
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_EQ(ReadFile(folder / "in.msc"), document);
    EXPECT_TRUE(fs::is_symlink(folder / "out.txt"));
}

}  // namespace
}  // namespace convert_test
