// Which running text a region of the filter's parser is. The filter reports
// such a region (a "T" line read while the header lines are being read) with
// its start offset only; whether it is the running head or the running foot
// was set by the last "P" line before it, which the calls do not show. So
// the host reads the document's lines itself, up to that offset.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>

#include "manuscript_filter.h"

namespace convert {

enum class RunningRegion { kNone, kHead, kFoot };

// An inline region's start is followed at once by every attribute reported
// off, code 2 first (state order); a region of the parser's takes its
// attributes silently and never is. So the call after ReportRegionStart
// tells the two apart: true when it is that first report.
constexpr bool StartsInlineRegion(int32_t propertyKind, int32_t code, int32_t on) {
    return propertyKind == kPropertyAttribute && code == 2 && on == 0;
}

// The running text that the parser's region starting at offset belongs to.
using RunningRegionOf = std::function<RunningRegion(int32_t offset)>;

// What the "P" line at the start of line says: "P", an optional digit "1" to
// "9", then "HB" (the head) or "FB" (the foot). kNone for any other line.
RunningRegion RunningRegionOfLine(const char* line, size_t size);

// Reads a document's lines forward, keeping what the last "P" line set.
// Offsets asked for in increasing order cost one pass over the document in
// all; an offset below the last one asked for starts again from the top.
class RunningRegionFinder {
  public:
    // document must outlive the finder; it is only read and sought.
    explicit RunningRegionFinder(std::istream& document) : document_(document) {}

    // The running text that a region starting at offset (the byte after its
    // "T") belongs to: set by the last "P" line with "HB" or "FB" that starts
    // before the "T" line, kNone when there is none.
    RunningRegion At(int64_t offset);

  private:
    void Restart();
    void Take(char c);

    // "P", a digit, "HB": the longest line head that says anything.
    static constexpr size_t kLongestHead = 4;

    std::istream& document_;
    int64_t position_ = 0;  // the next byte to read
    std::array<char, kLongestHead> head_{};
    size_t headSize_ = 0;    // bytes of the current line's head taken so far
    bool headDone_ = false;  // the current line's head has been looked at
    bool afterCr_ = false;   // the last byte taken is a CR
    RunningRegion last_ = RunningRegion::kNone;
};

// A RunningRegionFinder over the file at document, opened when first asked:
// by then the filter has read it, so it is a regular file (opening a FIFO
// would block).
RunningRegionOf RunningRegionsOfFile(const std::filesystem::path& document);

}  // namespace convert
