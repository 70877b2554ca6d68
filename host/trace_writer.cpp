#include "host/trace_writer.h"

#include <cstdio>
#include <cstring>

#include "host/routines.h"

namespace host {
namespace {

// Every number is written as a signed integer of its own width.
std::string Num(int64_t value) {
    return std::to_string(value);
}
std::string Num16(uint16_t value) {
    return std::to_string(int16_t(value));
}

// The region kind alone is written in hex: 0xA00A0000.
std::string Kind(uint32_t kind) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(kind));
    return text;
}

}  // namespace

// An empty breaks becomes "0", because Break divides by its length. The stream is held by
// reference and must outlive the writer.
TraceWriter::TraceWriter(std::ostream& out, std::string breaks)
    : out_(out), breaks_(breaks.empty() ? "0" : std::move(breaks)) {}

void TraceWriter::RoutineLine(std::string line) {
    if (!CurrentCallUserOk()) line += " !user";
    line += '\n';
    out_ << line;
}

void TraceWriter::DriverLine(const std::string& line) {
    out_ << line << '\n';
}

void TraceWriter::Char(uint16_t code) {
    RoutineLine("ReportChar " + Num16(code));
}

void TraceWriter::SpecialChar(uint16_t code) {
    RoutineLine("ReportSpecialChar " + Num16(code));
}

void TraceWriter::CharHeight(uint16_t height) {
    RoutineLine("ReportCharHeight " + Num16(height));
}

void TraceWriter::TabStop(const TabStopRecord& tab) {
    RoutineLine("ReportTabStop " + Num(tab.tabType) + ' ' + Num(tab.alignChar) + ' ' +
                Num(tab.third) + ' ' + Num(tab.position));
}

int16_t TraceWriter::Break(uint16_t code, uint16_t second) {
    std::string line = "ReportBreak " + Num16(code) + ' ' + Num16(second);
    int16_t answer = 0;
    if (code == kBreakParagraph) {
        answer = breaks_[paragraphBreaks_++ % breaks_.size()] == '1' ? 1 : 0;
        line += " => " + Num(answer);
    }
    RoutineLine(std::move(line));
    return answer;
}

void TraceWriter::SectionStart(int32_t a, int32_t b, int32_t c) {
    RoutineLine("ReportSectionStart " + Num(a) + ' ' + Num(b) + ' ' + Num(c));
}

void TraceWriter::LineSpacing(int32_t a, int32_t spacing, int32_t c, int32_t d) {
    RoutineLine("ReportLineSpacing " + Num(a) + ' ' + Num(spacing) + ' ' + Num(c) + ' ' + Num(d));
}

void TraceWriter::RegionStart(uint32_t kind, int32_t offset, int32_t c) {
    RoutineLine("ReportRegionStart " + Kind(kind) + ' ' + Num(offset) + ' ' + Num(c));
}

void TraceWriter::RegionEnd(uint32_t kind, int32_t b) {
    RoutineLine("ReportRegionEnd " + Kind(kind) + ' ' + Num(b));
}

void TraceWriter::Property(int32_t kind, int32_t v1, int32_t v2, int32_t v3) {
    RoutineLine("ReportProperty " + Num(kind) + ' ' + Num(v1) + ' ' + Num(v2) + ' ' + Num(v3));
}

void TraceWriter::Opened(const FilterInfo& info) {
    const std::string name(info.typeName, strnlen(info.typeName, sizeof info.typeName));
    DriverLine("FilterInfo " + Num(int32_t(info.word0)) + ' ' + Num(int32_t(info.word1)) + ' ' +
               name);
}

void TraceWriter::SectionDone(int16_t result) {
    DriverLine("VwStreamSection => " + Num(result));
}

void TraceWriter::Marked(uint64_t mark, int32_t offset) {
    // The mark number is unsigned and bypasses Num, which takes a signed 64-bit value.
    DriverLine("Mark " + std::to_string(mark) + " @" + Num(offset));
}

void TraceWriter::ReadDone(int16_t result) {
    DriverLine("VwStreamRead => " + Num(result));
}

void TraceWriter::SeekDone(uint64_t mark, int16_t result) {
    DriverLine("Seek " + std::to_string(mark) + " => " + Num(result));
}

void TraceWriter::Stopped(uint64_t reads) {
    DriverLine("Stopped " + std::to_string(reads));
}

void TraceWriter::HostIoLine(const HostIoCounts& c) {
    DriverLine("HostIo reads=" + std::to_string(c.reads) + " seeks=" + std::to_string(c.seeks) +
               " tells=" + std::to_string(c.tells) + " infos=" + std::to_string(c.infos) +
               " seeks64=" + std::to_string(c.seeks64) + " tells64=" + std::to_string(c.tells64));
}

}  // namespace host
