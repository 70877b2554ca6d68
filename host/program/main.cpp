// manuscript-convert: loads the filter as a host does and converts documents
// through it to text, HTML or ODF, or traces its calls over one document;
// its exit statuses are program::ExitStatus.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "host/convert/filter_reader.h"
#include "host/convert/names.h"
#include "host/driver/file_host_io.h"
#include "host/driver/filter_library.h"
#include "host/driver/global_option.h"
#include "host/driver/session.h"
#include "host/driver/trace_writer.h"
#include "host/program/batch.h"
#include "host/program/closed_pipe.h"
#include "host/program/command_line.h"
#include "host/program/document_info.h"
#include "host/program/encodings.h"
#include "host/program/filter_lookup.h"
#include "host/program/interruption.h"
#include "host/program/program.h"
#include "host/program/read_progress.h"
#include "manuscript_filter.h"

namespace {

using program::kExitFailed;
using program::kExitRefused;

int Report(program::ExitStatus status, const std::string& message) {
    std::cerr << program::kProgramName << ": " << convert::EscapedName(message) << '\n';
    return status;
}

// What was written to standard output reached it: status, or a failure.
int Written(int status) {
    std::cout.flush();
    if (std::cout) return status;
    const int error = errno;
    return Report(kExitFailed, std::string("cannot write to standard output") +
                                   (error != 0 ? std::string(": ") + std::strerror(error) : ""));
}

// The filter that --filter names or the lookup finds, with the reader's
// buffer size option set for it.
std::unique_ptr<driver::FilterLibrary> LoadFilterFor(const program::CommandLine& line,
                                                     std::string& error) {
    std::unique_ptr<driver::FilterLibrary> filter = program::LoadFilter(
        program::FilterCandidates(program::FilterLookupHere(line.filterPath)), error);
    if (filter) driver::SetBufferKbOption(line.bufferKb);
    return filter;
}

int RunTrace(const program::CommandLine& line) {
    if (line.files.empty()) return Report(kExitRefused, "no FILE given (see --help)");
    if (line.files.size() > 1)
        return Report(kExitRefused,
                      "--to trace reads one FILE, but a second was given: " + line.files[1]);
    std::string error;
    std::unique_ptr<driver::FileHostIo> io =
        driver::FileHostIo::Open(line.files[0], line.io, error);
    if (!io) return Report(kExitRefused, error);
    const std::unique_ptr<driver::FilterLibrary> filter = LoadFilterFor(line, error);
    if (!filter) return Report(kExitFailed, error);

    driver::TraceWriter writer(std::cout, line.breaks);
    {
        std::unique_ptr<driver::Session> session =
            driver::Session::Start(filter->entries(), io->io(), writer, error);
        if (!session) return Report(kExitFailed, error);
        session->Trace(writer, line.plan);
    }
    writer.HostIoLine(io->counts);
    return Written(program::kExitDone);
}

int RunConversion(const program::CommandLine& line) {
    if (line.files.empty() && !line.filesFrom)
        return Report(kExitRefused, "no FILE given (see --help)");
    std::string error;
    const std::unique_ptr<driver::FilterLibrary> filter = LoadFilterFor(line, error);
    if (!filter) return Report(kExitFailed, error);

    program::ConvertOptions options;
    options.format = *convert::ParseOutputFormat(line.to);
    options.inputs.assign(line.files.begin(), line.files.end());
    if (line.output) options.output = *line.output;
    if (line.encoding) options.encoding = *line.encoding;
    options.jobs = line.jobs.value_or(1);
    options.force = line.force;
    options.strict = line.strict;
    options.name = line.name;
    options.paper = line.paper;
    if (line.filesFrom) options.filesFrom = *line.filesFrom;
    options.nullSeparated = line.nullSeparated;
    options.recursive = line.recursive;
    if (line.relativeTo) options.relativeTo = *line.relativeTo;
    options.report = line.report;
    options.skipExisting = line.skipExisting;
    options.preserveTimes = line.preserveTimes;
    options.detect = line.detect;
    options.stopOnClosedPipe = true;
    const bool terminal = isatty(STDERR_FILENO) == 1 && !line.quiet;
    convert::ReadChecks checks;
    checks.detect = line.detect;
    // One document's reading shows how far it has gone; a batch shows its own line.
    const bool oneDocument = line.files.size() == 1 && !line.filesFrom && !line.recursive;
    // A standard output whose reader has gone stops the run while documents are read.
    const bool watchPipe =
        program::StandardOutputIsPipe() &&
        (line.report == "-" ||
         (line.output ? *line.output == "-" || *line.output == "/dev/stdout" : line.to != "odt"));
    if ((terminal && oneDocument) || watchPipe)
        checks.watch = [terminal, oneDocument, watchPipe](
                           const std::string& name,
                           uint64_t size) -> std::unique_ptr<convert::ReadWatcher> {
            std::unique_ptr<convert::ReadWatcher> progress;
            if (terminal && oneDocument)
                progress = std::make_unique<program::ReadProgress>(std::cerr, name, size);
            if (!watchPipe) return progress;
            return std::make_unique<program::ClosedPipeWatch>(std::move(progress));
        };
    const convert::DocumentReader read = convert::FilterDocumentReader(*filter, line.io, checks);
    program::RemoveTemporariesOnSignals();
    return program::RunConversion(options, read, std::cout, std::cerr, terminal);
}

int RunInfo(const program::CommandLine& line) {
    if (line.files.empty()) return Report(kExitRefused, "no FILE given (see --help)");
    std::string error;
    const std::unique_ptr<driver::FilterLibrary> filter = LoadFilterFor(line, error);
    if (!filter) return Report(kExitFailed, error);
    convert::ReadChecks checks;
    checks.detect = line.detect;
    const program::FactsReader read = [&](const std::filesystem::path& input,
                                          convert::DocumentFacts& facts, std::string& why) {
        return convert::ReadThroughFilter(*filter, line.io, checks, input, nullptr, facts, why);
    };
    const std::vector<std::filesystem::path> inputs(line.files.begin(), line.files.end());
    return Written(program::PrintDocumentInfo(inputs, line.json, read, std::cout, std::cerr));
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    program::CommandLine line;
    std::string refusal = program::ParseCommandLine(argc, argv, line);
    if (!refusal.empty()) return Report(kExitRefused, refusal);
    if (line.help) {
        std::cout << program::HelpText();
        return Written(program::kExitDone);
    }
    if (line.version) {
        std::cout << program::kProgramName << ' ' << MSF_VERSION << '\n';
        return Written(program::kExitDone);
    }
    if (line.listEncodings) {
        for (const std::string& name : program::SingleByteEncodings()) std::cout << name << '\n';
        return Written(program::kExitDone);
    }
    if (line.mode == program::Mode::kInfo) return RunInfo(line);
    if (line.mode == program::Mode::kTrace) return RunTrace(line);
    return RunConversion(line);
}
