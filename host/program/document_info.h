// --info: what the host learns of each document while the filter reads it,
// as "key: value" lines or one JSON object a document.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/convert/document_facts.h"
#include "host/program/program.h"

namespace program {

// Reads the document at input for its facts only; false, with a one-line
// reason in error, when it cannot be read.
using FactsReader = std::function<bool(const std::filesystem::path& input,
                                       convert::DocumentFacts& facts, std::string& error)>;

// The facts of each input, in order, on out; a document that cannot be read
// fails with one line on err. Returns kExitDone, or kExitFailed when any
// document failed.
ExitStatus PrintDocumentInfo(const std::vector<std::filesystem::path>& inputs, bool json,
                             const FactsReader& read, std::ostream& out, std::ostream& err);

}  // namespace program
