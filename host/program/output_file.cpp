#include "host/program/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/program/interruption.h"

namespace program {
namespace {

namespace fs = std::filesystem;

std::atomic<bool> namedOnly{false};

std::string Describe(const fs::path& path, const char* what, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

std::string Exists(const fs::path& target) {
    return target.string() + " exists (--force replaces it)";
}

// A file descriptor closed with its owner.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void Reset(int fd) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }
    // Closes now, for the error that close reports (0, or -1 and errno).
    int Close() {
        const int result = close(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

// The path with every symbolic link followed; the last one may dangle.
bool FollowLinks(fs::path path, fs::path& followed, std::string& error) {
    for (int links = 0; links < 40; ++links) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            followed = path;
            return true;
        }
        std::string to(PATH_MAX, '\0');
        const ssize_t n = readlink(path.c_str(), to.data(), to.size());
        if (n < 0 || size_t(n) == to.size()) {
            error = Describe(path, "cannot read the link", n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        to.resize(size_t(n));
        path = fs::path(to).is_absolute() ? fs::path(to) : path.parent_path() / to;
    }
    error = Describe(path, "cannot follow", ELOOP);
    return false;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Writes into a descriptor as the producer makes the bytes; keeps the error
// of a write that failed.
class FdSink final : public convert::OutputSink {
  public:
    explicit FdSink(int fd) : fd_(fd) {}
    bool Write(std::string_view bytes) override {
        if (failure_ == 0 && !WriteAll(fd_, bytes)) failure_ = errno;
        return failure_ == 0;
    }
    int failure() const { return failure_; }

  private:
    int fd_;
    int failure_ = 0;
};

// Runs produce into fd. False, with error set, when produce fails: the
// reason of a failed write, naming target, else produce's own.
bool Produce(int fd, const fs::path& target, const OutputProducer& produce, std::string& error) {
    FdSink sink(fd);
    std::string reason;
    const bool made = produce(sink, reason);
    if (sink.failure() != 0) {
        error = Describe(target, "cannot write", sink.failure());
        return false;
    }
    if (!made) {
        error = reason.empty() ? "cannot convert" : reason;
        return false;
    }
    return true;
}

// The bytes on the disk before the file takes its name, so that a crash
// leaves the old file or the whole new one.
bool ProduceAndSync(int fd, const fs::path& target, const OutputProducer& produce,
                    const struct timespec* modified, std::string& error) {
    if (!Produce(fd, target, produce, error)) return false;
    if (modified != nullptr) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, *modified};
        if (futimens(fd, times) != 0) {
            error = Describe(target, "cannot write", errno);
            return false;
        }
    }
    if (fsync(fd) == 0 || errno == EINVAL) return true;
    error = Describe(target, "cannot write", errno);
    return false;
}

// The input that the file named name in folder is, or "".
std::string InputThere(int folder, const char* name, const WriteRules& rules) {
    struct stat st;
    if (!rules.inputAt || fstatat(folder, name, &st, 0) != 0) return "";
    return rules.inputAt(st);
}

std::string ReplacesInput(const fs::path& target, const std::string& input) {
    return "output " + target.string() + " would replace the input " + input;
}

// The folder that holds path, and path's name in it.
struct Place {
    Fd folder;
    std::string name;
};

bool OpenPlace(const fs::path& path, const fs::path& target, Place& place, std::string& error) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    place.name = path.filename().string();
    place.folder.Reset(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (place.folder.get() < 0) {
        error = Describe(target, "cannot write", errno);
        return false;
    }
    return true;
}

// A device or FIFO takes the bytes as they come; there is nothing to replace.
bool WriteInto(const fs::path& path, const fs::path& target, const OutputProducer& produce,
               std::string& error) {
    Fd fd(open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        error = Describe(target, "cannot write", errno);
        return false;
    }
    if (!Produce(fd.get(), target, produce, error)) return false;
    if (fd.Close() != 0) {
        error = Describe(target, "cannot write", errno);
        return false;
    }
    return true;
}

// Written under a hidden name of our own beside the output, registered so
// that an interruption removes it, then renamed: over the old file when
// replacing (keeping its permissions), else only where no file is.
// The replaced file's owner and group, where the process may give them (a
// user may give a file to a group of their own); its permission bits after,
// as a change of owner drops setuid and setgid.
bool KeepOwnerAndMode(int fd, const OutputTarget& replaced) {
    // When the owner is not ours to give, the group may be; when neither
    // is, the new file stays the converting user's.
    if (fchown(fd, replaced.owner, replaced.group) != 0) {
        [[maybe_unused]] const int groupOnly = fchown(fd, uid_t(-1), replaced.group);
    }
    return fchmod(fd, replaced.mode & 0777) == 0;
}

bool WriteByRename(const Place& place, const fs::path& target, const OutputProducer& produce,
                   const OutputTarget* replaced, const WriteRules& rules, std::string& error) {
    static std::atomic<unsigned> counter{0};
    const int folder = place.folder.get();
    const char* name = place.name.c_str();
    const std::string stem = place.name.substr(0, 200);  // the hidden name fits NAME_MAX
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary =
            "." + stem + "." + std::to_string(getpid()) + "." + std::to_string(counter++) + ".part";
        const TemporaryFile registered(folder, temporary);
        Fd fd;
        TemporaryFile::Make([&] {
            fd.Reset(
                openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            return fd.get() >= 0;
        });
        if (fd.get() < 0 && errno == EEXIST) continue;
        if (fd.get() < 0) {
            error = Describe(target, "cannot write", errno);
            return false;
        }
        if (replaced != nullptr && !KeepOwnerAndMode(fd.get(), *replaced)) {
            error = Describe(target, "cannot write", errno);
            unlinkat(folder, temporary.c_str(), 0);
            return false;
        }
        if (!ProduceAndSync(fd.get(), target, produce, rules.modified, error)) {
            unlinkat(folder, temporary.c_str(), 0);
            return false;
        }
        const bool written = fd.Close() == 0;
        int renamed = -1;
        // Looked at again just before it is replaced.
        const std::string input =
            replaced != nullptr && written ? InputThere(folder, name, rules) : std::string();
        if (!input.empty()) {
            unlinkat(folder, temporary.c_str(), 0);
            error = ReplacesInput(target, input);
            return false;
        }
        if (written && replaced != nullptr) {
            renamed = renameat(folder, temporary.c_str(), folder, name);
        } else if (written) {
            renamed = renameat2(folder, temporary.c_str(), folder, name, RENAME_NOREPLACE);
            // A file system without that flag: a hard link fails on an existing name too.
            if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
                TemporaryFile::Make([&] {
                    renamed = linkat(folder, temporary.c_str(), folder, name, 0);
                    return renamed == 0;
                });
                if (renamed == 0) unlinkat(folder, temporary.c_str(), 0);
            }
        }
        if (renamed == 0) return true;
        const int failure = errno;
        unlinkat(folder, temporary.c_str(), 0);
        error = failure == EEXIST ? Exists(target) : Describe(target, "cannot write", failure);
        return false;
    }
    error = Describe(target, "cannot write", EEXIST);
    return false;
}

// An unnamed file in the output's folder, named once whole: not even kill -9
// leaves part of it behind. Sets unsupported, naming nothing, when the file
// system has no unnamed files or they cannot be named here.
bool WriteUnnamed(const Place& place, const fs::path& target, const OutputProducer& produce,
                  const WriteRules& rules, bool& unsupported, std::string& error) {
    unsupported = false;
    Fd fd(openat(place.folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
        unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
        if (!unsupported) error = Describe(target, "cannot write", errno);
        return false;
    }
    if (!ProduceAndSync(fd.get(), target, produce, rules.modified, error)) return false;
    // Naming a descriptor takes a capability; through /proc it does not.
    // Once an interruption has begun, nothing is named.
    const bool named = TemporaryFile::Make([&] {
        if (linkat(fd.get(), "", place.folder.get(), place.name.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno == EEXIST) return false;
        const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
        return linkat(AT_FDCWD, self.c_str(), place.folder.get(), place.name.c_str(),
                      AT_SYMLINK_FOLLOW) == 0;
    });
    if (named) return true;
    if (errno == EEXIST) {
        error = Exists(target);
    } else {
        unsupported = true;
    }
    return false;
}

}  // namespace

bool FindOutput(const fs::path& target, OutputTarget& found, std::string& error) {
    found = OutputTarget{};
    struct stat st;
    if (stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = Describe(target, "cannot write", errno);
            return false;
        }
        found.kind = OutputKind::kNew;
        return FollowLinks(target, found.path, error);
    }
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        found.kind = OutputKind::kStream;
        found.path = target;  // a link of /proc's own has no path to follow
        return true;
    }
    found.kind = S_ISREG(st.st_mode)   ? OutputKind::kFile
                 : S_ISDIR(st.st_mode) ? OutputKind::kFolder
                                       : OutputKind::kRefused;
    found.mode = st.st_mode;
    found.owner = st.st_uid;
    found.group = st.st_gid;
    return FollowLinks(target, found.path, error);
}

std::string OutputRefusal(const fs::path& target, const OutputTarget& found, bool replace) {
    switch (found.kind) {
        case OutputKind::kFile:
            return replace ? "" : Exists(target);
        case OutputKind::kFolder:
            return "cannot write " + target.string() + ": it is a folder";
        case OutputKind::kRefused:
            return "cannot write " + target.string() + ": it is a " +
                   (S_ISBLK(found.mode) ? "block device" : "socket") +
                   " (outputs go to files, character devices and FIFOs)";
        case OutputKind::kNew:
        case OutputKind::kStream:
            return "";
    }
    return "";
}

namespace {

bool Write(const fs::path& target, const OutputProducer& produce, const WriteRules& rules,
           bool again, std::string& error) {
    OutputTarget found;
    if (!FindOutput(target, found, error)) return false;
    error = OutputRefusal(target, found, rules.replace);
    if (!error.empty()) return false;
    if (found.kind == OutputKind::kStream) return WriteInto(found.path, target, produce, error);

    Place place;
    if (!OpenPlace(found.path, target, place, error)) return false;
    if (found.kind == OutputKind::kFile) {
        const std::string input = InputThere(place.folder.get(), place.name.c_str(), rules);
        if (!input.empty()) {
            error = ReplacesInput(target, input);
            return false;
        }
        return WriteByRename(place, target, produce, &found, rules, error);
    }
    bool unsupported = true;
    if (!namedOnly && WriteUnnamed(place, target, produce, rules, unsupported, error)) return true;
    if (unsupported) {
        if (WriteByRename(place, target, produce, nullptr, rules, error)) return true;
    }
    // A file that came while this one was written is looked at again (and
    // the output made again).
    if (rules.replace && !again && error == Exists(target))
        return Write(target, produce, rules, true, error);
    return false;
}

}  // namespace

namespace {

OutputProducer ProducerOf(std::string_view bytes) {
    return [bytes](convert::OutputSink& sink, std::string&) { return sink.Write(bytes); };
}

}  // namespace

bool WriteOutput(const fs::path& target, std::string_view bytes, const WriteRules& rules,
                 std::string& error) {
    return Write(target, ProducerOf(bytes), rules, false, error);
}

bool WriteOutputMade(const fs::path& target, const OutputProducer& produce, const WriteRules& rules,
                     std::string& error) {
    return Write(target, produce, rules, false, error);
}

bool WriteOutput(const fs::path& target, std::string_view bytes, bool replace, std::string& error) {
    WriteRules rules;
    rules.replace = replace;
    return Write(target, ProducerOf(bytes), rules, false, error);
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

void UseNamedTemporariesOnly(bool named) {
    namedOnly = named;
}

}  // namespace program
