// --report: one JSON object a line for each document, written as the
// document finishes, so that a run stopped anywhere has reported every
// document it finished.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace program {

enum class DocumentStatus { kConverted, kWarning, kFailed, kSkipped };

std::string_view StatusName(DocumentStatus status);

struct ReportLine {
    std::string_view input;  // as given, or the walked folder joined with the path under it
    std::optional<std::string_view> output;  // none: no output
    DocumentStatus status = DocumentStatus::kConverted;
    std::optional<std::string_view> message;  // the line printed for it, without the names
    uint64_t bytesIn = 0;
    uint64_t bytesOut = 0;
    double ms = 0;
};

// A JSON object on one line, valid UTF-8 whatever the names hold: each name
// goes through convert::EscapedName, then JSON's own escapes.
std::string ReportJson(const ReportLine& line);

class Report {
  public:
    // path "-" is standard output. Null, with a one-line reason in error,
    // when the file cannot be made.
    static std::unique_ptr<Report> Open(const std::string& path, std::string& error);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Thread-safe; each line goes out whole before the call returns.
    void Write(const ReportLine& line);
    // False when a line could not be written.
    bool ok() const { return ok_; }
    bool toStandardOutput() const { return fd_ == 1; }

  private:
    explicit Report(int fd) : fd_(fd) {}
    int fd_;
    std::mutex mutex_;
    bool ok_ = true;
};

}  // namespace program
