// What the writers need to know of the printed page and of the document's
// origin, given as values: the paper, the fonts and sizes every output uses,
// and the name, date and code page that the metadata tells.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace convert {

enum class Paper { kLetter, kA4 };

// "letter" or "a4".
std::optional<Paper> ParsePaper(std::string_view name);

// In inches; the same margin on all four sides.
struct PageSize {
    double width;
    double height;
    double margin;
};

// US Letter with 1 in margins (a 6.5 in column), A4 with 25 mm margins.
PageSize PageSizeOf(Paper paper);

// The faces and sizes of the page. The body's size is the one the filter's
// character height gives: it reports one, 24 half-points, and the documents
// carry no sizes of their own. Notes print smaller.
inline constexpr const char* kSerifFace = "Liberation Serif";
inline constexpr const char* kFixedPitchFace = "Liberation Mono";
inline constexpr double kBodyPoints = 12.0;
inline constexpr double kNotePoints = 10.0;
// The space that sets the running head and foot apart from the body.
inline constexpr double kRunningTextGap = 0.2;  // inches

// Where the document came from, for the outputs' metadata.
struct DocumentOrigin {
    // The input's file name without its folder ("LETTER.MSC"); empty for
    // standard input without a name given, which then has no title,
    // description name or date.
    std::string fileName;
    // The input's modification time, seconds since 1970 UTC.
    std::optional<int64_t> modified;
    std::string codePage = "CP437";
    // What a document without a name is called where a name must stand (the
    // HTML page's title): "stdin"; empty: "Untitled".
    std::string placeholder;
};

struct OutputSettings {
    Paper paper = Paper::kLetter;
    DocumentOrigin origin;
};

// The file name without its extension: "LETTER".
std::string DocumentTitle(const DocumentOrigin& origin);
// "Converted from LETTER.MSC, a Lotus Manuscript document, code page CP437".
std::string DocumentDescription(const DocumentOrigin& origin);
// "2024-05-01T09:30:00Z", or "" without a date.
std::string CreationDate(const DocumentOrigin& origin);
// This program and its version: "manuscript-convert 0.1.0".
std::string GeneratorName();

}  // namespace convert
