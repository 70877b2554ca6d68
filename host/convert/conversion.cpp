#include "host/convert/conversion.h"

#include "host/convert/document_listener.h"
#include "host/convert/names.h"

namespace convert {

bool ConvertDocument(const DocumentReader& read, const std::filesystem::path& input,
                     OutputFormat format, const CodePage& codePage, OutputSink& sink,
                     DocumentFacts& facts, std::string& error, OutputSettings settings) {
    settings.origin.codePage = codePage.name();
    settings.origin.fileName = EscapedName(settings.origin.fileName);
    const std::unique_ptr<DocumentWriter> writer = MakeWriter(format, settings, sink);
    DocumentListener listener(writer->document(), codePage, writer->direct());
    if (!read(input, listener, facts, error)) return false;
    listener.Finish();  // a damaged document may end without saying so
    facts.undefinedCharacters = listener.undefinedCharacters();
    facts.codePage = codePage.name();
    return writer->Finish(error);
}

bool ConvertDocument(const DocumentReader& read, const std::filesystem::path& input,
                     OutputFormat format, const CodePage& codePage, std::string& bytes,
                     DocumentFacts& facts, std::string& error, OutputSettings settings) {
    bytes.clear();
    StringSink sink(bytes);
    return ConvertDocument(read, input, format, codePage, sink, facts, error, std::move(settings));
}

bool ConvertDocument(const DocumentReader& read, const std::filesystem::path& input,
                     OutputFormat format, const CodePage& codePage, std::string& bytes,
                     std::string& error) {
    DocumentFacts facts;
    OutputSettings settings;
    settings.origin.fileName = input.filename().string();
    return ConvertDocument(read, input, format, codePage, bytes, facts, error, settings);
}

}  // namespace convert
