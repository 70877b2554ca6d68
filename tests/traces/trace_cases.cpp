// Trace cases: hand-written expected traces of small documents, checked against
// `manuscript-convert --to trace`.
//
// Every file `*.trace` in this folder holds cases on one topic. Text before the
// first case describes the file. A case is:
//
//   ## short name: what the case shows
//   options: --breaks 01 --seek-plan 2:1
//   input:
//   *B\r\n
//   THi\x00
//   .
//   FilterInfo 120 65792 Lotus Manuscript 1
//   ...
//
// - The `##` line names the case; the short name (up to the first ':') must be
//   unique in its file and becomes part of the test name. Lines between it and
//   `input:` are comments, except an `options:` line.
// - `options:` (optional) holds trace-host options, split at blanks. The runner
//   chooses --buffer-kb and --io itself and loads the filter built beside the
//   host, so --buffer-kb, --io and --filter are refused here.
// - Input: every line up to a line holding only `.` is document bytes; the line
//   breaks of the case file are not part of the document. Escapes: \r \n \t
//   \\ \xNN (two hex digits, any case), and \{N*TEXT} for TEXT repeated N times
//   (TEXT may hold escapes; write a '}' in it as \}). A line that must begin
//   with '.' alone is written \x2E.
// - Expected: the trace lines, one per line. Blank lines and lines starting
//   with '#' are ignored (no trace line is empty or starts with '#', '*' or
//   '@'). Shorthands:
//     `*N LINE`            LINE written N times;
//     `*N {` ... `}`       the lines in between written N times (no nesting);
//     `@open`              the ten lines that open every run of a fresh
//                          document: the FilterInfo, section and mark 0 lines,
//                          then the first chunk start (alignment code 1, line
//                          spacing 240, one tab stop at 720, height 24).
//
// Each case runs at several reader buffer sizes (--buffer-kb none, 1, 2, 3, 64)
// and with both host I/O flavours (--io 32, --io 64). Every run must print the
// expected lines; the final `HostIo` line counts host I/O calls, which differ
// between buffer sizes and flavours, so it is compared only in the default run
// (no --buffer-kb, --io 32) and only when the case lists it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// What every run of a fresh document prints first.
const char* const kOpening[] = {
    "FilterInfo 120 65792 Lotus Manuscript 1",
    "ReportSectionStart 0 0 0",
    "VwStreamSection => 0",
    "Mark 0 @0",
    "ReportProperty 12 1 0 0",
    "ReportLineSpacing 3 240 0 0",
    "ReportProperty 21 0 0 0",
    "ReportTabStop 1 0 0 720",
    "ReportProperty 23 0 0 0",
    "ReportCharHeight 24",
};

struct TraceCase {
    std::string file;  // file name within the folder
    int line = 0;      // line of the `##` header
    std::string title;
    std::string testName;
    std::vector<std::string> options;
    std::string input;
    std::vector<std::string> expected;  // without repeats
    std::string loadError;              // set when the case could not be read
};

// GoogleTest names a case by its place in its file.
void PrintTo(const TraceCase& c, std::ostream* os) {
    *os << c.file << ":" << c.line;
}

// Decodes the escapes of an input text; returns false with a message on error.
bool DecodeEscapes(const std::string& text, std::string& out, std::string& error) {
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 >= text.size()) {
            error = "a lone '\\' at the end of a line";
            return false;
        }
        char e = text[++i];
        switch (e) {
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case '\\':
                out += '\\';
                break;
            case '}':
                out += '}';
                break;
            case 'x': {
                if (i + 2 >= text.size() ||
                    !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                    !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                    error = "\\x needs two hex digits";
                    return false;
                }
                out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                i += 2;
                break;
            }
            case '{': {
                size_t star = text.find('*', i + 1);
                if (star == std::string::npos || star == i + 1) {
                    error = "\\{ needs a count and '*'";
                    return false;
                }
                std::string countText = text.substr(i + 1, star - i - 1);
                if (!std::all_of(countText.begin(), countText.end(),
                                 [](char d) { return d >= '0' && d <= '9'; })) {
                    error = "\\{ count is not a number: " + countText;
                    return false;
                }
                // The repeated text runs to the first '}' that no '\' escapes.
                size_t end = star + 1;
                while (end < text.size() && text[end] != '}') end += text[end] == '\\' ? 2 : 1;
                if (end >= text.size()) {
                    error = "\\{ without its closing '}'";
                    return false;
                }
                std::string unit;
                if (!DecodeEscapes(text.substr(star + 1, end - star - 1), unit, error))
                    return false;
                for (long n = std::stol(countText); n > 0; --n) out += unit;
                i = end;
                break;
            }
            default:
                error = std::string("unknown escape \\") + e;
                return false;
        }
    }
    return true;
}

// The test name: the file's stem and the case's short name (up to the first
// ':', at most 60 characters), with every run of other characters as one '_'.
std::string TestNameOf(const std::string& stem, const std::string& title) {
    std::string shortName = title.substr(0, title.find(':'));
    std::string name;
    for (char c : shortName) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    if (name.size() > 60) name.resize(60);
    while (!name.empty() && name.back() == '_') name.pop_back();
    return stem + "__" + name;
}

std::vector<TraceCase> LoadFile(const fs::path& path) {
    std::vector<TraceCase> cases;
    std::ifstream in(path, std::ios::binary);
    std::string stem = path.stem().string();
    std::string line;
    int lineNo = 0;
    enum class Part { Preamble, Header, Input, Expected } part = Part::Preamble;
    TraceCase* current = nullptr;
    bool inBlock = false;  // inside `*N {` ... `}`
    long blockCount = 0;
    std::vector<std::string> block;
    auto fail = [&](const std::string& message) {
        if (current != nullptr && current->loadError.empty())
            current->loadError =
                path.filename().string() + ":" + std::to_string(lineNo) + ": " + message;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.rfind("## ", 0) == 0) {
            if (current != nullptr && part != Part::Expected) fail("case has no '.' line");
            if (inBlock) fail("a repeat block has no closing '}'");
            cases.push_back({});
            current = &cases.back();
            current->file = path.filename().string();
            current->line = lineNo;
            current->title = line.substr(3);
            current->testName = TestNameOf(stem, current->title);
            part = Part::Header;
            inBlock = false;
            block.clear();
            continue;
        }
        switch (part) {
            case Part::Preamble:
                break;
            case Part::Header:
                if (line.rfind("options:", 0) == 0) {
                    std::istringstream words(line.substr(8));
                    std::string word;
                    while (words >> word) {
                        std::string name = word.substr(0, word.find('='));
                        if (name == "--buffer-kb" || name == "--io" || name == "--filter")
                            fail("the runner chooses " + name + " itself");
                        current->options.push_back(word);
                    }
                } else if (line == "input:") {
                    part = Part::Input;
                }
                break;
            case Part::Input:
                if (line == ".") {
                    part = Part::Expected;
                } else {
                    std::string error;
                    if (!DecodeEscapes(line, current->input, error)) fail(error);
                }
                break;
            case Part::Expected: {
                if (line.empty() || line[0] == '#') break;
                std::vector<std::string>& out = inBlock ? block : current->expected;
                if (inBlock && line == "}") {
                    for (; blockCount > 0; --blockCount)
                        current->expected.insert(current->expected.end(), block.begin(),
                                                 block.end());
                    block.clear();
                    inBlock = false;
                    break;
                }
                if (line == "@open") {
                    out.insert(out.end(), std::begin(kOpening), std::end(kOpening));
                    break;
                }
                if (line[0] != '*') {
                    out.push_back(line);
                    break;
                }
                size_t blank = line.find(' ');
                char* end = nullptr;
                long count = std::strtol(line.c_str() + 1, &end, 10);
                if (blank == std::string::npos || end != line.c_str() + blank || count < 1) {
                    fail("a repeat line is '*N LINE' or '*N {'");
                    break;
                }
                std::string text = line.substr(blank + 1);
                if (text == "{") {
                    if (inBlock) fail("repeat blocks do not nest");
                    inBlock = true;
                    blockCount = count;
                    break;
                }
                for (; count > 0; --count) out.push_back(text);
                break;
            }
        }
    }
    if (inBlock) fail("a repeat block has no closing '}'");
    if (current != nullptr && part != Part::Expected) fail("case has no '.' line");
    std::map<std::string, int> seen;
    for (TraceCase& c : cases) {
        if (seen.count(c.testName) != 0 && c.loadError.empty())
            c.loadError = c.file + ":" + std::to_string(c.line) + ": the short name '" +
                          c.testName + "' is used by the case at line " +
                          std::to_string(seen[c.testName]);
        seen.emplace(c.testName, c.line);
    }
    return cases;
}

std::vector<TraceCase> LoadAllCases() {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(MSF_TRACE_DIR))
        if (entry.is_regular_file() && entry.path().extension() == ".trace")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<TraceCase> all;
    for (const fs::path& file : files)
        for (TraceCase& c : LoadFile(file)) all.push_back(std::move(c));
    return all;
}

struct RunResult {
    std::string out;
    std::string err;
    int status = 0;
    std::string failure;  // the run itself went wrong
};

// Runs the host with the arguments and collects its standard output; standard
// error goes to a file beside the document.
RunResult RunHost(const std::vector<std::string>& args, const fs::path& errFile) {
    RunResult result;
    constexpr size_t kOutputLimit = 64u << 20;  // a runaway trace is cut off here
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        result.failure = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawnError = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawnError != 0) {
        close(pipeEnds[0]);
        result.failure = "cannot start " + args[0] + ": " + std::strerror(spawnError);
        return result;
    }
    char chunk[65536];
    ssize_t n;
    while ((n = read(pipeEnds[0], chunk, sizeof chunk)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        result.out.append(chunk, static_cast<size_t>(n));
        if (result.out.size() > kOutputLimit) {
            kill(pid, SIGKILL);
            result.failure = "the trace grew beyond 64 MB; the host was stopped";
            break;
        }
    }
    close(pipeEnds[0]);
    while (waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream err(errFile, std::ios::binary);
    result.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    if (result.failure.empty() && !WIFEXITED(result.status))
        result.failure = "the host ended by signal " + std::to_string(WTERMSIG(result.status));
    return result;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string Quote(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += (s.empty() ? "" : " ") + a;
    return s;
}

// Compares one run's lines with the expected ones; returns an empty text when
// they agree, else a description of the first difference.
std::string Compare(const std::vector<std::string>& expected, const std::vector<std::string>& got) {
    size_t n = 0;
    while (n < expected.size() && n < got.size() && expected[n] == got[n]) ++n;
    if (n == expected.size() && n == got.size()) return {};
    std::ostringstream msg;
    msg << "first difference at trace line " << n + 1 << " (expected " << expected.size()
        << " lines, got " << got.size() << ")\n";
    for (size_t k = n >= 3 ? n - 3 : 0; k < n; ++k) msg << "      same: " << got[k] << "\n";
    msg << "  expected: " << (n < expected.size() ? expected[n] : "(no more lines)") << "\n";
    msg << "       got: " << (n < got.size() ? got[n] : "(no more lines)") << "\n";
    for (size_t k = n + 1; k < got.size() && k < n + 4; ++k)
        msg << "      then: " << got[k] << "\n";
    return msg.str();
}

class TraceCaseTest : public testing::TestWithParam<TraceCase> {};

TEST_P(TraceCaseTest, Run) {
    const TraceCase& c = GetParam();
    ASSERT_TRUE(c.loadError.empty()) << c.loadError;
    std::string convert = MSF_CONVERT;
    if (convert.empty()) GTEST_SKIP() << "manuscript-convert is not part of this build";

    fs::path dir =
        fs::temp_directory_path() / ("msf-trace-" + std::to_string(getpid()) + "-" + c.testName);
    fs::create_directories(dir);
    fs::path document = dir / "document.ms";
    {
        std::ofstream out(document, std::ios::binary);
        out.write(c.input.data(), static_cast<std::streamsize>(c.input.size()));
    }

    bool expectsHostIo = !c.expected.empty() && c.expected.back().rfind("HostIo ", 0) == 0;
    std::vector<std::string> expectedTrace = c.expected;
    if (expectsHostIo) expectedTrace.pop_back();

    const char* bufferSizes[] = {nullptr, "1", "2", "3", "64"};
    const char* ioFlavours[] = {"32", "64"};
    std::string shownProblem;  // a difference already shown in full
    for (const char* io : ioFlavours) {
        for (const char* buffer : bufferSizes) {
            bool defaultRun = buffer == nullptr && std::strcmp(io, "32") == 0;
            std::vector<std::string> args = {convert, "--to", "trace"};
            args.insert(args.end(), c.options.begin(), c.options.end());
            if (buffer != nullptr) args.insert(args.end(), {"--buffer-kb", buffer});
            args.insert(args.end(), {"--io", io, document.string()});
            std::string where = c.file + ":" + std::to_string(c.line) + " \"" + c.title +
                                "\"\n  run: " + Quote(args) + "\n";

            RunResult run = RunHost(args, dir / "stderr.txt");
            if (!run.failure.empty()) {
                ADD_FAILURE() << where << "  " << run.failure << "\n  stderr: " << run.err;
                continue;
            }
            std::vector<std::string> got = SplitLines(run.out);
            std::string problem;
            if (!run.out.empty() && run.out.back() != '\n')
                problem = "the trace does not end with a line feed\n";
            // The HostIo line closes every run; only the default run compares it.
            bool hasHostIo = !got.empty() && got.back().rfind("HostIo ", 0) == 0;
            if (!hasHostIo) {
                problem += "the trace does not end with a HostIo line\n";
            } else if (!(defaultRun && expectsHostIo)) {
                got.pop_back();
            }
            problem += Compare(defaultRun && expectsHostIo ? c.expected : expectedTrace, got);
            // The exit status of a finished run is not fixed by the trace form; it is
            // shown to help when the trace differs.
            if (problem.empty()) continue;
            if (problem == shownProblem) {
                ADD_FAILURE() << where << "  the same difference as the run above";
                continue;
            }
            shownProblem = problem;
            ADD_FAILURE() << where << "  exit status " << WEXITSTATUS(run.status) << "\n  "
                          << problem << (run.err.empty() ? "" : "  stderr: " + run.err);
        }
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, TraceCaseTest, testing::ValuesIn(LoadAllCases()),
                         [](const testing::TestParamInfo<TraceCase>& info) {
                             return info.param.testName;
                         });

}  // namespace
