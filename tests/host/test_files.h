// Files made for one test, removed with it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

class TempFile {
  public:
    explicit TempFile(const std::string& bytes) {
        std::string pattern = ::testing::TempDir() + "msconvert-XXXXXX";
        int fd = mkstemp(pattern.data());
        EXPECT_GE(fd, 0);
        close(fd);
        path_ = pattern;
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~TempFile() { unlink(path_.c_str()); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// "*B" CR LF, then one paragraph of text.
inline std::string OneParagraph(const std::string& text) {
    return std::string("*B\r\nT") + text + std::string(1, '\0');
}
