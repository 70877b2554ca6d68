// The DocumentReader of the real program: each document read through a host
// session of its own over a file of its own.
#pragma once

#include "host/convert/conversion.h"
#include "host/file_host_io.h"
#include "host/filter_library.h"

namespace convert {

// filter must outlive the reader; sessions share nothing else, so the reader
// may be called from several threads at once.
DocumentReader FilterDocumentReader(const host::FilterLibrary& filter, host::IoFlavour io);

}  // namespace convert
