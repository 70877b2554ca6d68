// The DocumentReader of the real program: each document read through a host
// session of its own, over a file of its own opened once: the filter reads
// it through its HostIo, the report decoder's running-region finder through
// the same descriptor.
#pragma once

#include <functional>
#include <memory>

#include "host/convert/conversion.h"
#include "host/convert/document_facts.h"
#include "host/convert/read_watcher.h"
#include "host/convert/running_regions.h"
#include "host/driver/file_host_io.h"
#include "host/driver/filter_entries.h"
#include "host/driver/filter_library.h"

namespace convert {

struct ReadChecks {
    bool detect = true;  // refuse empty files and other formats (--no-detect clears it)
    // What watches the reads of one document (the program's progress line),
    // made once its name and size are known; none: nothing watches.
    ReadWatcherFactory watch;
};

// Reads one document through the filter's entries over io into events
// (none: nothing but facts), through a report decoder whose running-region
// finder reads the document's bytes through bytes; facts.size must be set.
// False, with a one-line reason in error, when no session can start.
bool ReadDocument(const driver::FilterEntries& entries, HostIo* io, DocumentBytes bytes,
                  DocumentEvents* events, DocumentFacts& facts, std::string& error);

// A document held in memory, refused as ReadThroughFilter refuses a file;
// watcher, when given, watches its reads (the browser's progress bar).
bool ReadDocumentInMemory(const driver::FilterEntries& entries, std::string_view document,
                          bool detect, DocumentEvents* events, DocumentFacts& facts,
                          std::string& error, ReadWatcher* watcher = nullptr);

// Reads input through the filter into events, or for nothing but facts
// when events is null. False, with a one-line reason in error, when the
// document cannot be read or is refused before reading (2 GiB or more; when
// checks.detect is set, an empty file or one of another format).
bool ReadThroughFilter(const driver::FilterEntries& entries, driver::IoFlavour io,
                       const ReadChecks& checks, const std::filesystem::path& input,
                       DocumentEvents* events, DocumentFacts& facts, std::string& error);
bool ReadThroughFilter(const driver::FilterLibrary& filter, driver::IoFlavour io,
                       const ReadChecks& checks, const std::filesystem::path& input,
                       DocumentEvents* events, DocumentFacts& facts, std::string& error);

// Sessions share nothing, so the reader may be called from several threads
// at once; filter must outlive the reader made from it.
DocumentReader FilterDocumentReader(const driver::FilterEntries& entries, driver::IoFlavour io,
                                    ReadChecks checks = {});
DocumentReader FilterDocumentReader(const driver::FilterLibrary& filter, driver::IoFlavour io,
                                    ReadChecks checks = {});

}  // namespace convert
