// The host I/O object over a plain file: the HostIo row of routines, then the
// file, a position of its own and a count of every call the filter makes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/driver/io_counts.h"
#include "manuscript_filter.h"

namespace driver {

// "-" and "/dev/stdin" name the standard input.
bool IsStandardInput(const std::string& path);
// What messages call an input: "stdin" for the standard input, else path.
std::string InputName(const std::string& path);

// The whole standard input as a file to read anywhere in (the filter
// seeks): fd 0 itself when it is a regular file at its start, else all that
// is left of it read into an anonymous file in memory. -1, with a one-line
// reason in error, on a terminal (nothing to wait for), a read error, or
// when more than limit bytes come (reading stops there).
int OpenStandardInput(std::string& error, uint64_t limit = UINT64_MAX);
// The error of a standard input beyond the limit.
inline constexpr char kTooLarge[] = "too large";

struct FileHostIo {
    // Opens path for reading (a regular file; anything else is refused by
    // what stat says of it, before it is opened: opening a FIFO releases its
    // writer, opening a device may act) or the standard input, whole. Null,
    // with a one-line reason in error, when it cannot be opened.
    static std::unique_ptr<FileHostIo> Open(const std::string& path, IoFlavour flavour,
                                            std::string& error);
    FileHostIo(int fd, IoFlavour flavour);  // takes over fd
    ~FileHostIo();
    FileHostIo(const FileHostIo&) = delete;
    FileHostIo& operator=(const FileHostIo&) = delete;

    // What the filter is given; the routines find the object from it.
    HostIo* io() { return &row; }

    HostIo row;  // first: the filter's routines are called with its address
    int fd;
    IoFlavour flavour;
    uint64_t position = 0;  // may lie past the end of the file
    HostIoCounts counts;
};

}  // namespace driver
