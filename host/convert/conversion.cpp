#include "host/convert/conversion.h"

#include "host/convert/document_listener.h"
#include "host/convert/names.h"

namespace convert {

bool ConvertDocument(const DocumentReader& read, const std::filesystem::path& input,
                     OutputFormat format, const CodePage& codePage, std::string& bytes,
                     DocumentFacts& facts, std::string& error, std::string_view title) {
    const std::unique_ptr<DocumentWriter> writer =
        MakeWriter(format, EscapedName(title.empty() ? input.stem().string() : title));
    DocumentListener listener(writer->document(), codePage);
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
