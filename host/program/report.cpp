#include "host/program/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "host/program/closed_pipe.h"

namespace convert {

// Stand-in until names.h lands: a byte that is not part of valid UTF-8, or
// a control character, is written \xHH, and a backslash \\.
std::string EscapedName(std::string_view bytes);

std::string EscapedName(std::string_view bytes) {
    std::string escaped;
    auto hex = [&](unsigned char c) {
        static const char digits[] = "0123456789ABCDEF";
        escaped += "\\x";
        escaped += digits[c >> 4];
        escaped += digits[c & 15];
    };
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\') {
            escaped += "\\\\";
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            hex(c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            escaped += char(c);
            ++i;
            continue;
        }
        size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                        : c >= 0xF0 && c <= 0xF4                        ? 4
                                                                        : 0;
        bool valid = length > 0 && i + length <= bytes.size();
        for (size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        if (valid && length >= 3) {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) ||
                (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F))
                valid = false;
        }
        if (valid && c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0)
            valid = false;  // C1 controls
        if (!valid) {
            hex(c);
            ++i;
            continue;
        }
        escaped.append(bytes.substr(i, length));
        i += length;
    }
    return escaped;
}

}  // namespace convert

namespace program {
namespace {

// JSON's own escapes; text is valid UTF-8 already.
void AppendJsonString(std::string& json, std::string_view text) {
    json += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            static const char digits[] = "0123456789abcdef";
            json += "\\u00";
            json += digits[byte >> 4];
            json += digits[byte & 15];
        } else {
            json += c;
        }
    }
    json += '"';
}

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
