// One document from its file to the bytes of its output.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "host/convert/code_page.h"
#include "host/convert/document_events.h"
#include "host/convert/document_facts.h"
#include "host/convert/document_writer.h"

namespace convert {

// Reads the document at input, telling its events to events (the writer's
// listener) and what it learns of the document to facts: the filter driven
// through a host session, or a stand-in in tests. False, with a one-line
// reason in error, when the document cannot be read at all. Called from
// several threads at once in a parallel run, with events of their own each
// time.
using DocumentReader =
    std::function<bool(const std::filesystem::path& input, DocumentEvents& events,
                       DocumentFacts& facts, std::string& error)>;

// False, with a one-line reason in error, when the document cannot be read
// or its output cannot be made. settings: the paper, and the origin that the
// output's metadata tell (its code page is codePage's, whatever it says).
// The output goes into sink as the writer makes it: it may have taken part
// of it when the conversion fails.
bool ConvertDocument(const DocumentReader& read, const std::filesystem::path& input,
                     OutputFormat format, const CodePage& codePage, OutputSink& sink,
                     DocumentFacts& facts, std::string& error, OutputSettings settings);
// The whole output in bytes.
bool ConvertDocument(const DocumentReader& read, const std::filesystem::path& input,
                     OutputFormat format, const CodePage& codePage, std::string& bytes,
                     DocumentFacts& facts, std::string& error, OutputSettings settings);
// On Letter paper, the origin input's file name without a date.
bool ConvertDocument(const DocumentReader& read, const std::filesystem::path& input,
                     OutputFormat format, const CodePage& codePage, std::string& bytes,
                     std::string& error);

}  // namespace convert
