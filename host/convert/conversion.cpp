#include "host/convert/conversion.h"

#include <fstream>

#include "host/convert/running_regions.h"

namespace convert {

bool ConvertDocument(const DocumentReader& read, const std::filesystem::path& input,
                     OutputFormat format, const CodePage& codePage, std::string& bytes,
                     DocumentFacts& facts, std::string& error, std::string_view title) {
    const std::unique_ptr<DocumentWriter> writer =
        MakeWriter(format, title.empty() ? input.stem().string() : std::string(title));
    // The document's own lines tell a running head from a running foot. They
    // are opened once the filter reports a region, when the reader has found
    // the input a regular file: opening a FIFO here would block.
    std::ifstream lines;
    RunningRegionFinder finder(lines);
    DocumentListener listener(writer->document(), codePage, [&](int32_t offset) {
        if (!lines.is_open()) lines.open(input, std::ios::binary);
        return finder.At(offset);
    });
    if (!read(input, listener, facts, error)) return false;
    listener.Finish();  // a damaged document may end without saying so
    return writer->Finish(bytes, error);
}

bool ConvertDocument(const DocumentReader& read, const std::filesystem::path& input,
                     OutputFormat format, const CodePage& codePage, std::string& bytes,
                     std::string& error) {
    DocumentFacts facts;
    return ConvertDocument(read, input, format, codePage, bytes, facts, error);
}

}  // namespace convert
