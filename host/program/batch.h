// The conversion that the command line asks for: one input to a file or
// standard output, or many inputs into a folder, in parallel if asked.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/convert/code_page.h"
#include "host/convert/conversion.h"
#include "host/convert/document_writer.h"
#include "host/program/program.h"

namespace program {

struct ConvertOptions {
    convert::OutputFormat format = convert::OutputFormat::kText;
    // At least one; "-" or "/dev/stdin" (once) is the standard input, whose
    // output in a folder is named "stdin".
    std::vector<std::filesystem::path> inputs;
    // -o: the output file for one input, the folder for several (created
    // when missing), "-" or "/dev/stdout" standard output for one input;
    // none: standard output, or for ODT a file named after the input in the
    // current folder.
    std::optional<std::filesystem::path> output;
    std::string encoding = convert::kDefaultEncoding;
    unsigned jobs = 1;   // documents converted at once
    bool force = false;  // replace existing outputs (never an input)
    // A warning about a damaged document fails it.
    bool strict = false;
    // --name: the document's name in its output (its title, and the file
    // name its metadata tell); none: the input's file name, or none for the
    // standard input, which is "stdin" where a name must stand. With one
    // input only.
    std::optional<std::string> name;
    convert::Paper paper = convert::Paper::kLetter;  // --paper

    // --files-from: a list of inputs, one a line ("-": standard input);
    // -0: each ends with a NUL byte instead.
    std::optional<std::filesystem::path> filesFrom;
    bool nullSeparated = false;
    // -r: each folder among the inputs (and in the list) is walked; files
    // in it that are not documents are skipped, as are those of the list.
    bool recursive = false;
    // Outputs keep each input's path relative to this folder under -o.
    std::optional<std::filesystem::path> relativeTo;
    // One JSON line a document ("-": standard output).
    std::optional<std::string> report;
    bool skipExisting = false;   // an existing output: the document is skipped
    bool preserveTimes = false;  // each output takes its input's modification time
    bool detect = true;          // false: no file is skipped as a non-document
    // A standard output (out, or the report's "-") that is a pipe whose
    // reader has gone ends the run as SIGPIPE would: the program's own
    // standard output only.
    bool stopOnClosedPipe = false;
    // The progress line's clock.
    std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
};

// Converts and reports: warnings and failures one line each, in input order
// (each as soon as those before it have finished), and for several inputs a
// summary, on err; a progress line on err, at most every 250 ms, when
// progress is set (err is a terminal). A single output without a
// file goes to out. Returns kExitDone, kExitFailed when any document failed,
// or kExitRefused when the options cannot be carried out at all.
ExitStatus RunConversion(const ConvertOptions& options, const convert::DocumentReader& read,
                         std::ostream& out, std::ostream& err, bool progress);

}  // namespace program
