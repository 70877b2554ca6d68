#include "host/driver/file_host_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace driver {
namespace {

static_assert(std::is_standard_layout_v<FileHostIo> && offsetof(FileHostIo, row) == 0,
              "the filter's HostIo must be the object's address");

FileHostIo* Self(HostIo* io) {
    return reinterpret_cast<FileHostIo*>(io);
}

// Reads up to capacity bytes at the position; the count delivered, or -1 on an I/O error.
int64_t ReadAt(int fd, void* buffer, uint32_t capacity, uint64_t position) {
    if (position > uint64_t(std::numeric_limits<off_t>::max())) return 0;  // far past the end
    uint32_t done = 0;
    while (done < capacity) {
        ssize_t n =
            pread(fd, static_cast<char*>(buffer) + done, capacity - done, off_t(position + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += uint32_t(n);
    }
    return done;
}

extern "C" {

static int32_t FileRead(HostIo* io, void* buffer, uint32_t capacity, uint32_t* delivered) {
    FileHostIo* self = Self(io);
    ++self->counts.reads;
    *delivered = 0;
    int64_t n = ReadAt(self->fd, buffer, capacity, self->position);
    if (n < 0) return 1;
    *delivered = uint32_t(n);
    self->position += uint64_t(n);
    return 0;
}

static int32_t FileSeek(HostIo* io, int32_t origin, uint32_t offset) {
    FileHostIo* self = Self(io);
    ++self->counts.seeks;
    if (origin != 0) return 1;
    self->position = offset;
    return 0;
}

static int32_t FileTell(HostIo* io, uint32_t* offset) {
    FileHostIo* self = Self(io);
    ++self->counts.tells;
    *offset = uint32_t(self->position);
    return 0;
}

static int32_t FileGetInfo(HostIo* io, int32_t query, void*) {
    FileHostIo* self = Self(io);
    ++self->counts.infos;
    if (query != kPositioningQuery) return 1;
    return self->flavour == IoFlavour::k64 ? 0 : 1;
}

static int32_t FileSeek64(HostIo* io, int32_t origin, uint64_t offset) {
    FileHostIo* self = Self(io);
    ++self->counts.seeks64;
    if (origin != 0) return 1;
    self->position = offset;
    return 0;
}

static int32_t FileTell64(HostIo* io, uint64_t* offset) {
    FileHostIo* self = Self(io);
    ++self->counts.tells64;
    *offset = self->position;
    return 0;
}

}  // extern "C"

}  // namespace

bool IsStandardInput(const std::string& path) {
    return path == "-" || path == "/dev/stdin";
}

std::string InputName(const std::string& path) {
    return IsStandardInput(path) ? "stdin" : path;
}

int OpenStandardInput(std::string& error, uint64_t limit) {
    struct stat st;
    if (fstat(STDIN_FILENO, &st) != 0) {
        error = std::string("cannot read stdin: ") + std::strerror(errno);
        return -1;
    }
    if (S_ISREG(st.st_mode) && lseek(STDIN_FILENO, 0, SEEK_CUR) == 0)
        return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (isatty(STDIN_FILENO)) {
        error = "stdin is a terminal: give a FILE, or send a document through a pipe";
        return -1;
    }
    const int fd = memfd_create("stdin", MFD_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot read stdin: ") + std::strerror(errno);
        return -1;
    }
    char buffer[1 << 16];
    uint64_t total = 0;
    while (true) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0) return fd;
        if (n < 0 && errno == EINTR) continue;
        if (n > 0 && (total += uint64_t(n)) > limit) {
            error = kTooLarge;
            close(fd);
            return -1;
        }
        // A full memory file fails its write with ENOSPC or ENOMEM.
        if (n < 0 || write(fd, buffer, size_t(n)) != n) {
            error = std::string("cannot read stdin: ") + std::strerror(errno);
            close(fd);
            return -1;
        }
    }
}

std::unique_ptr<FileHostIo> FileHostIo::Open(const std::string& path, IoFlavour flavour,
                                             std::string& error) {
    if (IsStandardInput(path)) {
        const int fd = OpenStandardInput(error);
        return fd < 0 ? nullptr : std::make_unique<FileHostIo>(fd, flavour);
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot open " + path + ": not a regular file";
        return nullptr;
    }
    // Non-blocking, so that a FIFO put in the file's place since does not
    // hold the open; what was opened is looked at again.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "cannot open " + path + ": not a regular file";
        close(fd);
        return nullptr;
    }
    return std::make_unique<FileHostIo>(fd, flavour);
}

FileHostIo::FileHostIo(int fileDescriptor, IoFlavour ioFlavour)
    : fd(fileDescriptor), flavour(ioFlavour) {
    row = HostIo{};
    row.read = FileRead;
    row.seek = FileSeek;
    row.tell = FileTell;
    row.getInfo = FileGetInfo;
    if (flavour == IoFlavour::k64) {
        row.seek64 = FileSeek64;
        row.tell64 = FileTell64;
    }
}

FileHostIo::~FileHostIo() {
    close(fd);
}

}  // namespace driver
