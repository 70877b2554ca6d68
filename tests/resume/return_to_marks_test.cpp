// For every chunk boundary k of a document read one paragraph at a time,
// reading on from k and returning to mark k after the last chunk must give the
// same routine calls from that point on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> RunTrace(const std::string& file, const std::string& options) {
    std::string command = std::string(MSF_CONVERT) + " --to trace " + options + " '" + file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<std::string> lines;
    if (pipe == nullptr) return lines;
    char buffer[4096];
    std::string line;
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            lines.push_back(line);
            line.clear();
        }
    }
    pclose(pipe);
    return lines;
}

// Mark numbers count reads and so differ after a return; offsets must not.
std::string WithoutMarkNumber(const std::string& line) {
    static const std::regex mark("^Mark [0-9]+ @");
    return std::regex_replace(line, mark, "Mark @");
}

// The lines that follow "Mark k" up to the end of the reading.
std::vector<std::string> After(const std::vector<std::string>& lines, size_t from) {
    std::vector<std::string> rest;
    for (size_t i = from; i < lines.size(); ++i) {
        if (lines[i].rfind("HostIo ", 0) == 0) break;
        rest.push_back(WithoutMarkNumber(lines[i]));
    }
    return rest;
}

size_t LineAfter(const std::vector<std::string>& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return i + 1;
    return lines.size();
}

int CountReads(const std::vector<std::string>& lines) {
    int reads = 0;
    for (const std::string& line : lines)
        if (line.rfind("VwStreamRead => ", 0) == 0) ++reads;
    return reads;
}

// Returns whose first chunk differs from reading on, as the re-reading rules
// give: the "B" definitions that follow a mark are read again before the
// chunk starts, so the chunk start reports them, where reading on reports
// them as the paragraph's text starts. The format in force at each
// paragraph's first content is the same both ways.
struct ExpectedDifference {
    const char* sample;
    int mark;
    std::vector<std::string> addedAtChunkStart;  // before ReportCharHeight
    std::vector<std::string> goneLater;          // reported at the start instead
    std::vector<std::string> addedBeforeBreak;   // before the first ReportBreak 1
};

const std::vector<ExpectedDifference>& ExpectedDifferences() {
    static const std::vector<ExpectedDifference> differences = {
        // The "B" run re-reads "BGquote" before the chunk starts, so the chunk
        // start reports its indent, spacing and tab list, where reading on
        // reports them as the text starts. A named lookup marks the tabs
        // changed even while re-reading, so the text start reports the tab
        // list again.
        {"letter",
         10,
         {"ReportProperty 13 1152 0 0", "ReportLineSpacing 3 360 0 0", "ReportProperty 21 0 0 0",
          "ReportTabStop 1 0 0 1152", "ReportProperty 23 0 0 0"},
         {"ReportProperty 13 1152 0 0", "ReportLineSpacing 3 360 0 0"},
         {}},
        // The "B" run re-reads "BGsign": its right alignment comes with the
        // chunk start.
        {"letter", 12, {"ReportProperty 12 2 0 0"}, {"ReportProperty 12 2 0 0"}, {}},
        // The "C" run takes "CFJ2" and "CFL0200" of the next group: the chunk
        // start reports them.
        {"outline",
         6,
         {"ReportProperty 12 3 0 0", "ReportLineSpacing 3 480 0 0"},
         {"ReportProperty 12 3 0 0", "ReportLineSpacing 3 480 0 0"},
         {}},
    };
    return differences;
}

std::vector<std::string> WithDifference(std::vector<std::string> lines, const std::string& sample,
                                        int mark) {
    for (const ExpectedDifference& d : ExpectedDifferences()) {
        if (sample != d.sample || mark != d.mark) continue;
        for (const std::string& gone : d.goneLater) {
            auto at = std::find(lines.begin(), lines.end(), gone);
            if (at != lines.end()) lines.erase(at);
        }
        auto height = std::find(lines.begin(), lines.end(), "ReportCharHeight 24");
        lines.insert(height, d.addedAtChunkStart.begin(), d.addedAtChunkStart.end());
        auto brk = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("ReportBreak 1 ", 0) == 0;
        });
        lines.insert(brk, d.addedBeforeBreak.begin(), d.addedBeforeBreak.end());
    }
    return lines;
}

// The paragraph format as a host keeps it: the last report of each kind.
struct HostFormat {
    std::string indents, alignment, spacing, tabs;
    bool collectingTabs = false;
    std::string pendingTabs;

    // Takes one trace line; true when it is a paragraph's content.
    bool Take(const std::string& line) {
        const auto starts = [&](const char* prefix) { return line.rfind(prefix, 0) == 0; };
        if (starts("ReportProperty 13 ")) indents = line;
        if (starts("ReportProperty 12 ")) alignment = line;
        if (starts("ReportLineSpacing 3 ")) spacing = line;
        if (starts("ReportProperty 21 ")) collectingTabs = true, pendingTabs.clear();
        if (starts("ReportTabStop ") && collectingTabs) pendingTabs += line + ";";
        if (starts("ReportProperty 23 ")) collectingTabs = false, tabs = pendingTabs;
        return starts("ReportChar ") || starts("ReportSpecialChar ");
    }
    std::string Shown() const { return indents + "|" + alignment + "|" + spacing + "|" + tabs; }
};

// The format in force at each paragraph's first content, for the lines from
// `from` on, starting from the host's format at from.
std::vector<std::string> FormatsAtFirstContent(const std::vector<std::string>& lines,
                                               HostFormat format, size_t from) {
    std::vector<std::string> formats;
    bool waiting = true;  // for the first content of a paragraph
    for (size_t i = from; i < lines.size(); ++i) {
        if (format.Take(lines[i]) && waiting) {
            formats.push_back(format.Shown());
            waiting = false;
        }
        if (lines[i].rfind("ReportBreak ", 0) == 0) waiting = true;
    }
    return formats;
}

HostFormat FormatAt(const std::vector<std::string>& lines, size_t end) {
    HostFormat format;
    for (size_t i = 0; i < end; ++i) format.Take(lines[i]);
    return format;
}

void ExpectEveryReturnMatches(const std::string& file, const std::string& flavour) {
    const std::string sample = std::filesystem::path(file).stem().string();
    std::vector<std::string> first = RunTrace(file, "--breaks 1 " + flavour);
    int reads = CountReads(first);
    ASSERT_GT(reads, 0) << file;
    for (int k = 0; k < reads; ++k) {
        std::string plan = std::to_string(reads) + ":" + std::to_string(k);
        std::vector<std::string> again =
            RunTrace(file, "--breaks 1 --seek-plan " + plan + " " + flavour);
        std::string markLine = "Mark " + std::to_string(k) + " @";
        std::vector<std::string> expected =
            WithDifference(After(first, LineAfter(first, markLine)), sample, k);
        size_t seekAt = LineAfter(again, "Seek " + std::to_string(k) + " => ");
        ASSERT_LT(seekAt, again.size()) << file << " plan " << plan;
        EXPECT_EQ(again[seekAt - 1], "Seek " + std::to_string(k) + " => 0");
        EXPECT_EQ(After(again, seekAt), expected) << file << " returning to mark " << k;
        // Whatever the listed differences move, every paragraph starts with
        // the format of reading on; the host brings back its format of the mark.
        const size_t markAt = LineAfter(first, markLine);
        EXPECT_EQ(FormatsAtFirstContent(again, FormatAt(first, markAt), seekAt),
                  FormatsAtFirstContent(first, FormatAt(first, markAt), markAt))
            << file << " returning to mark " << k;
    }
}

std::vector<std::string> Samples() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(MSF_SAMPLES_DIR))
        if (entry.path().extension() == ".msc") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class ReturnToMarks : public testing::TestWithParam<std::string> {};

TEST_P(ReturnToMarks, GivesTheSameCallsAsReadingOn) {
    ExpectEveryReturnMatches(GetParam(), "");
    ExpectEveryReturnMatches(GetParam(), "--buffer-kb 1 --io 64");
}

INSTANTIATE_TEST_SUITE_P(Samples, ReturnToMarks, testing::ValuesIn(Samples()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = std::filesystem::path(info.param).stem().string();
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
