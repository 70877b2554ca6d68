#include "host/convert/page_settings.h"

#include <ctime>

#include "manuscript_filter.h"

namespace convert {

std::optional<Paper> ParsePaper(std::string_view name) {
    if (name == "letter") return Paper::kLetter;
    if (name == "a4") return Paper::kA4;
    return std::nullopt;
}

PageSize PageSizeOf(Paper paper) {
    constexpr double kMillimetre = 1.0 / 25.4;
    switch (paper) {
        case Paper::kA4:
            return {210 * kMillimetre, 297 * kMillimetre, 25 * kMillimetre};
        case Paper::kLetter:
            break;
    }
    return {8.5, 11.0, 1.0};
}

std::string DocumentTitle(const DocumentOrigin& origin) {
    const std::string& name = origin.fileName;
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string DocumentDescription(const DocumentOrigin& origin) {
    const std::string from = origin.fileName.empty() ? "" : origin.fileName + ", ";
    std::string page = origin.codePage;  // as iconv was given it: "cp850" is CP850
    for (char& c : page) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return "Converted from " + from + "a Lotus Manuscript document, code page " + page;
}

std::string CreationDate(const DocumentOrigin& origin) {
    if (!origin.modified) return "";
    const time_t seconds = static_cast<time_t>(*origin.modified);
    std::tm utc{};
    if (gmtime_r(&seconds, &utc) == nullptr) return "";
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) return "";
    return text;
}

std::string GeneratorName() {
    return std::string("manuscript-convert ") + MSF_VERSION;
}

}  // namespace convert
