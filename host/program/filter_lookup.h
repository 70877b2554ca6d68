// Where manuscript-convert finds the filter: the path given with --filter,
// else the one in MANUSCRIPT_FILTER, else the plugin folder found relative to
// the program's own location (so that an installed tree works wherever its
// prefix is, and a DESTDIR tree before it is moved), and, when the program
// runs in the build tree, the library that the build made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/driver/filter_library.h"

namespace program {

inline constexpr char kFilterEnvironment[] = "MANUSCRIPT_FILTER";
inline constexpr char kFilterFileName[] = "libmanuscript_filter.so";

// What the lookup goes by. FilterLookupHere fills it for this process.
struct FilterLookup {
    std::string option;        // --filter; empty when not given
    std::string environment;   // MANUSCRIPT_FILTER; empty when not set
    std::string programDir;    // the running program's folder; empty when unknown
    bool inBuildTree = false;  // the program runs where the build made it
    // Relative to programDir: the plugin folder of an installed tree, and the
    // library in the build tree.
    std::string pluginDir;
    std::string buildTreeFilter;
};

struct FilterCandidate {
    std::string path;
    std::string origin;  // where the path came from, for the error

    bool operator==(const FilterCandidate&) const = default;
};

// The places to try, in order. A path that the user gives, with --filter or
// else with MANUSCRIPT_FILTER, is the only one: a filter asked for by name is
// never replaced by another without a word.
std::vector<FilterCandidate> FilterCandidates(const FilterLookup& lookup);

// The lookup of this process, with the --filter value given.
FilterLookup FilterLookupHere(const std::string& option);

// The first candidate that loads; null, with one line in error that names
// every place tried and why each failed.
std::unique_ptr<driver::FilterLibrary> LoadFilter(const std::vector<FilterCandidate>& candidates,
                                                  std::string& error);

}  // namespace program
