// Where a writer puts the bytes of its output as it makes them: a file, the
// standard output, or a string.
#pragma once

#include <cstdint>
#include <string>
#include <cstddef>
#include <string_view>

namespace librevenge {
class RVNGPropertyList;
}

namespace convert {

class OutputSink {
  public:
    virtual ~OutputSink() = default;
    // False once a write has failed; what comes after a failure is dropped.
    virtual bool Write(std::string_view bytes) = 0;
};

// What the host's own text and HTML writers take beside the librevenge
// calls: text that is valid UTF-8 already (librevenge's strings check it
// again, character by character), and whether they read the properties of
// paragraphs and spans at all. A writer that reads them is given each
// paragraph and span with the key the listener made its properties from:
// the same key always comes with the same properties, so what a writer
// reads from them can be kept by the key.
class DirectText {
  public:
    virtual ~DirectText() = default;
    virtual void InsertUtf8(std::string_view text) = 0;
    virtual bool ReadsProperties() const = 0;
    virtual void OpenParagraphOf(std::string_view key,
                                 const librevenge::RVNGPropertyList& properties) = 0;
    virtual void OpenSpanOf(uint64_t key, const librevenge::RVNGPropertyList& properties) = 0;

    // How many paragraph formats the listener and a writer keep by their
    // keys before they start afresh (a damaged document may hold any number).
    static constexpr size_t kHeldFormats = 4096;
};

// The output held whole, in bytes.
class StringSink final : public OutputSink {
  public:
    explicit StringSink(std::string& bytes) : bytes_(bytes) {}
    bool Write(std::string_view bytes) override {
        bytes_ += bytes;
        return true;
    }

  private:
    std::string& bytes_;
};

// Gathers small writes into blocks for sink: the writers hand it a
// paragraph at a time. Flush passes on what is held.
class BlockWriter {
  public:
    explicit BlockWriter(OutputSink& sink) : sink_(sink) { held_.reserve(kBlock); }
    ~BlockWriter() { Flush(); }
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;
    void Write(std::string_view bytes) {
        held_ += bytes;
        if (held_.size() >= kBlock) Flush();
    }
    bool Flush() {
        if (!held_.empty()) {
            ok_ = sink_.Write(held_) && ok_;
            held_.clear();
        }
        return ok_;
    }
    bool ok() const { return ok_; }

  private:
    static constexpr size_t kBlock = 64 * 1024;
    OutputSink& sink_;
    std::string held_;
    bool ok_ = true;
};

}  // namespace convert
