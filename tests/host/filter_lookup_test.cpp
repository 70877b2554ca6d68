// Where manuscript-convert looks for the filter: the order as a table, and
// the program itself copied out of the build tree.
#include "host/program/filter_lookup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

using program::FilterCandidate;
using program::FilterCandidates;
using program::FilterLookup;

// Compares only the list of candidates; nothing is loaded, so the paths need not exist.
TEST(FilterLookup, OrderOfThePlacesTried) {
    FilterLookup installed;
    installed.programDir = "/opt/tree/bin";
    // This folder and the build tree path below are relative to programDir, and the expected
    // results have the ".." resolved: "/opt/tree/bin" with "../lib/manuscript-filter" gives
    // "/opt/tree/lib/manuscript-filter".
    installed.pluginDir = "../lib/manuscript-filter";
    installed.buildTreeFilter = "../interface/libmanuscript_filter.so";
    FilterLookup built = installed;
    built.programDir = "/src/build/host";
    // inBuildTree adds a second candidate after the plugin folder and does not replace the first.
    built.inBuildTree = true;
    const FilterCandidate plugin = {"/opt/tree/lib/manuscript-filter/libmanuscript_filter.so",
                                    "the plugin folder"};

    struct Case {
        const char* name;
        FilterLookup lookup;
        std::vector<FilterCandidate> tried;
    };
    // Takes the lookup by value, so the base cases stay unchanged for the other rows.
    auto with = [](FilterLookup lookup, std::string option, std::string environment) {
        lookup.option = std::move(option);
        lookup.environment = std::move(environment);
        return lookup;
    };
    FilterLookup unknown = installed;
    // An empty programDir stands for an unknown folder. The places relative to it drop out and
    // leave an empty list, while a path given by --filter is still tried.
    unknown.programDir = "";
    // A path from the option or the environment is the only one tried: no row falls back from it
    // to the folders.
    const Case cases[] = {
        {"--filter alone", with(installed, "my.so", ""), {{"my.so", "--filter"}}},
        {"--filter before the environment",
         with(built, "/a/f.so", "/b/f.so"),
         {{"/a/f.so", "--filter"}}},
        {"the environment alone", with(built, "", "/b/f.so"), {{"/b/f.so", "MANUSCRIPT_FILTER"}}},
        {"an installed tree", installed, {plugin}},
        {"the build tree",
         built,
         {{"/src/build/lib/manuscript-filter/libmanuscript_filter.so", "the plugin folder"},
          {"/src/build/interface/libmanuscript_filter.so", "the build tree"}}},
        {"the program's folder unknown", unknown, {}},
        {"the program's folder unknown, --filter given",
         with(unknown, "/a/f.so", ""),
         {{"/a/f.so", "--filter"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(FilterCandidates(c.lookup), c.tried) << c.name;
}

TEST(FilterLookup, TheErrorNamesEveryPlaceTried) {
    std::string error;
    EXPECT_EQ(program::LoadFilter({{"/nonexistent/a.so", "the plugin folder"},
                                   {"/nonexistent/b.so", "the build tree"}},
                                  error),
              nullptr);
    EXPECT_EQ(error,
              "cannot load the filter; tried /nonexistent/a.so (the plugin folder): cannot open "
              "shared object file: No such file or directory; /nonexistent/b.so (the build "
              "tree): cannot open shared object file: No such file or directory");
    EXPECT_EQ(program::LoadFilter({}, error), nullptr);
    EXPECT_NE(error.find("--filter or MANUSCRIPT_FILTER"), std::string::npos) << error;
}

struct Outcome {
    int status = -1;
    std::string err;
};

// program with args, MANUSCRIPT_FILTER set to environment (unset when null).
Outcome RunWith(const std::string& program, const std::vector<std::string>& args,
                const char* environment) {
    TempFile err("");
    // The environment is changed only in the child, so the test process and later runs keep
    // theirs.
    pid_t pid = fork();
    if (pid == 0) {
        // A null environment needs the unsetenv, because the child would otherwise inherit a value
        // set for the test run.
        if (environment != nullptr)
            setenv("MANUSCRIPT_FILTER", environment, 1);
        else
            unsetenv("MANUSCRIPT_FILTER");
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!freopen("/dev/null", "w", stdout) || !freopen(err.path().c_str(), "w", stderr))
            _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    Outcome run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err.path());
    // With a zero byte as delimiter, getline takes all lines of the message at once.
    std::getline(in, run.err, '\0');
    return run;
}

// A copy of the program outside the build tree looks in its plugin folder
// alone, and takes MANUSCRIPT_FILTER when it is set.
TEST(FilterLookup, ProgramCopiedOutOfTheBuildTree) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const fs::path dir = fs::path(::testing::TempDir()) / ("lookup-" + std::to_string(getpid()));
    fs::create_directories(dir / "bin");
    const std::string program = (dir / "bin" / "manuscript-convert").string();
    fs::copy_file(MSF_CONVERT, program, fs::copy_options::overwrite_existing);
    TempFile doc(OneParagraph("Hi"));

    Outcome alone = RunWith(program, {"--to", "text", doc.path()}, nullptr);
    EXPECT_EQ(alone.status, 1);
    // The message must name a path under the new folder, which shows that the plugin folder is
    // found from where the program now lies.
    EXPECT_NE(alone.err.find(dir.string()), std::string::npos) << alone.err;
    EXPECT_NE(alone.err.find("(the plugin folder)"), std::string::npos) << alone.err;
    EXPECT_EQ(alone.err.find("build tree"), std::string::npos) << alone.err;

    // The same copy works once the variable names the real filter, so the failure above came from
    // the lookup alone.
    Outcome named = RunWith(program, {"--to", "text", doc.path()}, MSF_FILTER);
    EXPECT_EQ(named.status, 0) << named.err;
    // An empty value is no value.
    Outcome empty = RunWith(program, {"--to", "text", doc.path()}, "");
    EXPECT_NE(empty.err.find("(the plugin folder)"), std::string::npos) << empty.err;
    fs::remove_all(dir);
}

}  // namespace
