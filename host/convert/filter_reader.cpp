#include "host/convert/filter_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/convert/input_checks.h"
#include "host/convert/report_decoder.h"
#include "host/driver/memory_host_io.h"
#include "host/driver/session.h"

namespace convert {
namespace {

// The file's size and first bytes, for the checks made before reading.
bool Inspect(const driver::FileHostIo& file, const std::filesystem::path& input, uint64_t& size,
             std::string& head, std::string& error) {
    struct stat st;
    if (fstat(file.fd, &st) != 0) {
        error = "cannot read " + input.string() + ": " + std::strerror(errno);
        return false;
    }
    size = uint64_t(st.st_size);
    head.resize(kHeadSize);
    ssize_t n;
    do {
        n = pread(file.fd, head.data(), head.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error = "cannot read " + input.string() + ": " + std::strerror(errno);
        return false;
    }
    head.resize(size_t(n));
    return true;
}

}  // namespace

bool ReadDocument(const driver::FilterEntries& entries, HostIo* io, DocumentBytes bytes,
                  DocumentEvents* events, DocumentFacts& facts, std::string& error) {
    DocumentCensus census(facts);
    std::vector<DocumentEvents*> consumers{&census};
    if (events) consumers.push_back(events);
    // A writer takes the chunks paragraph by paragraph; the census alone
    // takes the document in one go.
    ReportDecoder decoder(std::move(consumers), events != nullptr,
                          RunningRegionsOf(std::move(bytes)));
    const std::unique_ptr<driver::Session> session =
        driver::Session::Start(entries, io, decoder, error);
    if (!session) return false;
    FilterInfo info;
    session->Open(info);
    session->Section();
    // A chunk ends at a paragraph end, which takes at least one byte: a
    // document has at most one chunk more than it has bytes.
    const uint64_t maxReads = facts.size + 2;
    bool ended = false;
    int16_t result = 0;
    for (uint64_t reads = 0; reads < maxReads && !ended && result != -1; ++reads) {
        decoder.BeginChunk();
        result = session->Read();
        ended = session->documentEnded();
    }
    // A document that stops early is converted as far as it goes.
    decoder.Finish(result);
    return true;
}

bool ReadDocumentInMemory(const driver::FilterEntries& entries, std::string_view document,
                          bool detect, DocumentEvents* events, DocumentFacts& facts,
                          std::string& error, ReadWatcher* watcher) {
    facts.size = document.size();
    const std::string_view head = document.substr(0, kHeadSize);
    error = InputRefusal(facts.size, head, detect);
    if (!error.empty()) return false;
    facts.version = VersionDigit(head);
    driver::MemoryHostIo io(document);
    HostIo* hostIo = watcher ? watcher->Watch(io.io()) : io.io();
    return ReadDocument(entries, hostIo, BytesOfMemory(document), events, facts, error);
}

bool ReadThroughFilter(const driver::FilterEntries& entries, driver::IoFlavour io,
                       const ReadChecks& checks, const std::filesystem::path& input,
                       DocumentEvents* events, DocumentFacts& facts, std::string& error) {
    // The one open of the document: the filter and the finder read through it.
    std::unique_ptr<driver::FileHostIo> file;
    if (!driver::IsStandardInput(input)) {
        file = driver::FileHostIo::Open(input, io, error);
    } else if (const int fd = OpenStandardInputDocument(error); fd >= 0) {
        file = std::make_unique<driver::FileHostIo>(fd, io);
    }
    if (!file) return false;
    std::string head;
    if (!Inspect(*file, input, facts.size, head, error)) return false;
    error = InputRefusal(facts.size, head, checks.detect);
    if (!error.empty()) return false;
    facts.version = VersionDigit(head);

    std::unique_ptr<ReadWatcher> watcher;
    HostIo* hostIo = file->io();
    if (checks.watch) {
        watcher = checks.watch(input.string(), facts.size);
        hostIo = watcher->Watch(hostIo);
    }
    return ReadDocument(entries, hostIo, BytesOfFile(file->fd), events, facts, error);
}

bool ReadThroughFilter(const driver::FilterLibrary& filter, driver::IoFlavour io,
                       const ReadChecks& checks, const std::filesystem::path& input,
                       DocumentEvents* events, DocumentFacts& facts, std::string& error) {
    return ReadThroughFilter(filter.entries(), io, checks, input, events, facts, error);
}

DocumentReader FilterDocumentReader(const driver::FilterEntries& entries, driver::IoFlavour io,
                                    ReadChecks checks) {
    return [entries, io, checks](const std::filesystem::path& input, DocumentEvents& events,
                                 DocumentFacts& facts, std::string& error) {
        return ReadThroughFilter(entries, io, checks, input, &events, facts, error);
    };
}

DocumentReader FilterDocumentReader(const driver::FilterLibrary& filter, driver::IoFlavour io,
                                    ReadChecks checks) {
    return FilterDocumentReader(filter.entries(), io, std::move(checks));
}

}  // namespace convert
