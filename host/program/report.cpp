#include "host/program/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "host/convert/names.h"
#include "host/program/closed_pipe.h"
#include "host/program/json.h"

namespace program {
namespace {

void AppendName(std::string& json, std::optional<std::string_view> name) {
    if (name) {
        AppendJsonString(json, convert::EscapedName(*name));
    } else {
        json += "null";
    }
}

}  // namespace

std::string_view StatusName(DocumentStatus status) {
    switch (status) {
        case DocumentStatus::kConverted:
            return "converted";
        case DocumentStatus::kWarning:
            return "warning";
        case DocumentStatus::kFailed:
            return "failed";
        case DocumentStatus::kSkipped:
            return "skipped";
    }
    return "";
}

std::string ReportJson(const ReportLine& line) {
    std::string json = "{\"input\":";
    AppendName(json, line.input);
    json += ",\"output\":";
    AppendName(json, line.output);
    json += ",\"status\":\"";
    json += StatusName(line.status);
    json += "\",\"message\":";
    AppendName(json, line.message);
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, ",\"bytes_in\":%llu,\"bytes_out\":%llu,\"ms\":%.3f}\n",
                  static_cast<unsigned long long>(line.bytesIn),
                  static_cast<unsigned long long>(line.bytesOut), line.ms);
    return json + numbers;
}

std::unique_ptr<Report> Report::Open(const std::string& path, std::string& error) {
    if (path == "-") return std::unique_ptr<Report>(new Report(STDOUT_FILENO));
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        error = "--report: cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<Report>(new Report(fd));
}

Report::~Report() {
    if (fd_ != STDOUT_FILENO) close(fd_);
}

void Report::Write(const ReportLine& line) {
    const std::string json = ReportJson(line);
    const std::lock_guard lock(mutex_);
    std::string_view rest = json;
    while (ok_ && !rest.empty()) {
        const ssize_t n = write(fd_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (fd_ == STDOUT_FILENO) StopIfStandardOutputClosed();
            ok_ = false;
            break;
        }
        rest.remove_prefix(size_t(n));
    }
}

}  // namespace program
