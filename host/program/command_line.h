// The command line of manuscript-convert: what each option sets, and which
// values are refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/driver/file_host_io.h"
#include "host/driver/session.h"

namespace program {

struct CommandLine {
    bool help = false;     // -h, --help: the rest of the line is not read
    bool version = false;  // --version: likewise
    std::string to;        // text, html, odt, fodt or trace; empty when not given
    std::vector<std::string> files;
    std::string filterPath;  // empty: looked up (host/filter_lookup.h)

    // --to text, html, odt, fodt (none: not given)
    std::optional<std::string> output;    // -o: a file, or the folder for several FILEs
    std::optional<std::string> encoding;  // -e, --encoding: the DOS code page
    std::optional<unsigned> jobs;         // -j: documents converted at once
    bool force = false;                   // --force: replace existing outputs
    bool detect = true;                   // --no-detect clears it
    bool strict = false;                  // --strict: a damaged document fails
    bool quiet = false;                   // --quiet: no progress
    bool info = false;                    // --info: facts of each document, no conversion
    bool json = false;                    // --json: --info as JSON

    // --to trace
    std::string breaks = "0";
    driver::TracePlan plan;
    std::optional<uint32_t> bufferKb;  // none: option 112 fails
    driver::IoFlavour io = driver::IoFlavour::k32;
};

// Reads argv into line. Options may stand anywhere among the files, take
// their value as the next argument or after '=' (long options), and keep the
// last of repeated values; "--" ends the options. Without --to (or -t) the
// output format follows -o's extension. Returns the reason for refusing the
// line (one line, without the program's name), or "".
std::string ParseCommandLine(int argc, const char* const* argv, CommandLine& line);

}  // namespace program
