#include "host/convert/batch.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "host/convert/output_file.h"

namespace convert {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "manuscript-convert: ";

struct Job {
    fs::path input;
    std::optional<fs::path> output;  // none: standard output
    bool ok = false;
    std::string error;  // set before the run: the job is not attempted
    std::vector<std::string> warnings;
};

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

fs::path OutputName(const fs::path& input, OutputFormat format) {
    return fs::path(input.stem().string() + std::string(FileExtension(format)));
}

// Where each input's output goes. False, with a message on err, when the
// options leave no place for them.
bool PlanOutputs(const ConvertOptions& options, std::vector<Job>& jobs, std::ostream& err) {
    std::error_code error;
    const bool intoFolder =
        options.inputs.size() > 1 || (options.output && fs::is_directory(*options.output, error));
    if (intoFolder) {
        if (!options.output) {
            err << kProgram << "several inputs need -o FOLDER\n";
            return false;
        }
        const fs::path& folder = *options.output;
        if (Exists(folder) && !fs::is_directory(folder, error)) {
            err << kProgram << folder.string()
                << " is not a folder; several inputs need -o FOLDER\n";
            return false;
        }
        if (!fs::create_directories(folder, error) && error) {
            err << kProgram << "cannot create " << folder.string() << ": " << error.message()
                << '\n';
            return false;
        }
    }
    for (const fs::path& input : options.inputs) {
        Job job;
        job.input = input;
        if (intoFolder) {
            job.output = *options.output / OutputName(input, options.format);
        } else if (options.output) {
            job.output = *options.output;
        } else if (options.format == OutputFormat::kOdt) {
            job.output = OutputName(input, options.format);  // a zip file is no terminal output
        }
        jobs.push_back(std::move(job));
    }
    return true;
}

// The outputs that must not be written: one already made by an earlier input
// of the run, any input of the run, an existing file without force.
void RefuseOverwrites(std::vector<Job>& jobs, const ConvertOptions& options) {
    std::map<fs::path, const Job*> claimed;
    for (Job& job : jobs) {
        if (!job.output) continue;
        const fs::path key = fs::absolute(*job.output).lexically_normal();
        const auto [earlier, fresh] = claimed.emplace(key, &job);
        if (!fresh) {
            job.error = "output " + job.output->string() + " is also that of " +
                        earlier->second->input.string();
            continue;
        }
        for (const fs::path& input : options.inputs) {
            if (SameFile(input, *job.output) || fs::absolute(input).lexically_normal() == key) {
                job.error =
                    "output " + job.output->string() + " would replace the input " + input.string();
                break;
            }
        }
        if (job.error.empty() && !options.force && Exists(*job.output)) {
            job.error = job.output->string() + " exists (--force replaces it)";
        }
    }
}

// Workers may call Finished at the same time, so the mutex guards both the counts and the writing
// to err_. Clear takes no lock and must wait until they have ended.
class Progress {
  public:
    Progress(std::ostream& err, bool shown, size_t total)
        : err_(err), shown_(shown), total_(total) {}
    void Finished(bool ok) {
        const std::lock_guard lock(mutex_);
        ++done_;
        if (!ok) ++failed_;
        if (!shown_) return;
        // \r goes back to the line's start and \033[K erases the rest, so each count replaces the
        // last. done_ includes failures: "[3/10] converted, 1 failed" means three finished, one of
        // them failed.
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

void RunJob(Job& job, const ConvertOptions& options, const DocumentReader& read,
            const CodePage& codePage, std::ostream& out) {
    std::string bytes;
    DocumentFacts facts;
    if (!ConvertDocument(read, job.input, options.format, codePage, bytes, facts, job.error))
        return;
    job.warnings = Warnings(facts);
    if (options.strict && !job.warnings.empty()) {
        job.error = job.warnings.front() + " (--strict)";
        job.warnings.clear();
        return;
    }
    if (job.output) {
        job.ok = WriteFileAtomically(*job.output, bytes, options.force, job.error);
        return;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    job.ok = out.good();
    if (!job.ok) job.error = "cannot write to standard output";
}

}  // namespace

int RunConversion(const ConvertOptions& options, const DocumentReader& read, std::ostream& out,
                  std::ostream& err, bool progress) {
    std::string error;
    const std::optional<CodePage> codePage = CodePage::Open(options.encoding, error);
    if (!codePage) {
        err << kProgram << error << '\n';
        return kExitUsage;
    }
    std::vector<Job> jobs;
    if (options.inputs.empty() || !PlanOutputs(options, jobs, err)) {
        if (options.inputs.empty()) err << kProgram << "no input file\n";
        return kExitUsage;
    }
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
        for (size_t i = 1; i < workers; ++i) threads.emplace_back(work);
        work();
    }
    shown.Clear();

    size_t failed = 0;
    for (const Job& job : jobs) {
        for (const std::string& warning : job.warnings)
            err << kProgram << job.input.string() << ": warning: " << warning << '\n';
        if (job.ok) continue;
        ++failed;
        err << kProgram << job.input.string() << ": " << job.error << '\n';
    }
    if (batch) {
        err << kProgram << (jobs.size() - failed) << " of " << jobs.size()
            << " documents converted";
        if (failed > 0) err << ", " << failed << " failed";
        err << '\n';
    }
    return failed == 0 ? kExitConverted : kExitSomeFailed;
}

}  // namespace convert
