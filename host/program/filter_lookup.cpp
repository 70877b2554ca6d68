#include "host/program/filter_lookup.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace program {
namespace {

std::string Join(const std::string& dir, const std::string& relative) {
    return (std::filesystem::path(dir) / relative).lexically_normal().string();
}

}  // namespace

std::vector<FilterCandidate> FilterCandidates(const FilterLookup& lookup) {
    if (!lookup.option.empty()) return {{lookup.option, "--filter"}};
    if (!lookup.environment.empty()) return {{lookup.environment, kFilterEnvironment}};
    std::vector<FilterCandidate> candidates;
    if (lookup.programDir.empty()) return candidates;
    candidates.push_back(
        {Join(lookup.programDir, lookup.pluginDir + "/" + kFilterFileName), "the plugin folder"});
    if (lookup.inBuildTree)
        candidates.push_back({Join(lookup.programDir, lookup.buildTreeFilter), "the build tree"});
    return candidates;
}

FilterLookup FilterLookupHere(const std::string& option) {
    FilterLookup lookup;
    lookup.option = option;
    if (const char* value = std::getenv(kFilterEnvironment)) lookup.environment = value;
    // The program itself, symbolic links resolved: a link to it elsewhere
    // still finds the tree it was installed in.
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        lookup.programDir = std::filesystem::path(std::string(self, size_t(n))).parent_path();
        // A build folder holds CMake's own files beside the program; no
        // installed tree does.
        std::error_code ignored;
        lookup.inBuildTree =
            std::filesystem::is_directory(lookup.programDir + "/CMakeFiles", ignored);
    }
    lookup.pluginDir = MSF_PLUGIN_DIR_FROM_PROGRAM;
    lookup.buildTreeFilter = MSF_BUILD_TREE_FILTER_FROM_PROGRAM;
    return lookup;
}

std::unique_ptr<driver::FilterLibrary> LoadFilter(const std::vector<FilterCandidate>& candidates,
                                                  std::string& error) {
    std::string tried;
    for (const FilterCandidate& candidate : candidates) {
        std::string reason;
        if (std::unique_ptr<driver::FilterLibrary> library =
                driver::FilterLibrary::Open(candidate.path, reason))
            return library;
        tried +=
            (tried.empty() ? "" : "; ") + candidate.path + " (" + candidate.origin + "): " + reason;
    }
    if (candidates.empty())
        error = std::string("cannot find the filter: the program's own location is unknown; ") +
                "name the filter with --filter or " + kFilterEnvironment;
    else
        error = "cannot load the filter; tried " + tried;
    return nullptr;
}

}  // namespace program
