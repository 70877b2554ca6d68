// The DocumentReader of the real program: each document read through a host
// session of its own over a file of its own.
#pragma once

#include <functional>
#include <memory>

#include "host/convert/conversion.h"
#include "host/convert/document_facts.h"
#include "host/driver/file_host_io.h"
#include "host/driver/filter_library.h"

namespace convert {

// Watches a document's reads: the host I/O object the filter is given is
// Watch's, passing each call on to inner.
class ReadWatcher {
  public:
    virtual ~ReadWatcher() = default;
    virtual HostIo* Watch(HostIo* inner) = 0;
};
using ReadWatcherFactory =
    std::function<std::unique_ptr<ReadWatcher>(const std::string& name, uint64_t size)>;

struct ReadChecks {
    bool detect = true;  // refuse empty files and other formats (--no-detect clears it)
    // What watches the reads of one document (the program's progress line),
    // made once its name and size are known; none: nothing watches.
    ReadWatcherFactory watch;
};

// Reads input through the filter into listener, or for nothing but facts
// when listener is null. False, with a one-line reason in error, when the
// document cannot be read or is refused before reading (2 GiB or more; when
// checks.detect is set, an empty file or one of another format).
bool ReadThroughFilter(const driver::FilterLibrary& filter, driver::IoFlavour io,
                       const ReadChecks& checks, const std::filesystem::path& input,
                       DocumentListener* listener, DocumentFacts& facts, std::string& error);

// filter must outlive the reader; sessions share nothing else, so the reader
// may be called from several threads at once.
DocumentReader FilterDocumentReader(const driver::FilterLibrary& filter, driver::IoFlavour io,
                                    ReadChecks checks = {});

}  // namespace convert
