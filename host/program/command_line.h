// The command line of manuscript-convert: one table of its options, what
// each sets and the modes it is for, and which values are refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/convert/page_settings.h"
#include "host/driver/file_host_io.h"
#include "host/driver/session.h"

namespace program {

// What a line asks for: --info makes it info, --to trace a trace, anything
// else is a conversion.
enum class Mode { kConvert, kInfo, kTrace };

struct CommandLine {
    bool help = false;           // -h, --help: the rest of the line is not read
    bool version = false;        // --version: likewise
    bool listEncodings = false;  // --list-encodings: likewise
    bool StopsReading() const { return help || version || listEncodings; }
    Mode mode = Mode::kConvert;
    std::string to;  // text, html, odt, fodt or trace; after parsing, set for every conversion
    std::vector<std::string> files;
    std::string filterPath;  // empty: looked up (host/filter_lookup.h)

    // Conversions, and --info where the table says so
    std::optional<std::string> output;               // -o: a file, or the folder for several FILEs
    std::optional<std::string> encoding;             // -e, --encoding: the DOS code page
    std::optional<unsigned> jobs;                    // -j: documents converted at once
    std::optional<std::string> name;                 // --name: the document's name in its output
    convert::Paper paper = convert::Paper::kLetter;  // --paper
    bool force = false;                              // --force: replace existing outputs
    bool detect = true;                              // --no-detect clears it
    bool strict = false;                             // --strict: a damaged document fails
    bool quiet = false;                              // -q, --quiet: no progress
    bool info = false;  // --info: facts of each document, no conversion
    bool json = false;  // --json: --info as JSON

    // Batches
    std::optional<std::string> filesFrom;   // --files-from: a list of inputs ("-": stdin)
    bool nullSeparated = false;             // -0, --null: the list's paths end with NUL
    bool recursive = false;                 // -r, --recursive: folders are walked
    std::optional<std::string> relativeTo;  // --relative-to: outputs keep paths under it
    std::optional<std::string> report;      // --report: one JSON line a document
    bool skipExisting = false;              // --skip-existing
    bool preserveTimes = false;             // --preserve-times

    // --to trace, and conversions where the table says so
    std::string breaks = "0";
    driver::TracePlan plan;
    std::optional<uint32_t> bufferKb;  // none: option 112 fails
    driver::IoFlavour io = driver::IoFlavour::k32;
};

// Reads argv into line, as getopt_long reads its tokens: "-j4" and "-j 4",
// "--to=html" and "--to html", flags bundled ("-qj4"), options anywhere
// among the files, "--" ends the options and "-" is a file. A repeated
// option keeps its last value. Without --to (or -t) a conversion's format
// follows -o's extension. An option given outside its modes is refused.
// Returns the reason for refusing the line (one line, without the
// program's name), or "".
std::string ParseCommandLine(int argc, const char* const* argv, CommandLine& line);

// What --help prints: the options from the table that ParseCommandLine reads.
std::string HelpText();

}  // namespace program
