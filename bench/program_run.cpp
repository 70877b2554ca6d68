#include "bench/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>

extern char** environ;

namespace bench {
namespace fs = std::filesystem;

ProgramRun RunProgram(const std::vector<std::string>& args, const fs::path& folder) {
    constexpr const char* kTime = "/usr/bin/time";  // GNU time
    const std::string report = (fs::path(MSF_BENCH_WORK_DIR) / "peak-kib.txt").string();
    std::vector<std::string> command = {kTime, "-f", "%M", "-o", report};
    const bool timed = fs::exists(kTime);
    if (!timed) command.clear();
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    ProgramRun r;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return r;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakMiB = double(usage.ru_maxrss) / 1024;  // ru_maxrss is in KiB
    if (timed) {
        std::FILE* in = std::fopen(report.c_str(), "r");
        long kib = 0;
        if (in == nullptr || std::fscanf(in, "%ld", &kib) != 1) kib = 0;
        if (in != nullptr) std::fclose(in);
        r.peakMiB = double(kib) / 1024;
    }
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && r.peakMiB > 0;
    return r;
}

}  // namespace bench
