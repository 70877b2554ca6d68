#include "host/program/batch.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "host/convert/input_checks.h"
#include "host/convert/names.h"
#include "host/driver/file_host_io.h"
#include "host/program/closed_pipe.h"
#include "host/program/job_list.h"
#include "host/program/output_file.h"
#include "host/program/report.h"

namespace program {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What starts each message.
const std::string kProgram = std::string(kProgramName) + ": ";

// The memory kept spare at the top of the heap in a batch: more than one
// small document's output and its writer take.
constexpr int kBatchTopPad = 16 << 20;

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool IsStandardOutput(const fs::path& path) {
    return path == "-" || path == "/dev/stdout";
}

// The output's name: the input's, or stdin's, with the format's extension.
fs::path OutputName(const fs::path& input, convert::OutputFormat format) {
    const std::string stem = driver::IsStandardInput(input) ? "stdin" : input.stem().string();
    return fs::path(stem + std::string(convert::FileExtension(format)));
}

struct FileId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FileId&) const = default;
};
struct FileIdHash {
    size_t operator()(const FileId& id) const {
        return std::hash<uint64_t>()(uint64_t(id.ino) * 0x9E3779B97F4A7C15ull ^ uint64_t(id.dev));
    }
};

// The run's inputs, each looked at once: the device and inode of those that
// exist, against which every output is checked, up to the moment it is
// written.
class Inputs {
  public:
    void Add(const struct stat& st, size_t job) {
        ids_.emplace(FileId{st.st_dev, st.st_ino}, uint32_t(job));
    }
    // The job whose input the file st describes, or none.
    std::optional<size_t> Find(const struct stat& st) const {
        const auto found = ids_.find(FileId{st.st_dev, st.st_ino});
        if (found == ids_.end()) return std::nullopt;
        return found->second;
    }

  private:
    std::unordered_map<FileId, uint32_t, FileIdHash> ids_;
};

// The standard input, read once before the run into a file that stays open
// while the run lasts; its job reads that file by its path.
class StandardInput {
  public:
    ~StandardInput() {
        if (fd_ >= 0) close(fd_);
    }
    void OpenFor(std::vector<Job>& jobs) {
        for (Job& job : jobs) {
            if (!driver::IsStandardInput(job.input) || !job.refusal.empty()) continue;
            fd_ = convert::OpenStandardInputDocument(job.refusal);
            if (fd_ >= 0) source_ = fs::path("/proc/self/fd") / std::to_string(fd_);
        }
    }
    const fs::path& source() const { return source_; }

  private:
    int fd_ = -1;
    fs::path source_;
};

// Where the outputs go, from the options alone.
struct Layout {
    bool intoFolder = false;
    bool toStandardOutput = false;  // the one output goes there
    fs::path folder;
};

// Absolute paths, with the current folder asked for once.
class Absolute {
  public:
    Absolute() {
        std::error_code error;
        cwd_ = fs::current_path(error);
    }
    std::string operator()(const fs::path& path) const {
        return (path.is_absolute() ? path : cwd_ / path).lexically_normal().string();
    }

  private:
    fs::path cwd_;
};

// False, with a message on err, when the options leave no place for the outputs.
bool ChooseLayout(const ConvertOptions& options, size_t jobs, bool walked, Layout& layout,
                  std::ostream& err) {
    const bool fromList = options.filesFrom.has_value();
    const bool several = options.inputs.size() > 1 || fromList || walked;
    const bool toStandardOutput = options.output && IsStandardOutput(*options.output);
    if (toStandardOutput && several) {
        err << kProgram << "-o - writes one document to standard output, but "
            << (fromList || walked ? "--files-from or -r give several"
                                   : std::to_string(options.inputs.size()) + " FILEs were given")
            << '\n';
        return false;
    }
    std::error_code error;
    layout.intoFolder = several || (options.output && !toStandardOutput &&
                                    fs::is_directory(*options.output, error));
    if (layout.intoFolder) {
        if (!options.output) {
            err << kProgram << "several inputs need -o FOLDER\n";
            return false;
        }
        layout.folder = *options.output;
        if (Exists(layout.folder) && !fs::is_directory(layout.folder, error)) {
            err << kProgram << convert::EscapedName(layout.folder.string())
                << " is not a folder; several inputs need -o FOLDER\n";
            return false;
        }
    } else if (options.relativeTo) {
        err << kProgram << "--relative-to keeps paths under -o FOLDER, but no folder was given\n";
        return false;
    }
    layout.toStandardOutput =
        !layout.intoFolder &&
        (toStandardOutput || (!options.output && options.format != convert::OutputFormat::kOdt));
    if (options.report && *options.report == "-" && layout.toStandardOutput && jobs > 0) {
        err << kProgram << "--report - writes to standard output, where the output goes; "
            << "give -o or --report FILE\n";
        return false;
    }
    if (layout.intoFolder && !fs::create_directories(layout.folder, error) && error) {
        err << kProgram << "cannot create " << convert::EscapedName(layout.folder.string()) << ": "
            << error.message() << '\n';
        return false;
    }
    return true;
}

// Each job's output path, and the refusals that the paths alone decide: an
// output that is an input or that of an earlier job, an input outside
// --relative-to.
void PlanOutputs(const ConvertOptions& options, const Layout& layout, const Absolute& absolute,
                 std::vector<Job>& jobs) {
    const std::string base = options.relativeTo ? absolute(*options.relativeTo) : "";
    const fs::path basePath = base;
    // The absolute paths of the inputs and of the outputs claimed so far, each
    // kept as its hash with its job; a path is made again only to tell two of
    // one hash apart. Gone after planning.
    const std::hash<std::string> hash;
    std::unordered_multimap<size_t, uint32_t> inputPaths, claimed;
    inputPaths.reserve(jobs.size());
    claimed.reserve(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i)
        if (!driver::IsStandardInput(jobs[i].input))
            inputPaths.emplace(hash(absolute(jobs[i].input)), uint32_t(i));
    // The job among those of key's hash in paths whose path (input's or
    // output's) is key, or none.
    auto find = [&](const std::unordered_multimap<size_t, uint32_t>& paths, const std::string& key,
                    std::string Job::*path) -> std::optional<uint32_t> {
        const auto [first, last] = paths.equal_range(hash(key));
        for (auto it = first; it != last; ++it)
            if (absolute(jobs[it->second].*path) == key) return it->second;
        return std::nullopt;
    };
    for (size_t i = 0; i < jobs.size(); ++i) {
        Job& job = jobs[i];
        const std::string under = std::move(job.under);
        std::string().swap(job.under);  // needed no more
        if (!job.refusal.empty() || layout.toStandardOutput) continue;
        const bool standardInput = driver::IsStandardInput(job.input);
        fs::path output;
        if (!layout.intoFolder) {
            output = options.output ? *options.output : OutputName(job.input, options.format);
        } else {
            fs::path kept = under;
            if (options.relativeTo && !standardInput) {
                kept = fs::path(absolute(job.input)).lexically_relative(basePath);
                if (kept.empty() || *kept.begin() == ".." || *kept.begin() == ".") {
                    job.refusal = "outside --relative-to " + options.relativeTo->string();
                    continue;
                }
            }
            output = kept.empty() || standardInput
                         ? layout.folder / OutputName(job.input, options.format)
                         : layout.folder / kept.parent_path() / OutputName(kept, options.format);
        }
        job.output = output.string();
        const std::string key = absolute(output);
        if (const std::optional<uint32_t> input = find(inputPaths, key, &Job::input)) {
            job.refusal = "output " + job.output + " would replace the input " +
                          driver::InputName(jobs[*input].input);
            continue;
        }
        if (const std::optional<uint32_t> earlier = find(claimed, key, &Job::output)) {
            job.refusal = "output " + job.output + " is also that of " +
                          driver::InputName(jobs[*earlier].input);
            continue;
        }
        claimed.emplace(hash(key), uint32_t(i));
    }
}

// The inputs' devices and inodes, each looked at once; and the cat rule: an
// input that standard output is, when something goes there, is not read.
void IndexInputs(const std::vector<Job>& jobs, const fs::path& standardInput, Inputs& inputs) {
    for (size_t i = 0; i < jobs.size(); ++i) {
        const Job& job = jobs[i];
        const bool fromStandardInput = driver::IsStandardInput(job.input);
        if (fromStandardInput && standardInput.empty()) continue;
        struct stat st;
        if (stat(fromStandardInput ? standardInput.c_str() : job.input.c_str(), &st) == 0 &&
            S_ISREG(st.st_mode))
            inputs.Add(st, i);
    }
}

std::string TimeLeft(double seconds) {
    const auto whole = static_cast<unsigned long long>(seconds + 0.5);
    char text[48];
    if (whole < 60) {
        std::snprintf(text, sizeof text, "%llu s", whole);
    } else if (whole < 3600) {
        std::snprintf(text, sizeof text, "%llu:%02llu", whole / 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60,
                      whole % 60);
    }
    return text;
}

// What became of one document.
struct Finished {
    DocumentStatus status = DocumentStatus::kFailed;
    std::string message;  // the failure, or why it was skipped
    std::vector<std::string> warnings;
    bool outputMade = false;
    bool outputKept = false;  // skipped: an output that exists
    uint64_t bytesIn = 0;
    uint64_t bytesOut = 0;
};

// The run's account: the report line of each document as it finishes, its
// messages on err once those before it are out, the progress line, and the
// counts for the summary.
class Account {
  public:
    Account(std::ostream& err, bool progress, size_t total, Report* report,
            std::function<Clock::time_point()> now)
        : err_(err),
          progress_(progress),
          total_(total),
          report_(report),
          now_(std::move(now)),
          start_(now_()) {}

    void Finish(const std::vector<Job>& jobs, size_t index, const Finished& finished, double ms) {
        const Job& job = jobs[index];
        if (report_ != nullptr) {
            ReportLine line;
            line.input = job.input;
            if (finished.outputMade || finished.outputKept)
                line.output = job.output.empty() ? std::string_view("-") : job.output;
            line.status = finished.status;
            std::string message = finished.message;
            for (const std::string& warning : finished.warnings)
                message += (message.empty() ? "" : "; ") + warning;
            if (!message.empty()) line.message = message;
            line.bytesIn = finished.bytesIn;
            line.bytesOut = finished.bytesOut;
            line.ms = ms;
            report_->Write(line);
        }
        std::string lines;
        const std::string name = convert::EscapedName(driver::InputName(job.input));
        for (const std::string& warning : finished.warnings)
            lines += kProgram + name + ": warning: " + warning + '\n';
        // The reason may hold names too.
        if (finished.status == DocumentStatus::kFailed)
            lines += kProgram + name + ": " + convert::EscapedName(finished.message) + '\n';

        const std::lock_guard lock(mutex_);
        ++done_;
        if (finished.status == DocumentStatus::kFailed) ++failed_;
        if (finished.status == DocumentStatus::kSkipped) ++skipped_;
        waiting_.emplace(index, std::move(lines));
        bool printed = false;
        for (auto first = waiting_.begin(); first != waiting_.end() && first->first == next_;
             first = waiting_.begin()) {
            if (!first->second.empty()) {
                Clear();
                err_ << first->second;
                printed = true;
            }
            waiting_.erase(first);
            ++next_;
        }
        if (printed) err_.flush();
        Show();
    }

    // The progress line cleared; the counts.
    void End() {
        const std::lock_guard lock(mutex_);
        Clear();
    }
    size_t failed() const { return failed_; }
    size_t skipped() const { return skipped_; }

  private:
    void Clear() {
        if (!shown_) return;
        err_ << "\r\033[K";
        shown_ = false;
    }
    // At most every interval; the first at the first document.
    void Show() {
        if (!progress_) return;
        const Clock::time_point now = now_();
        if (everShown_ && now - shownAt_ < kInterval) return;
        everShown_ = shown_ = true;
        shownAt_ = now;
        err_ << "\r\033[K[" << done_ << '/' << total_ << "] done";
        if (failed_ > 0) err_ << ", " << failed_ << " failed";
        const double seconds = std::chrono::duration<double>(now - start_).count();
        if (seconds > 0) {
            const double rate = double(done_) / seconds;
            char text[32];
            std::snprintf(text, sizeof text, "%.1f", rate);
            err_ << ", " << text << " documents/s, " << TimeLeft(double(total_ - done_) / rate)
                 << " left";
        }
        err_.flush();
    }

    static constexpr Clock::duration kInterval = std::chrono::milliseconds(250);
    std::ostream& err_;
    const bool progress_;
    const size_t total_;
    Report* const report_;
    const std::function<Clock::time_point()> now_;
    const Clock::time_point start_;
    std::mutex mutex_;
    std::map<size_t, std::string> waiting_;  // finished, not yet printed: those before are running
    size_t next_ = 0;
    size_t done_ = 0;
    size_t failed_ = 0;
    size_t skipped_ = 0;
    bool shown_ = false;
    bool everShown_ = false;
    Clock::time_point shownAt_;
};

// The standard output as a sink.
class StreamSink final : public convert::OutputSink {
  public:
    explicit StreamSink(std::ostream& out) : out_(out) {}
    bool Write(std::string_view bytes) override {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return out_.good();
    }

  private:
    std::ostream& out_;
};

// Counts what passes on to another sink.
class CountingSink final : public convert::OutputSink {
  public:
    explicit CountingSink(convert::OutputSink& next) : next_(next) {}
    bool Write(std::string_view bytes) override {
        count_ += bytes.size();
        return next_.Write(bytes);
    }
    uint64_t count() const { return count_; }

  private:
    convert::OutputSink& next_;
    uint64_t count_ = 0;
};

struct Run {
    const ConvertOptions& options;
    const convert::DocumentReader& read;
    const convert::CodePage& codePage;
    const std::vector<Job>& jobs;
    const Inputs& inputs;
    const fs::path& standardInput;
    std::ostream& out;
    bool intoFolder;  // outputs may keep paths under the folder: their folders are made
};

// The name of the input that st is, or "".
std::string InputAt(const Run& run, const struct stat& st) {
    const std::optional<size_t> job = run.inputs.Find(st);
    return job ? driver::InputName(run.jobs[*job].input) : std::string();
}

// Whether the regular file source starts as a document does (read through a
// descriptor of its own: a FIFO is never opened, stat said it is a file).
bool ReadHead(const fs::path& source, std::string& head) {
    const int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    head.resize(convert::kHeadSize);
    ssize_t n;
    do {
        n = pread(fd, head.data(), head.size(), 0);
    } while (n < 0 && errno == EINTR);
    close(fd);
    if (n < 0) return false;
    head.resize(size_t(n));
    return true;
}

// The paper, and the name and date the metadata tell: --name, or a file's
// own name; a file's date, none for the standard input.
// input: the file as stat described it, or null.
convert::OutputSettings SettingsFor(const Job& job, const struct stat* input,
                                    const ConvertOptions& options) {
    convert::OutputSettings settings;
    settings.paper = options.paper;
    if (driver::IsStandardInput(job.input)) {
        settings.origin.fileName = options.name.value_or("");
        settings.origin.placeholder = "stdin";
        return settings;
    }
    settings.origin.fileName = options.name.value_or(fs::path(job.input).filename().string());
    if (input != nullptr && S_ISREG(input->st_mode)) settings.origin.modified = input->st_mtime;
    return settings;
}

void ConvertJob(const Run& run, const Job& job, Finished& finished) {
    const ConvertOptions& options = run.options;
    const bool fromStandardInput = driver::IsStandardInput(job.input);
    const fs::path source = fromStandardInput ? run.standardInput : fs::path(job.input);
    struct stat st;
    const bool stated = stat(source.c_str(), &st) == 0;
    if (stated && S_ISREG(st.st_mode)) finished.bytesIn = uint64_t(st.st_size);

    if (!job.output.empty()) {
        OutputTarget target;
        if (!FindOutput(job.output, target, finished.message)) return;
        if (target.kind != OutputKind::kNew && options.skipExisting) {
            finished.status = DocumentStatus::kSkipped;
            finished.message = job.output + " exists (--skip-existing)";
            finished.outputKept = true;
            return;
        }
        struct stat there;
        if (target.kind == OutputKind::kFile && stat(target.path.c_str(), &there) == 0) {
            const std::string input = InputAt(run, there);
            if (!input.empty()) {
                finished.message = "output " + job.output + " would replace the input " + input;
                return;
            }
        }
        finished.message = OutputRefusal(job.output, target, options.force);
        if (!finished.message.empty()) return;
    }
    if (job.skipsNonDocuments && options.detect && stated && S_ISREG(st.st_mode) &&
        uint64_t(st.st_size) < convert::kInputSizeLimit) {
        std::string head;
        if (ReadHead(source, head) && !convert::StartsAsDocument(head)) {
            finished.status = DocumentStatus::kSkipped;
            finished.message = convert::InputRefusal(uint64_t(st.st_size), head, true);
            return;
        }
    }

    // The output goes into its file (a hidden one, named once the document
    // is whole) or to the standard output as it is made.
    bool converted = false;
    uint64_t bytesOut = 0;
    const auto produce = [&](convert::OutputSink& sink, std::string& error) {
        CountingSink counted(sink);
        convert::DocumentFacts facts;
        converted = false;
        if (!convert::ConvertDocument(run.read, source, options.format, run.codePage, counted,
                                      facts, error,
                                      SettingsFor(job, stated ? &st : nullptr, options)))
            return false;
        bytesOut = counted.count();
        finished.warnings = convert::Warnings(facts);
        if (options.strict && !finished.warnings.empty()) {
            error = finished.warnings.front() + " (--strict)";
            finished.warnings.clear();
            return false;
        }
        converted = true;
        return true;
    };
    if (job.output.empty()) {
        if (options.stopOnClosedPipe) StopIfStandardOutputClosed();
        StreamSink sink(run.out);
        const bool made = produce(sink, finished.message);
        run.out.flush();
        if (!run.out.good()) {
            if (options.stopOnClosedPipe) StopIfStandardOutputClosed();
            finished.message = "cannot write to standard output";
            return;
        }
        if (!made) return;
    } else {
        const fs::path output = job.output;
        std::error_code error;
        if (run.intoFolder && output.has_parent_path() &&
            !fs::create_directories(output.parent_path(), error) && error) {
            finished.message = "cannot create the folder " + output.parent_path().string() + ": " +
                               error.message();
            return;
        }
        WriteRules rules;
        rules.replace = options.force;
        rules.inputAt = [&run](const struct stat& there) { return InputAt(run, there); };
        if (options.preserveTimes && stated) rules.modified = &st.st_mtim;
        if (!WriteOutputMade(output, produce, rules, finished.message)) {
            // Another run made it meanwhile: it is there whole.
            if (converted && options.skipExisting && Exists(output)) {
                finished.status = DocumentStatus::kSkipped;
                finished.message = job.output + " exists (--skip-existing)";
                finished.outputKept = true;
            }
            return;
        }
    }
    finished.message.clear();
    finished.outputMade = true;
    finished.bytesOut = bytesOut;
    finished.status =
        finished.warnings.empty() ? DocumentStatus::kConverted : DocumentStatus::kWarning;
}

// A document that fails in any way fails alone; the others go on.
Finished RunJob(const Run& run, const Job& job) {
    Finished finished;
    if (!job.refusal.empty()) {
        finished.status = job.refusalSkips ? DocumentStatus::kSkipped : DocumentStatus::kFailed;
        finished.message = job.refusal;
        return finished;
    }
    try {
        ConvertJob(run, job, finished);
    } catch (const std::bad_alloc&) {
        finished = Finished{};
        finished.message = "out of memory";
    } catch (const std::exception& e) {
        finished = Finished{};
        finished.message = std::string("cannot convert: ") + e.what();
    }
    if (finished.status == DocumentStatus::kFailed && finished.message.empty())
        finished.message = "cannot convert";
    return finished;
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
    if (options.inputs.empty() && !options.filesFrom) {
        err << kProgram << "no input file\n";
        return kExitRefused;
    }
    const bool listOnStandardInput =
        options.filesFrom && driver::IsStandardInput(*options.filesFrom);
    if (std::count_if(options.inputs.begin(), options.inputs.end(),
                      [](const fs::path& input) { return driver::IsStandardInput(input); }) +
            (listOnStandardInput ? 1 : 0) >
        1) {
        err << kProgram << "stdin can be read only once, but was given twice\n";
        return kExitRefused;
    }
    JobSources sources;
    sources.files = options.inputs;
    sources.filesFrom = options.filesFrom;
    sources.nullSeparated = options.nullSeparated;
    sources.recursive = options.recursive;
    sources.relativeTo = options.relativeTo.has_value();
    if (options.output && !IsStandardOutput(*options.output)) sources.outputFolder = options.output;
    std::vector<Job> jobs;
    bool walked = false;
    if (!GatherJobs(sources, jobs, walked, error)) {
        err << kProgram << convert::EscapedName(error) << '\n';
        return kExitRefused;
    }
    Layout layout;
    if (!ChooseLayout(options, jobs.size(), walked, layout, err)) return kExitRefused;

    StandardInput standardInput;
    standardInput.OpenFor(jobs);
    const Absolute absolute;
    PlanOutputs(options, layout, absolute, jobs);
    Inputs inputs;
    IndexInputs(jobs, standardInput.source(), inputs);

    // Nothing is written into an input: not the report, and not standard
    // output when a regular file that is an input takes it (as cat refuses).
    const bool reportToStandardOutput = options.report && *options.report == "-";
    struct stat st;
    if ((layout.toStandardOutput || reportToStandardOutput) && fstat(STDOUT_FILENO, &st) == 0 &&
        S_ISREG(st.st_mode)) {
        if (const std::optional<size_t> job = inputs.Find(st)) {
            if (reportToStandardOutput) {
                err << kProgram
                    << "--report -: " << convert::EscapedName(driver::InputName(jobs[*job].input))
                    << ": input file is output file\n";
                return kExitRefused;
            }
            jobs[*job].refusal = "input file is output file";
            jobs[*job].refusalSkips = false;
        }
    }
    std::unique_ptr<Report> report;
    if (options.report) {
        if (!reportToStandardOutput && stat(options.report->c_str(), &st) == 0) {
            const std::optional<size_t> job = inputs.Find(st);
            std::string head;
            // The report of an earlier run, found in a walked folder again, is no document.
            if (job && jobs[*job].skipsNonDocuments && options.detect &&
                ReadHead(jobs[*job].input, head) && !convert::StartsAsDocument(head)) {
                jobs[*job].refusal = "the report of this run";
                jobs[*job].refusalSkips = true;
            } else if (job) {
                err << kProgram << "--report " << convert::EscapedName(*options.report) << ": "
                    << convert::EscapedName(driver::InputName(jobs[*job].input))
                    << ": input file is output file\n";
                return kExitRefused;
            }
        }
        report = Report::Open(*options.report, error);
        if (!report) {
            err << kProgram << convert::EscapedName(error) << '\n';
            return kExitRefused;
        }
    }

    const bool batch = jobs.size() > 1 || walked || options.filesFrom;
    // Each document's output is made in memory and freed; by default the C
    // library hands the top of the heap back after each one and the next
    // document faults it in again (0.15 ms of system time per small ODT
    // document, a third of its time, while the heap is still small). A
    // batch keeps that much spare at the top.
    if (batch) mallopt(M_TOP_PAD, kBatchTopPad);
    Account account(err, progress && batch, jobs.size(), report.get(), options.now);
    const Run run{options,          read, *codePage, jobs, inputs, standardInput.source(), out,
                  layout.intoFolder};
    const bool watchStandardOutput =
        options.stopOnClosedPipe && (layout.toStandardOutput || reportToStandardOutput);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t index; (index = next++) < jobs.size();) {
            if (watchStandardOutput) StopIfStandardOutputClosed();
            const Clock::time_point start = Clock::now();
            const Finished finished = RunJob(run, jobs[index]);
            account.Finish(jobs, index, finished,
                           std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    };
    const size_t workers = std::clamp<size_t>(options.jobs, 1, std::max<size_t>(jobs.size(), 1));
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
    account.End();

    const size_t failed = account.failed(), skipped = account.skipped();
    bool reportFailed = false;
    if (report && !report->ok()) {
        err << kProgram << "cannot write the report " << convert::EscapedName(*options.report)
            << '\n';
        reportFailed = true;
    }
    if (batch) {
        err << kProgram << (jobs.size() - failed - skipped) << " of " << jobs.size()
            << " documents converted";
        if (skipped > 0) err << ", " << skipped << " skipped";
        if (failed > 0) err << ", " << failed << " failed";
        err << '\n';
    }
    return failed == 0 && !reportFailed ? kExitDone : kExitFailed;
}

}  // namespace program
