// Text that a writer must hold until the end but not in memory: once it
// grows past a block it goes to an unnamed temporary file (gone when closed,
// or when the program ends in any way), and is copied out at the end.
#pragma once

#include <cstdio>
#include <string>

#include "host/convert/output_sink.h"

namespace convert {

class SpillFile {
  public:
    SpillFile() = default;
    ~SpillFile() {
        if (file_ != nullptr) std::fclose(file_);
    }
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // Moves text out to the file once it has grown past a block; where no
    // file can be made, text stays as it is.
    void Take(std::string& text);
    // Whether anything has gone to the file.
    bool any() const { return spilled_ > 0; }
    // What went to the file, into sink; false when it cannot be read back or
    // the sink fails.
    bool CopyTo(OutputSink& sink) const;

  private:
    static constexpr size_t kBlock = 1 << 20;
    std::FILE* file_ = nullptr;
    bool failed_ = false;  // no file could be made, or a write failed: hold in memory
    size_t spilled_ = 0;
};

}  // namespace convert
