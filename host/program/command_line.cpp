#include "host/program/command_line.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace program {
namespace {

// A whole number of decimal digits from low to high; no sign, no blanks.
bool ParseNumber(std::string_view text, uint64_t low, uint64_t high, uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low &&
           value <= high;
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

std::string SetTo(CommandLine& line, const std::string& value) {
    for (const char* output : {"text", "html", "odt", "fodt", "trace"}) {
        if (value == output) {
            line.to = value;
            return "";
        }
    }
    return "--to: unknown output " + Quoted(value) + " (text, html, odt, fodt or trace)";
}

std::string SetBreaks(CommandLine& line, const std::string& value) {
    if (value.empty() || value.find_first_not_of("01") != std::string::npos)
        return "--breaks: malformed pattern " + Quoted(value) + " (a string of 0 and 1)";
    line.breaks = value;
    return "";
}

std::string SetSeekPlan(CommandLine& line, const std::string& value) {
    const std::string refusal = "--seek-plan: malformed plan " + Quoted(value);
    if (value.empty()) return refusal + " (K:M pairs separated by commas)";
    driver::TracePlan::Seeks seeks;
    std::string_view rest = value;
    while (true) {
        const size_t comma = rest.find(',');
        const std::string_view pair = rest.substr(0, comma);
        const size_t colon = pair.find(':');
        uint64_t k = 0, m = 0;
        if (colon == std::string_view::npos ||
            !ParseNumber(pair.substr(0, colon), 1, UINT64_MAX, k) ||
            !ParseNumber(pair.substr(colon + 1), 0, UINT64_MAX, m))
            return refusal + " (K:M pairs separated by commas, K at least 1)";
        if (m > k) return refusal + " (" + Quoted(pair) + ": M above K)";
        if (!seeks.emplace(k, m).second)
            return refusal + " (K " + std::to_string(k) + " given twice)";
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    line.plan.seeks = std::move(seeks);
    return "";
}

std::string SetBufferKb(CommandLine& line, const std::string& value) {
    uint64_t kb = 0;
    if (value == "none") {
        line.bufferKb.reset();
    } else if (ParseNumber(value, 1, UINT32_MAX, kb)) {
        line.bufferKb = uint32_t(kb);
    } else {
        return "--buffer-kb: malformed value " + Quoted(value) + " (1 to 4294967295 or none)";
    }
    return "";
}

std::string SetIo(CommandLine& line, const std::string& value) {
    if (value == "32") {
        line.io = driver::IoFlavour::k32;
    } else if (value == "64") {
        line.io = driver::IoFlavour::k64;
    } else {
        return "--io: malformed value " + Quoted(value) + " (32 or 64)";
    }
    return "";
}

std::string SetMaxReads(CommandLine& line, const std::string& value) {
    if (!ParseNumber(value, 1, UINT64_MAX, line.plan.maxReads))
        return "--max-reads: malformed value " + Quoted(value) + " (a whole number from 1 up)";
    return "";
}

std::string SetFilter(CommandLine& line, const std::string& value) {
    if (value.empty()) return "--filter: empty path";
    line.filterPath = value;
    return "";
}

std::string SetOutput(CommandLine& line, const std::string& value) {
    if (value.empty()) return "-o: empty path";
    line.output = value;
    return "";
}

std::string SetEncoding(CommandLine& line, const std::string& value) {
    if (value.empty()) return "--encoding: empty name (CP437, CP850, CP852, CP1252, ...)";
    line.encoding = value;
    return "";
}

// Without --to, the format that -o's extension names.
std::string ToFromOutput(CommandLine& line) {
    const std::string& output = *line.output;
    const size_t dot = output.rfind('.');
    const size_t slash = output.rfind('/');
    const std::string extension =
        dot == std::string::npos || (slash != std::string::npos && dot < slash)
            ? ""
            : output.substr(dot);
    std::string lower = extension;  // LETTER.TXT as well, the DOS way
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    const struct {
        const char* extension;
        const char* to;
    } kExtensions[] = {
        {".txt", "text"}, {".html", "html"}, {".htm", "html"}, {".odt", "odt"}, {".fodt", "fodt"}};
    for (const auto& known : kExtensions) {
        if (lower == known.extension) {
            line.to = known.to;
            return "";
        }
    }
    return "-o " + Quoted(output) + ": " +
           (extension.empty() ? "no extension to take the format from"
                              : "the extension " + Quoted(extension) + " names no format") +
           " (.txt, .html, .htm, .odt or .fodt); give --to";
}

// More workers than this would only wait for the disk.
constexpr uint64_t kMaxJobs = 1024;

std::string SetJobs(CommandLine& line, const std::string& value) {
    uint64_t jobs = 0;
    if (!ParseNumber(value, 1, kMaxJobs, jobs))
        return "-j: malformed value " + Quoted(value) + " (1 to " + std::to_string(kMaxJobs) + ")";
    line.jobs = unsigned(jobs);
    return "";
}

struct Option {
    const char* name;
    bool takesValue;
    // Stores the value (empty for a flag); returns a refusal or "".
    std::string (*apply)(CommandLine& line, const std::string& value);
};

const Option kOptions[] = {
    {"-h", false, [](CommandLine& l, const std::string&) { return l.help = true, std::string(); }},
    {"--help", false,
     [](CommandLine& l, const std::string&) { return l.help = true, std::string(); }},
    {"--version", false,
     [](CommandLine& l, const std::string&) { return l.version = true, std::string(); }},
    {"--to", true, SetTo},
    {"-t", true, SetTo},
    {"--filter", true, SetFilter},
    {"-o", true, SetOutput},
    {"-e", true, SetEncoding},
    {"--encoding", true, SetEncoding},
    {"-j", true, SetJobs},
    {"--force", false,
     [](CommandLine& l, const std::string&) { return l.force = true, std::string(); }},
    {"--no-detect", false,
     [](CommandLine& l, const std::string&) { return l.detect = false, std::string(); }},
    {"--strict", false,
     [](CommandLine& l, const std::string&) { return l.strict = true, std::string(); }},
    {"--quiet", false,
     [](CommandLine& l, const std::string&) { return l.quiet = true, std::string(); }},
    {"--info", false,
     [](CommandLine& l, const std::string&) { return l.info = true, std::string(); }},
    {"--json", false,
     [](CommandLine& l, const std::string&) { return l.json = true, std::string(); }},
    {"--breaks", true, SetBreaks},
    {"--seek-plan", true, SetSeekPlan},
    {"--buffer-kb", true, SetBufferKb},
    {"--io", true, SetIo},
    {"--max-reads", true, SetMaxReads},
};

const Option* FindOption(std::string_view name) {
    for (const Option& option : kOptions)
        if (name == option.name) return &option;
    return nullptr;
}

}  // namespace

std::string ParseCommandLine(int argc, const char* const* argv, CommandLine& line) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            line.files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // --name=value for long options
        const size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
        const std::string_view name = arg.substr(0, equals);
        const Option* option = FindOption(name);
        if (option == nullptr) return "unknown option " + Quoted(name) + " (see --help)";
        std::string value;
        if (equals != std::string_view::npos) {
            if (!option->takesValue) return std::string(name) + " takes no value";
            value = arg.substr(equals + 1);
        } else if (option->takesValue) {
            if (i + 1 == argc) return std::string(name) + " needs a value";
            value = argv[++i];
        }
        std::string refusal = option->apply(line, value);
        if (!refusal.empty()) return refusal;
        if (line.help || line.version) return "";
    }
    if (line.to.empty() && line.output && !line.info) return ToFromOutput(line);
    return "";
}

}  // namespace program
