#include "host/convert/running_regions.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace convert {
namespace {

constexpr int kCr = 0x0D;
constexpr int kLf = 0x0A;
constexpr int kGroup = 0x13;  // opens an inline group, in lines and in text
constexpr int kGroupClose = ')';
constexpr size_t kBufferSize = 64 * 1024;

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

}  // namespace

DocumentBytes BytesOfFile(int fd) {
    return [fd](uint64_t offset, char* into, size_t size) -> size_t {
        ssize_t n;
        do {
            n = pread(fd, into, size, off_t(offset));
        } while (n < 0 && errno == EINTR);
        return n < 0 ? 0 : size_t(n);
    };
}

DocumentBytes BytesOfMemory(std::string_view bytes) {
    return [bytes](uint64_t offset, char* into, size_t size) -> size_t {
        if (offset >= bytes.size()) return 0;
        const size_t n = std::min(size, size_t(bytes.size() - offset));
        std::memcpy(into, bytes.data() + offset, n);
        return n;
    };
}

int RunningRegionFinder::Next() {
    const uint64_t at = uint64_t(position_);
    if (at < bufferStart_ || at >= bufferStart_ + buffer_.size()) {
        buffer_.resize(kBufferSize);
        bufferStart_ = at;
        buffer_.resize(bytes_ ? bytes_(at, buffer_.data(), buffer_.size()) : 0);
        if (buffer_.empty()) return kEnd;
    }
    ++position_;
    return static_cast<unsigned char>(buffer_[at - bufferStart_]);
}

// At most digits digits; the first other byte is put back.
int RunningRegionFinder::ReadDecimal(int digits) {
    int value = 0;
    for (int i = 0; i < digits; ++i) {
        const int c = Next();
        if (!IsDigit(c)) {
            if (c != kEnd) PutBack();
            break;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

void RunningRegionFinder::Restart() {
    position_ = 0;
    asked_ = 0;
    ended_ = false;
    version_ = 2;
    inlineOpen_ = false;
    last_ = RunningRegion::kNone;
}

// A line ends only at CR directly followed by LF; an inline group in it is
// skipped whole, CR LF inside included.
void RunningRegionFinder::SkipLineRest(int c) {
    while (c != kEnd) {
        if (c == kCr) {
            c = Next();
            if (c == kLf) return;
            continue;
        }
        if (c == kGroup && !SkipGroup()) return;
        c = Next();
    }
}

// From after the opener to after its closing pair: 0x13 ")" closes a group,
// 0x13 and any other byte opens a nested one.
bool RunningRegionFinder::SkipGroup() {
    for (int depth = 0;;) {
        int c = Next();
        if (c == kEnd) return false;
        if (c != kGroup) continue;
        c = Next();
        if (c == kEnd) return false;
        if (c != kGroupClose) {
            ++depth;
        } else if (--depth < 0) {
            return true;
        }
    }
}

// One control line, from its first byte. Only "*R", "*E", "P" and text starts
// matter here.
void RunningRegionFinder::Line() {
    int c = Next();
    switch (c) {
        case kEnd:
            ended_ = true;
            return;
        case 'T':
            return Text();
        case '*':
            c = Next();
            if (c == 'E') {
                ended_ = true;  // the filter reads no further
                return;
            }
            if (c == 'R') {
                version_ = ReadDecimal(1);
                c = Next();
            }
            return SkipLineRest(c);
        case 'P': {
            // "P", an optional digit "1" to "9", then "HB" or "FB".
            c = Next();
            if (c >= '1' && c <= '9') c = Next();
            if (c == 'H' || c == 'F') {
                const RunningRegion region = c == 'H' ? RunningRegion::kHead : RunningRegion::kFoot;
                c = Next();
                if (c == 'B') {
                    last_ = region;
                } else if (c != kEnd) {
                    PutBack();  // looked at again as the rest of the line
                }
            }
            return SkipLineRest(c);
        }
        default:
            if ((version_ == 1 && c == 0xFF) || (version_ == 2 && c == kGroup)) {
                PutBack();  // text starts with this byte
                return Text();
            }
            return SkipLineRest(c);
    }
}

// Paragraph text up to its NUL, where control lines start again; an inline
// region's start hands over to its own control lines too. Bytes that take
// operands take them, and a skipped group's NUL ends nothing.
void RunningRegionFinder::Text() {
    for (;;) {
        const int c = Next();
        switch (c) {
            case kEnd:
                ended_ = true;
                return;
            case 0x00:
                return;
            case 0x12:  // an attribute pair
                Next();
                Next();
                break;
            case 0x10:
                if (version_ == 2) {
                    Next();
                    Next();
                }
                break;
            case 0xFF:
                if (version_ == 1 && Next() == 0x82) {
                    inlineOpen_ = !inlineOpen_;
                    if (inlineOpen_) {
                        Next();  // the byte at the region's offset
                        return;
                    }
                }
                break;
            case kGroup: {
                if (version_ == 1) break;
                if (version_ != 2) {
                    if (!SkipGroup()) ended_ = true;
                    if (ended_) return;
                    break;
                }
                if (inlineOpen_) {
                    const int after = Next();
                    if (after == kGroupClose) {
                        inlineOpen_ = false;
                    } else if (after == kEnd || !SkipGroup()) {
                        ended_ = true;
                        return;
                    }
                    break;
                }
                const int code = ReadDecimal(2);
                if (code == 1 || code == 6) {
                    Next();  // the byte at the region's offset
                    inlineOpen_ = true;
                    return;
                }
                if (code == 17 || code == 23) {
                    Next();
                    if (ReadDecimal(1) != 0 && code == 17) Next();
                }
                if (!SkipGroup()) {
                    ended_ = true;
                    return;
                }
                break;
            }
            default:
                break;
        }
    }
}

// The region's "T" line starts one byte before offset: every line that starts
// before it is read. Where the lines read so far ran past it (a damaged
// document that the filter reads otherwise), what they set stands.
RunningRegion RunningRegionFinder::At(int64_t offset) {
    const int64_t lineOfT = offset - 1;
    // A region of the text (a note) starts after its group code's digit or
    // the version-1 opener, never after a "T".
    char before = 0;
    if (lineOfT < 0 || !bytes_ || bytes_(uint64_t(lineOfT), &before, 1) != 1 || before != 'T')
        return RunningRegion::kNone;
    if (lineOfT < asked_) Restart();
    asked_ = lineOfT;
    while (!ended_ && position_ < lineOfT) Line();
    return last_;
}

RunningRegionOf RunningRegionsOf(DocumentBytes bytes) {
    auto finder = std::make_shared<RunningRegionFinder>(std::move(bytes));
    return [finder](int32_t offset) { return finder->At(offset); };
}

}  // namespace convert
