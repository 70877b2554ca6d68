#include "host/program/job_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "host/driver/file_host_io.h"

namespace program {
namespace {

namespace fs = std::filesystem;

Job Skipped(std::string input, std::string why) {
    Job job;
    job.input = std::move(input);
    job.refusal = std::move(why);
    job.refusalSkips = true;
    return job;
}

// A folder a walk leaves out: the outputs' own.
struct Avoided {
    bool set = false;
    dev_t dev = 0;
    ino_t ino = 0;
    bool Is(const struct stat& st) const { return set && st.st_dev == dev && st.st_ino == ino; }
};

// The entries of folder (folder as given / under), sorted by name; folders
// are walked where they stand in that order.
void Walk(const fs::path& folder, const fs::path& under, const Avoided& avoided,
          std::vector<Job>& jobs) {
    const fs::path here = under.empty() ? folder : folder / under;
    std::error_code error;
    std::vector<std::string> names;
    for (fs::directory_iterator it(here, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    if (error) {
        Job job;
        job.input = here.string();
        job.refusal = "cannot read the folder: " + error.message();
        jobs.push_back(std::move(job));
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const fs::path path = here / name;
        const fs::path below = under / name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            Job job;
            job.input = path.string();
            job.refusal = std::string("cannot open: ") + std::strerror(errno);
            jobs.push_back(std::move(job));
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (!avoided.Is(st)) Walk(folder, below, avoided, jobs);
            continue;
        }
        if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            jobs.push_back(Skipped(path.string(), "a link to a folder, not followed"));
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            jobs.push_back(Skipped(path.string(), "not a regular file"));
            continue;
        }
        Job job;
        job.input = path.string();
        job.under = below.string();
        job.skipsNonDocuments = true;
        jobs.push_back(std::move(job));
    }
}

bool IsFolder(const std::string& path, bool followLink) {
    struct stat st;
    return (followLink ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) == 0 &&
           S_ISDIR(st.st_mode);
}

bool ReadList(const fs::path& list, bool nullSeparated, std::vector<std::string>& paths,
              std::string& error) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (list != "-") {
        file.open(list, std::ios::binary);
        if (!file) {
            error = "--files-from: cannot read " + list.string() + ": " + std::strerror(errno);
            return false;
        }
        in = &file;
    }
    const char end = nullSeparated ? '\0' : '\n';
    for (std::string path; std::getline(*in, path, end);)
        if (!path.empty()) paths.push_back(std::move(path));
    if (in->bad()) {
        error = "--files-from: cannot read " + (list == "-" ? std::string("stdin") : list.string());
        return false;
    }
    return true;
}

}  // namespace

bool ListedPathUnder(const std::string& listed, std::string& under) {
    fs::path kept;
    for (const fs::path& part : fs::path(listed)) {
        if (part == "..") return false;
        if (part == "." || part.empty()) continue;
        kept /= part;
    }
    under = kept.string();
    return true;
}

bool GatherJobs(const JobSources& sources, std::vector<Job>& jobs, bool& walked,
                std::string& error) {
    walked = false;
    Avoided avoided;
    struct stat st;
    if (sources.outputFolder && stat(sources.outputFolder->c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode)) {
        avoided.set = true;
        avoided.dev = st.st_dev;
        avoided.ino = st.st_ino;
    }
    for (const fs::path& file : sources.files) {
        const std::string path = file.string();
        if (sources.recursive && !driver::IsStandardInput(path) && IsFolder(path, true)) {
            Walk(file, {}, avoided, jobs);
            walked = true;
            continue;
        }
        Job job;
        job.input = path;
        jobs.push_back(std::move(job));
    }
    if (!sources.filesFrom) return true;
    std::vector<std::string> paths;
    if (!ReadList(*sources.filesFrom, sources.nullSeparated, paths, error)) return false;
    for (std::string& path : paths) {
        if (sources.recursive) {
            if (IsFolder(path, false)) {
                Walk(path, {}, avoided, jobs);
                walked = true;
                continue;
            }
            if (IsFolder(path, true)) {
                jobs.push_back(Skipped(std::move(path), "a link to a folder, not followed"));
                continue;
            }
        }
        Job job;
        job.listed = true;
        job.skipsNonDocuments = sources.recursive;
        if (fs::path(path).is_relative() && !ListedPathUnder(path, job.under) &&
            !sources.relativeTo) {
            job.refusal = "a listed path with .. is not kept under -o FOLDER (give --relative-to)";
        }
        job.input = std::move(path);
        jobs.push_back(std::move(job));
    }
    std::vector<std::string>().swap(paths);
    return true;
}

}  // namespace program
