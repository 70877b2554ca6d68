// Putting an output in place without ever leaving half a file behind or
// destroying what the user did not ask to replace.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "host/convert/output_sink.h"

namespace program {

// What an output path holds now, symbolic links followed.
enum class OutputKind {
    kNew,      // nothing: the file is made
    kFile,     // a regular file: replaced only when asked
    kStream,   // a character device or FIFO: written into as it is, never replaced
    kFolder,   // refused where a file is expected
    kRefused,  // a block device or a socket
};

struct OutputTarget {
    OutputKind kind = OutputKind::kNew;
    // Where the bytes go: the path with every symbolic link followed, so
    // that the link itself stays. A stream is opened by the path as given.
    std::filesystem::path path;
    mode_t mode = 0;  // of an existing file
    uid_t owner = 0;  // of an existing file
    gid_t group = 0;
};

// Sorts out target. False, with a one-line reason in error, when it cannot
// be looked at (a loop of links, a folder that cannot be read).
bool FindOutput(const std::filesystem::path& target, OutputTarget& found, std::string& error);

// The reason an output of that kind is not written, or "" when it may be.
std::string OutputRefusal(const std::filesystem::path& target, const OutputTarget& found,
                          bool replace);

// Writes bytes to target under the rules of OutputKind. A new file is made
// unnamed in its folder and named once whole and synced; a replaced file is
// written beside it under a hidden name, synced and renamed over it, and keeps
// its permission bits (but setuid and setgid) and, where the process may, its
// owner and group. False, with a one-line reason in error, on any failure;
// target is then untouched and no temporary file is left.
bool WriteOutput(const std::filesystem::path& target, std::string_view bytes, bool replace,
                 std::string& error);

struct WriteRules {
    bool replace = false;  // --force
    // The name of the run's input that the file st describes, or "": an
    // output found to be an input when it is written is refused, so that a
    // link put in the output's place while the document converts cannot
    // send the bytes over an input.
    std::function<std::string(const struct stat& st)> inputAt;
    // The output's modification time (--preserve-times), set before it takes
    // its name; null: the time it is written.
    const struct timespec* modified = nullptr;
};
bool WriteOutput(const std::filesystem::path& target, std::string_view bytes,
                 const WriteRules& rules, std::string& error);

// Makes an output into sink as it goes; false, with a one-line reason in
// error, when it cannot be made.
using OutputProducer = std::function<bool(convert::OutputSink& sink, std::string& error)>;

// As WriteOutput, with the bytes made by produce straight into the file
// (a temporary one, but for a stream): a file is named only once produce
// has succeeded, and nothing is left when it fails. produce may be called
// again, from the start, where a file system takes one way of naming files
// and not another.
bool WriteOutputMade(const std::filesystem::path& target, const OutputProducer& produce,
                     const WriteRules& rules, std::string& error);

// Whether both paths name one existing file (links and symlinks followed).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Test hook: a new file takes the hidden-name way too, as on a file system
// without unnamed files.
void UseNamedTemporariesOnly(bool named);

}  // namespace program
