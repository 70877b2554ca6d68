// Writing an output over whatever the path holds: each kind of file is kept,
// written into or replaced as its rule says, the way through a hidden file and
// the way through an unnamed one alike, and nothing else is left in the folder.
#include "host/program/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <future>

#include "temp_folder.h"

namespace convert_test {
namespace {

namespace fs = std::filesystem;

// What is left in the folder, hidden files included, with each file's kind.
std::string Listing(const fs::path& folder) {
    // Each entry is judged by symlink_status, which doesn't follow links, so a link to a file
    // shows as "link" and a dangling one is listed too. Subfolders are named but not entered.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const fs::file_status status = fs::symlink_status(entry.path());
        const char* kind = fs::is_symlink(status)          ? "link"
                           : fs::is_regular_file(status)   ? "file"
                           : fs::is_directory(status)      ? "folder"
                           : fs::is_fifo(status)           ? "fifo"
                           : fs::is_character_file(status) ? "chr"
                                                           : "other";
        names.push_back(entry.path().filename().string() + ":" + kind);
    }
    // Directory order is unspecified, so the names are sorted to give one fixed string to compare
    // with. An "out" link beside its target gives "out:link target:file ", with a space after the
    // last name too.
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names) listing += name + " ";
    return listing;
}

mode_t Permissions(const fs::path& path) {
    struct stat st;
    // stat follows links, unlike Listing, and the mask drops the file type bits: a regular file of
    // mode 0100640 gives 0640.
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

struct Case {
    const char* what;
    // Makes what the output path holds (in folder); the output is "out".
    std::function<void(const TempFolder& folder)> make;
    // Passed to WriteOutput as its replace argument, the --force of the refusal message.
    bool replace;
    const char* error;  // a part of the refusal, or null: written
    // The exact string Listing must give afterwards, sorted and with its trailing space, so a
    // leftover temporary file of any name fails the case.
    const char* listing;
    // Left null where the refusal and the listing say enough.
    std::function<void(const TempFolder& folder)> check = nullptr;
};

TEST(OutputFile, EachKindOfPathIsKeptWrittenIntoOrReplacedByItsRule) {
    const std::string bytes = "converted\n";
    const Case cases[] = {
        {"nothing", [](const TempFolder&) {}, false, nullptr, "out:file ",
         [&](const TempFolder& f) {
             EXPECT_EQ(ReadFile(f / "out"), bytes);
             EXPECT_EQ(
                 Permissions(f / "out"), 0666 & ~[] {
                     const mode_t mask = umask(0);
                     umask(mask);
                     return mask;
                 }());
         }},
        {"a file", [](const TempFolder& f) { f.Write("out", "precious"); }, false,
         "out exists (--force replaces it)", "out:file ",
         [](const TempFolder& f) { EXPECT_EQ(ReadFile(f / "out"), "precious"); }},
        {"a file, replaced, keeping its permissions",
         [](const TempFolder& f) {
             f.Write("out", "old");
             fs::permissions(f / "out", fs::perms(0640));
         },
         true, nullptr, "out:file ",
         [&](const TempFolder& f) {
             EXPECT_EQ(ReadFile(f / "out"), bytes);
             EXPECT_EQ(Permissions(f / "out"), 0640u);
         }},
        {"a link to a file, replaced: the link stays",
         [](const TempFolder& f) {
             f.Write("target", "old");
             fs::create_symlink("target", f / "out");
         },
         true, nullptr, "out:link target:file ",
         [&](const TempFolder& f) { EXPECT_EQ(ReadFile(f / "target"), bytes); }},
        {"a link to a file, not replaced",
         [](const TempFolder& f) {
             f.Write("target", "old");
             fs::create_symlink("target", f / "out");
         },
         false, "out exists", "out:link target:file "},
        {"a dangling link: its target is made",
         [](const TempFolder& f) {
             fs::create_directory(f / "sub");
             fs::create_symlink("sub/target", f / "out");
         },
         false, nullptr, "out:link sub:folder ",
         [&](const TempFolder& f) { EXPECT_EQ(ReadFile(f / "sub/target"), bytes); }},
        {"a folder", [](const TempFolder& f) { fs::create_directory(f / "out"); }, true,
         "it is a folder", "out:folder "},
        {"a socket",
         [](const TempFolder& f) {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address = {};
             address.sun_family = AF_UNIX;
             const std::string path = (f / "out").string();
             ASSERT_LT(path.size(), sizeof address.sun_path);
             path.copy(address.sun_path, path.size());
             ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             close(fd);
         },
         true, "it is a socket", "out:other "},
    };
    for (const bool named : {false, true}) {
        program::UseNamedTemporariesOnly(named);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (named ? ", through a hidden file" : ""));
            TempFolder folder;
            c.make(folder);
            std::string error;
            const bool written = program::WriteOutput(folder / "out", bytes, c.replace, error);
            if (c.error == nullptr) {
                EXPECT_TRUE(written) << error;
            } else {
                EXPECT_FALSE(written);
                EXPECT_NE(error.find(c.error), std::string::npos) << error;
                EXPECT_EQ(error.find('\n'), std::string::npos);
            }
            EXPECT_EQ(Listing(folder.path()), c.listing);
            if (c.check) c.check(folder);
        }
    }
    program::UseNamedTemporariesOnly(false);
}

// A FIFO or character device takes the bytes without --force and stays what it is.
// Root may give the new file the old one's owner and group; setuid and
// setgid are dropped whoever converts.
TEST(OutputFile, AReplacedFileKeepsItsOwnerAndGroupButNotSetuid) {
    TempFolder folder;
    const fs::path out = folder.Write("out", "old");
    ASSERT_EQ(chmod(out.c_str(), 06750), 0);
    const bool root = geteuid() == 0;
    const uid_t owner = root ? 65534 : geteuid();  // nobody
    const gid_t group = root ? 65534 : getegid();
    ASSERT_EQ(chown(out.c_str(), owner, group), 0);
    std::string error;
    ASSERT_TRUE(program::WriteOutput(out, "new", true, error)) << error;
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    EXPECT_EQ(ReadFile(out), "new");
}

TEST(OutputFile, AFifoOrDeviceIsWrittenIntoAndStays) {
    TempFolder folder;
    const fs::path fifo = folder / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::future<std::string> read = std::async(std::launch::async, [&] { return ReadFile(fifo); });
    std::string error;
    EXPECT_TRUE(program::WriteOutput(fifo, "through the pipe", false, error)) << error;
    EXPECT_EQ(read.get(), "through the pipe");

    fs::create_symlink("/dev/null", folder / "null");
    EXPECT_TRUE(program::WriteOutput(folder / "null", "gone", false, error)) << error;
    EXPECT_EQ(Listing(folder.path()), "null:link pipe:fifo ");

    if (geteuid() != 0) GTEST_SKIP() << "mknod of a character device needs root";
    // A node of its own for /dev/null, which a replacement would turn into a file.
    ASSERT_EQ(mknod((folder / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    EXPECT_TRUE(program::WriteOutput(folder / "device", "gone", true, error)) << error;
    EXPECT_EQ(Listing(folder.path()), "device:chr null:link pipe:fifo ");
}

// A file that cannot take all the bytes (here: over the file size limit)
// fails and leaves neither itself nor a temporary file, nor harms the old one.
TEST(OutputFile, AWriteThatFailsLeavesNothing) {
    TempFolder folder;
    folder.Write("old", "old");
    signal(SIGXFSZ, SIG_IGN);
    rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string bytes(1000, 'x');
    std::string error;
    for (const bool named : {false, true}) {
        program::UseNamedTemporariesOnly(named);
        EXPECT_FALSE(program::WriteOutput(folder / "new", bytes, false, error));
        EXPECT_NE(error.find("new: File too large"), std::string::npos) << error;
        EXPECT_FALSE(program::WriteOutput(folder / "old", bytes, true, error));
    }
    program::UseNamedTemporariesOnly(false);
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(Listing(folder.path()), "old:file ");
    EXPECT_EQ(ReadFile(folder / "old"), "old");

    EXPECT_FALSE(program::WriteOutput("/dev/full", "x", false, error));
    EXPECT_NE(error.find("/dev/full: No space left on device"), std::string::npos) << error;
    EXPECT_FALSE(program::WriteOutput(folder / "missing/out", "x", false, error));
    EXPECT_NE(error.find("missing/out"), std::string::npos) << error;
}

// At the moment of writing, an output that has become an input (a link put
// in its place, or the input renamed over it) is refused; and an output takes
// the time it is given before it takes its name, both ways of writing alike.
TEST(OutputFile, AnOutputFoundToBeAnInputWhenWrittenIsRefusedAndTimesAreSet) {
    TempFolder folder;
    const fs::path input = folder.Write("in.msc", "the document");
    struct stat inputStat;
    ASSERT_EQ(stat(input.c_str(), &inputStat), 0);
    program::WriteRules rules;
    rules.replace = true;
    rules.inputAt = [&](const struct stat& st) {
        return st.st_dev == inputStat.st_dev && st.st_ino == inputStat.st_ino ? "in.msc" : "";
    };
    std::string error;
    fs::create_symlink("in.msc", folder / "link.txt");
    fs::create_hard_link(input, folder / "hard.txt");
    for (const char* output : {"link.txt", "hard.txt"}) {
        EXPECT_FALSE(program::WriteOutput(folder / output, "converted", rules, error)) << output;
        EXPECT_NE(error.find("would replace the input in.msc"), std::string::npos) << error;
    }
    EXPECT_EQ(ReadFile(input), "the document");
    EXPECT_EQ(Listing(folder.path()), "hard.txt:file in.msc:file link.txt:link ");

    const struct timespec modified = {1000000000, 123456789};
    rules.modified = &modified;
    for (const bool named : {false, true}) {
        program::UseNamedTemporariesOnly(named);
        for (const char* output : {"new.txt", "new.txt"}) {  // made, then replaced
            ASSERT_TRUE(program::WriteOutput(folder / output, "converted", rules, error)) << error;
            struct stat st;
            ASSERT_EQ(stat((folder / output).c_str(), &st), 0);
            EXPECT_EQ(st.st_mtim.tv_sec, modified.tv_sec);
            EXPECT_EQ(st.st_mtim.tv_nsec, modified.tv_nsec);
        }
        fs::remove(folder / "new.txt");
    }
    program::UseNamedTemporariesOnly(false);
}

}  // namespace
}  // namespace convert_test
