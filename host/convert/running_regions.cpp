#include "host/convert/running_regions.h"

#include <fstream>
#include <memory>

namespace convert {

RunningRegion RunningRegionOfLine(const char* line, size_t size) {
    size_t at = 0;
    if (at >= size || line[at++] != 'P') return RunningRegion::kNone;
    if (at < size && line[at] >= '1' && line[at] <= '9') ++at;
    if (at + 1 >= size || line[at + 1] != 'B') return RunningRegion::kNone;
    if (line[at] == 'H') return RunningRegion::kHead;
    if (line[at] == 'F') return RunningRegion::kFoot;
    return RunningRegion::kNone;
}

void RunningRegionFinder::Restart() {
    document_.clear();
    document_.seekg(0);
    position_ = 0;
    headSize_ = 0;
    headDone_ = false;
    afterCr_ = false;
    last_ = RunningRegion::kNone;
}

// A line starts at the top and after every CR LF; its head is looked at once
// it is complete or the line ends.
void RunningRegionFinder::Take(char c) {
    const bool lineEnds = afterCr_ && c == '\n';
    afterCr_ = c == '\r';
    if (!headDone_) {
        head_[headSize_++] = c;
        if (headSize_ == head_.size() || lineEnds) {
            if (RunningRegion r = RunningRegionOfLine(head_.data(), headSize_);
                r != RunningRegion::kNone)
                last_ = r;
            headDone_ = true;
        }
    }
    if (lineEnds) {
        headSize_ = 0;
        headDone_ = false;
    }
}

// The region's "T" line starts one byte before offset: every line that starts
// before it is read, and is complete by then.
RunningRegion RunningRegionFinder::At(int64_t offset) {
    const int64_t lineOfT = offset - 1;
    if (lineOfT < position_) Restart();
    while (position_ < lineOfT) {
        const int c = document_.get();
        if (c == std::char_traits<char>::eof()) break;
        ++position_;
        Take(char(c));
    }
    return last_;
}

RunningRegionOf RunningRegionsOfFile(const std::filesystem::path& document) {
    struct Lines {
        std::filesystem::path path;
        std::ifstream file;
        RunningRegionFinder finder{file};
    };
    auto lines = std::make_shared<Lines>();
    lines->path = document;
    return [lines](int32_t offset) {
        if (!lines->file.is_open()) lines->file.open(lines->path, std::ios::binary);
        return lines->finder.At(offset);
    };
}

}  // namespace convert
