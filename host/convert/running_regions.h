// Which running text a region of the filter's parser is. The filter reports
// such a region (a "T" line read while the header lines are being read) with
// its start offset only; whether it is the running head or the running foot
// was set by the last "P" line before it, which the calls do not show. So
// the host reads the document's control lines itself, up to that offset, as
// the filter reads them: paragraph text (from a "T" to its NUL) holds no
// lines, whatever CR LF and "P" it carries.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace convert {

enum class RunningRegion { kNone, kHead, kFoot };

// The document's raw bytes: puts up to size bytes from offset into into and
// gives the count, 0 at the end or on a failure. It reads through whatever
// the filter reads (the same open file, or the same bytes in memory).
using DocumentBytes = std::function<size_t(uint64_t offset, char* into, size_t size)>;

// pread on fd, which is neither moved nor closed; fd must stay open while used.
DocumentBytes BytesOfFile(int fd);
// bytes must outlive the result.
DocumentBytes BytesOfMemory(std::string_view bytes);

// The running text that the parser's region starting at offset belongs to.
using RunningRegionOf = std::function<RunningRegion(int32_t offset)>;

// Reads a document's control lines forward, keeping what the last "P" line
// set. Offsets asked for in increasing order cost one pass over the document
// in all; an offset below the last one asked for starts again from the top.
class RunningRegionFinder {
  public:
    explicit RunningRegionFinder(DocumentBytes bytes) : bytes_(std::move(bytes)) {}

    // The running text that a region starting at offset (the byte after its
    // "T") belongs to: set by the last "P" line with "HB" or "FB" read as a
    // control line before that "T" line; kNone when there is none, and for a
    // region of the text, whose offset follows no "T".
    RunningRegion At(int64_t offset);

  private:
    static constexpr int kEnd = -1;

    int Next();  // the next byte, kEnd at the end (which stays there)
    void PutBack() { --position_; }
    int ReadDecimal(int digits);
    void Restart();
    // Each returns at a line start, or at the end of the data.
    void Line();
    void SkipLineRest(int c);
    bool SkipGroup();  // false: the data ended inside it
    void Text();

    DocumentBytes bytes_;
    std::vector<char> buffer_;
    uint64_t bufferStart_ = 0;
    int64_t position_ = 0;  // of the next byte
    int64_t asked_ = 0;     // the last line of a "T" asked for
    bool ended_ = false;    // the data or the document ("*E") has ended
    int version_ = 2;       // as the "*R" line sets it
    bool inlineOpen_ = false;
    RunningRegion last_ = RunningRegion::kNone;
};

// One RunningRegionFinder over bytes, shared by the copies of the result.
RunningRegionOf RunningRegionsOf(DocumentBytes bytes);

}  // namespace convert
