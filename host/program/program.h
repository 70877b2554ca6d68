// What the whole of manuscript-convert shares: its name, which starts every
// message, and its exit statuses.
#pragma once

#include <string_view>

namespace program {

inline constexpr std::string_view kProgramName = "manuscript-convert";

enum ExitStatus : int {
    kExitDone = 0,     // every document converted, traced or read
    kExitFailed = 1,   // the filter could not be loaded or failed, or a document failed
    kExitRefused = 2,  // a refused command line, or options that cannot be carried out
};

}  // namespace program
