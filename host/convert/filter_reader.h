// The DocumentReader of the real program: each document read through a host
// session of its own over a file of its own.
#pragma once

#include <ostream>

#include "host/convert/conversion.h"
#include "host/convert/document_facts.h"
#include "host/file_host_io.h"
#include "host/filter_library.h"

namespace convert {

struct ReadChecks {
    bool detect = true;  // refuse empty files and other formats (--no-detect clears it)
    // The terminal that shows how far a long document has been read; none:
    // nothing is shown.
    std::ostream* progress = nullptr;
};

// Reads input through the filter into listener, or for nothing but facts
// when listener is null. False, with a one-line reason in error, when the
// document cannot be read or is refused before reading (2 GiB or more; when
// checks.detect is set, an empty file or one of another format).
bool ReadThroughFilter(const host::FilterLibrary& filter, host::IoFlavour io,
                       const ReadChecks& checks, const std::filesystem::path& input,
                       DocumentListener* listener, DocumentFacts& facts, std::string& error);

// filter must outlive the reader; sessions share nothing else, so the reader
// may be called from several threads at once.
DocumentReader FilterDocumentReader(const host::FilterLibrary& filter, host::IoFlavour io,
                                    ReadChecks checks = {});

}  // namespace convert
