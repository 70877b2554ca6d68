#include "host/program/document_info.h"

#include <optional>
#include <variant>

#include "host/convert/names.h"
#include "host/driver/file_host_io.h"
#include "host/program/json.h"
#include "host/program/program.h"

namespace program {
namespace {

using Value = std::variant<std::monostate, bool, uint64_t, std::string>;  // monostate: none

struct Field {
    const char* key;  // in JSON with '_' for each space
    Value value;
};

// Every key that --info shows, in its order: the one place to add a key.
std::vector<Field> InfoFields(const std::filesystem::path& input,
                              const convert::DocumentFacts& facts) {
    return {
        {"file", convert::EscapedName(input.string())},
        {"size", facts.size},
        {"version", facts.version ? Value(uint64_t(*facts.version)) : Value()},
        {"paragraphs", facts.paragraphs},
        {"notes", facts.notes},
        {"running head", facts.runningHead},
        {"running foot", facts.runningFoot},
        {"ended cleanly", facts.endedCleanly()},
    };
}

std::string JsonKey(const char* key) {
    std::string name = key;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}

std::string JsonString(std::string_view text) {
    std::string quoted;
    AppendJsonString(quoted, text);
    return quoted;
}

struct TextValue {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(bool b) const { return b ? "yes" : "no"; }
    std::string operator()(uint64_t n) const { return std::to_string(n); }
    std::string operator()(const std::string& s) const { return s; }
};

struct JsonValue {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(uint64_t n) const { return std::to_string(n); }
    std::string operator()(const std::string& s) const { return JsonString(s); }
};

}  // namespace

ExitStatus PrintDocumentInfo(const std::vector<std::filesystem::path>& inputs, bool json,
                             const FactsReader& read, std::ostream& out, std::ostream& err) {
    ExitStatus status = kExitDone;
    bool first = true;
    for (const std::filesystem::path& input : inputs) {
        convert::DocumentFacts facts;
        std::string error;
        if (!read(input, facts, error)) {
            err << kProgramName << ": " << convert::EscapedName(driver::InputName(input)) << ": "
                << convert::EscapedName(error) << '\n';
            status = kExitFailed;
            continue;
        }
        const std::vector<Field> fields = InfoFields(input, facts);
        if (json) {
            out << '{';
            for (size_t i = 0; i < fields.size(); ++i)
                out << (i ? "," : "") << JsonString(JsonKey(fields[i].key)) << ':'
                    << std::visit(JsonValue(), fields[i].value);
            out << "}\n";
        } else {
            if (!first) out << '\n';
            for (const Field& field : fields)
                out << field.key << ": " << std::visit(TextValue(), field.value) << '\n';
        }
        first = false;
    }
    out.flush();
    return status;
}

}  // namespace program
