#include "host/program/command_line.h"

#include <charconv>
#include <string_view>

#include "host/convert/document_writer.h"
#include "host/program/program.h"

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

// "a", "a or b", "a, b or c".
std::string Alternatives(const std::vector<std::string>& words, const char* last = " or ") {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? last : ", ") + words[i];
    return text;
}

// What --to takes: the output formats, and trace.
std::vector<std::string> ToValues() {
    std::vector<std::string> values;
    for (const convert::OutputFormatRow& row : convert::kOutputFormats)
        values.emplace_back(row.name);
    values.emplace_back("trace");
    return values;
}

// The extensions that name a format for -o.
std::vector<std::string> Extensions() {
    std::vector<std::string> extensions;
    for (const convert::OutputFormatRow& row : convert::kOutputFormats) {
        extensions.emplace_back(row.extension);
        if (!row.alias.empty()) extensions.emplace_back(row.alias);
    }
    return extensions;
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

std::string SetTo(CommandLine& line, const std::string& value) {
    for (const std::string& output : ToValues()) {
        if (value == output) {
            line.to = value;
            return "";
        }
    }
    return "--to: unknown output " + Quoted(value) + " (" + Alternatives(ToValues()) + ")";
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

std::string SetName(CommandLine& line, const std::string& value) {
    if (value.empty()) return "--name: empty name";
    line.name = value;
    return "";
}

std::string SetPaper(CommandLine& line, const std::string& value) {
    const std::optional<convert::Paper> paper = convert::ParsePaper(value);
    if (!paper) return "--paper: malformed value " + Quoted(value) + " (letter or a4)";
    line.paper = *paper;
    return "";
}

std::string SetEncoding(CommandLine& line, const std::string& value) {
    if (value.empty()) return "--encoding: empty name (CP437, CP850, CP852, CP1252, ...)";
    line.encoding = value;
    return "";
}

template <std::optional<std::string> CommandLine::*field>
std::string SetPath(CommandLine& line, const std::string& value) {
    if (value.empty()) return "empty path";
    line.*field = value;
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
    if (const std::optional<convert::OutputFormat> format = convert::FormatOfExtension(extension)) {
        for (const convert::OutputFormatRow& row : convert::kOutputFormats)
            if (row.format == *format) line.to = row.name;
        return "";
    }
    return "-o " + Quoted(output) + ": " +
           (extension.empty() ? "no extension to take the format from"
                              : "the extension " + Quoted(extension) + " names no format") +
           " (" + Alternatives(Extensions()) + "); give --to";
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

template <bool CommandLine::*flag, bool value>
std::string SetFlag(CommandLine& line, const std::string&) {
    line.*flag = value;
    return "";
}

// The modes an option is for, one bit each.
constexpr unsigned Bit(Mode mode) {
    return 1u << unsigned(mode);
}
enum Modes : unsigned {
    kConvert = Bit(Mode::kConvert),
    kInfo = Bit(Mode::kInfo),
    kTrace = Bit(Mode::kTrace),
    kAnyMode = kConvert | kInfo | kTrace,
};

// Where --help lists an option.
enum class HelpGroup { kConversion, kTrace, kGeneral };

struct Option {
    char shortName;        // 0: none
    const char* longName;  // without its "--"; nullptr: none
    const char* value;     // the value's name in --help; nullptr: a flag
    unsigned modes;
    // Stores the value (empty for a flag); returns a refusal or "".
    std::string (*apply)(CommandLine& line, const std::string& value);
    HelpGroup group;
    const char* help;  // its lines in --help, '\n' between them
};

const Option kOptions[] = {
    {'t', "to", "FORMAT", kConvert | kTrace, SetTo, HelpGroup::kConversion,
     "text, html, odt (OpenDocument), fodt (flat OpenDocument), or\n"
     "trace: every call the filter makes to the host, one line each.\n"
     "Without it, the format follows -o's extension"},
    {'o', nullptr, "OUT", kConvert, SetOutput, HelpGroup::kConversion,
     "the output file; with several FILEs the folder (made when\n"
     "missing), one output each, named after its FILE. Without -o:\n"
     "text, html and fodt go to standard output, odt to FILE's name\n"
     "with .odt in the current folder. -o - is standard output"},
    {'e', "encoding", "CP", kConvert, SetEncoding, HelpGroup::kConversion,
     "the documents' DOS code page (default CP437; CP850, CP852,\n"
     "CP1252 or any other that iconv knows)"},
    {'j', nullptr, "N", kConvert, SetJobs, HelpGroup::kConversion,
     "convert N documents at once (default 1)"},
    {0, "force", nullptr, kConvert, SetFlag<&CommandLine::force, true>, HelpGroup::kConversion,
     "replace existing files (an input is never replaced); a\n"
     "character device or FIFO is written into without it"},
    {0, "files-from", "LIST", kConvert, SetPath<&CommandLine::filesFrom>, HelpGroup::kConversion,
     "convert the files named in LIST, one a line (- is standard\n"
     "input), after the FILEs; outputs go into -o FOLDER, a relative\n"
     "path as listed (a path with .. is refused), an absolute one\n"
     "under its name"},
    {'0', "null", nullptr, kConvert, SetFlag<&CommandLine::nullSeparated, true>,
     HelpGroup::kConversion, "LIST's paths end with NUL bytes, as find -print0 writes them"},
    {'r', "recursive", nullptr, kConvert, SetFlag<&CommandLine::recursive, true>,
     HelpGroup::kConversion,
     "convert every file in each folder FILE (or listed), in name\n"
     "order, links to folders not followed; outputs keep the paths\n"
     "under the folder in -o FOLDER; a file that does not start as a\n"
     "document (there and in LIST) is skipped"},
    {0, "relative-to", "DIR", kConvert, SetPath<&CommandLine::relativeTo>, HelpGroup::kConversion,
     "outputs keep each input's path relative to DIR in -o FOLDER;\n"
     "an input outside DIR is refused"},
    {0, "report", "FILE", kConvert, SetPath<&CommandLine::report>, HelpGroup::kConversion,
     "one JSON object a line for each document as it finishes:\n"
     "input, output, status (converted, warning, failed or skipped),\n"
     "message, bytes_in, bytes_out, ms; - is standard output when\n"
     "the outputs go elsewhere"},
    {0, "skip-existing", nullptr, kConvert, SetFlag<&CommandLine::skipExisting, true>,
     HelpGroup::kConversion,
     "a document whose output exists is skipped: a stopped run is\n"
     "finished by running it again with this"},
    {0, "preserve-times", nullptr, kConvert, SetFlag<&CommandLine::preserveTimes, true>,
     HelpGroup::kConversion, "each output takes its input's modification time"},
    {0, "name", "NAME", kConvert, SetName, HelpGroup::kConversion,
     "the document's name in its output (the HTML title), in place\n"
     "of FILE's name, or of stdin for standard input; one FILE only"},
    {0, "paper", "letter|a4", kConvert, SetPaper, HelpGroup::kConversion,
     "the printed page of ODT and of HTML's print style: US Letter\n"
     "with 1 in margins (default) or A4 with 25 mm margins"},
    {0, "filter", "PATH", kAnyMode, SetFilter, HelpGroup::kConversion,
     "the filter library (default: the one MANUSCRIPT_FILTER names,\n"
     "else the one installed with this program)"},
    {0, "no-detect", nullptr, kConvert | kInfo, SetFlag<&CommandLine::detect, false>,
     HelpGroup::kConversion, "convert files that look like another format (see below)"},
    {0, "strict", nullptr, kConvert, SetFlag<&CommandLine::strict, true>, HelpGroup::kConversion,
     "a damaged document fails instead of earning a warning"},
    {'q', "quiet", nullptr, kConvert, SetFlag<&CommandLine::quiet, true>, HelpGroup::kConversion,
     "no progress on a terminal"},
    {0, "info", nullptr, kInfo, SetFlag<&CommandLine::info, true>, HelpGroup::kConversion,
     "no conversion: for each FILE its size, the version digit of\n"
     "its \"*R\" line, paragraphs, notes, whether it has a running\n"
     "head and foot and whether it ended cleanly, as key: value lines"},
    {0, "json", nullptr, kInfo, SetFlag<&CommandLine::json, true>, HelpGroup::kConversion,
     "with --info: one JSON object a line"},
    {0, "breaks", "PATTERN", kTrace, SetBreaks, HelpGroup::kTrace,
     "answers to paragraph breaks, 0 or 1 each, taken in turn (default 0)"},
    {0, "seek-plan", "K:M,...", kTrace, SetSeekPlan, HelpGroup::kTrace,
     "after read K, return to the mark taken after read M (M <= K)"},
    {0, "buffer-kb", "N|none", kAnyMode, SetBufferKb, HelpGroup::kTrace,
     "the reader buffer size in kB the host reports (default none: 2 kB)"},
    {0, "io", "32|64", kAnyMode, SetIo, HelpGroup::kTrace,
     "host I/O with 32-bit positioning only, or 64-bit too (default 32)"},
    {0, "max-reads", "N", kTrace, SetMaxReads, HelpGroup::kTrace,
     "stop after N reads (default 100000)"},
    {'h', "help", nullptr, kAnyMode, SetFlag<&CommandLine::help, true>, HelpGroup::kGeneral,
     "show this help"},
    {0, "version", nullptr, kAnyMode, SetFlag<&CommandLine::version, true>, HelpGroup::kGeneral,
     "show the version"},
    {0, "list-encodings", nullptr, kAnyMode, SetFlag<&CommandLine::listEncodings, true>,
     HelpGroup::kGeneral, "list the single-byte code pages that -e takes here"},
};

const Option* FindShort(char name) {
    for (const Option& option : kOptions)
        if (option.shortName != 0 && option.shortName == name) return &option;
    return nullptr;
}

const Option* FindLong(std::string_view name) {
    for (const Option& option : kOptions)
        if (option.longName != nullptr && name == option.longName) return &option;
    return nullptr;
}

// How messages name a mode.
const char* ModeName(Mode mode) {
    switch (mode) {
        case Mode::kConvert:
            return "conversions";
        case Mode::kInfo:
            return "--info";
        case Mode::kTrace:
            return "--to trace";
    }
    return "";
}

std::string ModeNames(unsigned modes) {
    std::vector<std::string> names;
    for (Mode mode : {Mode::kConvert, Mode::kInfo, Mode::kTrace})
        if (modes & Bit(mode)) names.emplace_back(ModeName(mode));
    return Alternatives(names, " and ");
}

// An option as the line gave it: its row and how it was spelled.
struct Given {
    const Option* option;
    std::string spelled;
};

// Reads one option token at argv[i] (and its value from argv[i + 1] when
// it takes one and has none attached), noting each option in given.
std::string ReadOption(int argc, const char* const* argv, int& i, CommandLine& line,
                       std::vector<Given>& given) {
    const std::string_view arg = argv[i];
    auto apply = [&](const Option& option, std::string spelled,
                     const std::string& value) -> std::string {
        given.push_back({&option, spelled});
        const std::string refusal = option.apply(line, value);
        return refusal == "empty path" ? spelled + ": empty path" : refusal;
    };
    if (arg.starts_with("--")) {
        const size_t equals = arg.find('=');
        const std::string_view name =
            arg.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
        const std::string spelled = "--" + std::string(name);
        const Option* option = FindLong(name);
        if (option == nullptr) return "unknown option " + Quoted(spelled) + " (see --help)";
        std::string value;
        if (equals != std::string_view::npos) {
            if (option->value == nullptr) return spelled + " takes no value";
            value = arg.substr(equals + 1);
        } else if (option->value != nullptr) {
            if (i + 1 == argc) return spelled + " needs a value";
            value = argv[++i];
        }
        return apply(*option, spelled, value);
    }
    // A bundle of short options: flags, then at most one that takes the
    // rest of the token, or else the next argument, as its value.
    for (size_t at = 1; at < arg.size(); ++at) {
        const std::string spelled = std::string("-") + arg[at];
        const Option* option = FindShort(arg[at]);
        if (option == nullptr) return "unknown option " + Quoted(spelled) + " (see --help)";
        if (option->value == nullptr) {
            std::string refusal = apply(*option, spelled, "");
            if (!refusal.empty() || line.StopsReading()) return refusal;
            continue;
        }
        if (at + 1 < arg.size()) return apply(*option, spelled, std::string(arg.substr(at + 1)));
        if (i + 1 == argc) return spelled + " needs a value";
        return apply(*option, spelled, argv[++i]);
    }
    return "";
}

// The lines of --help for the options of one group.
std::string HelpRows(HelpGroup group) {
    constexpr size_t kColumn = 23;  // where the descriptions start
    std::string rows;
    for (const Option& option : kOptions) {
        if (option.group != group) continue;
        std::string left = "  ";
        if (option.shortName != 0) left += std::string("-") + option.shortName;
        if (option.shortName != 0 && option.longName != nullptr) left += ", ";
        if (option.longName != nullptr) left += std::string("--") + option.longName;
        if (option.value != nullptr) left += std::string(" ") + option.value;
        left.append(left.size() + 2 > kColumn ? 2 : kColumn - left.size(), ' ');
        std::string_view help = option.help;
        rows += left;
        for (size_t end; (end = help.find('\n')) != std::string_view::npos;) {
            rows += std::string(help.substr(0, end)) + '\n' + std::string(kColumn, ' ');
            help.remove_prefix(end + 1);
        }
        rows += std::string(help) + '\n';
    }
    return rows;
}

}  // namespace

std::string ParseCommandLine(int argc, const char* const* argv, CommandLine& line) {
    std::vector<Given> given;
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
        std::string refusal = ReadOption(argc, argv, i, line, given);
        if (!refusal.empty()) return refusal;
        if (line.StopsReading()) return "";
    }
    line.mode = line.info ? Mode::kInfo : line.to == "trace" ? Mode::kTrace : Mode::kConvert;
    for (const Given& option : given) {
        if ((option.option->modes & Bit(line.mode)) == 0)
            return option.spelled + " is not for " + ModeName(line.mode) + " (only for " +
                   ModeNames(option.option->modes) + ")";
    }
    if (line.mode != Mode::kConvert) return "";
    if (line.name && line.files.size() > 1)
        return "--name names one document, but " + std::to_string(line.files.size()) +
               " FILEs were given";
    if (line.name && (line.filesFrom || line.recursive))
        return "--name names one document, but --files-from or -r give several";
    if (line.nullSeparated && !line.filesFrom)
        return "-0 ends the paths of --files-from, but no --files-from was given";
    if (!line.to.empty()) return "";
    if (line.output) return ToFromOutput(line);
    return "no output chosen: give --to " + Alternatives(ToValues()) +
           ", or -o with the extension of one";
}

std::string HelpText() {
    const std::string program(kProgramName);
    // "a|b|c"
    auto choices = [](const std::vector<std::string>& words) {
        std::string text;
        for (const std::string& word : words) text += (text.empty() ? "" : "|") + word;
        return text;
    };
    std::vector<std::string> formats;
    for (const convert::OutputFormatRow& row : convert::kOutputFormats)
        formats.emplace_back(row.name);
    const std::string formatList = choices(formats), extensions = choices(Extensions());
    return "Usage: " + program + " --to " + formatList + " [OPTIONS] FILE...\n" + "       " +
           program + " -o OUT" + extensions + " [OPTIONS] FILE\n" + "       " + program +
           " --info [--json] FILE...\n" + "       " + program +
           " --to trace [TRACE OPTIONS] FILE\n" +
           "Converts Lotus Manuscript documents, reading them through the filter library as a\n"
           "host does.\n"
           "\n" +
           HelpRows(HelpGroup::kConversion) +
           "\n"
           "Before converting, a FILE that is empty, or starts with the signature of another\n"
           "common format (a program, an archive, a PDF, ZIP or Office file, an image, UTF-16\n"
           "text ...), is refused as not a Lotus Manuscript document; NUL bytes are no sign.\n"
           "A FILE of 2 GiB or more is refused, as the format's offsets cannot address it.\n"
           "A document that ends inside a paragraph or with a note open is converted as far\n"
           "as it goes, with a warning. --to trace takes any FILE.\n"
           "\n"
           "Trace options (--buffer-kb and --io apply to conversions and --info too):\n" +
           HelpRows(HelpGroup::kTrace) + "\n" + HelpRows(HelpGroup::kGeneral) +
           "\n"
           "FILE - (or /dev/stdin) is standard input, read to its end first; it is named\n"
           "stdin in messages and outputs. Options may also follow FILE. A short option\n"
           "takes its value attached or as the next argument (-j4, -j 4), flags bundle\n"
           "(-qj4), a long one takes --option=VALUE or --option VALUE; -- ends the options.\n"
           "An option given where it does nothing (--strict with --to trace, -e with\n"
           "--info, ...) is refused. An interrupted run leaves no partial output; a run\n"
           "whose standard output is a pipe with no reader left stops at once, silent,\n"
           "as SIGPIPE would stop it (status 141 in the shell).\n"
           "Exit status: 0 done, 1 the filter could not be loaded or failed, or a document\n"
           "could not be converted (one line each on standard error), 2 a refused command\n"
           "line (for a trace also a FILE that cannot be opened).\n";
}

}  // namespace program
