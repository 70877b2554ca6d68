#include "host/program/batch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "host/convert/input_checks.h"
#include "host/convert/names.h"
#include "host/driver/file_host_io.h"
#include "host/program/output_file.h"

namespace program {
namespace {

namespace fs = std::filesystem;

// What starts each message.
const std::string kProgram = std::string(kProgramName) + ": ";

struct Job {
    fs::path input;                  // as given
    std::string name;                // in messages
    fs::path source;                 // what is read: input, or the standard input's file
    std::optional<fs::path> output;  // none: standard output
    bool ok = false;
    std::string error;  // set before the run: the job is not attempted
    std::vector<std::string> warnings;
};

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool IsStandardOutput(const fs::path& path) {
    return path == "-" || path == "/dev/stdout";
}

fs::path OutputName(const fs::path& input, convert::OutputFormat format) {
    const std::string stem = driver::IsStandardInput(input) ? "stdin" : input.stem().string();
    return fs::path(stem + std::string(convert::FileExtension(format)));
}

// The standard input, read once before the run into a file that stays open
// while the run lasts; its job reads that file by its path.
class StandardInput {
  public:
    ~StandardInput() {
        if (fd_ >= 0) close(fd_);
    }
    void OpenFor(std::vector<Job>& jobs) {
        for (Job& job : jobs) {
            if (!driver::IsStandardInput(job.input)) continue;
            fd_ = driver::OpenStandardInput(job.error, convert::kInputSizeLimit - 1);
            if (job.error == driver::kTooLarge)
                job.error = std::string("too large: ") + convert::kTooLargeReason;
            if (fd_ >= 0) job.source = fs::path("/proc/self/fd") / std::to_string(fd_);
        }
    }

  private:
    int fd_ = -1;
};

// Where each input's output goes. False, with a message on err, when the
// options leave no place for them.
bool PlanOutputs(const ConvertOptions& options, std::vector<Job>& jobs, std::ostream& err) {
    if (std::count_if(options.inputs.begin(), options.inputs.end(),
                      [](const fs::path& input) { return driver::IsStandardInput(input); }) > 1) {
        err << kProgram << "stdin can be read only once, but was given twice\n";
        return false;
    }
    const bool toStandardOutput = options.output && IsStandardOutput(*options.output);
    if (toStandardOutput && options.inputs.size() > 1) {
        err << kProgram << "-o - writes one document to standard output, but "
            << options.inputs.size() << " FILEs were given\n";
        return false;
    }
    std::error_code error;
    const bool intoFolder = options.inputs.size() > 1 || (options.output && !toStandardOutput &&
                                                          fs::is_directory(*options.output, error));
    if (intoFolder) {
        if (!options.output) {
            err << kProgram << "several inputs need -o FOLDER\n";
            return false;
        }
        const fs::path& folder = *options.output;
        if (Exists(folder) && !fs::is_directory(folder, error)) {
            err << kProgram << convert::EscapedName(folder.string())
                << " is not a folder; several inputs need -o FOLDER\n";
            return false;
        }
        if (!fs::create_directories(folder, error) && error) {
            err << kProgram << "cannot create " << convert::EscapedName(folder.string()) << ": "
                << error.message() << '\n';
            return false;
        }
    }
    for (const fs::path& input : options.inputs) {
        Job job;
        job.input = input;
        job.name = driver::InputName(input);
        job.source = input;
        if (intoFolder) {
            job.output = *options.output / OutputName(input, options.format);
        } else if (options.output) {
            if (!toStandardOutput) job.output = *options.output;
        } else if (options.format == convert::OutputFormat::kOdt) {
            job.output = OutputName(input, options.format);  // a zip file is no terminal output
        }
        jobs.push_back(std::move(job));
    }
    return true;
}

// The outputs that must not be written: one already made by an earlier input
// of the run, any input of the run, an existing file without force, and what
// is no file at all.
void RefuseOverwrites(std::vector<Job>& jobs, const ConvertOptions& options) {
    std::map<fs::path, const Job*> claimed;
    for (Job& job : jobs) {
        if (!job.output || !job.error.empty()) continue;
        const fs::path key = fs::absolute(*job.output).lexically_normal();
        const auto [earlier, fresh] = claimed.emplace(key, &job);
        if (!fresh) {
            job.error =
                "output " + job.output->string() + " is also that of " + earlier->second->name;
            continue;
        }
        OutputTarget target;
        if (!FindOutput(*job.output, target, job.error)) continue;
        for (const Job& other : jobs) {
            if (SameFile(other.source, *job.output) ||
                fs::absolute(other.input).lexically_normal() == key) {
                job.error =
                    "output " + job.output->string() + " would replace the input " + other.name;
                break;
            }
        }
        if (job.error.empty()) job.error = OutputRefusal(*job.output, target, options.force);
    }
}

class Progress {
  public:
    Progress(std::ostream& err, bool shown, size_t total)
        : err_(err), shown_(shown), total_(total) {}
    void Finished(bool ok) {
        const std::lock_guard lock(mutex_);
        ++done_;
        if (!ok) ++failed_;
        if (!shown_) return;
        err_ << "\r\033[K[" << done_ << '/' << total_ << "] converted";
        if (failed_ > 0) err_ << ", " << failed_ << " failed";
        err_.flush();
    }
    void Clear() {
        if (shown_ && done_ > 0) err_ << "\r\033[K";
    }

  private:
    std::ostream& err_;
    const bool shown_;
    const size_t total_;
    std::mutex mutex_;
    size_t done_ = 0;
    size_t failed_ = 0;
};

// The paper, and the name and date the metadata tell: --name, or a file's
// own name; a file's date, none for the standard input.
convert::OutputSettings SettingsFor(const Job& job, const ConvertOptions& options) {
    convert::OutputSettings settings;
    settings.paper = options.paper;
    if (driver::IsStandardInput(job.input)) {
        settings.origin.fileName = options.name.value_or("");
        settings.origin.placeholder = "stdin";
        return settings;
    }
    settings.origin.fileName = options.name.value_or(job.input.filename().string());
    struct stat status {};
    if (stat(job.source.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        settings.origin.modified = status.st_mtime;
    return settings;
}

void ConvertJob(Job& job, const ConvertOptions& options, const convert::DocumentReader& read,
                const convert::CodePage& codePage, std::ostream& out) {
    std::string bytes;
    convert::DocumentFacts facts;
    if (!convert::ConvertDocument(read, job.source, options.format, codePage, bytes, facts,
                                  job.error, SettingsFor(job, options)))
        return;
    job.warnings = convert::Warnings(facts);
    if (options.strict && !job.warnings.empty()) {
        job.error = job.warnings.front() + " (--strict)";
        job.warnings.clear();
        return;
    }
    if (job.output) {
        job.ok = WriteOutput(*job.output, bytes, options.force, job.error);
        return;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    job.ok = out.good();
    if (!job.ok) job.error = "cannot write to standard output";
}

// A document that fails in any way fails alone; the others go on.
void RunJob(Job& job, const ConvertOptions& options, const convert::DocumentReader& read,
            const convert::CodePage& codePage, std::ostream& out) {
    try {
        ConvertJob(job, options, read, codePage, out);
    } catch (const std::bad_alloc&) {
        job.error = "out of memory";
    } catch (const std::exception& e) {
        job.error = std::string("cannot convert: ") + e.what();
    }
    if (!job.ok && job.error.empty()) job.error = "cannot convert";
}

}  // namespace

ExitStatus RunConversion(const ConvertOptions& options, const convert::DocumentReader& read,
                         std::ostream& out, std::ostream& err, bool progress) {
    std::string error;
    const std::optional<convert::CodePage> codePage =
        convert::CodePage::Open(options.encoding, error);
    if (!codePage) {
        err << kProgram << convert::EscapedName(error) << '\n';
        return kExitRefused;
    }
    std::vector<Job> jobs;
    if (options.inputs.empty() || !PlanOutputs(options, jobs, err)) {
        if (options.inputs.empty()) err << kProgram << "no input file\n";
        return kExitRefused;
    }
    StandardInput standardInput;
    standardInput.OpenFor(jobs);
    RefuseOverwrites(jobs, options);

    const bool batch = jobs.size() > 1;
    Progress shown(err, progress && batch, jobs.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t index; (index = next++) < jobs.size();) {
            Job& job = jobs[index];
            if (job.error.empty()) RunJob(job, options, read, *codePage, out);
            shown.Finished(job.ok);
        }
    };
    const size_t workers = std::clamp<size_t>(options.jobs, 1, jobs.size());
    {
        std::vector<std::jthread> threads;
        for (size_t i = 1; i < workers; ++i) {
            try {
                threads.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // no memory for another thread: fewer do the work
            }
        }
        work();
    }
    shown.Clear();

    size_t failed = 0;
    for (const Job& job : jobs) {
        for (const std::string& warning : job.warnings)
            err << kProgram << convert::EscapedName(job.name) << ": warning: " << warning << '\n';
        if (job.ok) continue;
        ++failed;
        // The reason may hold names too.
        err << kProgram << convert::EscapedName(job.name) << ": " << convert::EscapedName(job.error)
            << '\n';
    }
    if (batch) {
        err << kProgram << (jobs.size() - failed) << " of " << jobs.size()
            << " documents converted";
        if (failed > 0) err << ", " << failed << " failed";
        err << '\n';
    }
    return failed == 0 ? kExitDone : kExitFailed;
}

}  // namespace program
