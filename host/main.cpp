// manuscript-convert: loads the filter as a host does and drives it over one
// document. Exit status 0 when done, 1 when the filter could not be loaded or
// failed, 2 for a refused command line or a FILE that cannot be opened.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <iostream>
#include <string>

#include "host/command_line.h"
#include "host/file_host_io.h"
#include "host/filter_library.h"
#include "host/global_option.h"
#include "host/session.h"
#include "host/trace_writer.h"

namespace {

constexpr char kProgram[] = "manuscript-convert";
constexpr char kFilterFileName[] = "libmanuscript_filter.so";
constexpr int kFailed = 1;
constexpr int kRefused = 2;

constexpr char kHelp[] =
    "Usage: manuscript-convert --to trace [OPTIONS] FILE\n"
    "Reads a Lotus Manuscript document through the filter library, as a host does.\n"
    "\n"
    "  --to trace           print every call the filter makes to the host, one line each\n"
    "                       (text, html, odt and fodt are not available yet)\n"
    "  --filter PATH        the filter library (default: libmanuscript_filter.so beside\n"
    "                       this program)\n"
    "\n"
    "Trace options:\n"
    "  --breaks PATTERN     answers to paragraph breaks, 0 or 1 each, taken in turn (default 0)\n"
    "  --seek-plan K:M,...  after read K, return to the mark taken after read M (M <= K)\n"
    "  --buffer-kb N|none   the reader buffer size in kB the host reports (default none: 2 kB)\n"
    "  --io 32|64           host I/O with 32-bit positioning only, or 64-bit too (default 32)\n"
    "  --max-reads N        stop after N reads (default 100000)\n"
    "\n"
    "  -h, --help           show this help\n"
    "      --version        show the version\n"
    "\n"
    "Options may also follow FILE; --name=VALUE is accepted too. Exit status: 0 done,\n"
    "1 the filter could not be loaded or failed, 2 a refused command line or FILE.\n";

// Returns the status it was given, so that a caller can print its one line and leave with the exit
// status in a single return statement. The message goes through %s because it can contain file
// names, whose percent signs must not be read as a format.
int Report(int status, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return status;
}

// The filter built or installed beside this program.
std::string DefaultFilterPath() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return kFilterFileName;
    std::string self(path, size_t(n));
    return self.substr(0, self.rfind('/') + 1) + kFilterFileName;
}

int RunTrace(const msconvert::CommandLine& line) {
    if (line.files.empty()) return Report(kRefused, "no FILE given (see --help)");
    if (line.files.size() > 1)
        return Report(kRefused,
                      "--to trace reads one FILE, but a second was given: " + line.files[1]);
    std::string error;
    std::unique_ptr<host::FileHostIo> io = host::FileHostIo::Open(line.files[0], line.io, error);
    if (!io) return Report(kRefused, error);
    std::unique_ptr<host::FilterLibrary> filter = host::FilterLibrary::Load(
        line.filterPath.empty() ? DefaultFilterPath() : line.filterPath, error);
    if (!filter) return Report(kFailed, error);

    host::SetBufferKbOption(line.bufferKb);
    host::TraceWriter writer(std::cout, line.breaks);
    {
        std::unique_ptr<host::Session> session =
            host::Session::Start(*filter, io->io(), writer, error);
        if (!session) return Report(kFailed, error);
        session->Trace(writer, line.plan);
    }
    writer.HostIoLine(io->counts);
    std::cout.flush();
    if (!std::cout) return Report(kFailed, "cannot write the trace");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    msconvert::CommandLine line;
    std::string refusal = msconvert::ParseCommandLine(argc, argv, line);
    if (!refusal.empty()) return Report(kRefused, refusal);
    if (line.help) {
        std::cout << kHelp;
        return 0;
    }
    if (line.version) {
        std::cout << kProgram << ' ' << MSF_VERSION << '\n';
        return 0;
    }
    if (line.to.empty()) return Report(kRefused, "no output chosen: give --to trace (see --help)");
    if (line.to == "trace") return RunTrace(line);
    return Report(kRefused, "--to " + line.to + " is not available yet; only --to trace is");
}
