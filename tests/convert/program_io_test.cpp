// manuscript-convert as a stage of a pipeline and of a long batch: standard
// input and output through pipes, inputs that are no files, a document that
// runs out of memory among good ones, signals while a large output is being
// written, and many ODT packages made at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <random>
#include <thread>

#include "parsed_output.h"
#include "temp_folder.h"

namespace convert_test {
namespace {

namespace fs = std::filesystem;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MSF_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(MSF_TEST_ASAN)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

const fs::path kProgram = MSF_CONVERT;
const fs::path kSamples = MSF_SAMPLES_DIR;

std::string Sample(const char* name) {
    return (kSamples / name).string();
}

struct Ran {
    int status = -1;  // the exit status, or -1 when ended by a signal
    int signal = 0;
    std::string out;
    std::string err;
};

struct Launch {
    fs::path folder;                     // the current folder; errors go to folder/.err
    const std::string* input = nullptr;  // fed through a pipe when given; else /dev/null
    rlim_t addressSpace = 0;             // RLIMIT_AS when not 0
};

// Starts the program; its standard output is a pipe read through *out.
pid_t Start(const std::vector<std::string>& arguments, const Launch& launch, int* in, int* out) {
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return -1;
    const fs::path err = launch.folder / ".err";
    std::vector<std::string> words = {kProgram.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    signal(SIGPIPE, SIG_IGN);  // a program that stops reading fails the write, not the test
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        if (launch.input == nullptr) {
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
        } else {
            dup2(input[0], 0);
        }
        dup2(output[1], 1);
        const int errors = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errors, 2);
        if (launch.addressSpace != 0) {
            const rlimit limit = {launch.addressSpace, launch.addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        alarm(120);  // a program that hangs ends with SIGALRM, which the test reports
        if (chdir(launch.folder.c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    *in = input[1];
    *out = output[0];
    return pid;
}

Ran Finish(pid_t pid, const Launch& launch, int out) {
    Ran run;
    char buffer[1 << 16];
    for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;) run.out.append(buffer, size_t(n));
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.err = ReadFile(launch.folder / ".err");
    fs::remove(launch.folder / ".err");
    return run;
}

Ran Convert(const std::vector<std::string>& arguments, const Launch& launch) {
    int in = -1, out = -1;
    const pid_t pid = Start(arguments, launch, &in, &out);
    // The program reads all of its input before it writes: no deadlock.
    if (launch.input != nullptr) {
        std::string_view rest = *launch.input;
        while (!rest.empty()) {
            const ssize_t n = write(in, rest.data(), rest.size());
            if (n <= 0) break;
            rest.remove_prefix(size_t(n));
        }
    }
    close(in);
    return Finish(pid, launch, out);
}

// The names in folder, hidden ones included, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A document of many paragraphs, about size bytes.
std::string LargeDocument(size_t size) {
    const std::string paragraph = "T" + std::string(70, 'w') + " words of a long report" + '\0';
    std::string document = "*B\r\n";
    document.reserve(size + paragraph.size());
    while (document.size() < size) document += paragraph;
    return document;
}

TEST(StandardStreams, ADocumentGoesThroughPipesInEveryFormat) {
    TempFolder folder;
    const std::string letter = ReadFile(Sample("letter.msc"));
    const Ran fromFile = Convert({"--to", "text", Sample("letter.msc")}, {folder.path()});
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    for (const char* input : {"-", "/dev/stdin"}) {
        const Ran text = Convert({"--to", "text", input}, {folder.path(), &letter});
        EXPECT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(text.out, fromFile.out) << input;
    }
    const Ran odt = Convert({"--to", "odt", "-o", "-", "-"}, {folder.path(), &letter});
    ASSERT_EQ(odt.status, 0) << odt.err;
    std::string error;
    const std::unique_ptr<ParsedXml> content =
        ParsedXml::Parse(EntryData(ReadZip(odt.out), "content.xml"), false, error);
    ASSERT_TRUE(content) << error;
    EXPECT_EQ(content->One("//text:p[.='Quarterly Report']"), "Quarterly Report");
    const Ran trace = Convert({"--to", "trace", "-"}, {folder.path(), &letter});
    EXPECT_EQ(trace.status, 0) << trace.err;
    EXPECT_EQ(trace.out, Convert({"--to", "trace", Sample("letter.msc")}, {folder.path()}).out);

    // Into a folder beside other documents, the output is named after stdin.
    const Ran batch =
        Convert({"--to", "html", "-o", "out", "-", Sample("tabs.msc")}, {folder.path(), &letter});
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(Names(folder / "out"), (std::vector<std::string>{"stdin.html", "tabs.html"}));
    EXPECT_NE(ReadFile(folder / "out/stdin.html").find("Quarterly Report"), std::string::npos);
    EXPECT_NE(ReadFile(folder / "out/stdin.html").find("<title>stdin</title>"), std::string::npos);
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"out"});
}

// The paper that --paper names, and the name and date the metadata tell: a
// file's own name and modification time, the standard input only the name
// that --name gives.
TEST(StandardStreams, PaperNameAndDateReachTheOdt) {
    TempFolder folder;
    const std::string letter = ReadFile(Sample("letter.msc"));
    const fs::path input = folder.Write("LETTER.MSC", letter);
    const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};  // 2023-11-14 22:13:20 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const std::string* input;
        const char* width;  // of the page
        const char* title;
        const char* date;
        const char* description;
    } cases[] = {
        {"a file on A4",
         {"--paper", "a4", input.string()},
         nullptr,
         "8.2677in",
         "LETTER",
         "2023-11-14T22:13:20Z",
         "Converted from LETTER.MSC, a Lotus Manuscript document, code page CP850"},
        {"standard input",
         {"-"},
         &letter,
         "8.5000in",
         "",
         "",
         "Converted from a Lotus Manuscript document, code page CP850"},
        {"standard input named",
         {"--name", "memo.msc", "-"},
         &letter,
         "8.5000in",
         "memo",
         "",
         "Converted from memo.msc, a Lotus Manuscript document, code page CP850"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--to", "odt", "-o", "-", "-e", "cp850"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Ran odt = Convert(arguments, {folder.path(), c.input});
        ASSERT_EQ(odt.status, 0) << c.name << ": " << odt.err;
        const std::vector<ZipEntry> entries = ReadZip(odt.out);
        std::string error;
        const std::unique_ptr<ParsedXml> meta =
            ParsedXml::Parse(EntryData(entries, "meta.xml"), false, error);
        const std::unique_ptr<ParsedXml> styles =
            ParsedXml::Parse(EntryData(entries, "styles.xml"), false, error);
        ASSERT_TRUE(meta && styles) << c.name << ": " << error;
        EXPECT_EQ(meta->One("//dc:title"), c.title) << c.name;
        EXPECT_EQ(meta->One("//meta:creation-date"), c.date) << c.name;
        EXPECT_EQ(meta->One("//dc:description"), c.description) << c.name;
        EXPECT_EQ(styles->All("//style:page-layout-properties/@fo:page-width").back(), c.width)
            << c.name;
    }
    const Ran refused =
        Convert({"--to", "odt", "--paper", "legal", input.string()}, {folder.path()});
    EXPECT_EQ(refused.status, 2);
}

TEST(StandardStreams, WhatCannotBeDoneIsRefusedInOneLine) {
    TempFolder folder;
    const std::string letter = ReadFile(Sample("letter.msc"));
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* error;
    } cases[] = {
        {{"--to", "text", "-o", "-", Sample("letter.msc"), Sample("tabs.msc")},
         2,
         "-o - writes one document to standard output, but 2 FILEs were given"},
        {{"--to", "text", "-o", "out", "-", "/dev/stdin"}, 2, "stdin can be read only once"},
        // A document from stdin that fails is named so.
        {{"--to", "text", "-o", "/dev/full", "-"}, 1, "manuscript-convert: stdin: cannot write"},
    };
    for (const auto& c : cases) {
        const Ran run = Convert(c.arguments, {folder.path(), &letter});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{});
}

// Opening a FIFO for reading waits for a writer; the program must not.
TEST(Inputs, AFifoOrDeviceIsRefusedAtOnce) {
    TempFolder folder;
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    const Ran run = Convert({"--to", "text", "-o", "out", "fifo", "/dev/zero", Sample("tabs.msc")},
                            {folder.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("fifo: cannot open fifo: not a regular file"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("/dev/zero: cannot open /dev/zero: not a regular file"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Names(folder / "out"), std::vector<std::string>{"tabs.txt"});
}

// One document too large for the memory the run may have fails alone.
TEST(Failures, ADocumentOutOfMemoryFailsAloneAndTheBatchGoesOn) {
    if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than this";
    TempFolder folder;
    folder.Write("large.msc", LargeDocument(16 << 20));
    Launch launch{folder.path()};
    launch.addressSpace = rlim_t(256) << 20;
    const Ran run =
        Convert({"--to", "odt", "-o", "out", Sample("letter.msc"), "large.msc", Sample("tabs.msc")},
                launch);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err,
              "manuscript-convert: large.msc: out of memory\n"
              "manuscript-convert: 2 of 3 documents converted, 1 failed\n");
    EXPECT_EQ(Names(folder / "out"), (std::vector<std::string>{"letter.odt", "tabs.odt"}));
    EXPECT_FALSE(ReadZip(ReadFile(folder / "out/tabs.odt")).empty());
}

// A signal while a large output replaces an old file: the hidden file goes,
// the old file stays, the program ends by that signal.
TEST(Interruption, NoTemporaryFileOutlivesASignal) {
    TempFolder folder;
    folder.Write("large.msc", LargeDocument(24 << 20));
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        folder.Write("large.txt", "the old output");
        const Launch launch{folder.path()};
        int in = -1, out = -1;
        const pid_t pid =
            Start({"--to", "text", "--force", "-o", "large.txt", "large.msc"}, launch, &in, &out);
        close(in);
        bool seen = false;
        for (int wait = 0; wait < 60000 && !seen; ++wait) {
            for (const std::string& name : Names(folder.path()))
                seen = seen || name.ends_with(".part");
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(seen) << "no temporary file appeared";
        kill(pid, signal);
        const Ran run = Finish(pid, launch, out);
        EXPECT_EQ(run.signal, signal) << run.status << run.err;
        EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"large.msc", "large.txt"}));
        EXPECT_EQ(ReadFile(folder / "large.txt"), "the old output");
    }
}

// Workers go on registering and writing temporaries while the handler
// removes them: a kill at a random moment of a parallel batch that replaces
// its outputs must leave no temporary behind.
TEST(Interruption, NoTemporaryOutlivesASignalAtAnyMomentOfAParallelBatch) {
    TempFolder folder;
    std::vector<std::string> arguments = {"--to", "text", "-j", "8", "--force", "-o", "out"};
    const std::string document = LargeDocument(256 << 10);
    for (int i = 0; i < 32; ++i) {
        const std::string name = "d" + std::to_string(i);
        arguments.push_back(folder.Write(name + ".msc", document).string());
        folder.Write("out/" + name + ".txt", "old");
    }
    std::mt19937 random(20270103);
    int killed = 0;
    for (int run = 0; run < 150; ++run) {
        const int signal = std::array{SIGINT, SIGTERM, SIGHUP}[run % 3];
        const Launch launch{folder.path()};
        int in = -1, out = -1;
        const pid_t pid = Start(arguments, launch, &in, &out);
        close(in);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        kill(pid, signal);
        const Ran ran = Finish(pid, launch, out);
        if (ran.signal == signal) ++killed;
        for (const std::string& name : Names(folder / "out"))
            ASSERT_FALSE(name.ends_with(".part")) << "run " << run << ", " << strsignal(signal);
    }
    EXPECT_GT(killed, 50);  // most runs were still under way
}

// libzip's first package, set up without a lock, failed one run in about 170
// of 4 workers on 4 documents (16 or 64 workers stagger more and fail less):
// 500 runs, each in a fresh process, find it nineteen times in twenty.
TEST(Parallel, ManyOdtPackagesMadeAtOnceAllSucceed) {
    TempFolder folder;
    std::vector<std::string> arguments = {"--to", "odt", "-j", "4", "--force", "-o", "out"};
    const std::string letter = ReadFile(Sample("letter.msc"));
    for (int i = 0; i < 4; ++i)
        arguments.push_back(folder.Write("d" + std::to_string(i) + ".msc", letter).string());
    for (int run = 0; run < 500; ++run) {
        const Ran converted = Convert(arguments, {folder.path()});
        ASSERT_EQ(converted.status, 0) << "run " << run << ": " << converted.err;
    }
    EXPECT_EQ(Names(folder / "out").size(), 4u);
}

}  // namespace
}  // namespace convert_test
