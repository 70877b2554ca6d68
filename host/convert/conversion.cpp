#include "host/convert/conversion.h"

#include <fstream>

#include "host/convert/running_regions.h"

namespace convert {

bool ConvertDocument(const DocumentReader& read, const std::filesystem::path& input,
                     OutputFormat format, const CodePage& codePage, std::string& bytes,
                     std::string& error) {
    const std::unique_ptr<DocumentWriter> writer = MakeWriter(format);
    // The document's own lines tell a running head from a running foot.
    std::ifstream lines(input, std::ios::binary);
    RunningRegionFinder finder(lines);
    DocumentListener listener(writer->document(), codePage,
                              [&finder](int32_t offset) { return finder.At(offset); });
    if (!read(input, listener, error)) return false;
    listener.Finish();  // a damaged document may end without saying so
    return writer->Finish(bytes, error);
}

}  // namespace convert
