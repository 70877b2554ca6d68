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
    std::string command = std::string(CONVERTER) + " --to trace " + options + " '" + file + "'";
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
// give: the definitions that follow a mark are read again before the chunk
// starts, so the chunk start reports them (and the next paragraph format may
// then report the values of the group that had not been read yet).
struct ExpectedDifference {
    const char* sample;
    int mark;
    std::vector<std::string> addedAtChunkStart;  // before ReportCharHeight
    std::vector<std::string> goneLater;          // reported at the start instead
    std::vector<std::string> addedBeforeBreak;   // before the first ReportBreak 1
};

const std::vector<ExpectedDifference>& ExpectedDifferences() {
    static const std::vector<ExpectedDifference> differences = {
        // The "B" run re-reads "BGquote": a named lookup marks the tabs changed
        // even while re-reading, so its tab list is reported again.
        {"letter",
         7,
         {"ReportProperty 21 0 0 0", "ReportTabStop 1 0 0 1152", "ReportProperty 23 0 0 0"},
         {},
         {}},
        // The mark lies before the group "BGsign": its right alignment is in
        // force from the chunk start, not from the in-text break.
        {"letter", 8, {"ReportProperty 12 4 0 0"}, {"ReportProperty 12 4 0 0"}, {}},
        // The "C" run takes "CFJ2" and "CFL0200" of the next group: the chunk
        // start reports them, where reading on reports them as its text starts.
        {"outline",
         5,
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
    }
}

std::vector<std::string> Samples() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(SAMPLES_DIR))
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
