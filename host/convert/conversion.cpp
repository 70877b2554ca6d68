#include "host/convert/conversion.h"

namespace convert {

bool ConvertDocument(const DocumentReader& read, const std::filesystem::path& input,
                     OutputFormat format, const CodePage& codePage, std::string& bytes,
                     std::string& error) {
    const std::unique_ptr<DocumentWriter> writer = MakeWriter(format, input.stem().string());
    DocumentListener listener(writer->document(), codePage);
    if (!read(input, listener, error)) return false;
    listener.Finish();  // a damaged document may end without saying so
    return writer->Finish(bytes, error);
}

}  // namespace convert
