#include "host/convert/filter_reader.h"

#include "host/session.h"

namespace convert {

DocumentReader FilterDocumentReader(const host::FilterLibrary& filter, host::IoFlavour io) {
    return [&filter, io](const std::filesystem::path& input, DocumentListener& listener,
                         std::string& error) {
        const std::unique_ptr<host::FileHostIo> file = host::FileHostIo::Open(input, io, error);
        if (!file) return false;
        const std::unique_ptr<host::Session> session =
            host::Session::Start(filter, file->io(), listener, error);
        if (!session) return false;
        FilterInfo info;
        session->Open(info);
        session->Section();
        // A chunk ends at a paragraph end, which takes at least one byte: a
        // document has at most one chunk more than it has bytes.
        std::error_code unknownSize;
        const uintmax_t size = std::filesystem::file_size(input, unknownSize);
        const uintmax_t maxReads = unknownSize ? host::kReadAllLimit : size + 2;
        for (uintmax_t reads = 0; reads < maxReads; ++reads) {
            listener.ChunkStart();
            const int16_t result = session->Read();
            // A document that stops early is converted as far as it goes.
            if (session->documentEnded() || result == -1) break;
        }
        return true;
    };
}

}  // namespace convert
