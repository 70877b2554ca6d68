#include "host/convert/spill_file.h"

#include <unistd.h>

#include <vector>

namespace convert {

void SpillFile::Take(std::string& text) {
    if (text.size() < kBlock || failed_) return;
    if (file_ == nullptr) file_ = std::tmpfile();
    if (file_ == nullptr || std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        // What went out before a failed write stays valid up to spilled_.
        failed_ = true;
        if (file_ != nullptr) std::fflush(file_);
        return;
    }
    spilled_ += text.size();
    text.clear();
}

bool SpillFile::CopyTo(OutputSink& sink) const {
    if (spilled_ == 0) return true;
    if (std::fflush(file_) != 0) return false;
    std::vector<char> block(kBlock);
    const int fd = fileno(file_);
    for (size_t done = 0; done < spilled_;) {
        const ssize_t n = pread(fd, block.data(), std::min(block.size(), spilled_ - done),
                                static_cast<off_t>(done));
        if (n <= 0) return false;
        if (!sink.Write(std::string_view(block.data(), static_cast<size_t>(n)))) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace convert
