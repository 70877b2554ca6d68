// manuscript-convert, or any command, run through the shell in a folder,
// with its standard output and error kept apart.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace convert_test {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs command in folder; with a time limit, a command still running after
// that many seconds is stopped, so that an endless loop fails instead of
// hanging the suite.
inline Outcome RunIn(const std::filesystem::path& folder, const std::vector<std::string>& command,
                     int timeLimitSeconds = 0) {
    std::string line = "cd " + Quoted(folder.string()) + " &&";
    if (timeLimitSeconds > 0) line += " timeout " + std::to_string(timeLimitSeconds);
    for (const std::string& word : command) line += " " + Quoted(word);
    line += " >" + Quoted((folder / ".out").string()) + " 2>" + Quoted((folder / ".err").string());
    Outcome outcome;
    const int status = std::system(line.c_str());
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadFile(folder / ".out");
    outcome.err = ReadFile(folder / ".err");
    std::filesystem::remove(folder / ".out");
    std::filesystem::remove(folder / ".err");
    return outcome;
}

}  // namespace convert_test
