// The documents of a run, in order: the FILEs of the command line, the paths
// of --files-from, and with -r the files found in each folder, walked in
// name order without following links to folders. Each is one small record:
// a list of 100,000 paths costs what its paths take and little more.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace program {

struct Job {
    // As given; for a file found in a walked folder, the folder as given
    // joined with the path under it (never made absolute).
    std::string input;
    // The path an output keeps under -o FOLDER: the path under the walked
    // folder, or a relative path as listed (without a leading "./"); empty:
    // the input's name alone. Emptied once the output is planned.
    std::string under;
    bool listed = false;  // from --files-from
    // A file that is not a document is skipped, not failed: found in a
    // walked folder, or listed with -r.
    bool skipsNonDocuments = false;
    std::string output;  // empty: standard output, or no output (refused)
    // Set before the run: the job fails (or is skipped) with it, unread.
    std::string refusal;
    bool refusalSkips = false;
};

struct JobSources {
    std::vector<std::filesystem::path> files;
    std::optional<std::filesystem::path> filesFrom;  // "-": standard input
    bool nullSeparated = false;                      // -0: the list's paths end with NUL
    bool recursive = false;                          // -r
    // --relative-to is given: a listed path is kept by where it is, and ".."
    // in it is no reason to refuse it.
    bool relativeTo = false;
    // The outputs' folder (-o), when it exists: a walk does not enter it, so
    // that a tree converted into a folder inside it is walked again as it was.
    std::optional<std::filesystem::path> outputFolder;
};

// The jobs of sources, in order. False, with a one-line reason in error,
// when the list cannot be read; a folder that cannot be read is a failed
// job of its own. walked tells whether any folder was walked.
bool GatherJobs(const JobSources& sources, std::vector<Job>& jobs, bool& walked,
                std::string& error);

// A relative path as listed, made fit to keep under -o FOLDER: leading "./"
// dropped, repeated slashes folded. False when it holds "..".
bool ListedPathUnder(const std::string& listed, std::string& under);

}  // namespace program
