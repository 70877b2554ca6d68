// Runs manuscript-convert as a process of its own, for the benchmarks that
// time whole runs: its time and its own peak resident size.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct ProgramRun {
    bool ok = false;  // exited with status 0, its peak known
    double seconds = 0;
    double peakMiB = 0;
};

// Runs args (the program first) and waits for it. With a folder, it runs
// there with its standard streams on /dev/null. The peak comes from GNU
// time, which starts the program: the peak that wait4 gives a child
// includes the size of the process that started it (this one, with its
// documents) from before its exec.
ProgramRun RunProgram(const std::vector<std::string>& args,
                      const std::filesystem::path& folder = {});

}  // namespace bench
