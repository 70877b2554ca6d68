// manuscript-convert: loads the filter as a host does and converts documents
// through it to text, HTML or ODF, or traces its calls over one document.
// Exit status 0 when done, 1 when the filter could not be loaded or failed or
// a document could not be converted, 2 for a refused command line (and for a
// trace, a FILE that cannot be opened).
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "host/convert/filter_reader.h"
#include "host/driver/file_host_io.h"
#include "host/driver/filter_library.h"
#include "host/driver/global_option.h"
#include "host/driver/session.h"
#include "host/driver/trace_writer.h"
#include "host/program/batch.h"
#include "host/program/command_line.h"
#include "host/program/document_info.h"
#include "host/program/filter_lookup.h"
#include "host/program/interruption.h"
#include "host/program/read_progress.h"
#include "manuscript_filter.h"

namespace {

constexpr char kProgram[] = "manuscript-convert";
constexpr int kFailed = 1;
constexpr int kRefused = 2;

constexpr char kHelp[] =
    "Usage: manuscript-convert --to text|html|odt|fodt [OPTIONS] FILE...\n"
    "       manuscript-convert -o OUT.txt|.html|.htm|.odt|.fodt [OPTIONS] FILE\n"
    "       manuscript-convert --info [--json] FILE...\n"
    "       manuscript-convert --to trace [TRACE OPTIONS] FILE\n"
    "Converts Lotus Manuscript documents, reading them through the filter library as a\n"
    "host does.\n"
    "\n"
    "  -t, --to FORMAT      text, html, odt (OpenDocument), fodt (flat OpenDocument), or\n"
    "                       trace: every call the filter makes to the host, one line each.\n"
    "                       Without it, the format follows -o's extension\n"
    "  -o OUT               the output file; with several FILEs the folder (made when\n"
    "                       missing), one output each, named after its FILE. Without -o:\n"
    "                       text, html and fodt go to standard output, odt to FILE's name\n"
    "                       with .odt in the current folder. -o - is standard output\n"
    "  -e, --encoding CP    the documents' DOS code page (default CP437; CP850, CP852,\n"
    "                       CP1252 or any other that iconv knows)\n"
    "  -j N                 convert N documents at once (default 1)\n"
    "  --force              replace existing files (an input is never replaced); a\n"
    "                       character device or FIFO is written into without it\n"
    "  --filter PATH        the filter library (default: the one MANUSCRIPT_FILTER names,\n"
    "                       else the one installed with this program)\n"
    "  --no-detect          convert files that look like another format (see below)\n"
    "  --strict             a damaged document fails instead of earning a warning\n"
    "  --quiet              no progress on a terminal\n"
    "  --info               no conversion: for each FILE its size, the version digit of\n"
    "                       its \"*R\" line, paragraphs, notes, whether it has a running\n"
    "                       head and foot and whether it ended cleanly, as key: value lines\n"
    "  --json               with --info: one JSON object a line\n"
    "\n"
    "Before converting, a FILE that is empty, or starts with the signature of another\n"
    "common format (a program, an archive, a PDF, ZIP or Office file, an image, UTF-16\n"
    "text ...), is refused as not a Lotus Manuscript document; NUL bytes are no sign.\n"
    "A FILE of 2 GiB or more is refused, as the format's offsets cannot address it.\n"
    "A document that ends inside a paragraph or with a note open is converted as far\n"
    "as it goes, with a warning. --to trace takes any FILE.\n"
    "\n"
    "Trace options (--buffer-kb and --io apply to conversions too):\n"
    "  --breaks PATTERN     answers to paragraph breaks, 0 or 1 each, taken in turn (default 0)\n"
    "  --seek-plan K:M,...  after read K, return to the mark taken after read M (M <= K)\n"
    "  --buffer-kb N|none   the reader buffer size in kB the host reports (default none: 2 kB)\n"
    "  --io 32|64           host I/O with 32-bit positioning only, or 64-bit too (default 32)\n"
    "  --max-reads N        stop after N reads (default 100000)\n"
    "\n"
    "  -h, --help           show this help\n"
    "      --version        show the version\n"
    "\n"
    "FILE - (or /dev/stdin) is standard input, read to its end first; it is named\n"
    "stdin in messages and outputs. Options may also follow FILE; --name=VALUE is\n"
    "accepted too. An interrupted run leaves no partial output. Exit status: 0 done,\n"
    "1 the filter could not be loaded or failed, or a document could not be converted\n"
    "(one line each on standard error), 2 a refused command line (for a trace also a\n"
    "FILE that cannot be opened).\n";

int Report(int status, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return status;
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
    if (line.files.empty()) return Report(kRefused, "no FILE given (see --help)");
    if (line.output || line.encoding || line.jobs || line.force)
        return Report(kRefused, "-o, -e, -j and --force are for conversions, not --to trace");
    if (line.files.size() > 1)
        return Report(kRefused,
                      "--to trace reads one FILE, but a second was given: " + line.files[1]);
    std::string error;
    std::unique_ptr<driver::FileHostIo> io =
        driver::FileHostIo::Open(line.files[0], line.io, error);
    if (!io) return Report(kRefused, error);
    const std::unique_ptr<driver::FilterLibrary> filter = LoadFilterFor(line, error);
    if (!filter) return Report(kFailed, error);

    driver::TraceWriter writer(std::cout, line.breaks);
    {
        std::unique_ptr<driver::Session> session =
            driver::Session::Start(filter->entries(), io->io(), writer, error);
        if (!session) return Report(kFailed, error);
        session->Trace(writer, line.plan);
    }
    writer.HostIoLine(io->counts);
    std::cout.flush();
    if (!std::cout) return Report(kFailed, "cannot write the trace");
    return 0;
}

int RunConversion(const program::CommandLine& line) {
    if (line.files.empty()) return Report(kRefused, "no FILE given (see --help)");
    std::string error;
    const std::unique_ptr<driver::FilterLibrary> filter = LoadFilterFor(line, error);
    if (!filter) return Report(kFailed, error);

    program::ConvertOptions options;
    options.format = *convert::ParseOutputFormat(line.to);
    options.inputs.assign(line.files.begin(), line.files.end());
    if (line.output) options.output = *line.output;
    if (line.encoding) options.encoding = *line.encoding;
    options.jobs = line.jobs.value_or(1);
    options.force = line.force;
    options.strict = line.strict;
    const bool terminal = isatty(STDERR_FILENO) == 1 && !line.quiet;
    convert::ReadChecks checks;
    checks.detect = line.detect;
    if (terminal && line.files.size() == 1)
        checks.watch = [](const std::string& name, uint64_t size) {
            return std::make_unique<program::ReadProgress>(std::cerr, name, size);
        };
    const convert::DocumentReader read = convert::FilterDocumentReader(*filter, line.io, checks);
    program::RemoveTemporariesOnSignals();
    return program::RunConversion(options, read, std::cout, std::cerr, terminal);
}

int RunInfo(const program::CommandLine& line) {
    if (line.files.empty()) return Report(kRefused, "no FILE given (see --help)");
    if (line.output || line.force || !line.to.empty())
        return Report(kRefused, "--info converts nothing: -o, --to and --force do not go with it");
    std::string error;
    const std::unique_ptr<driver::FilterLibrary> filter = LoadFilterFor(line, error);
    if (!filter) return Report(kFailed, error);
    convert::ReadChecks checks;
    checks.detect = line.detect;
    const program::FactsReader read = [&](const std::filesystem::path& input,
                                          convert::DocumentFacts& facts, std::string& why) {
        return convert::ReadThroughFilter(*filter, line.io, checks, input, nullptr, facts, why);
    };
    const std::vector<std::filesystem::path> inputs(line.files.begin(), line.files.end());
    return program::PrintDocumentInfo(inputs, line.json, read, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    program::CommandLine line;
    std::string refusal = program::ParseCommandLine(argc, argv, line);
    if (!refusal.empty()) return Report(kRefused, refusal);
    if (line.help) {
        std::cout << kHelp;
        return 0;
    }
    if (line.version) {
        std::cout << kProgram << ' ' << MSF_VERSION << '\n';
        return 0;
    }
    if (line.info) return RunInfo(line);
    if (line.json) return Report(kRefused, "--json goes with --info");
    if (line.to.empty())
        return Report(kRefused,
                      "no output chosen: give --to text, html, odt, fodt or trace, or -o with "
                      "the extension of one");
    if (line.to == "trace") return RunTrace(line);
    return RunConversion(line);
}
