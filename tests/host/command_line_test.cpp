// manuscript-convert as a user meets it: refused lines, accepted forms, and
// options that reach the filter.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

struct Outcome {
    // Stays -1 when the child was ended by a signal, a value no exit status can have.
    int status = -1;
    std::string out;
    std::string err;
};

// Reads the whole file unchanged. A file that is empty or cannot be opened gives an empty string,
// because text then receives no characters.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program once in a child process and returns its exit status and both outputs. The
// outputs go to files instead of pipes, so the child cannot block on a full pipe while the parent
// waits. Status 127 means that the redirection or the start itself failed.
Outcome Convert(const std::vector<std::string>& args) {
    TempFile out(""), err("");
    pid_t pid = fork();
    if (pid == 0) {
        // execv wants pointers to non-const characters and a null pointer at the end. The strings
        // belong to args, which outlives the call.
        std::vector<char*> argv{const_cast<char*>(MSF_CONVERT)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // Both streams are redirected before execv, since open descriptors carry over into the new
        // program. On failure _exit leaves without running the exit handlers copied from the test
        // process.
        if (!freopen(out.path().c_str(), "w", stdout) || !freopen(err.path().c_str(), "w", stderr))
            _exit(127);
        execv(MSF_CONVERT, argv.data());
        _exit(127);
    }
    Outcome run;
    int status = 0;
    // The files are read only after the child has ended, when everything it wrote is in them.
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(out.path());
    run.err = Slurp(err.path());
    return run;
}

// The count after "name=" in the closing HostIo line.
uint64_t HostIoCount(const std::string& trace, const std::string& name) {
    // The space before and the "=" after the name keep "tells" from matching "tells64=". For "
    // tells=2 infos=2" the number starts 5 + 2 characters after the match, and stoull stops at the
    // next space. A missing line or name gives UINT64_MAX, so it is not mistaken for a count of 0.
    size_t line = trace.rfind("HostIo ");
    size_t at = trace.find(" " + name + "=", line);
    if (line == std::string::npos || at == std::string::npos) return UINT64_MAX;
    return std::stoull(trace.substr(at + name.size() + 2));
}

// doc has to stay above file: members are initialised in the order of declaration, and file is
// taken from doc.
class CommandLine : public ::testing::Test {
  protected:
    TempFile doc{OneParagraph("Hi")};
    const std::string& file = doc.path();
};

// A refused line exits with 2, leaves standard output empty and writes exactly one line to
// standard error.
TEST_F(CommandLine, RefusedLinesSayOneLineAndPrintNothing) {
    // The large numbers lie just past the integer ranges: 4294967296 is 2^32 and
    // 18446744073709551616 is 2^64. Further down the list come an option without its value, no
    // file, two files, a missing file, a folder, an unknown format and a line without --to.
    const std::vector<std::vector<std::string>> refused = {
        {"--to", "trace", "--bogus", file},
        {"--to", "trace", "-x", file},
        {"--to", "trace", "--breaks", "", file},
        {"--to", "trace", "--breaks", "012", file},
        {"--to", "trace", "--seek-plan", "", file},
        {"--to", "trace", "--seek-plan", "3:4", file},
        {"--to", "trace", "--seek-plan", "2:1,2:0", file},
        {"--to", "trace", "--seek-plan", "0:0", file},
        {"--to", "trace", "--seek-plan", "1:0,", file},
        {"--to", "trace", "--seek-plan", "1", file},
        {"--to", "trace", "--seek-plan", "1:-0", file},
        {"--to", "trace", "--buffer-kb", "0", file},
        {"--to", "trace", "--buffer-kb", "4294967296", file},
        {"--to", "trace", "--buffer-kb", "+1", file},
        {"--to", "trace", "--max-reads", "0", file},
        {"--to", "trace", "--max-reads", "18446744073709551616", file},
        {"--to", "trace", "--io", "16", file},
        {"--to", "trace", file, "--io"},
        {"--to", "trace", "--help=1", file},
        {"--to", "trace"},
        {"--to", "trace", file, file},
        {"--to", "trace", "/nonexistent/doc.msc"},
        {"--to", "trace", ::testing::TempDir()},
        {"--to", "pdf", file},
        {file},
    };
    for (const auto& args : refused) {
        // Quotes around each argument keep an empty one visible in the failure message.
        std::string shown;
        for (const auto& a : args) shown += " '" + a + "'";
        Outcome run = Convert(args);
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_FALSE(run.err.empty()) << shown;
        // The first newline must be the last character. An empty text would pass here too, since
        // npos equals 0 - 1 in size_t, so the check above is needed as well.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << shown << ": " << run.err;
    }
}

// The line itself is well formed, so the status is 1 and not the 2 of a refused line.
TEST_F(CommandLine, FilterThatCannotBeLoadedFails) {
    Outcome run = Convert({"--to", "trace", "--filter", "/nonexistent/lib.so", file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

// The first run sets the expected trace; the joined form, options after the file and a "--" before
// the file must all give the same text.
TEST_F(CommandLine, AcceptedForms) {
    Outcome spaced = Convert({"--to", "trace", "--breaks", "01", file});
    EXPECT_EQ(spaced.status, 0) << spaced.err;
    EXPECT_EQ(spaced.err, "");
    Outcome joined = Convert({"--to=trace", "--breaks=01", file});
    EXPECT_EQ(joined.status, 0) << joined.err;
    EXPECT_EQ(joined.out, spaced.out);
    Outcome after = Convert({file, "--breaks", "01", "--to", "trace"});
    EXPECT_EQ(after.out, spaced.out);
    Outcome ended = Convert({"--to", "trace", "--breaks", "01", "--", file});
    EXPECT_EQ(ended.out, spaced.out);
}

// The order on the line decides, even when the file stands between the two options. The counters
// show which flavour ran: one kind of tell is used and the other stays at 0.
TEST_F(CommandLine, RepeatedOptionKeepsTheLast) {
    Outcome to64 = Convert({"--to", "trace", "--io", "32", file, "--io", "64"});
    ASSERT_EQ(to64.status, 0) << to64.err;
    EXPECT_GT(HostIoCount(to64.out, "tells64"), 0u);
    EXPECT_EQ(HostIoCount(to64.out, "tells"), 0u);
    Outcome to32 = Convert({"--to", "trace", "--io", "64", "--io", "32", file});
    EXPECT_EQ(HostIoCount(to32.out, "tells64"), 0u);
    EXPECT_GT(HostIoCount(to32.out, "tells"), 0u);
}

// 20000 letters fill about 20 buffers of 1 KB but only 3 of 8 KB, so the number of reads shows
// whether the size arrived. The value "none" must behave as 2 does.
TEST_F(CommandLine, BufferSizeReachesTheFilter) {
    TempFile big(OneParagraph(std::string(20000, 'a')));
    auto reads = [&](const std::string& kb) {
        Outcome run = Convert({"--to", "trace", "--buffer-kb", kb, big.path()});
        EXPECT_EQ(run.status, 0) << run.err;
        return HostIoCount(run.out, "reads");
    };
    EXPECT_GT(reads("1"), reads("8"));
    EXPECT_EQ(reads("none"), reads("2"));
}

TEST_F(CommandLine, StandInFilterAndReadLimit) {
    TempFile abc("abc");
    Outcome run =
        Convert({"--to", "trace", "--filter", MSF_FAKE_FILTER, "--max-reads", "2", abc.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Mark 2 @2\nStopped 2\nHostIo "), std::string::npos) << run.out;
}

// The smallest document, end to end through the real filter.
TEST(TraceExample, StarBThenOneParagraph) {
    TempFile doc(OneParagraph("Hi"));
    Outcome run = Convert({"--to", "trace", doc.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    // The whole trace is compared, so a changed order, value or number of host calls fails here.
    // 72 and 105 are the codes of "H" and "i".
    EXPECT_EQ(run.out,
              "FilterInfo 120 65792 Lotus Manuscript 1\n"
              "ReportSectionStart 0 0 0\n"
              "VwStreamSection => 0\n"
              "Mark 0 @0\n"
              "ReportProperty 12 1 0 0\n"
              "ReportLineSpacing 3 240 0 0\n"
              "ReportProperty 21 0 0 0\n"
              "ReportTabStop 1 0 0 720\n"
              "ReportProperty 23 0 0 0\n"
              "ReportCharHeight 24\n"
              "ReportChar 72\n"
              "ReportChar 105\n"
              "ReportBreak 1 0 => 0\n"
              "ReportBreak 2 0\n"
              "VwStreamRead => 0\n"
              "Mark 1 @8\n"
              "HostIo reads=2 seeks=0 tells=2 infos=2 seeks64=0 tells64=0\n");
}

// These flags work without --to and without a file. rfind with position 0 can match only at the
// start of the text, so it tests for a prefix.
TEST(CommandLineHelp, HelpAndVersion) {
    for (const char* flag : {"-h", "--help"}) {
        Outcome run = Convert({flag});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind("Usage: manuscript-convert", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
    Outcome run = Convert({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("manuscript-convert ", 0), 0u) << run.out;
}

}  // namespace
